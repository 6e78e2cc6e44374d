#include "CaFarrin/Files/Files.h"
#include "CaFarrin/Presentation/Pane.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek {

void RegisterFarrin()
{
    RegisterFarrinModel();
    RegisterFarrinFileBlocks();
    // The input/output registration (the factory image) comes with the pane's.
    RegisterFarrinPane();
}

} // namespace Vek
