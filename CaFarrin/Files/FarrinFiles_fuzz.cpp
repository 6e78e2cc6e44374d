// Reads arbitrary bytes as a Farrin configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaFarrin/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(FarrinFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterFarrinModel();
    RegisterFarrinFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhFarrin> harness(&RegisterFarrinMetadata, VfhFarrinFileTypeId);
    return harness.Run(data, size);
}
