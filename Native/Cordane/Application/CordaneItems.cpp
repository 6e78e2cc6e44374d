// The family's panel items (groups, outputs, phone numbers, users, zones and
// their editors), instantiated apart from the panel with its radio devices in
// Cordane.cpp and the modules in CordaneModules.cpp so that the three parts compile
// side by side.
#include "Native/Cordane/Application/Cordane.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_ITEMS(TVfhCordaneTraits)

} // namespace Vek
