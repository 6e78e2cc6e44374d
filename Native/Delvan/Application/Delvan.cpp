/*
 * Instantiates the panel-family templates for the Delvan traits and hands those traits to the
 * family's shared metadata and icon registration.
 */
#include "Native/Delvan/Application/Delvan.h"

#include <mutex>

#include "Application/Registration.h"
#include "Native/Conventional/Application/PanelInstances.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_DEVICES(TVfhDelvanTraits)

void RegisterDelvanMetadata(TVfcMetadataCatalogue& catalogue)
{
    VfhRegisterPanelFamilyMetadata<TVfhDelvanTraits>(catalogue);
}

void RegisterDelvanModel()
{
    // Outside the once flag, so it runs on each call.
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] { VfhRegisterPanelFamilyIcons<TVfhDelvanTraits>(true); });
}

} // namespace Vek
