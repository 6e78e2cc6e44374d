// Kept apart from the pane: the file blocks' records and the image layout
// cannot be seen in one translation unit.
#include "CaFennik/Files/Files.h"
#include "CaFennik/Presentation/Pane.h"

namespace Vek {

void RegisterFennik()
{
    RegisterFennikPane();
    RegisterFennikFileBlocks();
}

} // namespace Vek
