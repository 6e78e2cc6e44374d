#pragma once
// The event history of a pane's store (unit
// Vek.Hardware.Native.Presentation.So.Forms.Events): the stored grid
// definition "История событий" shown as a grid report that follows the store.
#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfpToolButtonSaveAs;
class TVpsGridReport;

class TVfhSoFormEvents : public TVpsForm {
    VEK_CLASS_IN(TVfhSoFormEvents, TVpsForm, "Vek.Hardware.Native.Presentation.So.Forms.Events")
public:
    static constexpr std::int32_t GridConfigurationId = 16001;

    // A view form without an object (caller's presentation transaction).
    explicit TVfhSoFormEvents(TVpsFormManager& manager);

    TVpsGridReport* Report() const noexcept { return FReport; }
    TVfpToolButtonSaveAs* SaveAsButton() const noexcept { return FSaveAs; }
    TVfpIcon* GetIcon() const override;
    std::string GetTitle() const override { return "История событий"; }

protected:
    void ReleaseContent() override;

private:
    TVfpToolButtonSaveAs* FSaveAs = nullptr;
    TVpsGridReport* FReport = nullptr; // the form's content
};

} // namespace Vek
