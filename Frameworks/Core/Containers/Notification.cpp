/*
 * Keeps subscriptions in a tree ordered by key and id, and turns posted notifications into queue
 * entries that are delivered later. Post looks up the instance and then each class up its
 * ancestry, and queues an entry for every node that matches. Deliver walks the queue by index and
 * calls the handlers, which may themselves post, deliver or unsubscribe. Each node links its queue
 * entries backwards through LastQueued and PreviousQueued, so that Unsubscribe can void them
 * without searching the queue.
 */
#include "Frameworks/Core/Containers/Notification.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <atomic>

namespace Vek {

namespace {

constexpr std::size_t InitialQueueLength = 256;

// Shared by every notifier of the process. The hardware layer subscribes on its
// worker thread while the GUI subscribes to stores, so the counter is atomic.
std::atomic<std::uint64_t> GSubscriptionIds{0};

std::uint64_t NextSubscriptionId() noexcept
{
    // fetch_add returns the old value, so the first id is 1 and 0 stays free for the empty handle.
    // Relaxed order is enough for uniqueness.
    return GSubscriptionIds.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

TVfcNotifier::TVfcNotifier(TObject* owner, TObject* sender)
    : FOwner(owner), FSender(sender ? sender : this), FQueue(InitialQueueLength)
{
}

TVfcNotifier::~TVfcNotifier()
{
    // Cleared here because the DisposeNode override is no longer reached once the base destructor
    // runs. An exception leaving a destructor would end the process.
    try {
        Clear();
    } catch (...) {
        // The nodes are freed either way.
    }
}

int TVfcNotifier::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    const auto* k = static_cast<const TVfcSubscription*>(key);
    const TVfcSubscription& n = static_cast<const TNode*>(node)->KeyRecord;
    if (int c = ComparePointers(k->Key, n.Key)) return c;
    // Ids rise with each subscription, so equal keys sort in subscription order. They are
    // compared, not subtracted, since a 64-bit difference may not fit an int.
    return k->Id < n.Id ? -1 : (k->Id > n.Id ? 1 : 0);
}

std::unique_ptr<TVfcAvlTreeNode> TVfcNotifier::CreateNode(TVfcAvlKey key, const void* data)
{
    auto node = std::make_unique<TNode>();
    node->KeyRecord = *static_cast<const TVfcSubscription*>(key);
    node->Parameters = *static_cast<const TVfcSubscriptionParameters*>(data);
    // Holds a reference to the predicate for as long as the node lives.
    node->FPredicateRef.Reset(node->Parameters.Predicate);
    return node;
}

int TVfcNotifier::DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode)
{
    if (static_cast<TNode*>(node)->Parameters.OriginMask & 1) --FLocalSubscribers;
    return TVfcAvlTree::DisposeNode(node, data, removeNode);
}

int TVfcNotifier::Subscribe(const TVfcSubscriptionParameters& parameters, TVfcSubscription& subscription)
{
    VFC_ASSERT(parameters.Instance != nullptr || parameters.InstanceClass != nullptr);
    subscription.Key = parameters.Instance ? static_cast<const void*>(parameters.Instance)
                                           : static_cast<const void*>(parameters.InstanceClass);
    subscription.Id = NextSubscriptionId();
    int added = Add(&subscription, &parameters);
    // Counted only after Add has returned, so a raising Add leaves the count alone; DisposeNode
    // takes it back.
    if (parameters.OriginMask & 1) ++FLocalSubscribers;
    return added;
}

void TVfcNotifier::Unsubscribe(TVfcSubscription& subscription)
{
    if (subscription.Id != 0) {
        std::unique_ptr<TVfcAvlTreeNode> extracted;
        Extract(&subscription, extracted);
        // Emptied before the assertion, so the caller's handle is empty even when the id was not
        // found.
        subscription.Id = 0;
        subscription.Key = nullptr;
        if (!extracted) AssertionFailure(__FILE__, __LINE__, "SubscriptionId not found");
        auto* node = static_cast<TNode*>(extracted.get());
        // Whatever is still queued for it must not reach a freed node.
        for (std::int32_t i = node->LastQueued; i >= 0; i = FQueue[static_cast<std::size_t>(i)].PreviousQueued)
            FQueue[static_cast<std::size_t>(i)].Node = nullptr;
    }
    subscription.Key = nullptr;
}

bool TVfcNotifier::Matches(const TNode& node, const TVfcNotification& n) const
{
    const TVfcSubscriptionParameters& p = node.Parameters;
    if (!node.Armed || p.State != n.State) return false;
    // The mask has eight bits, so larger origins are refused before the shift. Mask 2 accepts
    // origin 1 (2 >> 1 is 1) but not origin 0.
    if (n.Origin > 7 || !((p.OriginMask >> n.Origin) & 1)) return false;
    if (p.SkipFlagged && n.Flagged) return false;
    return !p.Predicate || p.Predicate->Accepts(FOwner, n.Instance);
}

void TVfcNotifier::Enqueue(TNode* node, const TVfcNotification& notification)
{
    // The vector's size is its capacity here and FQueueCount the used part: 256 grows to 512, then
    // 1024. Growing moves the entries, so references to them do not survive a post.
    if (static_cast<std::size_t>(FQueueCount) == FQueue.size()) FQueue.resize(FQueue.size() * 2);
    FQueue[static_cast<std::size_t>(FQueueCount)] = {node, notification, node->LastQueued};
    node->LastQueued = FQueueCount;
    ++FQueueCount;
}

bool TVfcNotifier::PostTo(const void* key, const TVfcNotification& notification)
{
    bool queued = false;
    // Id 0 sorts before every real id, so the probe stands just ahead of the key's first
    // subscription.
    const TVfcSubscription probe{key, 0, 0};
    TVfcAvlTreeEnumerationClass walk(*this, &probe, true, false);
    while (walk.MoveNext()) {
        auto* node = static_cast<TNode*>(walk.Current());
        if (node->KeyRecord.Key != key) break;
        if (!Matches(*node, notification)) continue;
        Enqueue(node, notification);
        queued = true;
        // The node stays in the tree until it is unsubscribed but matches nothing more. Class
        // subscriptions have a nil Instance and stay armed.
        if (node->Parameters.Instance == notification.Instance && notification.State == vfcInstanceDestroyed)
            node->Armed = false;
    }
    return queued;
}

bool TVfcNotifier::Post(const TVfcNotification& notification)
{
    VFC_ASSERT(notification.Instance != nullptr);
    if (IsEmpty()) return false;
    bool queued = PostTo(notification.Instance, notification);
    for (const ClassInfo* cls = &notification.Instance->GetClassInfo(); cls; cls = cls->Parent())
        queued = PostTo(cls, notification) || queued;
    return queued;
}

void TVfcNotifier::ResetQueue(std::int32_t from) noexcept
{
    // Entries a raising handler left undelivered are dropped; their nodes must
    // not keep pointing into the queue that the next pass reuses.
    for (std::int32_t i = from; i < FQueueCount; ++i)
        if (TNode* node = FQueue[static_cast<std::size_t>(i)].Node) node->LastQueued = -1;
    FQueueCount = 0;
    FDelivering = false;
}

void TVfcNotifier::Deliver()
{
    // A handler that posts and delivers again: the outer pass reaches the new entries.
    if (FDelivering) return;
    FDelivering = true;
    std::int32_t i = 0;
    try {
        // FQueueCount is read anew each round, which is how entries posted by handlers are
        // reached.
        for (; i < FQueueCount; ++i) {
            TPostponedNotification& entry = FQueue[static_cast<std::size_t>(i)];
            TNode* node = entry.Node;
            if (!node) continue;
            if (node->LastQueued == i) node->LastQueued = -1;
            // Copies: the handler may queue more (moving the queue) or end the subscription.
            const TVfcNotificationHandler handler = node->Parameters.Handler;
            const TVfcNotification notification = entry.Notification;
            if (handler) handler(FSender, notification);
        }
    } catch (...) {
        // Entry i has already been unlinked, or its node's LastQueued lies further on, so the
        // reset starts behind it.
        ResetQueue(i + 1);
        if (AfterDelivery) {
            try {
                AfterDelivery(this);
            } catch (...) {
                // The handler's exception is the one that counts.
            }
        }
        throw;
    }
    ResetQueue(FQueueCount);
    if (AfterDelivery) AfterDelivery(this);
}

void TVfcNotifier::PostAndDeliver(const TVfcNotificationDynArray& notifications)
{
    for (const TVfcNotification& n : notifications) Post(n);
    Deliver();
}

} // namespace Vek
