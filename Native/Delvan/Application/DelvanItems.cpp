// The family's panel items (groups, outputs, phone numbers, users, zones and
// their editors), instantiated apart from the panel and its devices in Delvan.cpp
// so that the two halves compile side by side.
#include "Native/Delvan/Application/Delvan.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_ITEMS(TVfhDelvanTraits)

} // namespace Vek
