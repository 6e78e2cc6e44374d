// The family's panel items (groups, outputs, phone numbers, users, zones and
// their editors), instantiated apart from the panel with its radio devices in
// Morvid.cpp and the modules in MorvidModules.cpp so that the three parts compile
// side by side.
#include "Native/Morvid/Application/Morvid.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_ITEMS(TVfhMorvidTraits)

} // namespace Vek
