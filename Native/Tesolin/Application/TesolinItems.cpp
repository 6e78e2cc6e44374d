// The family's panel items (groups, outputs, phone numbers, users, zones and
// their editors), instantiated apart from the panel and its devices in Tesolin.cpp
// so that the two halves compile side by side.
#include "Native/Tesolin/Application/Tesolin.h"

#include "Native/Conventional/Application/WirelessImpl.h"

namespace Vek {

VFH_INSTANTIATE_WIRELESS_ITEMS(TVfhTesolinTraits)

} // namespace Vek
