// Kept apart from the pane: the file blocks' records and the image layout
// cannot be seen in one translation unit.
#include "CaFennik/Files/Files.h"
#include "CaFennik/Presentation/Pane.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek {

void RegisterFennik()
{
    // Its settings card names the account and code page lines so.
    VfhRegisterCardFieldCaption(TVfhFennik::StaticClassInfo(), "Account", VfhAccountLineCaption);
    VfhRegisterCardFieldCaption(TVfhFennik::StaticClassInfo(), "CodePage", VfhCodePageRowCaption);
    RegisterFennikPane();
    RegisterFennikFileBlocks();
}

} // namespace Vek
