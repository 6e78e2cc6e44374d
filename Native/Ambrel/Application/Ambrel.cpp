/*
 * Holds the single instantiation of the panel templates for the Ambrel traits, along with its
 * metadata and icon registration.
 */
#include "Native/Ambrel/Application/Ambrel.h"

#include <mutex>

#include "Application/Registration.h"
#include "Native/Conventional/Application/PanelInstances.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_DEVICES(TVfhAmbrelTraits)

void RegisterAmbrelMetadata(TVfcMetadataCatalogue& catalogue)
{
    VfhRegisterPanelFamilyMetadata<TVfhAmbrelTraits>(catalogue);
}

void RegisterAmbrelModel()
{
    // Runs on each call; the flag guards only the icons.
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] { VfhRegisterPanelFamilyIcons<TVfhAmbrelTraits>(false); });
}

} // namespace Vek
