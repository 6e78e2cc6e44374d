// The family's panel items (groups, outputs, phone numbers, users, zones and
// their editors), instantiated apart from the panel with its radio devices in
// Zeltan.cpp and the modules in ZeltanModules.cpp so that the three parts compile
// side by side.
#include "Native/Zeltan/Application/Zeltan.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_ITEMS(TVfhZeltanTraits)

} // namespace Vek
