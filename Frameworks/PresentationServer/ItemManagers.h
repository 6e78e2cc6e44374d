#pragma once
// Item managers (unit Vek.PresentationServer.ItemManagers): the server-side
// lists behind grids, trees, page lists and lookups. Each entry is an item
// that pairs one model object (row, node, page ...) with, in the application
// managers, one domain instance.
//
// The application managers mirror a set of domain instances through the
// domain store's change notifications: an instance entering, changing or
// leaving the set costs work for that instance alone. Items hear of changes
// a renderer makes to their model objects, so user edits come back.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Scripting/Dependencies.h"
#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/Core/Scripting/Predicates.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfpObject;
class TVpsObject;
class TVpsItemManager;
class TVpsItemManagerApplication;

// One entry of an item manager. Items are made by their manager (from the
// item class, which must be default-constructible) or, in the wrapper, by the
// caller; the manager owns them.
class TVpsItem : public TObject {
    VEK_CLASS_IN(TVpsItem, TObject, "Vek.PresentationServer.ItemManagers")
public:
    TVpsItem() = default;
    // Ends the model subscription.
    ~TVpsItem() override;
    TVpsItem(const TVpsItem&) = delete;
    TVpsItem& operator=(const TVpsItem&) = delete;

    TVpsItemManager* Manager() const noexcept { return FManager; }
    TVfpObject* Model() const noexcept { return FModel; }
    // The domain instance mirrored; nil for items made by hand.
    TObject* Instance() const noexcept { return FInstance; }
    const TVfcDataContainer& OrderKey() const noexcept { return FOrderKey; }
    // Ordinal place in the manager's order. Removals leave gaps: order by
    // the values, never by their density.
    std::int32_t Position() const noexcept { return FPosition; }
    bool Removed() const noexcept { return FRemoved; }

    // The model of a hand-made item (wrapper managers key items by it).
    void SetModel(TVfpObject* model) noexcept { FModel = model; }

protected:
    friend class TVpsItemManager;
    friend class TVpsItemManagerWrapper;
    friend class TVpsItemManagerApplication;
    friend class TVpsItemManagerMonitored;

    // Once, when an application manager adds the item: the model object
    // (inserted into the presentation store), or nil.
    virtual TVfpObject* CreateModel() { return nullptr; }
    // A renderer changed Model (another client committed the change).
    virtual void ModelChanged(const TVfcNotification&) {}
    // Position changed because another item entered or moved.
    virtual void PositionChanged() {}
    // Instance changed, but nothing the order key reads.
    virtual void InstanceChanged() {}
    // The order key was recomputed after a change of Instance or of a value
    // it depends on: the item refreshes its model.
    virtual void Reevaluate() {}

private:
    void OnModelChanged(TObject*, const TVfcNotification& notification) { ModelChanged(notification); }
    void EndModelSubscription();

    TVpsItemManager* FManager = nullptr;
    TVfpObject* FModel = nullptr;
    TObject* FInstance = nullptr;
    TVfcInstanceValueDependency* FDependencyNode = nullptr;
    TVfcSubscription FModelSubscription;
    bool FRemoved = false;
    TVfcDataContainer FOrderKey;
    std::int32_t FPosition = 0;
};

// Constructor flags of the managers.
enum : std::uint8_t {
    vpsFollowModelChanges = 0x01,
    vpsKeepPointerMap = 0x02,       // application managers: model lookups by one map
    vpsKeepDependencyTree = 0x04,   // application managers: keys reading other instances
};

using TVpsItemEvent = Delegate<void(TVpsItemManager* manager, TVpsItem* item, std::uint8_t flag)>;
using TVpsItemChangedEvent = Delegate<void(TVpsObject* owner, TVpsItem* item, std::uint8_t flag)>;

class TVpsItemManager : public TObject {
    VEK_CLASS_IN(TVpsItemManager, TObject, "Vek.PresentationServer.ItemManagers")
public:
    // The owner must be a server object with an application.
    TVpsItemManager(TVpsObject& owner, const ClassInfo& itemClass, std::uint8_t flags);
    // Frees every item; handlers are not called any more.
    ~TVpsItemManager() override;
    TVpsItemManager(const TVpsItemManager&) = delete;
    TVpsItemManager& operator=(const TVpsItemManager&) = delete;

    TVpsObject& Owner() const noexcept { return *FOwner; }
    const ClassInfo& ItemClass() const noexcept { return *FItemClass; }
    TVfcStorageAbstractClient& PresentationClient() const noexcept { return *FPresentationClient; }
    bool FollowModelChanges() const noexcept { return FFollowModelChanges; }
    bool Clearing() const noexcept { return FClearing; }
    std::size_t Count() const noexcept { return FItems.size(); }

    // The flag is the flag byte of the store notification behind the call
    // (0 when no notification caused it).
    TVpsItemEvent OnItemAdded;
    TVpsItemChangedEvent OnItemChanged;
    TVpsItemEvent OnItemRemoved;

    // Items in key order.
    std::vector<TVpsItem*> GetItems() const;
    // The item whose model is given; false when none.
    virtual bool FindItem(const TObject* model, TVpsItem*& item) const;
    // FindItem that must succeed.
    TVpsItem* GetItem(const TObject* model) const;

    // Adds an item made by the caller (wrapper managers only).
    virtual TVpsItem* InsertItem(std::unique_ptr<TVpsItem> item) = 0;
    // Takes the item out and frees it, running OnItemRemoved (flag 0).
    void FreeItem(TVpsItem* item);
    // Frees every item, running OnItemRemoved for each.
    virtual void Clear();

protected:
    // Takes the item out of the manager's structures and hands it over.
    virtual std::unique_ptr<TVpsItem> RemoveItem(TVpsItem* item) = 0;
    std::unique_ptr<TVpsItem> Extract(const TObject* key);
    // The item is now the caller's: runs OnItemRemoved, marks it and frees it.
    void Dispose(std::unique_ptr<TVpsItem> item, std::uint8_t flag);
    void SubscribeToModels();
    void SubscribeToModel(TVpsItem& item);
    void OnAnyModelChanged(TObject* sender, const TVfcNotification& notification);
    void ClearItems();

    TVpsObject* FOwner;
    const ClassInfo* FItemClass;
    TVfcStorageAbstractClient* FPresentationClient;
    bool FFollowModelChanges;
    bool FClearing = false;
    bool FDestroying = false;
    // Keyed by Instance (application managers) or Model (wrapper).
    std::map<const TObject*, std::unique_ptr<TVpsItem>> FItems;
    TVfcSubscription FModelSubscription;
};

// A plain list of items added by hand, keyed by their models; page lists,
// explorer bars and form managers keep their child controls in one.
class TVpsItemManagerWrapper : public TVpsItemManager {
    VEK_CLASS_IN(TVpsItemManagerWrapper, TVpsItemManager, "Vek.PresentationServer.ItemManagers")
public:
    // With vpsFollowModelChanges every item hears changes of its model.
    TVpsItemManagerWrapper(TVpsObject& owner, const ClassInfo& itemClass, std::uint8_t flags);

    // The item must be in no manager and have its model set.
    TVpsItem* InsertItem(std::unique_ptr<TVpsItem> item) override;
    bool FindItem(const TObject* model, TVpsItem*& item) const override;

protected:
    std::unique_ptr<TVpsItem> RemoveItem(TVpsItem* item) override;
};

// Mirrors domain instances of one class of the application's domain client,
// ordered by an order expression.
class TVpsItemManagerApplication : public TVpsItemManager {
    VEK_CLASS_IN(TVpsItemManagerApplication, TVpsItemManager, "Vek.PresentationServer.ItemManagers")
public:
    // The order expression (nil for none) is prepared for the class on the
    // domain client; the manager keeps a reference. Subscribes at once.
    TVpsItemManagerApplication(TVpsObject& owner, const ClassInfo& itemClass, const ClassInfo& instanceClass,
                               TVfcScriptExpression* orderExpression, std::uint8_t flags);
    ~TVpsItemManagerApplication() override;

    TVfcStorageAbstractClient& DomainClient() const noexcept { return *FDomainClient; }
    const ClassInfo& InstanceClass() const noexcept { return *FInstanceClass; }
    TVfcScriptExpression* Orderer() const noexcept { return FOrderer.Get(); }

    // The item of the instance, made when missing (isNew then true).
    TVpsItem* AddItem(TObject* instance, std::uint8_t flag, bool& isNew);
    TVpsItem* Add(TObject* instance)
    {
        bool isNew = false;
        return AddItem(instance, 0, isNew);
    }
    void RemoveItemOf(TObject* instance, std::uint8_t flag);
    void Remove(TObject* instance) { RemoveItemOf(instance, 0); }
    // The item of the instance, which must exist.
    TVpsItem* ItemByInstance(const TObject* instance) const;
    TVpsItem* FindItemByInstance(const TObject* instance) const;

    bool FindItem(const TObject* model, TVpsItem*& item) const override;
    // "Item cannot be added manually".
    TVpsItem* InsertItem(std::unique_ptr<TVpsItem> item) override;
    void Clear() override;

    // Evaluates the expression for the item's instance. With the dependency
    // tree the value comes in display form and every instance it reads is
    // recorded for the item, so that their changes re-evaluate it; without,
    // it is evaluated plainly.
    void EvaluateForItem(TVpsItem& item, TVfcScriptExpression& expression, TVfcDataContainer& value);

    // Swaps the item with the one at the target position by swapping the
    // values of their ordering attribute in the domain store; only for an
    // order expression that is a plain attribute path. Nothing when no item
    // holds the target position.
    void MoveItem(TVpsItem* item, std::int32_t targetPosition);
    void MoveUp(TVpsItem* item) { MoveItem(item, item->Position() - 1); }
    void MoveDown(TVpsItem* item) { MoveItem(item, item->Position() + 1); }

protected:
    std::unique_ptr<TVpsItem> RemoveItem(TVpsItem* item) override;
    // A domain instance in the watched class changed.
    virtual void InstanceChangedHandler(const TVfcNotification& notification);
    virtual void Subscribe();
    virtual void Unsubscribe();

    // Recomputes the item's key and position, then lets it refresh.
    void Reevaluate(TVpsItem& item, std::uint8_t flag);
    // Re-evaluates the items whose key read the instance; answers them.
    std::vector<TVpsItem*> ReevaluateDependants(TObject* instance, TVfcInstanceState state, std::uint8_t flag);
    void Detach(TVpsItem& item);
    const ClassInfo& WatchedClass() const;
    void OnChanged(TObject* sender, const TVfcNotification& notification);
    void OnRemoved(TObject* sender, const TVfcNotification& notification);

    TVfcStorageAbstractClient* FDomainClient;
    const ClassInfo* FInstanceClass;
    TVfcScriptExpressionRef FOrderer;
    bool FHasPointerMap;
    std::unordered_map<const TObject*, TVpsItem*> FPointerMap;
    std::unique_ptr<TVfcInstanceValueDependencyTree> FDependencyTree;
    TVfcSubscription FChangedSubscription;
    TVfcSubscription FRemovedSubscription;

private:
    void EvaluateKey(TVpsItem& item, TVfcDataContainer& key);
};

// Items are added and removed only by explicit calls.
class TVpsItemManagerManual : public TVpsItemManagerApplication {
    VEK_CLASS_IN(TVpsItemManagerManual, TVpsItemManagerApplication, "Vek.PresentationServer.ItemManagers")
public:
    using TVpsItemManagerApplication::TVpsItemManagerApplication;
};

// Follows every instance of the class that passes the filter: instances
// enter, change and leave the list as the domain store reports them.
class TVpsItemManagerMonitored : public TVpsItemManagerApplication {
    VEK_CLASS_IN(TVpsItemManagerMonitored, TVpsItemManagerApplication, "Vek.PresentationServer.ItemManagers")
public:
    // OnItemAdded is given here because the initial fill (every accepted
    // instance already stored, in enumeration order) calls it already. The
    // caller holds a presentation transaction open for that fill.
    TVpsItemManagerMonitored(TVpsObject& owner, const ClassInfo& itemClass, const ClassInfo& instanceClass,
                             TVfcScriptPredicate* filter, TVfcScriptExpression* orderExpression,
                             TVpsItemEvent onItemAdded, std::uint8_t flags);
    ~TVpsItemManagerMonitored() override;

    TVfcScriptPredicate* Filter() const noexcept { return FFilter.Get(); }

protected:
    // "Item cannot be removed manually".
    std::unique_ptr<TVpsItem> RemoveItem(TVpsItem* item) override;
    void InstanceChangedHandler(const TVfcNotification& notification) override;
    void Subscribe() override;
    void Unsubscribe() override;

private:
    bool Belongs(TObject* instance) const;
    void OnCreated(TObject* sender, const TVfcNotification& notification);

    TVfcScriptPredicateRef FFilter;
    TVfcSubscription FCreatedSubscription;
};

// Lets script queries and grids select from an application manager as from
// a store (the instances of its items in key order).
void RegisterItemManagerContainerInfo();

} // namespace Vek
