// Reads arbitrary bytes as a Ambrel configuration file into a pane's store
// (the shared panel-file harness over the Ambrel traits).
#include "CaAmbrel/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterAmbrelModel();
    RegisterAmbrelFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhAmbrelTraits> harness(&RegisterAmbrelMetadata, VfhAmbrelFileTypeId);
    return harness.Run(data, size);
}
