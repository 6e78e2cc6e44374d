#include "UI/Registration.h"

#include "Application/Registration.h"
#include "CaCordane/IO.h"
#include "Frameworks/PresentationRendering/Registration.h"
#include "Native/Cordane/Application/Cordane.h"
#include "UI/Settings.h"

namespace Vek {

void RegisterWorkbenchUI()
{
    RegisterPresentationRendering();
    RegisterWorkbench();
    // Each family registers its model and device jobs; a family's pane and
    // file blocks join the pane factory here once the family has them.
    RegisterCordaneModel();
    RegisterCordaneIO();
    VfhSetSettingsOpener(&VfhOpenProgramSettings);
}

} // namespace Vek
