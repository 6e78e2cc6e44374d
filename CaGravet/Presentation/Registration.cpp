// Kept apart from the pane: the file blocks' records and the image layout
// cannot be seen in one translation unit.
#include "CaGravet/Files/Files.h"
#include "CaGravet/Presentation/Pane.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Gravet/Application/Gravet.h"

namespace Vek {

void RegisterGravet()
{
    // Its settings card names the account and code page lines so.
    VfhRegisterCardFieldCaption(TVfhGravet::StaticClassInfo(), "Account", VfhAccountLineCaption);
    VfhRegisterCardFieldCaption(TVfhGravet::StaticClassInfo(), "CodePage", VfhCodePageRowCaption);
    RegisterGravetPane();
    RegisterGravetFileBlocks();
}

} // namespace Vek
