#include "Native/Conventional/Presentation/So/Forms.h"

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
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
    report->OnGetCellHint =
        Delegate<void(TVpsGridItem*, TVpsGridColumn*, std::string&)>::Bind<&TVfhNativeSoForm::CellHint>(this);
    if (Instance()) report->Rows()->Add(Instance());
    FReport = report.get();
    FExplorerBar->ItemControlByConfigurationId(explorerBarItemConfigurationId)->SetChild(std::move(report));
}

std::string TVfhNativeSoForm::ValueHint(const std::string& attribute)
{
    if (attribute == "CodePage") return VfhCodePageHint;
    return {};
}

void TVfhNativeSoForm::CellHint(TVpsGridItem*, TVpsGridColumn* column, std::string& hint)
{
    const auto* expression = dynamic_cast<TVpsGridColumnExpression*>(column);
    if (!expression || !expression->Attribute()) return;
    if (std::string words = ValueHint(expression->Attribute()->Name()); !words.empty()) hint = std::move(words);
}

void TVfhNativeSoForm::ReleaseContent()
{
    FReport = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
