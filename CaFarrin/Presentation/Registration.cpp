#include "CaFarrin/Presentation/Pane.h"

namespace Vek {

void RegisterFarrin()
{
    RegisterFarrinPane();
}

} // namespace Vek
