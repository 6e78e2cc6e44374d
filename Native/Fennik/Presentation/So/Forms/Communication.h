#pragma once
// The form of the panel's GSM communicator, event delivery and phone numbers
// (unit Vek.Hardware.Native.Fennik.Presentation.So.Forms.Communication): the
// radio panels' communication form over the Fennik classes and layout ids.
#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormCommunication : public TVfhWirelessSoFormCommunicationT<TVfhFennikTraits> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormCommunication, TVfhWirelessSoFormCommunicationT<TVfhFennikTraits>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Communication",
                        TVfhFennikPresentation::PanelModel)
public:
    static constexpr const TVfhRadioFormIds::TCommunication& Layout = TVfhFennikPresentation::Ids.Communication;
    static constexpr TIds Ids{Layout.Bar,         Layout.GeneralItem, Layout.GsmItem,     Layout.CallbackItem,
                              Layout.GeneralGrid, Layout.GsmGrid,     Layout.CallbackGrid};
};

} // namespace Vek
