// Kept apart from the pane: the file blocks' records and the image layout
// cannot be seen in one translation unit.
#include "CaGravet/Files/Files.h"
#include "CaGravet/Presentation/Pane.h"

namespace Vek {

void RegisterGravet()
{
    RegisterGravetPane();
    RegisterGravetFileBlocks();
}

} // namespace Vek
