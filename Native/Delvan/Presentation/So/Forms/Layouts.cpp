// The shared panel forms over the Delvan classes.
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek {

VFH_PANEL_FORMS_INSTANTIATE(TVfhDelvanTraits)

} // namespace Vek
