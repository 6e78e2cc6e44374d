#include "CaQuendral/Files/Files.h"
#include "CaQuendral/Presentation/Pane.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Quendral/Application/Quendral.h"

namespace Vek {

void RegisterQuendral()
{
    // Its settings card names the account line so.
    VfhRegisterCardFieldCaption(TVfhQuendral::StaticClassInfo(), "Account", VfhAccountLineCaption);
    RegisterQuendralPane();
    RegisterQuendralFileBlocks();
}

} // namespace Vek
