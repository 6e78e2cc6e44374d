// The family's expansion modules and the editors that pick them, instantiated
// apart from the panel with its radio devices in Zeltan.cpp and the items in
// ZeltanItems.cpp so that the three parts compile side by side.
#include "Native/Zeltan/Application/Zeltan.h"

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_MODULES(TVfhZeltanTraits)

} // namespace Vek
