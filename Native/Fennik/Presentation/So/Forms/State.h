#pragma once
// The live state of a Fennik panel and its radio devices (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.State): five read-only
// pages made in code, each a table that follows the store.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVpsExplorerBar;

class TVfhFennikSoFormState : public TVpsForm {
    VEK_CLASS_IN(TVfhFennikSoFormState, TVpsForm, "Vek.Hardware.Native.Fennik.Presentation.So.Forms.State")
public:
    static constexpr TVfhRadioFormIds::TStates Ids = TVfhFennikPresentation::Ids.States;

    // Caller's presentation transaction; the form manager opens it in view
    // mode on the panel.
    TVfhFennikSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    // The states' icon, never with the modified overlay.
    TVfpIcon* GetIcon() const override;

protected:
    void ReleaseContent() override;

private:
    TVpsExplorerBar* FExplorerBar = nullptr;
};

} // namespace Vek
