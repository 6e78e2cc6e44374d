#pragma once
// The live state of the panel and its radio devices (unit Vek.Hardware.Native.Tesolin.Presentation.Form.State):
// the radio panels' state form over the Tesolin classes and grid ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormState : public TVfhWirelessSoFormStateT<TVfhTesolinTraits> {
    VFH_PANEL_FORM_BODY(TVfhTesolinSoFormState, TVfhWirelessSoFormStateT<TVfhTesolinTraits>, TVpsForm,
                        "Vek.Hardware.Native.Tesolin.Presentation.Form.State", VfhTesolinPanelModel)
public:
    static constexpr TIds Ids{22114, 22113, 22112, 22110, 22111};
};

} // namespace Vek
