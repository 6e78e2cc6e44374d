#pragma once
// The state of the Carvex receiver and of its line cards, as the connection
// reports them (unit Vek.Hardware.Native.Carvex.Presentation.So.Forms.State).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVpsGridCustom;

class TVfhCarvexSoFormState : public TVpsForm {
    VEK_CLASS_IN(TVfhCarvexSoFormState, TVpsForm, "Vek.Hardware.Native.Carvex.Presentation.So.Forms.State")
public:
    // Caller's presentation transaction.
    TVfhCarvexSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* receiver);

    TVpsGridCustom* StateGrid() const noexcept { return FState; }
    TVpsGridCustom* CardsGrid() const noexcept { return FCards; }
    TVfpIcon* GetIcon() const override;

protected:
    void ReleaseContent() override;

private:
    TVpsGridCustom* FState = nullptr;
    TVpsGridCustom* FCards = nullptr;
};

} // namespace Vek
