/*
 * Builds the explorer-bar forms for a panel's objects and writes the stored layouts those forms
 * are drawn from, once for any traits class F. A form's static Store puts bar, items and grids
 * under the configuration ids in its TIds, and its constructor later finds them by the same ids,
 * so the layouts must be stored before a form opens. Grid filters name variables such as "Slave"
 * or "Output", and the constructor must bind exactly those names to the shown object. Forms whose
 * content follows the object subscribe to its changes, update inside a presentation transaction of
 * their own and drop the subscription in ReleaseContent. Optional parts are picked at compile time
 * by testing which types or constants F or the rules class R declares.
 */
#pragma once
// Definitions of the shared panel forms and their stored layouts; a family
// includes this in one source file and instantiates the shapes for its
// traits (VFH_PANEL_FORMS_INSTANTIATE).
#include <memory>
#include <vector>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Scripting/Predicates.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"

namespace Vek {

namespace PanelFormsDetail {

// Gives the layout tables below the address of a class's static class info, the form in which
// IconClass and Class expect it.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

// A candidate filter answered in code.
class TCandidates : public TVfcScriptPredicate {
public:
    // The bound method is kept twice: SetHandler gives it to the base, which evaluates the filter,
    // and FVerdict keeps a copy so that TranslatePredicate can build an equal predicate. The
    // method stays bound to its object, so that object has to outlive the predicate and its
    // translations.
    explicit TCandidates(TVfcInstanceFilterMethod method) : FVerdict(method) { SetHandler(method); }
    // Nothing to resolve against the metadata, since the verdict comes from a method and not from
    // an expression.
    void Prepare(TObject*, TVfcMetadataClass*) override {}
    // A method gives no expression from which the attributes it reads could be derived, so the
    // filter declares its dependencies as opaque.
    std::uint32_t GetDependencies() override { return VfcOpaqueFilterDependencies; }

protected:
    // The mapping function is ignored: a method bound in code has no instance references to
    // rewrite, so the translation is simply a second predicate over the same method.
    TVfcScriptPredicate* TranslatePredicate(TObject*, bool&, TVfcInstanceMapFunction, void*) override
    {
        return new TCandidates(FVerdict);
    }

private:
    // The verdict method, kept only to be passed on to translated copies.
    TVfcInstanceFilterMethod FVerdict;
};

// Whether an attribute of the object differs from its value in the copy a
// change notification carries (true without a copy).
inline bool AttributeChanged(TVpsApplication& application, TObject* instance, const TVfcNotification& notification,
                             const char* attribute)
{
    // Set when the notification carries the object's earlier state; the current state is read from
    // the object itself.
    auto* old = static_cast<TVfcInstanceCopy*>(notification.OldCopy);
    // Without the earlier state no comparison is possible. Answering true costs the caller one
    // needless refresh, where false could leave the form showing an outdated state.
    if (!old) return true;
    // The attribute is looked up by name in the object's own metadata and used without a check, so
    // callers must pass the name of an attribute the class really has.
    const TVfcMetadataAttribute* a =
        application.DomainClient()->Catalogue().GetMetadata(instance)->GetAttributeByName(attribute);
    // Compares the copied value with the live one. If UseOption was 0 in the copy and is 1 now,
    // the values differ and the result is true; if only another attribute changed, it is false.
    return !a->ReadCopy(*old).Equals(a->Read(instance));
}

// An association list hosted in a bar item: the grid's rows are the
// associations of the object, the list type attribute chooses what it means.
inline void HostAssociations(TVpsApplication& application, TVpsExplorerBar& bar, std::int32_t item,
                             std::int32_t grid, TVfaEditorLookupAssociationItem* editor, const char* typeAttribute,
                             const char* variable, TObject* owner, bool readOnly)
{
    // Holds the editor until the function returns, so that it is covered while the tooled grid
    // that uses it is built and placed.
    TVfcAutoRef<TVfaEditorLookupAssociationItem> held(editor);
    auto tooled = std::make_unique<TVpsTooledGridAssociations>(application, typeAttribute, editor);
    tooled->SetReadOnly(readOnly);
    // The table itself is read-only in every mode, because an association row only shows the
    // linked object. Whether links can be changed is decided by the readOnly set on the tooled
    // grid around it. The variable must be the one the stored grid's filter names, for example
    // "Output" for "$.[Output] = @[Output]".
    tooled->SetGrid(VfhTableReport(application, grid, variable, owner, true));
    bar.ItemControlByConfigurationId(item)->SetChild(std::move(tooled));
}

// Families with call-back and SMS numbers besides the GSM ones.
template <class F>
inline constexpr bool HasCallbackNumbers = requires { typename F::PhoneNumberCallback; };

// The form's explorer bar from its stored setting, made the form's content.
inline TVpsExplorerBar* MakeBar(TVpsForm& form, std::int32_t barId)
{
    // The raw pointer is taken before the bar is moved into the form, which owns it from then on.
    // Callers that keep the pointer must forget it when the form releases its content, as the
    // output and zone forms do in ReleaseContent.
    auto owned = std::make_unique<TVpsExplorerBar>(*form.Application(), barId);
    TVpsExplorerBar* bar = owned.get();
    form.SetContent(std::move(owned));
    return bar;
}

} // namespace PanelFormsDetail

// ---------------------------------------------------------------------------
// Group

template <class F>
TVfhPanelSoFormGroupT<F>::TGroupsLinkage::TGroupsLinkage(TVpsApplication& application, bool readOnly,
                                                         typename F::Group* group, std::int32_t gridConfigurationId)
    : TVpsTooledGrid(application), FGroup(group)
{
    // The order of the steps below matters. AcceptCandidate walks the grid's rows, so the grid has
    // to be set before RefreshLookup first fills the list of candidates.
    SetReadOnly(readOnly);
    // Binds the group as "Slave", the variable in the stored filter "$.[Slave] = @[Slave]", so the
    // rows are the links in which this group is the one being led.
    SetGrid(VfhTableReport(application, gridConfigurationId, "Slave", group, true));
    // Adding a link removes its master from the candidates and removing one gives it back, so both
    // events rebuild the lookup.
    Grid()->Rows()->OnItemAdded = TVpsItemEvent::template Bind<&TGroupsLinkage::OnRowsChanged>(this);
    Grid()->Rows()->OnItemRemoved = TVpsItemEvent::template Bind<&TGroupsLinkage::OnRowsChanged>(this);
    // Read-only leaves FLookup null and sets no instance factory. RefreshLookup tests for that
    // null, so the row events connected above do nothing in this mode.
    if (readOnly) {
        Section().SetHidden(true);
        return;
    }
    auto* tools = new TVpsToolGroup(Section());
    tools->SetOrder(0);
    // The tool starts without an editor; RefreshLookup gives it one and replaces it whenever the
    // rows change.
    FLookup = new TVpsToolEditor(*tools, "Разделы (группы)", nullptr, "", 0, true);
    RefreshLookup();
}

// Called for each group in storage while the lookup is filled. A candidate must be another group
// of the same device that is not yet linked directly with this one in either direction. With
// groups 1, 2 and 3 on one panel and the form open for group 1, a row making 2 its master excludes
// 2, and a stored link making 1 the master of 3 excludes 3, so no choice is left.
template <class F>
bool TVfhPanelSoFormGroupT<F>::TGroupsLinkage::AcceptCandidate(TObject* container, TObject* instance) const
{
    // The container arrives as a plain TObject, but the reverse links can only be looked up
    // through a storage client, so any other container is a programming error.
    auto* client = dynamic_cast<TVfcStorageAbstractClient*>(container);
    VFC_ASSERT(client);
    auto* candidate = dynamic_cast<typename F::Group*>(instance);
    // Also refuses the group itself, which would otherwise become its own master, and groups of
    // other panels in the same storage.
    if (!candidate || candidate == FGroup || candidate->Device != FGroup->Device) return false;
    // Links already present are taken from the rows on show. A row whose instance is not a linkage
    // gives null in the cast and is skipped.
    for (TVpsItem* row : Grid()->Rows()->GetItems())
        if (auto* link = dynamic_cast<typename F::GroupsLinkage*>(row->Instance()))
            if (link->Master == candidate && link->Slave == FGroup) return false;
    // The opposite direction never appears in this grid, because its filter admits only links with
    // this group as slave, so it is searched for among all stored links. Refusing it keeps two
    // groups from being master of each other.
    for (TObject* l : client->GetInstances(F::GroupsLinkage::StaticClassInfo())) {
        auto* link = static_cast<typename F::GroupsLinkage*>(l);
        if (link->Master == FGroup && link->Slave == candidate) return false;
    }
    return true;
}

// Replaces the whole editor instead of updating it, so AcceptCandidate runs afresh over all
// groups. The old selection goes with the old editor, which is why the instance factory has to be
// made again at the end.
template <class F>
void TVfhPanelSoFormGroupT<F>::TGroupsLinkage::RefreshLookup()
{
    if (!FLookup) return;
    TVfcScriptPredicateRef filter(new PanelFormsDetail::TCandidates(
        TVfcInstanceFilterMethod::template Bind<&TGroupsLinkage::AcceptCandidate>(this)));
    // Candidates are listed by Id, independent of their order in storage.
    TVfcScriptExpressionRef order = TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Id").AsExpression();
    std::unique_ptr<TVpsEditorLookup> lookup = TVpsEditorLookup::CreateForInstances(
        *FLookup, 1, F::Group::StaticClassInfo(), filter.Get(), order.Get(), nullptr);
    lookup->OnChange = Delegate<void(TVpsEditorLookup*)>::template Bind<&TGroupsLinkage::OnChoice>(this);
    // Counted before the editor is moved into the tool, since the local pointer is empty
    // afterwards. With no candidate left the tool is disabled.
    const bool empty = lookup->Items().Count() == 0;
    FLookup->SetEditor(std::move(lookup));
    FLookup->SetDisabled(empty);
    // Must follow SetEditor: PrepareFactory reads the selection from the editor the tool holds at
    // that moment.
    PrepareFactory();
}

// Prepares what the add tool will create: a linkage with this group as slave and the chosen group
// as master. The values are fixed when the factory is made, so each new choice or new lookup needs
// a new factory.
template <class F>
void TVfhPanelSoFormGroupT<F>::TGroupsLinkage::PrepareFactory()
{
    // Stays null when nothing is selected or the tool has no editor; the factory then carries a
    // null master.
    TObject* master = nullptr;
    if (FLookup)
        if (auto* lookup = static_cast<TVpsEditorLookup*>(FLookup->ServerEditor()))
            if (TVpsEditorLookupItem* chosen = lookup->Selected()) master = chosen->Instance();
    auto factory = std::make_unique<TVfcInstanceFactory>(Application()->DomainClient(),
                                                         F::GroupsLinkage::StaticClassInfo());
    factory->AddAttributeDefinition("Master", TVfcDataAccessorInstance::FromValue(master));
    factory->AddAttributeDefinition("Slave", TVfcDataAccessorInstance::FromValue(FGroup));
    SetInstanceFactory(std::move(factory));
}

// The user's choice arrives outside any presentation transaction of this class, unlike the
// constructor, whose caller provides one, so the handler opens its own.
template <class F>
void TVfhPanelSoFormGroupT<F>::TGroupsLinkage::OnChoice(TVpsEditorLookup*)
{
    VfcInTransaction(PresentationClient(), [&] { PrepareFactory(); });
}

// Serves both added and removed rows, hence the unused arguments: the lookup is rebuilt from the
// complete state and not from the single change.
template <class F>
void TVfhPanelSoFormGroupT<F>::TGroupsLinkage::OnRowsChanged(TVpsItemManager*, TVpsItem*, std::uint8_t)
{
    // Rows may also go while the control is being torn down, and by then the tools must not be
    // rebuilt.
    if (IsDestroying()) return;
    VfcInTransaction(PresentationClient(), [&] { RefreshLookup(); });
}

template <class F>
TVfhPanelSoFormGroupT<F>::TVfhPanelSoFormGroupT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                                const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    // Hidden in every mode, so a group cannot be deleted from its own form.
    VfhSetDeleteToolHidden(*this, true);
    auto* group = VfhCheckedCast<typename F::Group>(Instance());
    TVpsApplication& application = *Application();
    TVpsExplorerBar* bar = PanelFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    VfhHostCard(*bar, ids.GeneralItem, ids.GeneralGrid, group, readOnly);
    // An id of 0 means that the family has no such page, and looking up a bar item for it must be
    // avoided. The same holds for ZonesItem below.
    if (ids.MastersItem)
        bar->ItemControlByConfigurationId(ids.MastersItem)
            ->SetChild(std::make_unique<TGroupsLinkage>(application, readOnly, group, ids.MastersGrid));
    // A radio panel's group lists its zones editable in every mode; a wired
    // panel's only shows them.
    constexpr bool radio = requires { typename F::SensorWireless; };
    // The last argument is the table's read-only flag: false for a radio panel, true for the
    // others, and independent of the form's mode.
    if (ids.ZonesItem) VfhHostTable(*bar, ids.ZonesItem, ids.ZonesGrid, "Group", group, !radio);
}

// Describes the pages in the same ids and filter variables the constructor uses: "Slave" for the
// masters table and "Group" for the zones. A variable renamed here must be renamed there as well.
template <class F>
void TVfhPanelSoFormGroupT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    using PanelFormsDetail::Of;
    // Fields that are left out keep the defaults of the layout structs, so a grid without
    // Behaviour is a table and one with Behaviour 1 is a card. Designated fields have to stay in
    // the order in which the struct declares them, or the code does not compile.
    TVfhLayoutForm form{
        .Frame = "Раздел {panel}",
        .BarId = ids.Bar,
        .BarCaption = "Раздел",
        .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::Group>(), .Caption = "Общие", .Order = 0},
                  {.Id = ids.MastersItem,
                   .IconClass = Of<typename F::GroupsLinkage>(),
                   .Caption = "Назначение ведущего раздела",
                   .Order = 1}},
        .Grids = {{.Id = ids.GeneralGrid,
                   .Class = Of<typename F::Group>(),
                   .Caption = "Общие",
                   .Behaviour = 1,
                   .Columns = VfhLayoutLines({"$.[Name]", "$.[Account]", "$.[EnterTimeout]", "$.[ExitTimeout]",
                                              "$.[FireDelayedZoneTimeout]"})},
                  {.Id = ids.MastersGrid,
                   .Class = Of<typename F::GroupsLinkage>(),
                   .Caption = "Назначение ведущего раздела",
                   .Filter = "$.[Slave] = @[Slave]",
                   .Columns = VfhLayoutAssociation("$.[Master]")}}};
    // A radio panel's group lists its zones by number, name and type.
    constexpr bool radio = requires { typename F::SensorWireless; };
    // With ZonesItem 0 neither this branch nor the next applies, and no zones page is stored.
    if (ids.ZonesItem && radio) {
        form.Items.push_back({.Id = ids.ZonesItem, .IconClass = Of<typename F::Zone>(), .Caption = "Зоны", .Order = 2});
        form.Grids.push_back({.Id = ids.ZonesGrid,
                              .Class = Of<typename F::Zone>(),
                              .Caption = "Зона",
                              .Filter = "$.[Group] = @[Group]",
                              .Columns = {{.Expression = "$.[Id]", .Col = 0, .Width = 10, .SortingIndex = 0},
                                          {.Expression = "$.[Name]", .Col = 1, .Width = 40},
                                          {.Expression = "$.[ZoneType]", .Col = 3, .Width = 50}}});
    } else if (ids.ZonesItem) {
        form.Items.push_back(
            {.Id = ids.ZonesItem, .IconClass = Of<typename F::GroupsLinkage>(), .Caption = "Зоны", .Order = 2});
        // Only the name is shown, so the order by Id is given as an expression of its own; the
        // radio table above sorts by its visible Id column instead.
        form.Grids.push_back({.Id = ids.ZonesGrid,
                              .Class = Of<typename F::Zone>(),
                              .Caption = "Зоны",
                              .Filter = "$.[Group] = @[Group]",
                              .Order = "$.[Id]",
                              .Columns = VfhLayoutTableColumns({"$.[Name]"})});
    }
    VfhStoreLayout(client, form, panel);
}

// ---------------------------------------------------------------------------
// Wireless-zone receiver

template <class F>
TVfhPanelSoFormIstrinT<F>::TVfhPanelSoFormIstrinT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                                  const TIds& ids)
    : TVfhNativeSoForm(manager, instance, mode, ids.Bar, ids.Item, ids.Grid)
{
    // The base constructor has already built the bar and the card. FModule has to be set before
    // SetZoneRange, which reads it, and before the subscription, whose handler uses it.
    FModule = VfhCheckedCast<typename F::ExpansionIstrin>(Instance());
    SetZoneRange();
    VpsSubscribeInstance(*Application()->DomainClient(), FModule, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::template Bind<&TVfhPanelSoFormIstrinT::OnModuleChanged>(this),
                         FModuleChanged);
}

// Shows the first and last zone number only while UseOption is not 0. With UseOption 0 both lines
// are hidden, while the values in the module stay untouched.
template <class F>
void TVfhPanelSoFormIstrinT<F>::SetZoneRange()
{
    // Without a card there are no lines to show or hide.
    if (!Report()) return;
    const bool zones = FModule->UseOption != 0;
    VfhSetCardLineVisible(*Report(), "$.[FirstZoneId]", zones);
    VfhSetCardLineVisible(*Report(), "$.[LastZoneId]", zones);
}

// Handles any change of the module but acts only on UseOption, the one attribute the visibility
// depends on, so other edits open no transaction.
template <class F>
void TVfhPanelSoFormIstrinT<F>::OnModuleChanged(TObject*, const TVfcNotification& notification)
{
    if (!PanelFormsDetail::AttributeChanged(*Application(), FModule, notification, "UseOption")) return;
    VfcInTransaction(PresentationClient(), [&] { SetZoneRange(); });
}

// Ends the subscription before the base releases the card, so that no later change of the module
// reaches a handler working on released content.
template <class F>
void TVfhPanelSoFormIstrinT<F>::ReleaseContent()
{
    // The application or its client may already be gone when the content is released; there is
    // then nothing to unsubscribe from.
    if (Application() && Application()->DomainClient())
        VfcUnsubscribe(FModuleChanged, Application()->DomainClient());
    TVfhNativeSoForm::ReleaseContent();
}

template <class F>
void TVfhPanelSoFormIstrinT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    // BarId keeps its default 0, which means that no bar is stored: the form uses the bar and item
    // of the generic module form, and only the card belongs to this class.
    VfhStoreLayout(client, {.Items = {}, .Grids = {VfhPanelIstrinLayoutGrid<F>(ids.Grid)}}, panel);
}

// ---------------------------------------------------------------------------
// Output

template <class F, class R>
TVfhPanelSoFormOutputT<F, R>::TVfhPanelSoFormOutputT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                                     const TIds& ids)
    : TVpsForm(manager, instance, mode), FIds(ids)
{
    // Set first, because everything that follows reads the output: the delete rule, the card, the
    // list editors and the subscription.
    FOutput = VfhCheckedCast<typename R::Output>(Instance());
    // Outputs stay unless the family's rules let some go.
    if constexpr (requires(typename R::Output* o) { R::Fixed(o); })
        VfhSetDeleteToolHidden(*this, R::Fixed(FOutput));
    else
        VfhSetDeleteToolHidden(*this, true);
    TVpsApplication& application = *Application();
    FExplorerBar = PanelFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    // The card is kept because its lines are shown and hidden again when the reaction type
    // changes.
    FCard = VfhHostCard(*FExplorerBar, ids.GeneralItem, ids.GeneralGrid, FOutput, readOnly);
    SetCardLines();

    TVfcStorageAbstractClient* client = application.DomainClient();
    // Each list filters on the variable "Output", and its type attribute is the one on the output
    // that says how the list is meant. All lists are created once, whatever the current reaction;
    // a change of reaction only shows or hides their pages.
    auto associations = [&](std::int32_t item, std::int32_t grid, TVfaEditorLookupAssociationItem* editor,
                            const char* typeAttribute) {
        PanelFormsDetail::HostAssociations(application, *FExplorerBar, item, grid, editor, typeAttribute, "Output",
                                           FOutput, readOnly);
    };
    associations(ids.TroublesItem, ids.TroublesGrid,
                 TVfaEditorLookupAssociationItem::Create<typename R::TroubleEditor>(client, FOutput),
                 "ReactionTroublesType");
    // In a family without groups, R::Group is void and the ids are 0. The discarded branch is not
    // instantiated, so such rules need not declare a GroupEditor.
    if constexpr (HasGroups)
        associations(ids.GroupsItem, ids.GroupsGrid,
                     TVfaEditorLookupAssociationItem::Create<typename R::GroupEditor>(client, FOutput),
                     "ReactionGroupsType");
    associations(ids.ZonesItem, ids.ZonesGrid,
                 TVfaEditorLookupAssociationItem::Create<typename R::ZoneEditor>(client, FOutput),
                 "ReactionZonesType");

    // From here on edits of the output, on this form or elsewhere, reach OnOutputChanged.
    VpsSubscribeInstance(*client, FOutput, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::template Bind<&TVfhPanelSoFormOutputT::OnOutputChanged>(this),
                         FOutputChanged);
    // No notification comes for the state the form opens with, so the pages are brought in line
    // with it once here.
    SetReactionItems();
}

// Fits the card to the reaction type, either through the rules' own SetCardLines, if R has one
// with this signature, or by the category and status rule below.
template <class F, class R>
void TVfhPanelSoFormOutputT<F, R>::SetCardLines()
{
    // A family whose card lines follow more than the reaction type says so.
    if constexpr (requires(TVpsGridReport& card, typename R::Output* o) { R::SetCardLines(card, o); }) {
        R::SetCardLines(*FCard, FOutput);
    } else {
        // The category decides which type lines appear. Category 3 shows the groups and zones
        // lines and hides the troubles line; category 0 hides all three.
        const std::uint8_t category = ReactionCategory(FOutput->ReactionType);
        // A reaction that only shows a state has no use for duration, inversion, signal type or
        // user editing, so these lines are hidden for it.
        const bool timing = FOutput->ReactionType != R::StatusReaction;
        VfhSetCardLineVisible(*FCard, "$.[ReactionTroublesType]", category == CategoryTroubles);
        if constexpr (HasGroups)
            VfhSetCardLineVisible(*FCard, "$.[ReactionGroupsType]",
                                  category == CategoryGroups || category == CategoryZones);
        VfhSetCardLineVisible(*FCard, "$.[ReactionZonesType]", category == CategoryZones);
        for (const char* line : {"$.[Duration]", "$.[Inversed]", "$.[SignalType]"})
            VfhSetCardLineVisible(*FCard, line, timing);
        if constexpr (R::UserEditing) VfhSetCardLineVisible(*FCard, "$.[AllowUserEditing]", timing);
    }
}

// A list page appears only if the category uses that list and the list's own type attribute is 1
// or 2. With category 3, ReactionGroupsType 1 and ReactionZonesType 0, the groups page is shown
// and the zones page is hidden, although the card shows both type lines. Hiding a page deletes
// none of its associations.
template <class F, class R>
void TVfhPanelSoFormOutputT<F, R>::SetReactionItems()
{
    const std::uint8_t category = ReactionCategory(FOutput->ReactionType);
    auto listed = [](std::uint8_t kind) { return kind == 1 || kind == 2; };
    // Takes the positive condition and negates it for SetHidden. The item must exist in the stored
    // bar, so callers pass only ids of pages the family has.
    auto show = [&](std::int32_t item, bool visible) {
        FExplorerBar->ItemControlByConfigurationId(item)->SetHidden(!visible);
    };
    show(FIds.TroublesItem, category == CategoryTroubles && listed(FOutput->ReactionTroublesType));
    if constexpr (HasGroups)
        show(FIds.GroupsItem,
             (category == CategoryGroups || category == CategoryZones) && listed(FOutput->ReactionGroupsType));
    show(FIds.ZonesItem, category == CategoryZones && listed(FOutput->ReactionZonesType));
}

// Keeps the card and pages in step with the output while the form is open.
template <class F, class R>
void TVfhPanelSoFormOutputT<F, R>::OnOutputChanged(TObject*, const TVfcNotification& notification)
{
    // Both pointers are cleared in ReleaseContent; a notification that comes after that is
    // ignored.
    if (!FExplorerBar || !FCard) return;
    VfcInTransaction(PresentationClient(), [&] {
        if (PanelFormsDetail::AttributeChanged(*Application(), FOutput, notification, "ReactionType"))
            SetCardLines();
        // Done on every change, since the pages depend on the list type attributes as well as on
        // ReactionType.
        SetReactionItems();
    });
}

// Unsubscribes first, then clears the pointers into the bar, and only then lets the base release
// the content that owns them. In another order the handler could meet pointers to controls already
// destroyed.
template <class F, class R>
void TVfhPanelSoFormOutputT<F, R>::ReleaseContent()
{
    if (Application() && Application()->DomainClient())
        VfcUnsubscribe(FOutputChanged, Application()->DomainClient());
    FCard = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

// Chooses the card lines from the rules and leaves the rest to StoreLayout, which a family can
// also call directly with lines of its own.
template <class F, class R>
void TVfhPanelSoFormOutputT<F, R>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                         const std::string& panel)
{
    using PanelFormsDetail::Of;
    std::vector<TVfhLayoutColumn> card;
    if constexpr (R::UserEditing) {
        // VfhLayoutLines numbers the rows by position, so Name is in row 0 and Device in row 9;
        // inserting an expression moves all lines after it down.
        card = VfhLayoutLines({"$.[Name]", "$.[ReactionType]", "$.[Duration]", "$.[Inversed]", "$.[SignalType]",
                               "$.[AllowUserEditing]", "$.[ReactionTroublesType]", "$.[ReactionGroupsType]",
                               "$.[ReactionZonesType]", "$.[Device]"});
        // Relies on the Device line being the last of the list. An expression appended after it
        // would receive the module caption, and the relay path, in its place.
        card.back().Caption = "Модуль";
        // Outputs on a relay of a module name the relay.
        if constexpr (requires { R::ModuleLine; }) card.back().Expression = R::ModuleLine;
    } else {
        card = VfhLayoutLines({"$.[Name]", "$.[ReactionType]", "$.[Duration]", "$.[Inversed]", "$.[SignalType]",
                               "$.[ReactionTroublesType]", "$.[ReactionZonesType]"});
    }
    // The groups page takes order 2 and the zones page follows with 3. Without groups the zones
    // page moves up to 2, directly after the troubles page at 1.
    StoreLayout(client, ids, panel, card, HasGroups ? 3 : 2);
}

// Stores the bar, the given card and a table for each reaction list. The tables filter on
// "Output", the variable the constructor binds to the shown output.
template <class F, class R>
void TVfhPanelSoFormOutputT<F, R>::StoreLayout(TVfcStorageAbstractClient& client, const TIds& ids,
                                               const std::string& panel, const std::vector<TVfhLayoutColumn>& card,
                                               std::int32_t zonesOrder)
{
    using PanelFormsDetail::Of;
    TVfhLayoutForm form{
        .Frame = "Выход {panel}",
        .BarId = ids.Bar,
        .BarCaption = "Выход",
        .Items = {{.Id = ids.GeneralItem,
                   .IconClass = Of<typename R::Output>(),
                   .Caption = "Общие",
                   .Order = 0,
                   .Collapsible = true},
                  {.Id = ids.TroublesItem,
                   .IconClass = Of<typename R::Trouble>(),
                   .Caption = "Реакция на неисправности",
                   .Order = 1,
                   .Collapsible = true}},
        .Grids = {{.Id = ids.GeneralGrid,
                   .Class = Of<typename R::Output>(),
                   .Caption = "Общие",
                   .Behaviour = 1,
                   .Columns = card}}};
    // Items and grids of the groups are added together, so a family without groups stores neither
    // and its zero ids are never written.
    if constexpr (HasGroups) {
        form.Items.push_back({.Id = ids.GroupsItem,
                              .IconClass = Of<typename R::Group>(),
                              .Caption = "Реакция на разделы",
                              .Order = 2,
                              .Collapsible = true});
        form.Grids.push_back({.Id = ids.GroupsGrid,
                              .Class = Of<typename R::Group>(),
                              .Caption = "Реакция на разделы",
                              .Filter = "$.[Output] = @[Output]",
                              .Columns = VfhLayoutAssociation("$.[Group]")});
    }
    form.Items.push_back({.Id = ids.ZonesItem,
                          .IconClass = Of<typename R::Zone>(),
                          .Caption = "Реакция на зоны",
                          .Order = zonesOrder,
                          .Collapsible = true});
    // Troubles are listed by their type, a value and not an object with Id and Name, so this table
    // has a single sorted column in place of the association pair.
    form.Grids.push_back({.Id = ids.TroublesGrid,
                          .Class = Of<typename R::Trouble>(),
                          .Caption = "Реакция на неисправности",
                          .Filter = "$.[Output] = @[Output]",
                          .Columns = {{.Expression = "$.[TroubleType]", .SortingIndex = 0}}});
    form.Grids.push_back({.Id = ids.ZonesGrid,
                          .Class = Of<typename R::Zone>(),
                          .Caption = "Реакция на зоны",
                          .Filter = "$.[Output] = @[Output]",
                          .Columns = VfhLayoutAssociation("$.[Zone]")});
    VfhStoreLayout(client, form, panel);
}

// ---------------------------------------------------------------------------
// Phone numbers

template <class F>
TVfhPanelSoFormPhoneNumbersT<F>::TVfhPanelSoFormPhoneNumbersT(TVpsFormManager& manager, std::uint8_t mode,
                                                              TObject* instance, const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    TVpsApplication& application = *Application();
    TVpsExplorerBar* bar = PanelFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    // The form's object is the panel device itself; the numbers are separate objects that point to
    // it through Device.
    TObject* device = Instance();
    struct TKind {
        const ClassInfo* Class;
        std::int32_t Grid, Item;
    };
    // One entry for each kind of number the family has. The fields are filled by position as
    // class, grid, item; grid and item are both plain integers, so exchanging them would still
    // compile and would mix up the ids.
    std::vector<TKind> kinds = {{&F::PhoneNumberGsm::StaticClassInfo(), ids.GsmGrid, ids.GsmItem}};
    // The test looks only for PhoneNumberCallback, but the SMS page is added with it, so a family
    // that declares one of the two classes must declare both.
    if constexpr (PanelFormsDetail::HasCallbackNumbers<F>) {
        kinds.push_back({&F::PhoneNumberCallback::StaticClassInfo(), ids.CallbackGrid, ids.CallbackItem});
        kinds.push_back({&F::PhoneNumberSms::StaticClassInfo(), ids.SmsGrid, ids.SmsItem});
    }
    if constexpr (F::HasLine) kinds.push_back({&F::PhoneNumberLine::StaticClassInfo(), ids.LineGrid, ids.LineItem});
    for (const TKind& kind : kinds) {
        auto tooled = std::make_unique<TVpsTooledGrid>(application);
        tooled->SetReadOnly(readOnly);
        // Here the table takes the form's own mode, unlike the association lists, because the
        // numbers are edited directly in the rows.
        tooled->SetGrid(VfhTableReport(application, kind.Grid, "Device", device, readOnly));
        auto factory = std::make_unique<TVfcInstanceFactory>(application.DomainClient(), *kind.Class);
        // A number added through the tools gets this device at creation. The stored tables admit
        // only objects whose Device is the variable "Device", so without this the new number would
        // not appear in the list.
        factory->AddAttributeDefinition("Device", TVfcDataAccessorInstance::FromValue(device));
        tooled->SetInstanceFactory(std::move(factory));
        bar->ItemControlByConfigurationId(kind.Item)->SetChild(std::move(tooled));
    }
    // The object behind the form is the panel, so the form offers no tool to delete it.
    VfhSetDeleteToolHidden(*this, true);
}

// Uses a fixed resource icon in place of one derived from the object, since the form stands for a
// set of numbers and its object is the panel.
template <class F>
TVfpIcon* TVfhPanelSoFormPhoneNumbersT<F>::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.PhoneNumbers", false);
}

template <class F>
void TVfhPanelSoFormPhoneNumbersT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                            const std::string& panel)
{
    using PanelFormsDetail::Of;
    static constexpr const char* Gsm = VfhGsmNumbersCaption;
    static constexpr const char* Callback = VfhCallbackNumbersCaption;
    TVfhLayoutForm form{
        .Frame = "База номеров {panel}",
        .BarId = ids.Bar,
        .BarCaption = Gsm,
        .Items = {{.Id = ids.GsmItem, .IconClass = Of<typename F::PhoneNumberGsm>(), .Caption = Gsm, .Order = 0,
                   .Collapsible = true}},
        .Grids = {VfhLayoutDeviceTable(ids.GsmGrid, Of<typename F::PhoneNumberGsm>(), Gsm,
                                       {"$.[Number]", "$.[EnableAlarmMessagesPriority]", "$.[SameOperator]"})}};
    if constexpr (PanelFormsDetail::HasCallbackNumbers<F>) {
        form.Items.push_back({.Id = ids.CallbackItem, .IconClass = Of<typename F::PhoneNumberCallback>(),
                              .Caption = Callback, .Order = 1, .Collapsible = true});
        form.Items.push_back({.Id = ids.SmsItem, .IconClass = Of<typename F::PhoneNumberSms>(),
                              .Caption = "SMS номера", .Order = 2, .Collapsible = true});
        form.Grids.push_back(VfhLayoutDeviceTable(ids.CallbackGrid, Of<typename F::PhoneNumberCallback>(), Callback,
                                                  {"$.[Number]", "$.[CallType]"}));
        // VfhLayoutDeviceTable numbers its columns from 1, so these five take 1 to 5 and the ones
        // added below go on from 6.
        form.Grids.push_back(VfhLayoutDeviceTable(ids.SmsGrid, Of<typename F::PhoneNumberSms>(), "SMS номера",
                                                  {"$.[Number]", "$.[AlarmCallBreak]", "$.[SendEventsAlarmRestore]",
                                                   "$.[SendEventsArmDisarm]", "$.[SendEventsSystem]"}));
        // Remote arming and disarming in columns 6 and 7 where the family
        // shows them; remote management and state query stay in 8 and 9.
        std::vector<TVfhLayoutColumn>& sms = form.Grids.back().Columns;
        // Without these two columns the numbers 6 and 7 stay unused and the next ones keep 8 and
        // 9. The reference to the columns points into the last grid and would be invalid after
        // another grid is added, so all use of it stays inside this block.
        if constexpr (TVfhPanelTables<F>::SmsArmColumns) {
            sms.push_back({.Expression = "$.[SmsArmAllowed]", .Col = 6});
            sms.push_back({.Expression = "$.[SmsDisarmAllowed]", .Col = 7});
        }
        sms.push_back({.Expression = "$.[SmsManagementAllowed]", .Col = 8});
        sms.push_back({.Expression = "$.[SmsGetStateAllowed]", .Col = 9});
    }
    if constexpr (F::HasLine) {
        form.Items.push_back({.Id = ids.LineItem, .IconClass = Of<typename F::PhoneNumberLine>(),
                              .Caption = "PSTN номера", .Order = 3, .Collapsible = true});
        form.Grids.push_back(VfhLayoutDeviceTable(ids.LineGrid, Of<typename F::PhoneNumberLine>(), "PSTN номера",
                                                  {"$.[Number]", "$.[EnableAlarmMessagesPriority]"}));
    }
    VfhStoreLayout(client, form, panel);
}

// ---------------------------------------------------------------------------
// Key fob

template <class F>
TVfhPanelSoFormRemoteControlT<F>::TVfhPanelSoFormRemoteControlT(TVpsFormManager& manager, std::uint8_t mode,
                                                                TObject* instance, const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    TVpsExplorerBar* bar = PanelFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    // Card and keys both follow the form's mode, so in view mode neither can be edited.
    VfhHostCard(*bar, ids.GeneralItem, ids.GeneralGrid, Instance(), readOnly);
    // The variable "Device" is bound to the key fob here, not to the panel: a key's Device is the
    // fob it belongs to.
    VfhHostTable(*bar, ids.KeysItem, ids.KeysGrid, "Device", Instance(), readOnly);
}

// Stores a card for the fob and a table of its keys ordered by Id. The table's "Device" variable
// is the fob the constructor binds.
template <class F>
void TVfhPanelSoFormRemoteControlT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                             const std::string& panel)
{
    using PanelFormsDetail::Of;
    // The card's lines start at row 1, so the serial is in row 1 and the type caption in row 2;
    // the key table's columns are 0, 1 and 2.
    VfhStoreLayout(
        client,
        {.Frame = "Брелок {panel}",
         .BarId = ids.Bar,
         .BarCaption = "Брелок",
         .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::RemoteControl>(), .Caption = "Общие",
                    .Order = 0},
                   {.Id = ids.KeysItem, .IconClass = Of<typename F::RemoteControlKey>(), .Caption = "Кнопки",
                    .Order = 1}},
         .Grids = {{.Id = ids.GeneralGrid,
                    .Class = Of<typename F::RemoteControl>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[Serial]", "$.[TypeCaption]"}, 1)},
                   {.Id = ids.KeysGrid,
                    .Class = Of<typename F::RemoteControlKey>(),
                    .Caption = "Кнопка",
                    .Filter = "$.[Device] = @[Device]",
                    .Order = "$.[Id]",
                    .Columns = VfhLayoutTableColumns({"$.[Id]", "$.[ActionSource]", "$.[Action]"})}}},
        panel);
}

// ---------------------------------------------------------------------------
// Ordinary user

template <class F>
TVfhPanelSoFormUserT<F>::TVfhPanelSoFormUserT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                              const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    // Remote, system and administrator users share the class F::User, so this checks only the
    // class; VfhPanelFormFor sorts those users out by Id before it comes here.
    VFC_ASSERT(Instance() && Instance()->template Is<typename F::User>());
    TVpsApplication& application = *Application();
    TVpsExplorerBar* bar = PanelFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    VfhHostCard(*bar, ids.GeneralItem, ids.GeneralGrid, Instance(), readOnly);
    TVfcStorageAbstractClient* client = application.DomainClient();
    // Groups and outputs are hosted alike: the association type given to the editor template
    // chooses what is linked, and the attribute on the user, GroupsControlType or
    // OutputsControlType, tells how the list is meant.
    PanelFormsDetail::HostAssociations(
        application, *bar, ids.GroupsItem, ids.GroupsGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserGroup>>(
            client, Instance()),
        "GroupsControlType", "User", Instance(), readOnly);
    PanelFormsDetail::HostAssociations(
        application, *bar, ids.OutputsItem, ids.OutputsGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserOutput>>(
            client, Instance()),
        "OutputsControlType", "User", Instance(), readOnly);
}

// Stores a card of two columns and two association tables. Both tables filter on "User", the name
// the constructor binds to the shown user.
template <class F>
void TVfhPanelSoFormUserT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    using PanelFormsDetail::Of;
    // The left column: name and code in rows 0 and 1 of column 0.
    std::vector<TVfhLayoutColumn> card = {{.Expression = "$.[Name]", .Row = 0},
                                          {.Expression = "$.[Code]", .Row = 1, .ViewType = 6}};
    // The right column counts its own rows from 0, so the twelve lines take rows 0 to 11 of column
    // 1, beside the name and code. A right added to the list moves the lines after it down by one.
    std::int32_t row = 0;
    for (const char* e : {"$.[AllowCommandMode]", "$.[AllowBurglaryAlarmCancel]", "$.[AllowFireAlarmCancel]",
                          "$.[AllowZonesBypass]", "$.[AllowArm]", "$.[AllowDisarm]", "$.[AllowSystemAlarmCancel]",
                          "$.[AllowRCArm]", "$.[AllowRCDisarm]", "$.[AllowRCOutputManagement]",
                          "$.[GroupsControlType]", "$.[OutputsControlType]"})
        card.push_back({.Expression = e, .Row = row++, .Col = 1});
    VfhStoreLayout(
        client,
        {.Frame = "Хозорган {panel}",
         .BarId = ids.Bar,
         .BarCaption = "Хозорган",
         .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::User>(), .Caption = "Общие", .Order = 0},
                   {.Id = ids.GroupsItem,
                    .IconClass = Of<typename F::UserGroupControl>(),
                    .Caption = "Назначение раздела хозоргану",
                    .Order = 1,
                    .Collapsible = true},
                   {.Id = ids.OutputsItem,
                    .IconClass = Of<typename F::UserOutputControl>(),
                    .Caption = "Назначение выхода хозоргану",
                    .Order = 2,
                    .Collapsible = true}},
         .Grids = {{.Id = ids.GeneralGrid,
                    .Class = Of<typename F::User>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = card},
                   {.Id = ids.GroupsGrid,
                    .Class = Of<typename F::UserGroupControl>(),
                    .Caption = "Назначение раздела хозоргану",
                    .Filter = "$.[User] = @[User]",
                    .Columns = VfhLayoutAssociation("$.[Group]")},
                   {.Id = ids.OutputsGrid,
                    .Class = Of<typename F::UserOutputControl>(),
                    .Caption = "Назначение выхода хозоргану",
                    .Filter = "$.[User] = @[User]",
                    .Columns = VfhLayoutAssociation("$.[Output]")}}},
        panel);
}

// ---------------------------------------------------------------------------
// Zone

template <class F>
TVfhPanelSoFormZoneT<F>::TVfhPanelSoFormZoneT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                              const TIds& ids)
    : TVpsForm(manager, instance, mode), FIds(ids)
{
    // The bar is kept, together with FIds, because SetAttributesItem runs again when the zone gets
    // another attributes object.
    FExplorerBar = PanelFormsDetail::MakeBar(*this, ids.Bar);
    VfhHostCard(*FExplorerBar, ids.GeneralItem, ids.GeneralGrid, Instance(), mode == ModeView);
    // Runs before the subscription, so FShownAttributes already holds the object that
    // OnZoneChanged compares with.
    SetAttributesItem();
    VpsSubscribeInstance(*Application()->DomainClient(), Instance(), vfcInstanceChanged, 3,
                         TVfcNotificationHandler::template Bind<&TVfhPanelSoFormZoneT::OnZoneChanged>(this),
                         FZoneChanged);
}

// Rebuilds the attributes page for the object the zone holds now. A zone without attributes gets
// an empty, hidden page; otherwise a new card replaces the old one and the page is shown again.
// Called from the constructor and from OnZoneChanged, each within a presentation transaction.
template <class F>
void TVfhPanelSoFormZoneT<F>::SetAttributesItem()
{
    auto* zone = static_cast<typename F::Zone*>(Instance());
    TVpsExplorerBarItem* item = FExplorerBar->ItemControlByConfigurationId(FIds.AttributesItem);
    // Cleared before the child is replaced, so that AttributesCard never returns the card that is
    // going away.
    FAttributesCard = nullptr;
    // Remembered for comparison by address in OnZoneChanged, also when it is null.
    FShownAttributes = zone ? zone->Attributes : nullptr;
    if (!FShownAttributes) {
        item->SetChild(nullptr);
        item->SetHidden(true);
        return;
    }
    // Arm zones have an attributes class with other fields than the rest, so they get a grid of
    // their own; every other zone type uses the common one.
    const std::int32_t grid = zone->ZoneType == VfhZoneTypeArm ? FIds.ArmAttributesGrid : FIds.CommonAttributesGrid;
    auto card = VfhCardReport(*Application(), grid, FShownAttributes, Mode() == ModeView);
    // The raw pointer is taken before the card is moved into the item, which owns it afterwards.
    FAttributesCard = card.get();
    item->SetChild(std::move(card));
    item->SetHidden(false);
}

// Acts only when the zone points to another attributes object than the one shown, including a
// change to or from null. Edits of the name or of other zone fields leave the card in place, and
// with it whatever the user is doing there.
template <class F>
void TVfhPanelSoFormZoneT<F>::OnZoneChanged(TObject*, const TVfcNotification&)
{
    auto* zone = static_cast<typename F::Zone*>(Instance());
    // The bar is null once the content is released, and there is no page left to update then.
    if (!zone || !FExplorerBar || zone->Attributes == FShownAttributes) return;
    VfcInTransaction(PresentationClient(), [&] { SetAttributesItem(); });
}

// Drops the subscription and the pointers before the base destroys the controls they point to;
// OnZoneChanged takes the cleared bar as the sign to do nothing.
template <class F>
void TVfhPanelSoFormZoneT<F>::ReleaseContent()
{
    if (Application() && Application()->DomainClient()) VfcUnsubscribe(FZoneChanged, Application()->DomainClient());
    FAttributesCard = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

// The usual layout, with the module line; a family whose zones are all on the panel calls
// StoreLayout with false.
template <class F>
void TVfhPanelSoFormZoneT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    StoreLayout(client, ids, panel, true);
}

// Stores two attribute cards for the single attributes page, because the grid is chosen only when
// a form opens on a particular zone. SetAttributesItem then takes the arm or the common grid by
// ZoneType.
template <class F>
void TVfhPanelSoFormZoneT<F>::StoreLayout(TVfcStorageAbstractClient& client, const TIds& ids,
                                          const std::string& panel, bool moduleLine)
{
    using PanelFormsDetail::Of;
    // A radio panel's zone names the input it is on, another panel's zone
    // the module.
    constexpr bool radio = requires { typename F::SensorWireless; };
    // These lines take rows 0 to 2. The module line below is given row 3 by hand, so a line added
    // here needs that number raised as well.
    std::vector<TVfhLayoutColumn> card = VfhLayoutLines({"$.[Name]", "$.[Group]", "$.[ZoneType]"});
    if (moduleLine)
        card.push_back({.Expression = radio ? "$.[Input]" : "$.[Device]", .Row = 3, .Caption = "Модуль"});
    VfhStoreLayout(
        client,
        {.Frame = "Зона {panel}",
         .BarId = ids.Bar,
         .BarCaption = "Зона",
         .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::Zone>(), .Caption = "Общие", .Order = 0},
                   {.Id = ids.AttributesItem,
                    .IconClass = Of<typename F::ZoneAttributes>(),
                    .Caption = "Атрибуты зоны",
                    .Order = 1}},
         .Grids = {{.Id = ids.GeneralGrid,
                    .Class = Of<typename F::Zone>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = card},
                   {.Id = ids.ArmAttributesGrid,
                    .Class = Of<typename F::ZoneAttributesArm>(),
                    .Caption = "Атрибуты зоны постановки/снятия",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[AllowArm]", "$.[AllowDisarm]", "$.[AllowFireAlarmCancel]",
                                               "$.[AllowBurglaryAlarmCancel]", "$.[AllowSystemAlarmCancel]",
                                               "$.[ArmSignalType]"})},
                   {.Id = ids.CommonAttributesGrid,
                    .Class = Of<typename F::ZoneAttributesCommon>(),
                    .Caption = "Атрибуты обычной зоны",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[AllowAlarmsOverflowCounter]", "$.[AllowBypass]",
                                               "$.[AllowForcedArm]"})}}},
        panel);
}

// Every shared form of a family, in the family's one source file.
#define VFH_PANEL_FORMS_INSTANTIATE(F)                                                                                 \
    template class TVfhPanelSoFormGroupT<F>;                                                                           \
    template class TVfhPanelSoFormIstrinT<F>;                                                                          \
    template class TVfhPanelSoFormOutputT<F>;                                                                          \
    template class TVfhPanelSoFormPhoneNumbersT<F>;                                                                    \
    template class TVfhPanelSoFormRemoteControlT<F>;                                                                   \
    template class TVfhPanelSoFormUserT<F>;                                                                            \
    template class TVfhPanelSoFormZoneT<F>;

} // namespace Vek
