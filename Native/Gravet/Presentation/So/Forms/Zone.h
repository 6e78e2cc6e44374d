#pragma once
// The form of a zone's card and its attributes (unit
// Vek.Hardware.Native.Gravet.Presentation.So.Forms.Zone): the radio panels'
// form over the Gravet classes and layout ids.
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormZone : public TVfhRadioSoFormZoneT<TVfhGravetPresentation> {
    VFH_PANEL_FORM_BODY(TVfhGravetSoFormZone, TVfhRadioSoFormZoneT<TVfhGravetPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Gravet.Presentation.So.Forms.Zone", TVfhGravetPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhGravetPresentation::Ids.Zone;
};

} // namespace Vek
