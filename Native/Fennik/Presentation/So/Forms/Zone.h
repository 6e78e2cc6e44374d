#pragma once
// The form of a zone's card and its attributes (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.Zone): the radio panels'
// form over the Fennik classes and layout ids.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormZone : public TVfhRadioSoFormZoneT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormZone, TVfhRadioSoFormZoneT<TVfhFennikPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Zone", TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.Zone;
};

} // namespace Vek
