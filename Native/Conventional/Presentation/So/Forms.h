#pragma once
// The generic family form (unit Vek.Hardware.Native.Presentation.So.Forms):
// for items without a form class of their own, an explorer bar whose item
// hosts a grid report over the form's object, both from stored layouts.
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVpsExplorerBar;
class TVpsGridReport;

class TVfhNativeSoForm : public TVpsForm {
    VEK_CLASS_IN(TVfhNativeSoForm, TVpsForm, "Vek.Hardware.Native.Presentation.So.Forms")
public:
    // The bar from the stored bar setting, the report from the stored grid
    // definition with the object as its row (read-only in view mode), hosted
    // by the bar's item of the item setting. Caller's presentation transaction.
    TVfhNativeSoForm(TVpsFormManager& manager, TObject* instance, std::uint8_t mode,
                     std::int32_t explorerBarConfigurationId, std::int32_t explorerBarItemConfigurationId,
                     std::int32_t gridConfigurationId);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVpsGridReport* Report() const noexcept { return FReport; }

protected:
    void ReleaseContent() override;

private:
    TVpsExplorerBar* FExplorerBar = nullptr; // the form's content
    TVpsGridReport* FReport = nullptr;       // hosted by the bar's item
};

} // namespace Vek
