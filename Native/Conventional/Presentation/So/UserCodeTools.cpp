/*
 * Supplies the user list's columns, the text shown in place of a default code's dots, and a button
 * that empties the selected user's code. The button's state is derived from the list by Update,
 * which runs at construction and after each click; nothing here subscribes to the list, so its
 * other changes have to be followed by a call from outside.
 */
#include "Native/Conventional/Presentation/So/UserCodeTools.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

std::vector<TVfhLayoutViewColumn> VfhUserListColumns()
{
    return {{"$.[Id]", 10}, {"$.[Name]", 70}, {.Expression = "$.[Code]", .Width = 20, .ViewType = 6}};
}

std::string VfhUserListCodeText(TVfcStorageAbstractClient& client, TVpsGridItem* row, TVpsGridColumn* column)
{
    const auto* expression = dynamic_cast<TVpsGridColumnExpression*>(column);
    if (!row || !expression || !expression->Attribute() || expression->Attribute()->Name() != "Code") return {};
    auto* item = dynamic_cast<TVfhNativeDeviceItem*>(row->Instance());
    if (!item || !VfhHoldsDefaultCode(client, *item)) return {};
    return item->DefaultCode() + " (по умолчанию)";
}

// Keeps references to the list and the rule, so both must outlive the group; a VfhSoUserCodeRule
// constant does, having static storage.
TVfhSoUserCodeTools::TVfhSoUserCodeTools(TVpsSoUnitList& list, const TVfhSoUserCodeRule& rule)
    : TVpsToolGroup(list.Section(), true), FList(list), FRule(rule)
{
    FClear = new TVpsToolButton(
        *this, ClearCaption,
        Application()->ResourceIconManager().GetIcon("Vek.PresentationServer.Forms.Common.ToolButtonRemoveAlt", false),
        rule.Hint ? rule.Hint : ClearHint, 0, true);
    FClear->OnClick = TVpsNotifyEvent::Bind<&TVfhSoUserCodeTools::OnClear>(this);
    Update();
}

void TVfhSoUserCodeTools::Update()
{
    const ClassInfo* shown = FList.InstanceClass();
    const bool users = shown && shown->InheritsFrom(FRule.Class()) && !FList.GetHidden();
    TObject* selected = users ? FList.GetSelectedInstance() : nullptr;
    // The class is tested before Clearable is called, because VfhSoCodeClearable casts the object
    // without looking at its class.
    const bool clearable = selected && selected->InheritsFrom(FRule.Class()) && FRule.Clearable(selected);
    SetHidden(!users);
    FClear->SetDisabled(!clearable);
}

void TVfhSoUserCodeTools::OnClear(TObject*)
{
    // The conditions are tested again, as the selection may no longer be the one the button was
    // enabled for.
    TObject* selected = FList.GetSelectedInstance();
    if (selected && selected->InheritsFrom(FRule.Class()) && FRule.Clearable(selected)) {
        TVfcStorageAbstractClient& client = *Application()->DomainClient();
        // Through the attribute, as the form's field would: the change is
        // recorded and validated as any other.
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(selected)->GetAttributeByName("Code")->SetValue(
                &client, selected, TVfcDataAccessorString::FromValue(std::string()));
        });
    }
    // Runs after the domain transaction has ended, so Clearable sees the emptied code and the
    // button is disabled.
    VfcInTransaction(PresentationClient(), [&] { Update(); });
}

} // namespace Vek
