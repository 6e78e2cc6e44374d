#include "CaTesolin/Files/Files.h"
#include "CaTesolin/Presentation/Pane.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

void RegisterTesolin()
{
    // Its settings card names the account line so.
    VfhRegisterCardFieldCaption(TVfhTesolin::StaticClassInfo(), "Account", VfhAccountLineCaption);
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    RegisterTesolinPane();
}

} // namespace Vek
