// Reads arbitrary bytes as a Fennik configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaFennik/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(FennikFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterFennikModel();
    RegisterFennikFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhFennik> harness(&RegisterFennikMetadata, VfhFennikFileTypeId);
    return harness.Run(data, size);
}
