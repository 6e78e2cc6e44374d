#pragma once
// The form of an output's card and the troubles, groups or zones it reacts
// to (unit Vek.Hardware.Native.Gravet.Presentation.So.Forms.Output): the
// radio panels' form over the Gravet classes and layout ids.
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormOutput : public TVfhRadioSoFormOutputT<TVfhGravetPresentation> {
    VFH_PANEL_FORM_BODY(TVfhGravetSoFormOutput, TVfhRadioSoFormOutputT<TVfhGravetPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Gravet.Presentation.So.Forms.Output", TVfhGravetPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhGravetPresentation::Ids.Output;
};

} // namespace Vek
