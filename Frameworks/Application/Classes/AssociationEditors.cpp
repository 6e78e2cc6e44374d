/*
 * Keeps a list of the targets that can still be linked to one owner. Two monitors feed it: one
 * follows the associations and records which targets the owner has, the other follows the target
 * instances and offers them. Link and Unlink keep the records and the visible items in step, and
 * AddTarget refuses whatever is recorded as linked, so the two streams of events may arrive in
 * either order. Refresh rebuilds everything, and Detach cuts the editor off from the store.
 */
#include "Frameworks/Application/Classes/AssociationEditors.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

namespace {

// A value of another kind yields null, so callers can compare or test the result without checking
// the kind.
TObject* InstanceOf(const TVfcDataContainer& value)
{
    return value.Kind == vfcKindInstance ? TVfcDataAccessorInstance::GetValue(value) : nullptr;
}

} // namespace

TVfaEditorLookupAssociationItem::TVfaEditorLookupAssociationItem(TObject* client, TObject* instance,
                                                                 const ClassInfo& associationClass,
                                                                 std::string_view ownerAttribute,
                                                                 std::string_view targetAttribute,
                                                                 std::uint8_t orderType)
    : TVfcEditorLookup(orderType, client, instance, false), FStorageClient(client), FOwner(instance)
{
    // Guards the static_cast on the next statement, as the client arrives as a plain TObject.
    VFC_ASSERT(client && client->InheritsFrom(TVfcStorageAbstractClient::StaticClassInfo()));
    const TVfcMetadataClass* metaClass =
        static_cast<TVfcStorageAbstractClient*>(client)->Catalogue().GetMetadataByInstanceClass(&associationClass);
    FOwnerAttribute = metaClass->GetAttributeByName(ownerAttribute);
    FTargetAttribute = metaClass->GetAttributeByName(targetAttribute);
    FAssociations.Init(client, &associationClass, 3);
    FAssociations.SetOnCreated(
        TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorLookupAssociationItem::OnAssociationCreated>(this));
    FAssociations.SetOnChanged(
        TVfcInstanceMonitor::TChangedHandler::Bind<&TVfaEditorLookupAssociationItem::OnAssociationChanged>(this));
    FAssociations.SetOnDestroyed(
        TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorLookupAssociationItem::OnAssociationDestroyed>(this));
}

// The handlers are bound to this object, so the monitor has to stop before the object goes.
TVfaEditorLookupAssociationItem::~TVfaEditorLookupAssociationItem() { FAssociations.Finalize(); }

bool TVfaEditorLookupAssociationItem::AcceptAssociation(const TVfcDataContainer&) { return true; }

bool TVfaEditorLookupAssociationItem::IsLinked(const TVfcDataContainer& target) const
{
    return FLinkCounts.contains(KeyOf(target));
}

// Turns an item key back into a target, the reverse of KeyOf. For an object attribute the key is
// the instance's address; other attribute types are left to the base class.
TVfcDataContainer TVfaEditorLookupAssociationItem::MakeValue(std::uint64_t value) const
{
    if (FTargetAttribute->IsObject())
        return TVfcDataAccessorInstance::FromValue(reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(value)));
    return TVfcEditorLookup::MakeValue(value);
}

void TVfaEditorLookupAssociationItem::AddTarget(const TVfcDataContainer& target)
{
    // A linked target is never offered: choosing it would link it twice.
    if (IsLinked(target)) return;
    std::string text;
    GetItemText(target, text);
    AddItem(KeyOf(target), text, GetItemOrder(target));
}

void TVfaEditorLookupAssociationItem::RemoveTarget(const TVfcDataContainer& target) { RemoveItem(KeyOf(target)); }

// Records the association and withdraws its target. Several associations may link the same target,
// hence the count beside the map.
void TVfaEditorLookupAssociationItem::Link(TObject* association, std::uint64_t key)
{
    FLinks[association] = key;
    ++FLinkCounts[key];
    RemoveItem(key);
}

// Offers the target again only when its last link goes. With two associations on one target the
// count is 2: removing the first leaves 1 and returns early, removing the second reaches 0 and the
// target comes back. An association that was not recorded is ignored.
void TVfaEditorLookupAssociationItem::Unlink(TObject* association)
{
    auto it = FLinks.find(association);
    if (it == FLinks.end()) return;
    const std::uint64_t key = it->second;
    FLinks.erase(it);
    auto count = FLinkCounts.find(key);
    if (count == FLinkCounts.end() || --count->second > 0) return;
    FLinkCounts.erase(count);
    const TVfcDataContainer target = MakeValue(key);
    // The target may have left the store before its link did, so it is checked before being
    // offered again.
    if (AcceptAssociation(target)) AddTarget(target);
}

void TVfaEditorLookupAssociationItem::OnAssociationCreated(TObject* association)
{
    // An association already recorded is skipped, or its target would be counted twice and stay
    // hidden after the link was removed. The test on FOwner matters because a null owner would
    // otherwise match associations whose owner attribute is empty.
    if (FLinks.contains(association) || InstanceOf(FOwnerAttribute->Read(association)) != FOwner || !FOwner) return;
    Link(association, KeyOf(FTargetAttribute->Read(association)));
}

// Covers an association that joins the owner, leaves it, or moves to another target. Moving from
// target A to B unlinks A, which offers it again, and then links B, which withdraws it.
void TVfaEditorLookupAssociationItem::OnAssociationChanged(TObject* association, TObject*)
{
    const bool ours = FOwner && InstanceOf(FOwnerAttribute->Read(association)) == FOwner;
    auto it = FLinks.find(association);
    if (it == FLinks.end()) {
        if (ours) Link(association, KeyOf(FTargetAttribute->Read(association)));
        return;
    }
    const std::uint64_t key = KeyOf(FTargetAttribute->Read(association));
    // Some other attribute changed, so the items stay untouched.
    if (ours && key == it->second) return;
    // Groups the removal and the addition into one update. EndUpdate must run on the exception
    // path too, or the update would stay open.
    BeginUpdate();
    try {
        Unlink(association);
        if (ours) Link(association, key);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfaEditorLookupAssociationItem::OnAssociationDestroyed(TObject* association) { Unlink(association); }

void TVfaEditorLookupAssociationItem::Refresh(TObject*)
{
    BeginUpdate();
    try {
        ClearItems();
        // The records must be emptied before the links are reported again: OnAssociationCreated
        // skips associations it already knows, and AddTarget would hold back targets by their old
        // counts.
        FLinks.clear();
        FLinkCounts.clear();
        // First offers the targets, then the existing links withdraw theirs through Link.
        FillItems();
        if (FAssociations.Info) FAssociations.NotifyExisting();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfaEditorLookupAssociationItem::Fill() { Refresh(nullptr); }

void TVfaEditorLookupAssociationItem::Detach()
{
    FAssociations.Finalize();
    FLinks.clear();
    FLinkCounts.clear();
    // With no owner the association handlers take no new links.
    FOwner = nullptr;
    TVfcEditorLookup::Detach();
}

// ---------------------------------------------------------------- instance targets

TVfaEditorLookupAssociationItemInstance::TVfaEditorLookupAssociationItemInstance(
    TObject* client, TObject* instance, const ClassInfo& associationClass, std::string_view ownerAttribute,
    std::string_view targetAttribute, const ClassInfo& targetClass, std::uint8_t orderType)
    : TVfaEditorLookupAssociationItem(client, instance, associationClass, ownerAttribute, targetAttribute, orderType),
      FTargetClass(&targetClass)
{
    // A second monitor, over the targets themselves; the base class watches only the associations.
    FTargets.Init(client, &targetClass, 3);
    FTargets.SetOnCreated(
        TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorLookupAssociationItemInstance::OnTargetCreated>(this));
    FTargets.SetOnChanged(
        TVfcInstanceMonitor::TChangedHandler::Bind<&TVfaEditorLookupAssociationItemInstance::OnTargetChanged>(this));
    FTargets.SetOnDestroyed(
        TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorLookupAssociationItemInstance::OnTargetDestroyed>(this));
}

// Must stop here rather than in the base destructor, because the handlers belong to this class and
// its part of the object is gone by then.
TVfaEditorLookupAssociationItemInstance::~TVfaEditorLookupAssociationItemInstance() { FTargets.Finalize(); }

bool TVfaEditorLookupAssociationItemInstance::AcceptAssociation(const TVfcDataContainer& target)
{
    TObject* instance = InstanceOf(target);
    TObject* client = StorageClient();
    // A null instance or client is refused, and so is an instance the store no longer holds.
    return instance && client && static_cast<TVfcStorageAbstractClient*>(client)->ContainsInstance(instance);
}

void TVfaEditorLookupAssociationItemInstance::GetItemText(const TVfcDataContainer& target, std::string& text)
{
    TObject* instance = InstanceOf(target);
    text = instance ? instance->ToString() : std::string();
}

// Reports the targets already in the store as if they had just been created, so filling and later
// additions go through the same checks.
void TVfaEditorLookupAssociationItemInstance::FillItems()
{
    if (FTargets.Info) FTargets.NotifyExisting();
}

// Accepts every instance; derived editors override it to narrow the choice.
bool TVfaEditorLookupAssociationItemInstance::AcceptInstance(TObject*) { return true; }

void TVfaEditorLookupAssociationItemInstance::OnTargetCreated(TObject* instance)
{
    if (AcceptInstance(instance)) AddTarget(TVfcDataAccessorInstance::FromValue(instance));
}

void TVfaEditorLookupAssociationItemInstance::OnTargetChanged(TObject* instance, TObject*)
{
    const TVfcDataContainer target = TVfcDataAccessorInstance::FromValue(instance);
    BeginUpdate();
    try {
        // Removing and adding again renews the item's text and order, which may depend on what
        // changed. AddTarget still leaves a linked target out.
        RemoveTarget(target);
        // A target no longer accepted (moved to another device) stops being offered.
        if (AcceptInstance(instance)) AddTarget(target);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfaEditorLookupAssociationItemInstance::OnTargetDestroyed(TObject* instance)
{
    // Only the item is removed. If links to the target go later, Unlink finds it missing from the
    // store and does not offer it.
    RemoveTarget(TVfcDataAccessorInstance::FromValue(instance));
}

void TVfaEditorLookupAssociationItemInstance::Detach()
{
    // Stops the target events before the base class clears the link records they are checked
    // against.
    FTargets.Finalize();
    TVfaEditorLookupAssociationItem::Detach();
}

} // namespace Vek
