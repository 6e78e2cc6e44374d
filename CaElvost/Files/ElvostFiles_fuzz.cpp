// Reads arbitrary bytes as an Elvost configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaElvost/Files/Files.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(ElvostFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterElvostModel();
    RegisterElvostFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhElvost> harness(&RegisterElvostMetadata, VfhElvostFileTypeId);
    return harness.Run(data, size);
}
