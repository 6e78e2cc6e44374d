// The family's expansion modules and the editors that pick them, instantiated
// apart from the panel with its radio devices in Morvid.cpp and the items in
// MorvidItems.cpp so that the three parts compile side by side.
#include "Native/Morvid/Application/Morvid.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_MODULES(TVfhMorvidTraits)

} // namespace Vek
