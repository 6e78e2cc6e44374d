#include "CaDelvan/Files/Files.h"
#include "CaDelvan/Presentation/Pane.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek {

void RegisterDelvan()
{
    // Its settings card names the account line so.
    VfhRegisterCardFieldCaption(TVfhDelvan::StaticClassInfo(), "Account", VfhAccountLineCaption);
    RegisterDelvanPane();
    RegisterDelvanFileBlocks();
}

} // namespace Vek
