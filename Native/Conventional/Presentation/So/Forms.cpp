#include "Native/Conventional/Presentation/So/Forms.h"

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"

namespace Vek {

TVfhNativeSoForm::TVfhNativeSoForm(TVpsFormManager& manager, TObject* instance, std::uint8_t mode,
                                   std::int32_t explorerBarConfigurationId,
                                   std::int32_t explorerBarItemConfigurationId, std::int32_t gridConfigurationId)
    : TVpsForm(manager, instance, mode)
{
    TVpsApplication& application = *Application();
    auto bar = std::make_unique<TVpsExplorerBar>(application, explorerBarConfigurationId);
    FExplorerBar = bar.get();
    SetContent(std::move(bar));
    auto report = std::make_unique<TVpsGridReport>(application, gridConfigurationId,
                                                   mode == ModeView ? TVpsGrid::ReadOnly : 0);
    if (Instance()) report->Rows()->Add(Instance());
    FReport = report.get();
    FExplorerBar->ItemControlByConfigurationId(explorerBarItemConfigurationId)->SetChild(std::move(report));
}

void TVfhNativeSoForm::ReleaseContent()
{
    FReport = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
