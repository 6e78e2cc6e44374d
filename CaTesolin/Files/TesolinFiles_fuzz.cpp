// Reads arbitrary bytes as a Tesolin configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaTesolin/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhTesolin> harness(&RegisterTesolinMetadata, VfhTesolinFileTypeId);
    return harness.Run(data, size);
}
