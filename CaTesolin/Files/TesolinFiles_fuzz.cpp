// Reads arbitrary bytes as a Tesolin configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaTesolin/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(TesolinFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhTesolin> harness(&RegisterTesolinMetadata, VfhTesolinFileTypeId);
    return harness.Run(data, size);
}
