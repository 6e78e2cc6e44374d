#pragma once
// The form of a key fob, its card and its buttons (unit
// Vek.Hardware.Native.Gravet.Presentation.So.Forms.Pendant): the radio
// panels' key fob form over the Gravet classes and layout ids.
#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormRemoteControl : public TVfhWirelessSoFormRemoteControlT<TVfhGravetTraits> {
    VFH_PANEL_FORM_BODY(TVfhGravetSoFormRemoteControl, TVfhWirelessSoFormRemoteControlT<TVfhGravetTraits>, TVpsForm,
                        "Vek.Hardware.Native.Gravet.Presentation.So.Forms.Pendant", TVfhGravetPresentation::PanelModel)
public:
    static constexpr const TVfhRadioFormIds::TPendant& Layout = TVfhGravetPresentation::Ids.Pendant;
    static constexpr TIds Ids{Layout.Bar, Layout.GeneralItem, Layout.ButtonsItem, Layout.GeneralGrid,
                              Layout.ButtonsGrid};
};

} // namespace Vek
