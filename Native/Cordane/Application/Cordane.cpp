/*
 * Instantiates the panel device and schedule shapes for the Cordane traits; the items and modules
 * are instantiated in CordaneItems.cpp and CordaneModules.cpp, and metadata registration forwards
 * to the shared family template.
 */
#include "Native/Cordane/Application/Cordane.h"

#include "Native/Conventional/Application/PanelsImpl.h"
#include "Native/Conventional/Application/PanelInstances.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_DEVICES(TVfhCordaneTraits)
VFH_INSTANTIATE_PANEL_SCHEDULE(TVfhCordaneTraits)

void RegisterCordaneMetadata(TVfcMetadataCatalogue& catalogue)
{
    VfhRegisterPanelFamilyMetadata<TVfhCordaneTraits>(catalogue);
}

} // namespace Vek
