#include "CaQuendral/Files/Files.h"
#include "CaQuendral/Presentation/Pane.h"

namespace Vek {

void RegisterQuendral()
{
    RegisterQuendralPane();
    RegisterQuendralFileBlocks();
}

} // namespace Vek
