// The family's expansion modules and the editors that pick them, instantiated
// apart from the panel with its radio devices in Delvan.cpp and the items in
// DelvanItems.cpp so that the three parts compile side by side.
#include "Native/Delvan/Application/Delvan.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_MODULES(TVfhDelvanTraits)

} // namespace Vek
