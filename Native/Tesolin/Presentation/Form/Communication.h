#pragma once
// The panel's communication settings and phone numbers (unit
// Vek.Hardware.Native.Tesolin.Presentation.Form.Communication): the radio panels' form over the Tesolin classes
// and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormCommunication : public TVfhWirelessSoFormCommunicationT<TVfhTesolinTraits> {
    VFH_PANEL_FORM_BODY(TVfhTesolinSoFormCommunication, TVfhWirelessSoFormCommunicationT<TVfhTesolinTraits>, TVpsForm,
                        "Vek.Hardware.Native.Tesolin.Presentation.Form.Communication", VfhTesolinPanelModel)
public:
    static constexpr TIds Ids{22041, 22042, 22044, 22045, 22043, 22046, 22047};
};

} // namespace Vek
