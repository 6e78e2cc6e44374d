#pragma once
// The form of a key fob (unit Vek.Hardware.Native.Tesolin.Presentation.Form.Pendant): the radio panels' key fob
// form over the Tesolin classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormRemoteControl : public TVfhWirelessSoFormRemoteControlT<TVfhTesolinTraits> {
    VFH_PANEL_FORM_BODY(TVfhTesolinSoFormRemoteControl, TVfhWirelessSoFormRemoteControlT<TVfhTesolinTraits>, TVpsForm,
                        "Vek.Hardware.Native.Tesolin.Presentation.Form.Pendant", VfhTesolinPanelModel)
public:
    static constexpr TIds Ids{22050, 22051, 22052, 22053, 22054};
};

} // namespace Vek
