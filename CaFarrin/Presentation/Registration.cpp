#include "CaFarrin/Files/Files.h"
#include "CaFarrin/Presentation/Pane.h"
#include "Native/Brenvic/Application/Brenvic.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek {

void RegisterFarrin()
{
    RegisterFarrinModel();
    // The model-only classes beside the Farrin model: their icon ids.
    RegisterBrenvicModel();
    RegisterFarrinFileBlocks();
    // The input/output registration (the factory image) comes with the pane's.
    RegisterFarrinPane();
}

} // namespace Vek
