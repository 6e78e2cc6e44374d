#include "CaWendal/Files/Files.h"
#include "CaWendal/Presentation/Pane.h"
#include "Frameworks/PresentationServer/UnitLists.h"

namespace Vek {

void RegisterWendal()
{
    RegisterWendalPane();
    RegisterWendalFileBlocks();
}

} // namespace Vek
