// The family's expansion modules and the editors that pick them, instantiated
// apart from the panel with its radio devices in Ambrel.cpp and the items in
// AmbrelItems.cpp so that the three parts compile side by side.
#include "Native/Ambrel/Application/Ambrel.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_MODULES(TVfhAmbrelTraits)

} // namespace Vek
