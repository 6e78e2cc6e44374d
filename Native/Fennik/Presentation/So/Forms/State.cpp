/*
 * Fills the state form with one explorer bar of five pages, each holding a monitored grid report.
 * The first page's grid gets an empty variable list; the four device pages pass the form's object
 * as the variable Device, which a grid's predicate can filter by. FExplorerBar only points into
 * the content, so it is set before the bar is handed over and cleared before the content is
 * released.
 */
#include "Native/Fennik/Presentation/So/Forms/State.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"

namespace Vek {

TVfhFennikSoFormState::TVfhFennikSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    TVpsApplication& application = *Application();
    auto bar = std::make_unique<TVpsExplorerBar>(application, 0);
    // Taken before the move below, which leaves bar empty.
    FExplorerBar = bar.get();
    SetContent(std::move(bar));
    // Read-only in view mode, and every row in its object's state colours.
    const std::uint8_t options = (mode == ModeView ? TVpsGrid::ReadOnly : 0) | TVpsGrid::StyledRows;
    const struct {
        const char* Caption;
        std::int32_t Grid;
        bool Devices;
    } pages[] = {{"Состояние", Ids.Panel, false},
                 {"Датчики", Ids.Sensors, true},
                 {"Брелоки", Ids.Pendants, true},
                 {"Клавиатуры", Ids.Keyboards, true},
                 {"Радиоретрансляторы", Ids.Transmitters, true}};
    for (const auto& page : pages) {
        TVfcScriptVariableList variables;
        if (page.Devices) variables.SetValue("Device", TVfcDataAccessorInstance::FromValue(Instance()));
        TVpsExplorerBarItem* item =
            TVpsExplorerBarItem::CreateForClass(*FExplorerBar, page.Caption, TVfhFennik::StaticClassInfo());
        item->SetChild(TVpsGridReport::CreateMonitored(application, page.Grid, nullptr, &variables, options));
    }
}

TVfpIcon* TVfhFennikSoFormState::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.States", false);
}

void TVfhFennikSoFormState::ReleaseContent()
{
    // Cleared first, so the pointer does not outlast the content that the base call gives up.
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
