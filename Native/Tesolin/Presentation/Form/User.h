#pragma once
// The forms of a user (unit Vek.Hardware.Native.Tesolin.Presentation.Form.User):
// the radio panels' user form over the Tesolin classes and layout ids, and
// the code-only form of users 100 to 102.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormUser : public TVfhWirelessSoFormUserT<TVfhTesolinTraits> {
    VFH_PANEL_FORM_BODY(TVfhTesolinSoFormUser, TVfhWirelessSoFormUserT<TVfhTesolinTraits>, TVpsForm,
                        "Vek.Hardware.Native.Tesolin.Presentation.Form.User", VfhTesolinPanelModel)
public:
    static constexpr TIds Ids{22080, 22086, 22088, 22089, 22083, 22090, 22084, 22085};
};

// The PIN code alone; the form manager hides its delete tool.
class TVfhTesolinSoFormUserCodeOnly : public TVfhNativeSoForm {
    VEK_CLASS_IN(TVfhTesolinSoFormUserCodeOnly, TVfhNativeSoForm, "Vek.Hardware.Native.Tesolin.Presentation.Form.User")
public:
    // The object must be a Tesolin user (assertion otherwise).
    TVfhTesolinSoFormUserCodeOnly(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);
};

} // namespace Vek
