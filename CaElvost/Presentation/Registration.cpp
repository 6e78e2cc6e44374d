// Apart from the pane: the file blocks' field tables and the memory image's
// field layouts cannot be seen in one file.
#include "CaElvost/Files/Files.h"
#include "CaElvost/Presentation/Pane.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek {

void RegisterElvost()
{
    // Its settings card names the account line so.
    VfhRegisterCardFieldCaption(TVfhElvost::StaticClassInfo(), "Account", VfhAccountLineCaption);
    RegisterElvostPane();
    RegisterElvostFileBlocks();
}

} // namespace Vek
