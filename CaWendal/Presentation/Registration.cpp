#include "CaWendal/Files/Files.h"
#include "CaWendal/Presentation/Pane.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Wendal/Application/Wendal.h"

namespace Vek {

void RegisterWendal()
{
    // Its settings card names the account line so.
    VfhRegisterCardFieldCaption(TVfhWendal::StaticClassInfo(), "Account", VfhAccountLineCaption);
    RegisterWendalPane();
    RegisterWendalFileBlocks();
}

} // namespace Vek
