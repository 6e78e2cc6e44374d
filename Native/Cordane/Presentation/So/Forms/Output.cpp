/*
 * Shows an output's card and three reaction lists, and hides what the current reaction type
 * doesn't use. ReactionCategory reduces the type to a category, which SetCardLines applies to the
 * card's lines and SetReactionItems to the lists. Both run while the form is built and again from
 * the change notification, until ReleaseContent unsubscribes and clears the card and bar pointers
 * they share.
 */
#include "Native/Cordane/Presentation/So/Forms/Output.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

// The type indexes the table directly: 3 gives zones, 7 troubles, 13 groups and 10 none. Types
// from 16 up fall outside it and also give none, so a type beyond 15 needs both a new entry and a
// wider bound.
std::uint8_t TVfhCordaneSoFormOutput::ReactionCategory(std::uint8_t reactionType)
{
    static constexpr std::uint8_t Categories[16] = {
        CategoryNone,   CategoryZones,  CategoryZones,  CategoryZones,    CategoryZones,  CategoryZones,
        CategoryZones,  CategoryTroubles, CategoryGroups, CategoryGroups, CategoryNone,   CategoryZones,
        CategoryZones,  CategoryGroups, CategoryNone,   CategoryNone,
    };
    return reactionType < 16 ? Categories[reactionType] : std::uint8_t(CategoryNone);
}

TVfhCordaneSoFormOutput::TVfhCordaneSoFormOutput(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    VfhSetDeleteToolHidden(*this, true);
    FOutput = VfhCheckedCast<TVfhCordaneOutput>(Instance());
    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, Bar);
    FExplorerBar = owned.get();
    SetContent(std::move(owned));
    const bool readOnly = mode == ModeView;
    FCard = VfhHostCard(*FExplorerBar, GeneralItem, GeneralGrid, FOutput, readOnly);
    SetCardLines();

    TVfcStorageAbstractClient* client = application.DomainClient();
    // The three lists are hosted whatever the reaction type is, so a later change only has to show
    // or hide their items.
    VfhHostAssociations(
        *FExplorerBar, TroublesItem, TroublesGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupCordaneOutputReactionTroubleItem>(client, FOutput),
        "ReactionTroublesType", "Output", FOutput, readOnly);
    VfhHostAssociations(
        *FExplorerBar, GroupsItem, GroupsGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneOutputReactionGroup>(client, FOutput),
        "ReactionGroupsType", "Output", FOutput, readOnly);
    VfhHostAssociations(
        *FExplorerBar, ZonesItem, ZonesGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneOutputReactionZone>(client, FOutput),
        "ReactionZonesType", "Output", FOutput, readOnly);

    VpsSubscribeInstance(*client, FOutput, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhCordaneSoFormOutput::OnOutputChanged>(this),
                         FOutputChanged);
    SetReactionItems();
}

void TVfhCordaneSoFormOutput::SetCardLines()
{
    const std::uint8_t category = ReactionCategory(FOutput->ReactionType);
    // Type 13 keeps its groups line, as its category is groups, but loses the four lines in the
    // loop below.
    const bool timing = FOutput->ReactionType != 13;
    VfhSetCardLineVisible(*FCard, "$.[ReactionTroublesType]", category == CategoryTroubles);
    // Zone reactions use the groups line as well, so type 3 shows both the groups and the zones
    // line.
    VfhSetCardLineVisible(*FCard, "$.[ReactionGroupsType]",
                          category == CategoryGroups || category == CategoryZones);
    VfhSetCardLineVisible(*FCard, "$.[ReactionZonesType]", category == CategoryZones);
    for (const char* line : {"$.[Duration]", "$.[Inversed]", "$.[SignalType]", "$.[AllowUserEditing]"})
        VfhSetCardLineVisible(*FCard, line, timing);
}

void TVfhCordaneSoFormOutput::SetReactionItems()
{
    const std::uint8_t category = ReactionCategory(FOutput->ReactionType);
    // A list appears only if its category applies and its kind is 1 or 2. With reaction type 3,
    // groups kind 1 and zones kind 0, the groups list shows and the zones list stays hidden.
    auto listed = [](std::uint8_t kind) { return kind == 1 || kind == 2; };
    auto show = [&](std::int32_t item, bool visible) {
        FExplorerBar->ItemControlByConfigurationId(item)->SetHidden(!visible);
    };
    show(TroublesItem, category == CategoryTroubles && listed(FOutput->ReactionTroublesType));
    show(GroupsItem,
         (category == CategoryGroups || category == CategoryZones) && listed(FOutput->ReactionGroupsType));
    show(ZonesItem, category == CategoryZones && listed(FOutput->ReactionZonesType));
}

void TVfhCordaneSoFormOutput::OnOutputChanged(TObject*, const TVfcNotification& notification)
{
    if (!FExplorerBar || !FCard) return;
    VfcInTransaction(PresentationClient(), [&] {
        const bool reactionChanged =
            VfhAttributeChanged(*Application()->DomainClient(), FOutput, notification, "ReactionType");
        // The card lines depend on ReactionType alone, while the lists also depend on the three
        // kind attributes, so the lists are set again on every notification.
        if (reactionChanged) SetCardLines();
        SetReactionItems();
    });
}

void TVfhCordaneSoFormOutput::ReleaseContent()
{
    if (Application() && Application()->DomainClient())
        VfcUnsubscribe(FOutputChanged, Application()->DomainClient());
    FCard = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
