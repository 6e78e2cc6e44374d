/*
 * Builds a group's form from a card, a grid of the links that have this group as slave, and a
 * table of its zones. When editable, the link grid carries a lookup of groups that may become
 * masters. Choosing one rebuilds the instance factory that pairs it with this group. Adding or
 * removing a row rebuilds the lookup and then the factory, so the candidates follow the links on
 * show.
 */
#include "Native/Cordane/Presentation/So/Forms/Group.h"

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Scripting/Predicates.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// A candidate filter answered in code.
class TCandidates : public TVfcScriptPredicate {
public:
    // The method is given to the base as the handler and also kept, because TranslatePredicate
    // needs it to build another filter.
    explicit TCandidates(TVfcInstanceFilterMethod method) : FVerdict(method) { SetHandler(method); }
    void Prepare(TObject*, TVfcMetadataClass*) override {}
    std::uint32_t GetDependencies() override { return VfcOpaqueFilterDependencies; }

protected:
    TVfcScriptPredicate* TranslatePredicate(TObject*, bool&, TVfcInstanceMapFunction, void*) override
    {
        return new TCandidates(FVerdict);
    }

private:
    TVfcInstanceFilterMethod FVerdict;
};

} // namespace

TVfhCordaneSoFormGroup::TGroupsLinkage::TGroupsLinkage(TVpsApplication& application, bool readOnly,
                                                       TVfhCordaneGroup* group, std::int32_t gridConfigurationId)
    : TVpsTooledGrid(application), FGroup(group)
{
    SetReadOnly(readOnly);
    SetGrid(VfhTableReport(application, gridConfigurationId, "Slave", group, true));
    // Both events lead to RefreshLookup, since a row that comes or goes changes which groups
    // AcceptCandidate lets through.
    Grid()->Rows()->OnItemAdded = TVpsItemEvent::Bind<&TGroupsLinkage::OnRowsChanged>(this);
    Grid()->Rows()->OnItemRemoved = TVpsItemEvent::Bind<&TGroupsLinkage::OnRowsChanged>(this);
    // A view-only grid hides its tool section and returns before the lookup editor is created, so
    // it gets no instance factory here.
    if (readOnly) {
        Section().SetHidden(true);
        return;
    }
    auto* tools = new TVpsToolGroup(Section());
    tools->SetOrder(0);
    FLookup = new TVpsToolEditor(*tools, "Разделы (группы)", nullptr, "", 0, true);
    RefreshLookup();
}

// Decides whether a group may be offered as master: it must be another group of the same device,
// not yet a master of this one, and not directly its slave. For example, if this is group 1 and a
// link has Master 1 and Slave 2, group 2 is refused.
bool TVfhCordaneSoFormGroup::TGroupsLinkage::AcceptCandidate(TObject* container, TObject* instance) const
{
    auto* client = dynamic_cast<TVfcStorageAbstractClient*>(container);
    VFC_ASSERT(client);
    auto* candidate = dynamic_cast<TVfhCordaneGroup*>(instance);
    if (!candidate || candidate == FGroup || candidate->Device != FGroup->Device) return false;
    // Existing masters are read from the grid's rows; the reverse links below come from storage,
    // as the grid is built around links where this group is the slave.
    for (TVpsItem* row : Grid()->Rows()->GetItems())
        if (auto* link = dynamic_cast<TVfhCordaneGroupsLinkage*>(row->Instance()))
            if (link->Master == candidate && link->Slave == FGroup) return false;
    for (TObject* l : client->GetInstances(TVfhCordaneGroupsLinkage::StaticClassInfo())) {
        auto* link = static_cast<TVfhCordaneGroupsLinkage*>(l);
        if (link->Master == FGroup && link->Slave == candidate) return false;
    }
    return true;
}

void TVfhCordaneSoFormGroup::TGroupsLinkage::RefreshLookup()
{
    if (!FLookup) return;
    TVfcScriptPredicateRef filter(
        new TCandidates(TVfcInstanceFilterMethod::Bind<&TGroupsLinkage::AcceptCandidate>(this)));
    TVfcScriptExpressionRef order = TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Id").AsExpression();
    std::unique_ptr<TVpsEditorLookup> lookup = TVpsEditorLookup::CreateForInstances(
        *FLookup, 1, TVfhCordaneGroup::StaticClassInfo(), filter.Get(), order.Get(), nullptr);
    lookup->OnChange = Delegate<void(TVpsEditorLookup*)>::Bind<&TGroupsLinkage::OnChoice>(this);
    // Must be read before the move below, which leaves the pointer null.
    const bool empty = lookup->Items().Count() == 0;
    FLookup->SetEditor(std::move(lookup));
    FLookup->SetDisabled(empty);
    // The new editor has its own selection, so the factory has to be rebuilt after SetEditor, not
    // before.
    PrepareFactory();
}

void TVfhCordaneSoFormGroup::TGroupsLinkage::PrepareFactory()
{
    // Stays null when there is no editor or no selected item.
    TObject* master = nullptr;
    if (FLookup)
        if (auto* lookup = static_cast<TVpsEditorLookup*>(FLookup->ServerEditor()))
            if (TVpsEditorLookupItem* chosen = lookup->Selected()) master = chosen->Instance();
    auto factory = std::make_unique<TVfcInstanceFactory>(Application()->DomainClient(),
                                                         TVfhCordaneGroupsLinkage::StaticClassInfo());
    factory->AddAttributeDefinition("Master", TVfcDataAccessorInstance::FromValue(master));
    factory->AddAttributeDefinition("Slave", TVfcDataAccessorInstance::FromValue(FGroup));
    SetInstanceFactory(std::move(factory));
}

void TVfhCordaneSoFormGroup::TGroupsLinkage::OnChoice(TVpsEditorLookup*)
{
    VfcInTransaction(PresentationClient(), [&] { PrepareFactory(); });
}

void TVfhCordaneSoFormGroup::TGroupsLinkage::OnRowsChanged(TVpsItemManager*, TVpsItem*, std::uint8_t)
{
    // Rows can also go while the grid itself is being destroyed, and the lookup must not be
    // rebuilt on a dying control.
    if (IsDestroying()) return;
    VfcInTransaction(PresentationClient(), [&] { RefreshLookup(); });
}

TVfhCordaneSoFormGroup::TVfhCordaneSoFormGroup(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    VfhSetDeleteToolHidden(*this, true);
    auto* group = VfhCheckedCast<TVfhCordaneGroup>(Instance());
    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, Bar);
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));
    const bool readOnly = mode == ModeView;
    VfhHostCard(*bar, GeneralItem, GeneralGrid, group, readOnly);
    bar->ItemControlByConfigurationId(MastersItem)
        ->SetChild(std::make_unique<TGroupsLinkage>(application, readOnly, group, MastersGrid));
    VfhHostTable(*bar, ZonesItem, ZonesGrid, "Group", group, true);
}

} // namespace Vek
