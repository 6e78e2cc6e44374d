// Reads arbitrary bytes as a Quendral configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaQuendral/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(QuendralFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterQuendralModel();
    RegisterQuendralFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhQuendral> harness(&RegisterQuendralMetadata, VfhQuendralFileTypeId);
    return harness.Run(data, size);
}
