// The family's panel items (groups, outputs, phone numbers, users, zones and
// their editors), instantiated apart from the panel and its devices in Gravet.cpp
// so that the two halves compile side by side.
#include "Native/Gravet/Application/Gravet.h"

#include "Native/Conventional/Application/WirelessImpl.h"

namespace Vek {

VFH_INSTANTIATE_WIRELESS_ITEMS(TVfhGravetTraits)

} // namespace Vek
