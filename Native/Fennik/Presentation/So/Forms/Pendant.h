#pragma once
// The form of a key fob, its card and its buttons (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.Pendant): the radio panels'
// form over the Fennik classes and layout ids.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormRemoteControl : public TVfhRadioSoFormRemoteControlT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormRemoteControl, TVfhRadioSoFormRemoteControlT<TVfhFennikPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Pendant", TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.Pendant;
};

} // namespace Vek
