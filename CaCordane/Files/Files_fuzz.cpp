// Reads arbitrary bytes as a Cordane configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaCordane/Files/Files.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(Files_fuzz)(const uint8_t* data, size_t size)
{
    RegisterCordaneModel();
    RegisterCordaneFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhCordane> harness(&RegisterCordaneMetadata, VfhCordaneFileTypeId);
    return harness.Run(data, size);
}
