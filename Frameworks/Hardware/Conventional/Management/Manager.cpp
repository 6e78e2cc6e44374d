/*
 * Runs a worker thread for hardware objects and carries events from it to the thread that owns the
 * manager. An external event is shown to worker subscribers first, then queued for the owner,
 * whose drain delivers it and may send its callback back to the worker. Finalizing an object
 * follows the same round trip: the worker collects its dependents, the owner finalizes them, and
 * the worker then finishes the object itself. Shutdown applies this to all collected objects and
 * stops the worker once no finalization is pending.
 */
#include "Frameworks/Hardware/Conventional/Management/Manager.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "Frameworks/Core/Containers/Info.h"

#include "Frameworks/Core/Rtl/Asio.h"
#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

// A short-form subscription: the handler and its test, kept by the manager
// while subscribed and by the call while it runs.
struct TVfhMcManager::THandlerRecord : std::enable_shared_from_this<THandlerRecord> {
    TVfhMcEventHandler Handler;
    TVfhMcEventPredicate Predicate;
    // The notifier's subscription id, by which Unsubscribe finds the record again.
    uint64_t Id = 0;
};

namespace {

// The notifier of the calling thread's side of the manager.
TVfcNotifier* NotifierOf(TObject* container)
{
    auto* manager = static_cast<TVfhMcManager*>(container);
    VFC_ASSERT(manager->IsWorkerThread() || manager->IsOwnerThread());
    return &manager->CurrentNotifier();
}

int SubscribeToManager(TObject* container, const TVfcSubscriptionParameters& parameters, TVfcSubscription& subscription)
{
    return NotifierOf(container)->Subscribe(parameters, subscription);
}

bool UnsubscribeFromManager(TObject* container, TVfcSubscription& subscription)
{
    if (subscription.Id == 0) return false;
    NotifierOf(container)->Unsubscribe(subscription);
    return true;
}

// Posts the event to the notifier as a created instance and delivers it.
bool NotifyEvent(TVfcNotifier& notifier, TVfhMcEvent& event)
{
    TVfcNotification n;
    n.Instance = &event;
    n.State = vfcInstanceCreated;
    n.Origin = 0;
    if (!notifier.Post(n)) return false;
    notifier.Deliver();
    return true;
}

} // namespace

void RegisterManagerInfo()
{
    // Registration may be asked for repeatedly; the repository gets one entry.
    static std::once_flag once;
    std::call_once(once, [] {
        TVfcContainerInfoRepository::Register(std::make_unique<TVfcContainerInfo>(
            TVfhMcManager::StaticClassInfo(), nullptr, nullptr, &SubscribeToManager, &UnsubscribeFromManager, nullptr));
    });
}

// ---------------------------------------------------------------------------
// Events

TVfhMcEvent::TVfhMcEvent(TVfhMcManager* manager) : FManager(manager)
{
    VFC_ASSERT(manager);
    VFC_ASSERT(manager->IsWorkerThread());
}

// Delivers to worker subscribers before returning; self then goes out of scope and frees the
// event, so a subscriber must not keep a pointer to it.
void TVfhMcEventInternal::AfterConstruction(std::unique_ptr<TVfhMcEvent> self)
{
    NotifyEvent(*FManager->FWorkerNotifier, *self);
}

TVfhMcEventExternal::TVfhMcEventExternal(TVfhMcManager* manager, TVfhMcEventCallback callback)
    : TVfhMcEvent(manager), FCallback(std::move(callback))
{
    // The queue links nodes, not events; this pointer leads the drain back to the event.
    FQueueNode.Event = this;
}

TVfhMcEventExternal::TVfhMcEventExternal(TVfhMcObjectExternal* target, TVfhMcEventCallback callback)
    : TVfhMcEvent(target ? target->Manager() : nullptr), FCallback(std::move(callback)), FTarget(target)
{
    FQueueNode.Event = this;
}

void TVfhMcEventExternal::AfterConstruction(std::unique_ptr<TVfhMcEvent> self)
{
    try {
        NotifyEvent(*FManager->FWorkerNotifier, *this);
    } catch (const std::exception& e) {
        // A worker subscriber must not keep the owner from hearing of the event.
        LogMessage(2, std::string("Event subscriber failed: ") + e.what());
    }
    // From here the queue owns the event, and the owner thread may deliver and free it at once.
    // Nothing may touch this object after the call.
    FManager->PushEvent(static_cast<TVfhMcEventExternal*>(self.release()));
}

void TVfhMcEventExternal::Deliver() { NotifyEvent(FManager->CurrentNotifier(), *this); }

// An event without a target counts as deliverable. A target that has begun finalizing no longer
// counts as alive, so DeliverOne drops events that use this test.
bool TVfhMcEventExternal::IsTargetAlive() const { return !FTarget || FTarget->State() == vfhMcObjectAlive; }

// The event owns its target at the end of the target's life: freeing the event deletes the object,
// so the object stays valid for subscribers during delivery.
TVfhMcEventInstanceFinalized::~TVfhMcEventInstanceFinalized()
{
    if (FTarget) {
        // Only a delivered event has marked its target finalized; an event freed
        // undelivered (the owner gone) frees the target all the same.
        FTarget->FState.store(vfhMcObjectFinalized, std::memory_order_release);
        delete FTarget;
    }
}

void TVfhMcEventInstanceFinalized::Deliver()
{
    // Set before the subscribers run, so that they already see the final state.
    if (FTarget) FTarget->FState.store(vfhMcObjectFinalized, std::memory_order_release);
    TVfhMcEventExternal::Deliver();
}

void TVfhMcEventInstanceForceFinalize::Deliver()
{
    // Finalize must be called on the owner thread; going through the event queue is how the worker
    // gets it called there.
    if (FTarget) FTarget->Finalize();
}

TVfhMcEventForceFinalize::TVfhMcEventForceFinalize(TVfhMcManager* manager, TVfhMcExternalArray items,
                                                   TVfhMcEventCallback callback)
    : TVfhMcEventExternal(manager, std::move(callback)), FItems(std::move(items))
{
    // The callback carries the rest of the cascade. Without it the object waiting for these items
    // would not be finished.
    VFC_ASSERT(static_cast<bool>(FCallback));
}

void TVfhMcEventForceFinalize::Deliver()
{
    // RunCascade lists dependents after the objects that led to them, so going backwards finalizes
    // the deepest first: three items run as 2, 1, 0. Items already finalizing are passed over,
    // because Finalize asserts a living object.
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i]->State() == vfhMcObjectAlive) FItems[i]->Finalize();
}

// ---------------------------------------------------------------------------
// Objects

void TVfhMcObject::PostToWorker(TVfcApcProc proc) const { FManager->PostToWorker(std::move(proc)); }

TVfhMcObjectInternal* TVfhMcObject::FindObject(const ClassInfo& cls) const { return FManager->FindInternal(cls); }

// Returns the first match in order of creation, derived classes included, or null.
TVfhMcObjectInternal* TVfhMcManager::FindInternal(const ClassInfo& cls) const
{
    VFC_ASSERT(IsWorkerThread());
    for (TVfhMcObjectInternal* o = FInternalHead; o; o = o->FNext)
        if (o->InheritsFrom(cls)) return o;
    return nullptr;
}

TVfhMcObjectExternal::~TVfhMcObjectExternal()
{
    const TVfhMcObjectState state = State();
    if (state != vfhMcObjectNew && state != vfhMcObjectFinalized)
        LogMessage(2, std::string("External object freed while alive: ") + ClassName());
}

// In the worker the object is initialized on the spot and announced. On the owner thread
// initialization is posted and the object counts as alive at once; a Finalize called right
// afterwards is still safe in order, since its step is queued behind the initialization.
void TVfhMcObjectExternal::Register()
{
    VFC_ASSERT(FManager);
    VFC_ASSERT(State() == vfhMcObjectNew);
    if (FManager->IsWorkerThread()) {
        FState.store(vfhMcObjectAlive, std::memory_order_release);
        InternalInitialize();
        TVfhMcEvent::Post<TVfhMcEventInstanceCreated>(this);
    } else {
        VFC_ASSERT(FManager->IsOwnerThread());
        FManager->PostToWorker([this] { InternalInitialize(); });
        FState.store(vfhMcObjectAlive, std::memory_order_release);
    }
}

void TVfhMcObjectExternal::Finalize()
{
    VFC_ASSERT(FManager->IsOwnerThread());
    VFC_ASSERT(State() == vfhMcObjectAlive);
    FState.store(vfhMcObjectFinalizing, std::memory_order_release);
    // Counted before the step is posted, so CheckStop cannot read zero while this finalization is
    // still on its way.
    FManager->FFinalizing.fetch_add(1, std::memory_order_acq_rel);
    FManager->PostToWorker([this] { FinalizeStep(); });
}

// Dependents go first. The object stays counted in FFinalizing during their trip through the
// owner, which holds off the worker's stop.
void TVfhMcObjectExternal::FinalizeStep()
{
    TVfhMcExternalArray dependents;
    CollectDependents(dependents);
    FManager->RunCascade(std::move(dependents), [this] { FinishFinalize(); });
}

void TVfhMcObjectExternal::FinishFinalize()
{
    // Kept in a local because the event posted below hands this object over: the owner may have
    // deleted it before the next line runs.
    TVfhMcManager* manager = FManager;
    try {
        InternalFinalize();
    } catch (const std::exception& e) {
        // The object must still be freed; a half torn-down object is logged.
        LogMessage(2, std::string(ClassName()) + " finalization failed: " + e.what());
    }
    TVfhMcEvent::Post<TVfhMcEventInstanceFinalized>(this);
    // Lowered after the post, so a count of zero means that the final event has already been
    // queued.
    manager->FFinalizing.fetch_sub(1, std::memory_order_acq_rel);
    if (manager->FStopping) manager->CheckStop();
}

// Appends to a list that is used without a lock, hence the assertion on the worker thread.
TVfhMcObjectInternal::TVfhMcObjectInternal(TVfhMcManager* manager) : TVfhMcObject(manager)
{
    VFC_ASSERT(manager);
    VFC_ASSERT(manager->IsWorkerThread());
    FPrev = manager->FInternalTail;
    if (FPrev)
        FPrev->FNext = this;
    else
        manager->FInternalHead = this;
    manager->FInternalTail = this;
}

// The worker's closing loop deletes the head until the list is empty and relies on this unlinking
// to move on.
TVfhMcObjectInternal::~TVfhMcObjectInternal()
{
    if (FPrev)
        FPrev->FNext = FNext;
    else
        FManager->FInternalHead = FNext;
    if (FNext)
        FNext->FPrev = FPrev;
    else
        FManager->FInternalTail = FPrev;
}

void TVfhMcObjectExternalManager::CollectExternals(TVfhMcExternalArray& items)
{
    items.insert(items.end(), FObjects.begin(), FObjects.end());
}

// Being in the manager object's list is what lets ShutdownStep find this object, so it is entered
// here and taken out in InternalFinalize.
void TVfhMcObjectExternalOwned::InternalInitialize()
{
    TVfhMcObjectExternal::InternalInitialize();
    FManagerObject = AcquireManagerObject();
    FManagerObject->FObjects.push_back(this);
}

void TVfhMcObjectExternalOwned::InternalFinalize()
{
    if (FManagerObject) {
        auto& list = FManagerObject->FObjects;
        std::erase(list, this);
        FManagerObject = nullptr;
    }
    TVfhMcObjectExternal::InternalFinalize();
}

// ---------------------------------------------------------------------------
// Manager

TVfhMcManager::TVfhMcManager()
    : FOwnerNotifier(std::make_unique<TVfcNotifier>(this, this)),
      FWorkerNotifier(std::make_unique<TVfcNotifier>(this, this)), FOwnerThreadId(GetCurrentThreadId()),
      FWorkerQueue(TVfcApcQueue::Create())
{
    // An empty FOwnerQueue marks a main-thread owner from here on; ScheduleDrain and Shutdown
    // choose their way of waiting and posting by it.
    if (!TVfcMainThread::IsMainThread()) {
        FOwnerQueue = TVfcApcQueue::CurrentShared();
        // Drains reach a non-main owner as APCs, so it must have a queue.
        VFC_ASSERT(FOwnerQueue);
    }
    FWorker = TVfcThreadFactory::Instance()->BeginThread(
        0, FWorkerThreadId, [this](uint32_t) { WorkerProc(); }, ClassName());
    if (!FWorker) RaiseLastOSError("BeginThread");
}

TVfhMcManager::~TVfhMcManager()
{
    try {
        Shutdown();
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Hardware manager shutdown failed: ") + e.what());
        // The worker still uses this object's members, so they must not be destroyed before it has
        // ended.
        if (FWorker) WaitForThread(FWorker);
    }
    FreeQueuedEvents();
}

asio::io_context& TVfhMcManager::WorkerContext() noexcept { return FWorkerQueue->Context(); }

void TVfhMcManager::WorkerProc()
{
    TVfcAlertableScope scope(FWorkerQueue);
    // The flag is tested between procs. An exception costs the proc that threw it, and the loop
    // goes on with the next one.
    while (!FStopFlag) {
        try {
            FWorkerQueue->RunOne();
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Unhandled exception in the hardware worker: ") + e.what());
        }
    }
    while (FInternalHead) delete FInternalHead;
}

void TVfhMcManager::PostToWorker(TVfcApcProc proc)
{
    if (!FWorkerQueue->Post(std::move(proc))) throw Exception("QueueUserAPC failed");
}

TVfcNotifier& TVfhMcManager::CurrentNotifier() { return IsWorkerThread() ? *FWorkerNotifier : *FOwnerNotifier; }

TVfhMcManager::THandlerRecords& TVfhMcManager::CurrentRecords()
{
    return IsWorkerThread() ? FWorkerRecords : FOwnerRecords;
}

void TVfhMcManager::CallHandler(THandlerRecord* record, TObject*, const TVfcNotification& notification)
{
    // Unsubscribing inside the handler must not free the running handler.
    std::shared_ptr<THandlerRecord> hold = record->shared_from_this();
    auto& event = static_cast<TVfhMcEvent&>(*notification.Instance);
    if (!hold->Predicate || hold->Predicate(event)) hold->Handler(event);
}

TVfhMcSubscription TVfhMcManager::Subscribe(const ClassInfo& eventClass, TVfhMcEventHandler handler,
                                            TVfhMcEventPredicate predicate)
{
    VFC_ASSERT(IsWorkerThread() || IsOwnerThread());
    VFC_ASSERT(static_cast<bool>(handler));
    // The notifier gets a bare pointer to the record; the shared pointer stored in CurrentRecords
    // keeps it valid until Unsubscribe.
    auto record = std::make_shared<THandlerRecord>();
    record->Handler = std::move(handler);
    record->Predicate = std::move(predicate);
    TVfhMcSubscription subscription;
    CurrentNotifier().Subscribe(
        TVfcSubscriptionParameters::Create(nullptr, &eventClass, vfcInstanceCreated, 0x01, false, nullptr,
                                           TVfcNotificationHandler::WithData<&TVfhMcManager::CallHandler>(record.get())),
        subscription.Handle);
    record->Id = subscription.Handle.Id;
    CurrentRecords().push_back(std::move(record));
    return subscription;
}

void TVfhMcManager::Unsubscribe(TVfhMcSubscription& subscription)
{
    if (!subscription.Assigned()) return;
    VFC_ASSERT(IsWorkerThread() || IsOwnerThread());
    const uint64_t id = subscription.Handle.Id;
    // The notifier lets go first, then the record is erased; the other way round it could call
    // through a dangling pointer. The id is copied beforehand because the handle is passed by
    // reference.
    CurrentNotifier().Unsubscribe(subscription.Handle);
    std::erase_if(CurrentRecords(), [id](const auto& r) { return r->Id == id; });
}

TVfhMcScopedSubscription::TVfhMcScopedSubscription(TVfhMcManager& manager, TVfhMcSubscription subscription) noexcept
    : FManager(&manager), FSubscription(subscription), FWorkerSide(manager.IsWorkerThread())
{
}

// The source is left without a manager, so its own Reset does nothing and the subscription is
// ended once.
TVfhMcScopedSubscription::TVfhMcScopedSubscription(TVfhMcScopedSubscription&& other) noexcept
    : FManager(std::exchange(other.FManager, nullptr)), FSubscription(std::exchange(other.FSubscription, {})),
      FWorkerSide(other.FWorkerSide)
{
}

TVfhMcScopedSubscription& TVfhMcScopedSubscription::operator=(TVfhMcScopedSubscription&& other) noexcept
{
    if (this != &other) {
        // Ends the subscription held so far before taking over the other one.
        Reset();
        FManager = std::exchange(other.FManager, nullptr);
        FSubscription = std::exchange(other.FSubscription, {});
        FWorkerSide = other.FWorkerSide;
    }
    return *this;
}

TVfhMcScopedSubscription::~TVfhMcScopedSubscription() { Reset(); }

void TVfhMcScopedSubscription::Reset() noexcept
{
    TVfhMcManager* manager = std::exchange(FManager, nullptr);
    if (!manager) return;
    // Each side keeps its own table, and a destructor must not raise: ended
    // from another thread, the subscription is left and the fault logged.
    if (FWorkerSide ? !manager->IsWorkerThread() : !manager->IsOwnerThread()) {
        LogMessage(2, "Hardware event subscription ended outside the thread that made it");
        return;
    }
    manager->Unsubscribe(FSubscription);
    FSubscription = {};
}

void TVfhMcManager::RunCascade(TVfhMcExternalArray items, std::function<void()> completion)
{
    VFC_ASSERT(IsWorkerThread());
    // Dependents of dependents are appended as the walk goes (the count is
    // re-read); an object reached twice is kept once.
    TVfhMcExternalArray unique;
    // If A leads to B and B back to A, items grows to A, B, A; the second A is skipped, so the
    // walk ends with A, B. Access is by index because CollectDependents may reallocate the array.
    for (size_t i = 0; i < items.size(); ++i) {
        TVfhMcObjectExternal* item = items[i];
        if (std::find(unique.begin(), unique.end(), item) != unique.end()) continue;
        unique.push_back(item);
        item->CollectDependents(items);
    }
    items = std::move(unique);
    // With nothing to wait for, the completion runs inside this call, without a trip through the
    // owner.
    if (items.empty()) {
        completion();
        return;
    }
    // The owner posts the items' finalize steps to the worker before the callback is posted, so
    // those steps have run by the time the completion does.
    TVfhMcEvent::Post<TVfhMcEventForceFinalize>(this, std::move(items),
                                                [completion = std::move(completion)](TVfhMcEventExternal&) { completion(); });
}

void TVfhMcManager::PushEvent(TVfhMcEventExternal* event)
{
    // One drain takes the whole list, so a drain is scheduled when PushAtomic returns false;
    // otherwise the event relies on one already queued.
    if (!FIncoming.PushAtomic(&event->FQueueNode)) ScheduleDrain();
    // A shutting-down owner is waiting on the event; it drains and waits again.
    if (FStopping) FShutdownEvent.Set();
}

void TVfhMcManager::ScheduleDrain()
{
    if (!FOwnerQueue) {
        TVfcMainThread::Instance()->Queue([this] { Drain(); });
        return;
    }
    if (!FOwnerQueue->Post([this] { Drain(); })) throw Exception("QueueUserAPC failed");
}

void TVfhMcManager::Drain()
{
    // The list comes back reversed into arrival order. It may be empty, if an earlier drain took
    // everything.
    auto* chain = static_cast<TVfhMcEventExternal::TQueueNode*>(FIncoming.TakeAllReversed());
    if (!chain) return;
    if (FDispatching) {
        // A subscriber is running and pumped the queue: the outer pass goes on
        // with these after its own chain, in arrival order.
        FDeferred.Append(chain);
        return;
    }
    FDispatching = true;
    try {
        DeliverChain(chain);
        // Repeated because handlers of the deferred events may pump again and defer more.
        while (auto* deferred = static_cast<TVfhMcEventExternal::TQueueNode*>(FDeferred.TakeAll()))
            DeliverChain(deferred);
    } catch (...) {
        // Left set, the flag would make later drains put their events aside instead of delivering
        // them.
        FDispatching = false;
        throw;
    }
    FDispatching = false;
}

void TVfhMcManager::DeliverChain(TVfhMcEventExternal::TQueueNode* chain)
{
    while (chain) {
        // Read first, since the node is part of the event and DeliverOne may free it.
        TVfhMcEventExternal::TQueueNode* next = chain->Next;
        chain->Next = nullptr;
        try {
            DeliverOne(chain->Event);
        } catch (...) {
            // The rest of the chain is kept for the next drain.
            if (next) {
                FDeferred.Append(next);
                ScheduleDrain();
            }
            throw;
        }
        chain = next;
    }
}

void TVfhMcManager::DeliverOne(TVfhMcEventExternal* event)
{
    // Frees the event on the paths that end here: target gone, no callback due, or an exception
    // passing through.
    std::unique_ptr<TVfhMcEventExternal> owned(event);
    if (!event->IsTargetAlive()) return;
    try {
        event->Deliver();
        event->FDelivered = true;
    } catch (const Exception& e) {
        // The failure is kept as text on the event, where a callback that also runs on failure can
        // read it.
        event->FErrorText = e.Message();
    }
    if (event->FCallback && (event->FDelivered || event->CallBackOnFailure())) {
        // Given up before posting, because the worker may run the callback and free the event
        // before Post returns here.
        TVfhMcEventExternal* raw = owned.release();
        const bool posted = FWorkerQueue->Post([raw] {
            std::unique_ptr<TVfhMcEventExternal> held(raw);
            raw->FCallback(*raw);
        });
        if (!posted) {
            delete raw;
            throw Exception("QueueUserAPC failed");
        }
    }
}

void TVfhMcManager::ShutdownStep()
{
    // From now on PushEvent wakes the waiting owner, and each finished object checks whether the
    // worker can stop.
    FStopping = true;
    TVfhMcExternalArray externals;
    for (TVfhMcObjectInternal* o = FInternalHead; o; o = o->FNext) o->CollectExternals(externals);
    // Noted before the array is moved into the cascade.
    const bool any = !externals.empty();
    RunCascade(std::move(externals), [this] {
        FShutdownCascadeDone = true;
        CheckStop();
    });
    if (any) FShutdownEvent.Set();
}

void TVfhMcManager::CheckStop()
{
    // Objects found by the cascade may still be tearing down their own
    // dependents (each a round trip through the owner): stop after the last.
    if (!FShutdownCascadeDone || FFinalizing.load(std::memory_order_acquire) > 0 || FStopFlag) return;
    FStopFlag = true;
    // Stored before the event is set, so the owner that wakes up sees it and leaves its loop.
    FStopped.store(true, std::memory_order_release);
    FShutdownEvent.Set();
}

void TVfhMcManager::Shutdown()
{
    // A second call returns here, as when the destructor follows an explicit Shutdown.
    if (FShutDown || !FWorker) return;
    VFC_ASSERT(IsOwnerThread());
    FShutDown = true;
    PostToWorker([this] { ShutdownStep(); });
    if (!FOwnerQueue) {
        TVfcMainThread* mainThread = TVfcMainThread::Instance();
        while (!FStopped.load(std::memory_order_acquire)) {
            FShutdownEvent.Wait();
            // The worker depends on this thread to deliver its force-finalize events, so merely
            // waiting for it to stop would block both sides.
            mainThread->ProcessQueue();
        }
        WaitForThread(FWorker);
        // Events pushed just before the worker ended still need their drain.
        mainThread->ProcessQueue();
        if (!FIncoming.IsEmpty()) {
            mainThread->ProcessQueue();
            if (!FIncoming.IsEmpty()) LogMessage(2, "Event queue is not empty after CheckSynchronize");
        }
    } else {
        while (!FStopped.load(std::memory_order_acquire)) WaitAlertable(FShutdownEvent, true);
        WaitAlertable(FWorker, true);
        // APCs run in order: once this one has run, so has every drain queued before it.
        TVfcEvent flushed;
        QueueUserApcChecked([&flushed] { flushed.Set(); }, FOwnerQueue, true);
        // The posted proc refers to a local event, so this must not return before it has run.
        WaitAlertable(flushed, true);
    }
}

void TVfhMcManager::FreeQueuedEvents() noexcept
{
    auto free = [](void* chain) {
        auto* node = static_cast<TVfhMcEventExternal::TQueueNode*>(chain);
        while (node) {
            // The node lies inside the event, so the link is read before the delete.
            auto* next = node->Next;
            delete node->Event;
            node = next;
        }
    };
    free(FIncoming.TakeAllAtomic());
    free(FDeferred.TakeAll());
}

} // namespace Vek
