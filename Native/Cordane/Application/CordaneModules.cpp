// The family's expansion modules and the editors that pick them, instantiated
// apart from the panel with its radio devices in Cordane.cpp and the items in
// CordaneItems.cpp so that the three parts compile side by side.
#include "Native/Cordane/Application/Cordane.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_MODULES(TVfhCordaneTraits)

} // namespace Vek
