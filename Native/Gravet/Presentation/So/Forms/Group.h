#pragma once
// The form of a group: its card, master groups and zones (unit
// Vek.Hardware.Native.Gravet.Presentation.So.Forms.Group): the radio panels'
// form over the Gravet classes and layout ids.
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormGroup : public TVfhRadioSoFormGroupT<TVfhGravetPresentation> {
    VFH_PANEL_FORM_BODY(TVfhGravetSoFormGroup, TVfhRadioSoFormGroupT<TVfhGravetPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Gravet.Presentation.So.Forms.Group", TVfhGravetPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhGravetPresentation::Ids.Group;
};

} // namespace Vek
