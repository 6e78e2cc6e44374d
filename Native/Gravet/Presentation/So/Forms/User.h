#pragma once
// The forms of a user (unit Vek.Hardware.Native.Gravet.Presentation.So.Forms.User):
// the ordinary user's card with the groups and outputs the user controls, and
// the PIN card of the special users who have a code alone; the radio panels'
// forms over the Gravet classes and layout ids.
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormUser : public TVfhRadioSoFormUserT<TVfhGravetPresentation> {
    VFH_PANEL_FORM_BODY(TVfhGravetSoFormUser, TVfhRadioSoFormUserT<TVfhGravetPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Gravet.Presentation.So.Forms.User", TVfhGravetPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhGravetPresentation::Ids.User;
};

class TVfhGravetSoFormUserCodeOnly : public TVfhRadioSoFormUserCodeOnlyT<TVfhGravetPresentation> {
    VFH_PANEL_FORM_BODY(TVfhGravetSoFormUserCodeOnly, TVfhRadioSoFormUserCodeOnlyT<TVfhGravetPresentation>,
                        TVfhNativeSoForm, "Vek.Hardware.Native.Gravet.Presentation.So.Forms.User",
                        TVfhGravetPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhGravetPresentation::Ids.CodeUser;
};

} // namespace Vek
