/*
 * Keeps lists of items in step with two stores: domain instances on one side, presentation models
 * on the other. A domain notification arrives in OnCreated, OnChanged or OnRemoved, and inside a
 * presentation transaction leads to AddItem, Reevaluate or RemoveItemOf, which maintain FItems,
 * the positions, the optional pointer map and the optional dependency tree. Model changes run the
 * other way, to an item's ModelChanged, through one class-wide subscription or one per item. A
 * removed item is first extracted from FItems and then disposed of, so it has left the list before
 * its handler and destructor run.
 */
#include "Frameworks/PresentationServer/ItemManagers.h"

#include <algorithm>
#include <mutex>

#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Definitions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

namespace {

const char* const SCannotAdd = "Item cannot be added manually";
const char* const SCannotRemove = "Item cannot be removed manually";

// Runs f inside a presentation transaction, cancelled and raised again on failure.
template <class F>
void InPresentationTransaction(TVfcStorageAbstractClient& client, F&& f)
{
    VfcInTransaction(client, std::forward<F>(f));
}

} // namespace

// ---------------------------------------------------------------------------
// TVpsItem

TVpsItem::~TVpsItem() { EndModelSubscription(); }

// Runs from Dispose and again from the destructor, so an item without a subscription or manager
// must pass through quietly. The client is reached through FManager, hence a subscribed item must
// not outlive its manager.
void TVpsItem::EndModelSubscription()
{
    if (!FModelSubscription.Id || !FManager) return;
    VfcUnsubscribe(FModelSubscription, &FManager->PresentationClient());
}

// ---------------------------------------------------------------------------
// TVpsItemManager

TVpsItemManager::TVpsItemManager(TVpsObject& owner, const ClassInfo& itemClass, std::uint8_t flags)
    : FOwner(&owner), FItemClass(&itemClass), FFollowModelChanges(flags & vpsFollowModelChanges)
{
    VFC_ASSERT(itemClass.InheritsFrom(TVpsItem::StaticClassInfo()));
    VFC_ASSERT(owner.Application());
    // Fetched once and kept as a plain pointer; the destructor still unsubscribes through it, so
    // the client has to outlive the manager.
    FPresentationClient = &owner.Application()->PresentationClient();
}

TVpsItemManager::~TVpsItemManager()
{
    // Set before ClearItems so that Dispose no longer calls OnItemRemoved while the manager is
    // being torn down.
    FDestroying = true;
    VfcUnsubscribe(FModelSubscription, FPresentationClient);
    ClearItems();
}

// The order is that of the map, which compares the key pointers. It is unrelated to FPosition: a
// caller that wants the order expression's sequence has to sort by Position().
std::vector<TVpsItem*> TVpsItemManager::GetItems() const
{
    std::vector<TVpsItem*> items;
    items.reserve(FItems.size());
    for (const auto& [key, item] : FItems) items.push_back(item.get());
    return items;
}

// Scans the whole list, because FItems may be keyed by instance and then says nothing about
// models. The wrapper and the pointer map replace this with a direct lookup.
bool TVpsItemManager::FindItem(const TObject* model, TVpsItem*& item) const
{
    for (const auto& [key, candidate] : FItems)
        if (candidate->FModel == model) {
            item = candidate.get();
            return true;
        }
    item = nullptr;
    return false;
}

TVpsItem* TVpsItemManager::GetItem(const TObject* model) const
{
    TVpsItem* item = nullptr;
    VFC_ASSERT(FindItem(model, item));
    return item;
}

// Moves ownership to the caller and answers null for an unknown key, which Dispose accepts. Only
// FItems is touched: an application manager must call Detach first, or clear its pointer map and
// dependency tree as a whole afterwards, as Clear does.
std::unique_ptr<TVpsItem> TVpsItemManager::Extract(const TObject* key)
{
    auto it = FItems.find(key);
    if (it == FItems.end()) return nullptr;
    std::unique_ptr<TVpsItem> item = std::move(it->second);
    FItems.erase(it);
    return item;
}

// The order matters. The model subscription ends first, so whatever the handler does to the model
// no longer comes back as ModelChanged. The handler then sees an item that is still alive with
// Removed() false, while the item's destructor sees it true.
void TVpsItemManager::Dispose(std::unique_ptr<TVpsItem> item, std::uint8_t flag)
{
    if (!item) return;
    item->EndModelSubscription();
    if (OnItemRemoved && !FDestroying) OnItemRemoved(this, item.get(), flag);
    item->FRemoved = true;
    item.reset();
}

// RemoveItem is virtual, so each manager cleans its own structures before the common Dispose. In a
// monitored manager that step fails with an assertion.
void TVpsItemManager::FreeItem(TVpsItem* item)
{
    VFC_ASSERT(item && item->FManager == this);
    Dispose(RemoveItem(item), 0);
}

void TVpsItemManager::ClearItems()
{
    // Stays true for the whole loop, so handlers and item destructors can tell a bulk clear from a
    // single removal through Clearing().
    FClearing = true;
    // Items may free controls whose destructors look for their items: take
    // each item out before it goes.
    while (!FItems.empty()) Dispose(Extract(FItems.begin()->first), 0);
    FClearing = false;
}

void TVpsItemManager::Clear() { ClearItems(); }

// One subscription covers every TVfpObject of the client. OnAnyModelChanged therefore hears of
// models that belong to no item here and drops them when FindItem answers false.
void TVpsItemManager::SubscribeToModels()
{
    TVfcSubscriptionRequest::ForClass<TVfpObject>()
        .From(FPresentationClient)
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsItemManager::OnAnyModelChanged>(this),
                              FModelSubscription);
}

void TVpsItemManager::SubscribeToModel(TVpsItem& item)
{
    if (!item.FModel) return;
    TVfcSubscriptionRequest::ForInstance(item.FModel)
        .From(FPresentationClient)
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsItem::OnModelChanged>(&item),
                              item.FModelSubscription);
}

void TVpsItemManager::OnAnyModelChanged(TObject*, const TVfcNotification& notification)
{
    TVpsItem* item = nullptr;
    if (FindItem(notification.Instance, item)) item->ModelChanged(notification);
}

// ---------------------------------------------------------------------------
// TVpsItemManagerWrapper

TVpsItemManagerWrapper::TVpsItemManagerWrapper(TVpsObject& owner, const ClassInfo& itemClass, std::uint8_t flags)
    : TVpsItemManager(owner, itemClass, flags)
{
    if (FFollowModelChanges) SubscribeToModels();
}

// The item is keyed by the model it has now, and RemoveItem looks it up by FModel again. Calling
// SetModel on an item already in the list would make that lookup miss it, so the model must stay
// the same until removal.
TVpsItem* TVpsItemManagerWrapper::InsertItem(std::unique_ptr<TVpsItem> item)
{
    VFC_ASSERT(item && !item->FManager && item->FModel);
    VFC_ASSERT(!FItems.contains(item->FModel));
    TVpsItem* raw = item.get();
    raw->FManager = this;
    FItems.emplace(raw->FModel, std::move(item));
    if (OnItemAdded) OnItemAdded(this, raw, 0);
    return raw;
}

bool TVpsItemManagerWrapper::FindItem(const TObject* model, TVpsItem*& item) const
{
    auto it = FItems.find(model);
    item = it == FItems.end() ? nullptr : it->second.get();
    return item != nullptr;
}

std::unique_ptr<TVpsItem> TVpsItemManagerWrapper::RemoveItem(TVpsItem* item)
{
    return Extract(item->FModel);
}

// ---------------------------------------------------------------------------
// TVpsItemManagerApplication

TVpsItemManagerApplication::TVpsItemManagerApplication(TVpsObject& owner, const ClassInfo& itemClass,
                                                       const ClassInfo& instanceClass,
                                                       TVfcScriptExpression* orderExpression, std::uint8_t flags)
    : TVpsItemManager(owner, itemClass, flags), FInstanceClass(&instanceClass),
      FHasPointerMap(flags & vpsKeepPointerMap)
{
    FDomainClient = owner.Application()->DomainClient();
    VFC_ASSERT(FDomainClient);
    VFC_ASSERT(itemClass.GetFactory());
    // An expression that arrives already prepared is used as it is; otherwise it is prepared
    // against the metadata of the mirrored class.
    if (orderExpression) {
        FOrderer.Reset(orderExpression);
        if (!orderExpression->Prepared())
            orderExpression->Prepare(FDomainClient, FDomainClient->Catalogue().GetMetadataByInstanceClass(&instanceClass));
    }
    // With a pointer map, finding the item of a changed model is a single lookup, so one
    // class-wide subscription serves all items. Without the map AddItem subscribes to each model
    // separately.
    if (FHasPointerMap && FFollowModelChanges) SubscribeToModels();
    // Must exist before Subscribe runs, since WatchedClass chooses the class to listen to by
    // whether there is a tree.
    if (flags & vpsKeepDependencyTree) FDependencyTree = std::make_unique<TVfcInstanceValueDependencyTree>(FDomainClient);
    TVpsItemManagerApplication::Subscribe();
}

TVpsItemManagerApplication::~TVpsItemManagerApplication()
{
    // Set here as well as in the base destructor, because the items are already freed in this one
    // and their removal must not reach OnItemRemoved.
    FDestroying = true;
    TVpsItemManagerApplication::Unsubscribe();
    // Items go before the dependency tree their entries live in.
    ClearItems();
}

// With a dependency tree a key may read instances of other classes. If orders are sorted by their
// customer's name, a renamed customer has to be heard too, so everything derived from TObject is
// watched and the handlers pick out what concerns them.
const ClassInfo& TVpsItemManagerApplication::WatchedClass() const
{
    return FDependencyTree ? TObject::StaticClassInfo() : *FInstanceClass;
}

void TVpsItemManagerApplication::Subscribe()
{
    const auto request = TVfcSubscriptionRequest::ForClass(WatchedClass()).From(FDomainClient).WithOrigins(3);
    request.OnState(vfcInstanceChanged)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsItemManagerApplication::OnChanged>(this),
                              FChangedSubscription);
    request.OnState(vfcInstanceDestroyed)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsItemManagerApplication::OnRemoved>(this),
                              FRemovedSubscription);
}

void TVpsItemManagerApplication::Unsubscribe()
{
    if (!FDomainClient->Storage()) return;
    VfcUnsubscribe(FChangedSubscription, FDomainClient);
    VfcUnsubscribe(FRemovedSubscription, FDomainClient);
}

// Starts from no node and overwrites FDependencyNode with the one the context returns. The caller
// must have removed the entries of an earlier node, as Reevaluate does; a new item has none.
void TVpsItemManagerApplication::EvaluateKey(TVpsItem& item, TVfcDataContainer& key)
{
    if (FDependencyTree) {
        TVfcScriptContext context;
        context.Init(item.FInstance, FDependencyTree.get(), this, nullptr, false);
        FOrderer->EvaluateInContext(context);
        item.FDependencyNode = context.Key;
        key = std::move(context.Result);
    } else {
        FOrderer->Evaluate(FDomainClient, item.FInstance, key);
    }
}

void TVpsItemManagerApplication::EvaluateForItem(TVpsItem& item, TVfcScriptExpression& expression,
                                                 TVfcDataContainer& value)
{
    if (!FDependencyTree) {
        expression.Evaluate(FDomainClient, item.FInstance, value);
        return;
    }
    TVfcScriptContext context;
    // Passes the item's current node on, unlike EvaluateKey, so that these reads are recorded
    // along with those of the order key and are dropped with them by Detach or Reevaluate.
    context.Init(item.FInstance, FDependencyTree.get(), this, item.FDependencyNode, true);
    expression.EvaluateInContext(context);
    item.FDependencyNode = context.Key;
    value = std::move(context.Result);
}

namespace {

// Three-way comparison of order keys; keys of different kinds (an empty key
// among others) order by kind so that the order stays total.
int CompareKeys(const TVfcDataContainer& a, const TVfcDataContainer& b)
{
    if (a.Kind != b.Kind || a.IsEmpty() || b.IsEmpty()) {
        // An empty key sorts before any filled one, whatever their kinds: empty against 5 gives
        // -1, 5 against empty gives 1. Compare is reached only with two filled keys of the same
        // kind.
        if (a.IsEmpty() != b.IsEmpty()) return a.IsEmpty() ? -1 : 1;
        return a.Kind < b.Kind ? -1 : (a.Kind > b.Kind ? 1 : 0);
    }
    return a.Compare(b);
}

} // namespace

// Works in two phases. Everything that may fail for the new item, its key and its model, comes
// first; only then do the other items move and subscriptions and handlers follow. An instance
// already listed gets its existing item back, with neither re-evaluation nor event.
TVpsItem* TVpsItemManagerApplication::AddItem(TObject* instance, std::uint8_t flag, bool& isNew)
{
    VFC_ASSERT(instance);
    auto found = FItems.find(instance);
    if (found != FItems.end()) {
        isNew = false;
        return found->second.get();
    }
    std::unique_ptr<TVpsItem> owned(static_cast<TVpsItem*>(FItemClass->CreateInstance()));
    VFC_ASSERT(owned);
    TVpsItem& item = *owned;
    item.FInstance = instance;
    item.FManager = this;
    FItems.emplace(instance, std::move(owned));
    isNew = true;

    try {
        if (FOrderer) {
            EvaluateKey(item, item.FOrderKey);
            // Counts the items that sort before the new one; equal keys count, so a newcomer lands
            // behind its equals. With keys 10, 20, 30 at positions 0, 1, 2, a new 20 gets position
            // 2 and the loop further down moves 30 to 3. Without an order expression every
            // position stays 0.
            for (auto& [key, other] : FItems)
                if (other.get() != &item && CompareKeys(other->FOrderKey, item.FOrderKey) <= 0) ++item.FPosition;
        }
        // Instance, manager, order key and position are set by now, so an override may read them
        // while it builds the model.
        item.FModel = item.CreateModel();
    } catch (...) {
        // The list stays as it was: the others have not moved yet.
        Detach(item);
        Extract(instance);
        throw;
    }
    if (FOrderer)
        for (auto& [key, other] : FItems)
            if (other.get() != &item && CompareKeys(other->FOrderKey, item.FOrderKey) > 0) {
                ++other->FPosition;
                // Called in the middle of a walk over FItems: an override that removed the visited
                // item would invalidate the iteration.
                other->PositionChanged();
            }
    if (FFollowModelChanges && !FHasPointerMap) SubscribeToModel(item);
    // Items without a model are left out, so the map holds no entry for null.
    if (FHasPointerMap && item.FModel) FPointerMap[item.FModel] = &item;
    if (OnItemAdded) OnItemAdded(this, &item, flag);
    return &item;
}

// Undoes what ties the item to the pointer map and the dependency tree. It has to run while the
// item is alive, before Extract's result is freed, or the map would keep a pointer to a dead item.
void TVpsItemManagerApplication::Detach(TVpsItem& item)
{
    if (FHasPointerMap && item.FModel) FPointerMap.erase(item.FModel);
    if (FDependencyTree) FDependencyTree->RemoveEntries(item.FDependencyNode);
    item.FDependencyNode = nullptr;
}

void TVpsItemManagerApplication::RemoveItemOf(TObject* instance, std::uint8_t flag)
{
    auto it = FItems.find(instance);
    if (it == FItems.end()) return;
    Detach(*it->second);
    Dispose(Extract(instance), flag);
}

std::unique_ptr<TVpsItem> TVpsItemManagerApplication::RemoveItem(TVpsItem* item)
{
    Detach(*item);
    return Extract(item->FInstance);
}

TVpsItem* TVpsItemManagerApplication::FindItemByInstance(const TObject* instance) const
{
    auto it = FItems.find(instance);
    return it == FItems.end() ? nullptr : it->second.get();
}

TVpsItem* TVpsItemManagerApplication::ItemByInstance(const TObject* instance) const
{
    TVpsItem* item = FindItemByInstance(instance);
    VFC_ASSERT(item);
    return item;
}

bool TVpsItemManagerApplication::FindItem(const TObject* model, TVpsItem*& item) const
{
    if (!FHasPointerMap) return TVpsItemManager::FindItem(model, item);
    auto it = FPointerMap.find(model);
    item = it == FPointerMap.end() ? nullptr : it->second;
    return item != nullptr;
}

TVpsItem* TVpsItemManagerApplication::InsertItem(std::unique_ptr<TVpsItem>)
{
    AssertionFailure(__FILE__, __LINE__, SCannotAdd);
}

// ClearItems extracts the items without Detach, so the map and the tree are emptied in one go
// here.
void TVpsItemManagerApplication::Clear()
{
    ClearItems();
    FPointerMap.clear();
    if (FDependencyTree) FDependencyTree->Clear();
}

// Takes the item through a change: old dependencies out, key and positions recomputed, then the
// item's own refresh and the event. The refresh and OnItemChanged follow even when the key has
// stayed equal.
void TVpsItemManagerApplication::Reevaluate(TVpsItem& item, std::uint8_t flag)
{
    // Has to come before EvaluateKey, which overwrites the node; the old entries could not be
    // reached through the item afterwards.
    if (FDependencyTree) FDependencyTree->RemoveEntries(item.FDependencyNode);
    item.FDependencyNode = nullptr;
    if (FOrderer) {
        TVfcDataContainer key;
        EvaluateKey(item, key);
        if (CompareKeys(key, item.FOrderKey) != 0) {
            std::int32_t position = 0;
            for (auto& [k, other] : FItems) {
                if (other.get() == &item) continue;
                const bool after = CompareKeys(other->FOrderKey, key) > 0;
                if (!after) ++position;
                // Compares whether the item stands before the other one now with whether it did so
                // until now. With keys 10, 20, 30 at 0, 1, 2, let 10 become 25: for 20 the shift
                // is 0 - 1, so it moves to 0; for 30 it is 1 - 1, so it stays at 2; the item
                // itself has counted one predecessor and takes 1.
                const std::int32_t shift = (after ? 1 : 0) - (item.FPosition < other->FPosition ? 1 : 0);
                if (shift) {
                    other->FPosition += shift;
                    other->PositionChanged();
                }
            }
            // Assigned only after the loop, which needs the old position for every comparison.
            // PositionChanged is not called for the item itself; its Reevaluate override can read
            // the new position.
            item.FPosition = position;
            item.FOrderKey = std::move(key);
        }
    }
    item.Reevaluate();
    if (OnItemChanged) OnItemChanged(FOwner, &item, flag);
}

std::vector<TVpsItem*> TVpsItemManagerApplication::ReevaluateDependants(TObject* instance, TVfcInstanceState state,
                                                                       std::uint8_t flag)
{
    std::vector<TVpsItem*> items;
    if (!FDependencyTree) return items;
    // The dependents are gathered before any is re-evaluated, because Reevaluate removes and
    // records entries in the same tree. Dependents that have no item here are skipped.
    for (TObject* dependent : FDependencyTree->CollectDependents(instance, state))
        if (TVpsItem* item = FindItemByInstance(dependent)) items.push_back(item);
    for (TVpsItem* item : items) Reevaluate(*item, flag);
    return items;
}

void TVpsItemManagerApplication::InstanceChangedHandler(const TVfcNotification& notification)
{
    TObject* instance = notification.Instance;
    const std::uint8_t flag = notification.Flagged;
    if (FDependencyTree) {
        const std::vector<TVpsItem*> dependants = ReevaluateDependants(instance, vfcInstanceChanged, flag);
        TVpsItem* own = FindItemByInstance(instance);
        // The instance changed, but no recorded value of its item read the change, so the key
        // stands and the lighter InstanceChanged is enough. An item among the dependants has been
        // re-evaluated already and must not be told twice.
        if (own && std::find(dependants.begin(), dependants.end(), own) == dependants.end()) own->InstanceChanged();
    } else if (TVpsItem* own = FindItemByInstance(instance)) {
        // Without a tree nothing is known about what the key reads, so each change of a listed
        // instance recomputes it.
        Reevaluate(*own, flag);
    }
}

void TVpsItemManagerApplication::OnChanged(TObject*, const TVfcNotification& notification)
{
    InPresentationTransaction(*FPresentationClient, [&] { InstanceChangedHandler(notification); });
}

void TVpsItemManagerApplication::OnRemoved(TObject*, const TVfcNotification& notification)
{
    InPresentationTransaction(*FPresentationClient, [&] {
        // The item of the destroyed instance goes first. ReevaluateDependants then no longer finds
        // it, and no expression is evaluated for an item whose instance is going away.
        RemoveItemOf(notification.Instance, notification.Flagged);
        ReevaluateDependants(notification.Instance, vfcInstanceDestroyed, notification.Flagged);
    });
}

// Changes only domain values. Positions are not touched here; they follow when the changes are
// reported back and Reevaluate runs. If both keys are equal, the swap writes the same values and
// the order stays.
void TVpsItemManagerApplication::MoveItem(TVpsItem* item, std::int32_t targetPosition)
{
    VFC_ASSERT(item && item->FManager == this);
    auto* path = dynamic_cast<TVfcScriptExpressionAttribute*>(FOrderer.Get());
    if (!path) return;
    TVpsItem* target = nullptr;
    for (auto& [key, other] : FItems)
        if (other->FPosition == targetPosition && other.get() != item) {
            target = other.get();
            break;
        }
    // Covers both ends of the list: moving up from position 0 asks for -1, which no item holds, so
    // nothing happens. A gap in the positions ends the move in the same way.
    if (!target) return;
    // Finds the object that carries the ordering attribute. For a plain attribute it is the item's
    // instance; for a path such as Customer.Name it is the customer, found by evaluating the part
    // before the last attribute. An empty result means there is nothing to write to, and the move
    // is dropped.
    auto holderOf = [&](TVpsItem& of) -> TObject* {
        TVfcScriptExpression* owner = path->Owner();
        if (owner->Is<TVfcScriptExpressionInstance>()) return of.FInstance;
        const TVfcDataContainer holder = owner->Evaluate(FDomainClient, of.FInstance);
        VFC_ASSERT(holder.Kind == vfcKindInstance || holder.IsEmpty());
        return holder.IsEmpty() ? nullptr : std::get<TObject*>(holder.Value);
    };
    TObject* mine = holderOf(*item);
    TObject* theirs = holderOf(*target);
    if (!mine || !theirs) return;
    // Copies, not references: a re-evaluation set off by the first write could replace FOrderKey
    // before the second write uses it.
    const TVfcDataContainer myKey = item->FOrderKey, theirKey = target->FOrderKey;
    // One transaction holds both writes, since a single one would leave the two items with the
    // same key.
    VfcInTransaction(*FDomainClient, [&] {
        path->Attribute()->SetValue(FDomainClient, mine, theirKey);
        path->Attribute()->SetValue(FDomainClient, theirs, myKey);
    });
}

// ---------------------------------------------------------------------------
// TVpsItemManagerMonitored

TVpsItemManagerMonitored::TVpsItemManagerMonitored(TVpsObject& owner, const ClassInfo& itemClass,
                                                   const ClassInfo& instanceClass, TVfcScriptPredicate* filter,
                                                   TVfcScriptExpression* orderExpression, TVpsItemEvent onItemAdded,
                                                   std::uint8_t flags)
    : TVpsItemManagerApplication(owner, itemClass, instanceClass, orderExpression, flags)
{
    // Must be set before the walk below, whose Add calls already raise it.
    OnItemAdded = onItemAdded;
    if (filter) {
        FFilter.Reset(filter);
        if (!filter->Prepared())
            filter->Prepare(FDomainClient, FDomainClient->Catalogue().GetMetadataByInstanceClass(&instanceClass));
    }
    // The base constructor has subscribed to changes and destructions; this adds creations. An
    // instance met both by notification and by the walk does no harm, as AddItem returns the item
    // it already has.
    TVpsItemManagerMonitored::Subscribe();
    // A one-off walk of the class; from now on the notifications keep the list.
    for (TObject* instance : FDomainClient->GetInstances(instanceClass))
        if (Belongs(instance)) Add(instance);
}

// Ends only the subscription this class owns. The base destructor ends the other two and frees the
// items.
TVpsItemManagerMonitored::~TVpsItemManagerMonitored()
{
    FDestroying = true;
    if (FDomainClient->Storage()) VfcUnsubscribe(FCreatedSubscription, FDomainClient);
}

void TVpsItemManagerMonitored::Subscribe()
{
    TVfcSubscriptionRequest::ForClass(WatchedClass())
        .From(FDomainClient)
        .OnState(vfcInstanceCreated)
        .WithOrigins(3)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsItemManagerMonitored::OnCreated>(this),
                              FCreatedSubscription);
}

void TVpsItemManagerMonitored::Unsubscribe()
{
    TVpsItemManagerApplication::Unsubscribe();
    if (FDomainClient->Storage()) VfcUnsubscribe(FCreatedSubscription, FDomainClient);
}

// Membership follows from the class and the filter, so FreeItem is refused here. Clear and
// RemoveItemOf do not pass through this method and still work.
std::unique_ptr<TVpsItem> TVpsItemManagerMonitored::RemoveItem(TVpsItem*)
{
    AssertionFailure(__FILE__, __LINE__, SCannotRemove);
}

bool TVpsItemManagerMonitored::Belongs(TObject* instance) const
{
    // The class test comes first because the filter is prepared for FInstanceClass, while with a
    // dependency tree the notifications bring instances of any class.
    if (!instance->InheritsFrom(*FInstanceClass)) return false;
    return !FFilter || FFilter->Evaluate(FDomainClient, instance);
}

void TVpsItemManagerMonitored::OnCreated(TObject*, const TVfcNotification& notification)
{
    // Tested outside the transaction, so creations that do not concern the list open none.
    if (!Belongs(notification.Instance)) return;
    InPresentationTransaction(*FPresentationClient, [&] {
        bool isNew = false;
        AddItem(notification.Instance, notification.Flagged, isNew);
    });
}

// A change can move an instance into the list, out of it, or within it, so membership is tested
// afresh each time.
void TVpsItemManagerMonitored::InstanceChangedHandler(const TVfcNotification& notification)
{
    TObject* instance = notification.Instance;
    const std::uint8_t flag = notification.Flagged;
    if (!Belongs(instance)) {
        // Does nothing when the instance was not listed, which is common with a dependency tree.
        // The dependants are still re-evaluated, since other items may read an instance that does
        // not belong to the list itself.
        RemoveItemOf(instance, flag);
        ReevaluateDependants(instance, vfcInstanceChanged, flag);
        return;
    }
    if (FDependencyTree) {
        // Runs before AddItem: an item entering now has its key freshly evaluated and would
        // otherwise be collected as its own dependant and evaluated a second time.
        const std::vector<TVpsItem*> dependants = ReevaluateDependants(instance, vfcInstanceChanged, flag);
        bool isNew = false;
        TVpsItem* own = AddItem(instance, flag, isNew);
        if (!isNew && std::find(dependants.begin(), dependants.end(), own) == dependants.end()) own->InstanceChanged();
    } else {
        bool isNew = false;
        TVpsItem* own = AddItem(instance, flag, isNew);
        // An item just made is already up to date; only one that was there before needs its key
        // recomputed.
        if (!isNew) Reevaluate(*own, flag);
    }
}

// ---------------------------------------------------------------------------
// Container info

namespace {

TVfcMetadataClass* ManagerMetadata(TObject* container, const ClassInfo* instanceClass)
{
    // The cast relies on the registration below, which names TVpsItemManagerApplication as the
    // container class.
    auto* manager = static_cast<TVpsItemManagerApplication*>(container);
    VFC_ASSERT(manager->Owner().Application() && manager->Owner().Application()->DomainClient());
    return manager->DomainClient().Catalogue().GetMetadataByInstanceClass(instanceClass);
}

std::unique_ptr<TVfcObjectEnumerationClass> ManagerEnumerate(TObject* container,
                                                             const TVfcEnumerationParameters& parameters)
{
    auto* manager = static_cast<TVpsItemManagerApplication*>(container);
    TVfcInstanceDynArray instances;
    instances.reserve(manager->Count());
    // The instances are copied into an array first, so items added or removed during the
    // enumeration do not disturb it. They come in the order of GetItems, not by position.
    for (TVpsItem* item : manager->GetItems()) instances.push_back(item->Instance());
    return TVfcObjectEnumerationClass::CreateFromArray(std::move(instances), parameters);
}

} // namespace

void RegisterItemManagerContainerInfo()
{
    static std::once_flag once;
    // Repeated or concurrent calls register the container info a single time.
    std::call_once(once, [] {
        TVfcContainerInfoRepository::Register(std::make_unique<TVfcMetaContainerInfo>(
            TVpsItemManagerApplication::StaticClassInfo(), &ManagerMetadata, &ManagerEnumerate, nullptr, nullptr,
            nullptr, nullptr));
    });
}

} // namespace Vek
