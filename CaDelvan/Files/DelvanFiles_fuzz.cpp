// Reads arbitrary bytes as a Delvan configuration file into a pane's store
// (the shared panel-file harness over the Delvan traits).
#include "CaDelvan/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterDelvanModel();
    RegisterDelvanFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhDelvanTraits> harness(&RegisterDelvanMetadata, VfhDelvanFileTypeId);
    return harness.Run(data, size);
}
