// Reads arbitrary bytes as a Gravet configuration file into a pane's store
// (the shared panel-file harness): a refused file leaves every stored value
// of every object as it was.
#include "CaGravet/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(GravetFiles_fuzz)(const uint8_t* data, size_t size)
{
    RegisterGravetModel();
    RegisterGravetFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhGravet> harness(&RegisterGravetMetadata, VfhGravetFileTypeId);
    return harness.Run(data, size);
}
