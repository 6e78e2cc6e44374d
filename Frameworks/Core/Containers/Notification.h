#pragma once
#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Rtl/Delegate.h"

#include <cstdint>
#include <vector>

namespace Vek {

// What happened to an instance; every change report carries one.
enum TVfcInstanceState : std::uint8_t {
    vfcInstanceUnchanged = 0,
    vfcInstanceCreated = 1,
    vfcInstanceChanged = 2,
    vfcInstanceDestroyed = 3,
};

struct TVfcNotification {
    TObject* Instance = nullptr;
    // Supplied by the container and passed through (stateful containers put the
    // instance's previous copy here).
    TObject* OldCopy = nullptr;
    TVfcInstanceState State = vfcInstanceUnchanged;
    // Supplied by the container and passed through.
    std::uint8_t ChangeLevel = 0;
    // 0..7; a subscription accepts origins by a bit mask. 0 is a change of the
    // same client, 1 one passed on through the storage.
    std::uint8_t Origin = 0;
    // Set for changes that carry the change-record flag.
    bool Flagged = false;
};

using TVfcNotificationDynArray = std::vector<TVfcNotification>;

using TVfcNotificationHandler = Delegate<void(TObject* sender, const TVfcNotification& notification)>;

struct TVfcSubscriptionParameters {
    TObject* Instance = nullptr;  // nullptr: every instance of the class
    const ClassInfo* InstanceClass = nullptr;
    TVfcInstanceState State = vfcInstanceUnchanged;
    std::uint8_t OriginMask = 0;  // bit n accepts origin n
    bool SkipFlagged = false;
    TVfcInstanceFilter* Predicate = nullptr;
    TVfcNotificationHandler Handler;

    static TVfcSubscriptionParameters Create(TObject* instance, const ClassInfo* instanceClass,
                                             TVfcInstanceState state, std::uint8_t originMask, bool skipFlagged,
                                             TVfcInstanceFilter* predicate, TVfcNotificationHandler handler)
    {
        return {instance, instanceClass, state, originMask, skipFlagged, predicate, handler};
    }
};

// The handle a subscriber keeps; Id 0 is an empty handle.
struct TVfcSubscription {
    const void* Key = nullptr;    // the subscribed instance, or the class
    std::uintptr_t OwnerData = 0;  // for the container's use
    std::uint64_t Id = 0;
};

// Subscriptions ordered by key then id; notifications are queued by Post and
// handed to the handlers in one pass by Deliver. One notifier belongs to one
// thread, but the subscription ids come from one process-wide counter that
// several threads draw from (the hardware layer's worker as well as the GUI).
class TVfcNotifier : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcNotifier, TVfcAvlTree, "Vek.Core.Containers.Notification")
public:
    class TNode : public TVfcAvlTreeNode {
        VEK_CLASS_IN(TNode, TVfcAvlTreeNode, "Vek.Core.Containers.Notification")
    public:
        TVfcSubscription KeyRecord;
        TVfcSubscriptionParameters Parameters;
        // Index of the node's most recent queue entry, -1 when none.
        std::int32_t LastQueued = -1;
        bool Armed = true;

    private:
        friend class TVfcNotifier;
        TVfcAutoRef<TVfcInstanceFilter> FPredicateRef;
    };

    struct TPostponedNotification {
        TNode* Node = nullptr;  // nullptr once voided
        TVfcNotification Notification;
        std::int32_t PreviousQueued = -1;
    };

    // sender is passed to the handlers (the notifier itself when nullptr);
    // owner is passed to predicates as the container.
    explicit TVfcNotifier(TObject* owner = nullptr, TObject* sender = nullptr);
    ~TVfcNotifier() override;

    TObject* Owner() const noexcept { return FOwner; }
    TObject* Sender() const noexcept { return FSender; }
    // Subscriptions that accept origin 0; containers skip building
    // notifications of their own changes when there are none.
    int LocalSubscribers() const noexcept { return FLocalSubscribers; }
    bool Delivering() const noexcept { return FDelivering; }
    std::int32_t QueueCount() const noexcept { return FQueueCount; }
    Delegate<void(TVfcNotifier* notifier)> AfterDelivery;

    int Subscribe(const TVfcSubscriptionParameters& parameters, TVfcSubscription& subscription);
    // Ends the subscription and voids its entries still queued; the handle is
    // emptied. An id the notifier does not hold is a programming error.
    void Unsubscribe(TVfcSubscription& subscription);
    // Queues the notification for every matching subscription; true when at
    // least one entry was queued. Nothing is delivered yet.
    bool Post(const TVfcNotification& notification);
    void Deliver();
    void PostAndDeliver(const TVfcNotificationDynArray& notifications);

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
    int DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode) override;

private:
    bool PostTo(const void* key, const TVfcNotification& notification);
    bool Matches(const TNode& node, const TVfcNotification& notification) const;
    void Enqueue(TNode* node, const TVfcNotification& notification);
    void ResetQueue(std::int32_t from) noexcept;

    TObject* FOwner;
    TObject* FSender;
    int FLocalSubscribers = 0;
    bool FDelivering = false;
    std::vector<TPostponedNotification> FQueue;
    std::int32_t FQueueCount = 0;
};

} // namespace Vek
