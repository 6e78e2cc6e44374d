#include "CaDelvan/Files/Files.h"
#include "CaDelvan/Presentation/Pane.h"

namespace Vek {

void RegisterDelvan()
{
    RegisterDelvanPane();
    RegisterDelvanFileBlocks();
}

} // namespace Vek
