// Reads arbitrary bytes as a Wendal configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaWendal/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(WendalFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterWendalModel();
    RegisterWendalFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhWendal> harness(&RegisterWendalMetadata, VfhWendalFileTypeId);
    return harness.Run(data, size);
}
