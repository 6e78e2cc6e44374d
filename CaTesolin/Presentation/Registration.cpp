#include "CaTesolin/Files/Files.h"
#include "CaTesolin/Presentation/Pane.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"

namespace Vek {

void RegisterTesolin()
{
    // Its settings card names the account and code page lines so.
    VfhRegisterCardFieldCaption(TVfhTesolin::StaticClassInfo(), "Account", VfhAccountLineCaption);
    VfhRegisterCardFieldCaption(TVfhTesolin::StaticClassInfo(), "CodePage", VfhCodePageRowCaption);
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    RegisterTesolinPane();
}

} // namespace Vek
