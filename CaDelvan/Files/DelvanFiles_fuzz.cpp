// Reads arbitrary bytes as a Delvan configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaDelvan/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(DelvanFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterDelvanModel();
    RegisterDelvanFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhDelvan> harness(&RegisterDelvanMetadata, VfhDelvanFileTypeId);
    return harness.Run(data, size);
}
