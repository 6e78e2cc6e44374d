#pragma once
// The form of the panel's GSM communicator, event delivery and phone numbers
// (unit Vek.Hardware.Native.Gravet.Presentation.So.Forms.Communication): the
// radio panels' communication form over the Gravet classes and layout ids.
#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormCommunication : public TVfhWirelessSoFormCommunicationT<TVfhGravetTraits> {
    VFH_PANEL_FORM_BODY(TVfhGravetSoFormCommunication, TVfhWirelessSoFormCommunicationT<TVfhGravetTraits>, TVpsForm,
                        "Vek.Hardware.Native.Gravet.Presentation.So.Forms.Communication",
                        TVfhGravetPresentation::PanelModel)
public:
    static constexpr const TVfhRadioFormIds::TCommunication& Layout = TVfhGravetPresentation::Ids.Communication;
    static constexpr TIds Ids{Layout.Bar,         Layout.GeneralItem, Layout.GsmItem,     Layout.CallbackItem,
                              Layout.GeneralGrid, Layout.GsmGrid,     Layout.CallbackGrid};
};

} // namespace Vek
