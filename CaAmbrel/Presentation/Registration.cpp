#include "CaAmbrel/Files/Files.h"
#include "CaAmbrel/Presentation/Pane.h"

namespace Vek {

void RegisterAmbrel()
{
    RegisterAmbrelPane();
    RegisterAmbrelFileBlocks();
}

} // namespace Vek
