#include <mutex>

#include "Application/Registration.h"
#include "Native/Conventional/Application/PanelsImpl.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Morvid/Application/Morvid.h"
#include "Native/Zeltan/Application/Zeltan.h"

namespace Vek {

void RegisterCordaneModel()
{
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] {
        VfhRegisterPanelFamilyIcons<TVfhCordaneTraits>(true);
        // The Zeltan events-delivery class has no icon of its own.
        VfhRegisterPanelFamilyIcons<TVfhZeltanTraits>(false);
        VfhRegisterPanelFamilyIcons<TVfhMorvidTraits>(true);
    });
}

} // namespace Vek
