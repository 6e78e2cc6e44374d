#pragma once
// The form of an output's card and the troubles or zones it reacts to (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.Output): the radio panels'
// form over the Fennik classes and layout ids.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormOutput : public TVfhRadioSoFormOutputT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormOutput, TVfhRadioSoFormOutputT<TVfhFennikPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Output", TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.Output;
};

} // namespace Vek
