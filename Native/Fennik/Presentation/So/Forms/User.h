#pragma once
// The forms of a user (unit Vek.Hardware.Native.Fennik.Presentation.So.Forms.User):
// the ordinary user's card with the groups and outputs the user controls, and
// the PIN card of the special users who have a code alone; the radio panels'
// forms over the Fennik classes and layout ids.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormUser : public TVfhWirelessSoFormUserT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormUser, TVfhWirelessSoFormUserT<TVfhFennikPresentation>, TVpsForm,
                        "Vek.Hardware.Native.Fennik.Presentation.So.Forms.User", TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.User;
};

class TVfhFennikSoFormUserCodeOnly : public TVfhWirelessSoFormUserCodeOnlyT<TVfhFennikPresentation> {
    VFH_PANEL_FORM_BODY(TVfhFennikSoFormUserCodeOnly, TVfhWirelessSoFormUserCodeOnlyT<TVfhFennikPresentation>,
                        TVfhNativeSoForm, "Vek.Hardware.Native.Fennik.Presentation.So.Forms.User",
                        TVfhFennikPresentation::PanelModel)
public:
    static constexpr TIds Ids = TVfhFennikPresentation::Ids.CodeUser;
};

} // namespace Vek
