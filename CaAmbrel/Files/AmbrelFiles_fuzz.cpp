// Reads arbitrary bytes as an Ambrel configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaAmbrel/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(AmbrelFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterAmbrelModel();
    RegisterAmbrelFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhAmbrel> harness(&RegisterAmbrelMetadata, VfhAmbrelFileTypeId);
    return harness.Run(data, size);
}
