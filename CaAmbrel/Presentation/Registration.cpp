#include "CaAmbrel/Files/Files.h"
#include "CaAmbrel/Presentation/Pane.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Ambrel/Application/Ambrel.h"

namespace Vek {

void RegisterAmbrel()
{
    // Its settings card names the account line so.
    VfhRegisterCardFieldCaption(TVfhAmbrel::StaticClassInfo(), "Account", VfhAccountLineCaption);
    RegisterAmbrelPane();
    RegisterAmbrelFileBlocks();
}

} // namespace Vek
