// Apart from the pane: the file blocks' field tables and the memory image's
// field layouts cannot be seen in one file.
#include "CaElvost/Files/Files.h"
#include "CaElvost/Presentation/Pane.h"

namespace Vek {

void RegisterElvost()
{
    RegisterElvostPane();
    RegisterElvostFileBlocks();
}

} // namespace Vek
