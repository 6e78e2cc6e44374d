/*
 * Shows the state of a receiver and its line cards in two read-only grids, one under the other in
 * an explorer bar. The constructor does all the building: it makes the bar the form's content,
 * then fills each grid with columns bound to attribute paths and hands it to a bar item. The form
 * keeps plain pointers to the grids, which ReleaseContent clears.
 */
#include "Native/Carvex/Presentation/So/Forms/State.h"

#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

namespace {

using TLook = TVpsGridColumnCustom::TLook;

// An item's state shown by its icon.
TLook StateIcon(const char* caption) { return {.Caption = caption, .ViewType = TVfpGridField::ViewIcon}; }

} // namespace

TVfhCarvexSoFormState::TVfhCarvexSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* receiver)
    : TVpsForm(manager, receiver, mode)
{
    VfhSetDeleteToolHidden(*this, true);
    // The checked receiver is used below to select the line cards.
    auto* carvex = VfhCheckedCast<TVfhCarvex>(Instance());
    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, 0);
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));

    auto state = std::make_unique<TVpsGridCustom>(application, TVpsGrid::ReadOnly, TVfhCarvex::StaticClassInfo(),
                                                  TVfpGrid::Table);
    // Counts on through both groups of columns: the three text paths take 0 to 2, the four state
    // icons 3 to 6.
    std::int32_t col = 0;
    for (const char* path : {"$.[TypeCaption]", "$.[Serial]", "$.[FirmwareVersion]"})
        TVpsGridColumnCustom::Create(*state, path, 0, col++, {});
    TVpsGridColumnCustom::Create(*state, "$.[Tamper].[State].[Icon]", 0, col++, StateIcon("Тампер"));
    TVpsGridColumnCustom::Create(*state, "$.[Battery].[State].[Icon]", 0, col++, StateIcon("Аккумулятор"));
    TVpsGridColumnCustom::Create(*state, "$.[Power].[State].[Icon]", 0, col++, StateIcon("БП 220В"));
    TVpsGridColumnCustom::Create(*state, "$.[Battery3V].[State].[Icon]", 0, col++, StateIcon("Батарея 3.3В"));
    state->SetMonitoredRows(nullptr, nullptr);
    // The pointer is taken before the move below, which leaves the local unique_ptr empty; the
    // same holds for FCards.
    FState = state.get();
    TVpsExplorerBarItem::CreateForClass(*bar, "Состояние", TVfhCarvex::StaticClassInfo())->SetChild(std::move(state));

    auto cards = std::make_unique<TVpsGridCustom>(application, TVpsGrid::ReadOnly,
                                                  TVfhCarvexCommunicator::StaticClassInfo(), TVfpGrid::Table);
    // The only column here given a sorting index; the state grid sets none.
    TVpsGridColumnCustom::Create(*cards, "$.[Id]", 0, 0, {.Caption = "", .SortingIndex = 0});
    TVpsGridColumnCustom::Create(*cards, "$.[TypeCaption]", 0, 1, {});
    TVpsGridColumnCustom::Create(*cards, "$.[FirmwareVersion]", 0, 2, {});
    TVpsGridColumnCustom::Create(*cards, "$.[Signal]", 0, 3, {});
    TVpsGridColumnCustom::Create(*cards, "$.[State].[Icon]", 0, 4, StateIcon("Состояние"));
    using B = TVfcScriptBuilder;
    // Keeps only the communicators whose Device attribute is this receiver, so the line cards of
    // another receiver in the same store stay out of the grid.
    TVfcScriptPredicateRef ofReceiver = B::EqualsInstance(B::Attribute(B::Instance(), "Device"), carvex).AsPredicate();
    cards->SetMonitoredRows(ofReceiver.Get(), nullptr);
    FCards = cards.get();
    TVpsExplorerBarItem::CreateForClass(*bar, "Линейные карты", TVfhCarvexCommunicator::StaticClassInfo())
        ->SetChild(std::move(cards));
}

TVfpIcon* TVfhCarvexSoFormState::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.States", false);
}

void TVfhCarvexSoFormState::ReleaseContent()
{
    // Both pointers are cleared before the base releases the content, so neither is left pointing
    // to a grid that is gone.
    FState = nullptr;
    FCards = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
