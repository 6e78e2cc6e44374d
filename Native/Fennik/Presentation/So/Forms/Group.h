#pragma once
// The form of a group's card (name and delays) (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.Group): the radio panels'
// form over the Fennik classes and layout ids.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormGroup : public TVfhRadioSoFormGroupT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormGroup, TVfhRadioSoFormGroupT<TVfhFennikPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Group", TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.Group;
};

} // namespace Vek
