#pragma once
// The form of a key fob, its card and its buttons (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.Pendant): the radio
// panels' key fob form over the Fennik classes and layout ids.
#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormRemoteControl : public TVfhWirelessSoFormRemoteControlT<TVfhFennikTraits> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormRemoteControl, TVfhWirelessSoFormRemoteControlT<TVfhFennikTraits>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Pendant", TVfhFennikPresentation::PanelModel)
public:
    static constexpr const TVfhRadioFormIds::TPendant& Layout = TVfhFennikPresentation::Ids.Pendant;
    static constexpr TIds Ids{Layout.Bar, Layout.GeneralItem, Layout.ButtonsItem, Layout.GeneralGrid,
                              Layout.ButtonsGrid};
};

} // namespace Vek
