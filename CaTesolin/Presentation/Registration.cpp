#include "CaTesolin/Files/Files.h"
#include "CaTesolin/Presentation/Pane.h"
#include "Native/Tesolin/Application/Tesolin.h"

namespace Vek {

void RegisterTesolin()
{
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    RegisterTesolinPane();
}

} // namespace Vek
