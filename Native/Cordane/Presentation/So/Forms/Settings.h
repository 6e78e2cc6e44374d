#pragma once
// The panel's settings card, built in code (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.Settings).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVpsGridCustom;

class TVfhCordaneSoFormSettings : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormSettings, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Settings")
public:
    // Caller's presentation transaction; the panel as the manager knows it.
    TVfhCordaneSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* device);

    TVpsGridCustom* Card() const noexcept { return FCard; }

protected:
    void ReleaseContent() override;

private:
    TVpsGridCustom* FCard = nullptr;
};

} // namespace Vek
