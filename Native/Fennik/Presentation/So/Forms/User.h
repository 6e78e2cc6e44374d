#pragma once
// The forms of a user (unit Vek.Hardware.Native.Fennik.Presentation.So.Forms.User):
// the ordinary user's card with the groups and outputs the user controls, and
// the PIN card of the special users who have a code alone; the radio panels'
// forms over the Fennik classes and layout ids.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormUser : public TVfhRadioSoFormUserT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormUser, TVfhRadioSoFormUserT<TVfhFennikPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.User", TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.User;
};

class TVfhFennikSoFormUserCodeOnly : public TVfhRadioSoFormUserCodeOnlyT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormUserCodeOnly, TVfhRadioSoFormUserCodeOnlyT<TVfhFennikPresentation>,
                        TVfhNativeSoForm, "Vek.Hardware.Native.Fennik.Presentation.So.Forms.User",
                        TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.CodeUser;
};

} // namespace Vek
