#pragma once
// The form of the panel's GSM communicator, event delivery and phone numbers (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.Communication): the radio panels'
// form over the Fennik classes and layout ids.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormCommunication : public TVfhRadioSoFormCommunicationT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormCommunication, TVfhRadioSoFormCommunicationT<TVfhFennikPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Communication", TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.Communication;
};

} // namespace Vek
