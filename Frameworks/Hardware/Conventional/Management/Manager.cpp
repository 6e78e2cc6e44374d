#include "Frameworks/Hardware/Conventional/Management/Manager.h"

#include <algorithm>
#include <cerrno>

#include "Frameworks/Core/Rtl/Asio.h"
#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

namespace {
// One counter for every subscription of the process; subscriptions are made
// on several threads (owner and worker tables), so it is atomic.
std::atomic<uint64_t> NextSubscriptionId{1};
} // namespace

// ---------------------------------------------------------------------------
// Notifier

uint64_t TVfhMcNotifier::Subscribe(const ClassInfo& eventClass, TVfhMcEventHandler handler,
                                   TVfhMcEventPredicate predicate)
{
    VFC_ASSERT(handler);
    const uint64_t id = NextSubscriptionId.fetch_add(1, std::memory_order_relaxed);
    FEntries.push_back(std::make_shared<TEntry>(TEntry{id, &eventClass, std::move(handler), std::move(predicate)}));
    return id;
}

void TVfhMcNotifier::Unsubscribe(uint64_t id) noexcept
{
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
        if ((*it)->Id == id) {
            (*it)->Active = false;
            FEntries.erase(it);
            return;
        }
    }
}

bool TVfhMcNotifier::Notify(TVfhMcEvent& event)
{
    std::vector<std::shared_ptr<TEntry>> matched;
    const ClassInfo& cls = event.GetClassInfo();
    for (const auto& entry : FEntries)
        if (cls.InheritsFrom(entry->Class) && (!entry->Predicate || entry->Predicate(event))) matched.push_back(entry);
    for (const auto& entry : matched)
        if (entry->Active) entry->Handler(event);
    return !matched.empty();
}

// ---------------------------------------------------------------------------
// Events

TVfhMcEvent::TVfhMcEvent(TVfhMcManager* manager) : FManager(manager)
{
    VFC_ASSERT(manager);
    VFC_ASSERT(manager->IsWorkerThread());
}

void TVfhMcEventInternal::AfterConstruction(std::unique_ptr<TVfhMcEvent> self)
{
    FManager->FWorkerNotifier.Notify(*self);
}

TVfhMcEventExternal::TVfhMcEventExternal(TVfhMcManager* manager, TVfhMcEventCallback callback)
    : TVfhMcEvent(manager), FCallback(std::move(callback))
{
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
        FManager->FWorkerNotifier.Notify(*this);
    } catch (const std::exception& e) {
        // A worker subscriber must not keep the owner from hearing of the event.
        LogMessage(2, std::string("Event subscriber failed: ") + e.what());
    }
    FManager->PushEvent(static_cast<TVfhMcEventExternal*>(self.release()));
}

void TVfhMcEventExternal::Deliver() { FManager->CurrentNotifier().Notify(*this); }

bool TVfhMcEventExternal::IsTargetAlive() const { return !FTarget || FTarget->State() == vfhMcObjectAlive; }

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
    if (FTarget) FTarget->FState.store(vfhMcObjectFinalized, std::memory_order_release);
    TVfhMcEventExternal::Deliver();
}

void TVfhMcEventInstanceForceFinalize::Deliver()
{
    if (FTarget) FTarget->Finalize();
}

TVfhMcEventForceFinalize::TVfhMcEventForceFinalize(TVfhMcManager* manager, TVfhMcExternalArray items,
                                                   TVfhMcEventCallback callback)
    : TVfhMcEventExternal(manager, std::move(callback)), FItems(std::move(items))
{
    VFC_ASSERT(static_cast<bool>(FCallback));
}

void TVfhMcEventForceFinalize::Deliver()
{
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i]->State() == vfhMcObjectAlive) FItems[i]->Finalize();
}

// ---------------------------------------------------------------------------
// Objects

void TVfhMcObject::PostToWorker(TVfcApcProc proc) const { FManager->PostToWorker(std::move(proc)); }

TVfhMcObjectInternal* TVfhMcObject::FindObject(const ClassInfo& cls) const { return FManager->FindInternal(cls); }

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
    FManager->FFinalizing.fetch_add(1, std::memory_order_acq_rel);
    FManager->PostToWorker([this] { FinalizeStep(); });
}

void TVfhMcObjectExternal::FinalizeStep()
{
    TVfhMcExternalArray dependents;
    CollectDependents(dependents);
    FManager->RunCascade(std::move(dependents), [this] { FinishFinalize(); });
}

void TVfhMcObjectExternal::FinishFinalize()
{
    TVfhMcManager* manager = FManager;
    try {
        InternalFinalize();
    } catch (const std::exception& e) {
        // The object must still be freed; a half torn-down object is logged.
        LogMessage(2, std::string(ClassName()) + " finalization failed: " + e.what());
    }
    TVfhMcEvent::Post<TVfhMcEventInstanceFinalized>(this);
    manager->FFinalizing.fetch_sub(1, std::memory_order_acq_rel);
    if (manager->FStopping) manager->CheckStop();
}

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

TVfhMcManager::TVfhMcManager() : FOwnerThreadId(GetCurrentThreadId()), FWorkerQueue(TVfcApcQueue::Create())
{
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
        if (FWorker) WaitForThread(FWorker);
    }
    FreeQueuedEvents();
}

asio::io_context& TVfhMcManager::WorkerContext() noexcept { return FWorkerQueue->Context(); }

void TVfhMcManager::WorkerProc()
{
    TVfcAlertableScope scope(FWorkerQueue);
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

TVfhMcNotifier& TVfhMcManager::CurrentNotifier() { return IsWorkerThread() ? FWorkerNotifier : FOwnerNotifier; }

TVfhMcSubscription TVfhMcManager::Subscribe(const ClassInfo& eventClass, TVfhMcEventHandler handler,
                                            TVfhMcEventPredicate predicate)
{
    VFC_ASSERT(IsWorkerThread() || IsOwnerThread());
    return TVfhMcSubscription{CurrentNotifier().Subscribe(eventClass, std::move(handler), std::move(predicate))};
}

void TVfhMcManager::Unsubscribe(TVfhMcSubscription& subscription)
{
    if (!subscription.Id) return;
    CurrentNotifier().Unsubscribe(subscription.Id);
    subscription.Id = 0;
}

void TVfhMcManager::RunCascade(TVfhMcExternalArray items, std::function<void()> completion)
{
    VFC_ASSERT(IsWorkerThread());
    // Dependents of dependents are appended as the walk goes (the count is
    // re-read); an object reached twice is kept once.
    TVfhMcExternalArray unique;
    for (size_t i = 0; i < items.size(); ++i) {
        TVfhMcObjectExternal* item = items[i];
        if (std::find(unique.begin(), unique.end(), item) != unique.end()) continue;
        unique.push_back(item);
        item->CollectDependents(items);
    }
    items = std::move(unique);
    if (items.empty()) {
        completion();
        return;
    }
    TVfhMcEvent::Post<TVfhMcEventForceFinalize>(this, std::move(items),
                                                [completion = std::move(completion)](TVfhMcEventExternal&) { completion(); });
}

void TVfhMcManager::PushEvent(TVfhMcEventExternal* event)
{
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
        while (auto* deferred = static_cast<TVfhMcEventExternal::TQueueNode*>(FDeferred.TakeAll()))
            DeliverChain(deferred);
    } catch (...) {
        FDispatching = false;
        throw;
    }
    FDispatching = false;
}

void TVfhMcManager::DeliverChain(TVfhMcEventExternal::TQueueNode* chain)
{
    while (chain) {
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
    std::unique_ptr<TVfhMcEventExternal> owned(event);
    if (!event->IsTargetAlive()) return;
    try {
        event->Deliver();
        event->FDelivered = true;
    } catch (const Exception& e) {
        event->FErrorText = e.Message();
    }
    if (event->FCallback && (event->FDelivered || event->CallBackOnFailure())) {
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
    FStopping = true;
    TVfhMcExternalArray externals;
    for (TVfhMcObjectInternal* o = FInternalHead; o; o = o->FNext) o->CollectExternals(externals);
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
    FStopped.store(true, std::memory_order_release);
    FShutdownEvent.Set();
}

void TVfhMcManager::Shutdown()
{
    if (FShutDown || !FWorker) return;
    VFC_ASSERT(IsOwnerThread());
    FShutDown = true;
    PostToWorker([this] { ShutdownStep(); });
    if (!FOwnerQueue) {
        TVfcMainThread* mainThread = TVfcMainThread::Instance();
        while (!FStopped.load(std::memory_order_acquire)) {
            FShutdownEvent.Wait();
            mainThread->ProcessQueue();
        }
        WaitForThread(FWorker);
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
        WaitAlertable(flushed, true);
    }
}

void TVfhMcManager::FreeQueuedEvents() noexcept
{
    auto free = [](void* chain) {
        auto* node = static_cast<TVfhMcEventExternal::TQueueNode*>(chain);
        while (node) {
            auto* next = node->Next;
            delete node->Event;
            node = next;
        }
    };
    free(FIncoming.TakeAllAtomic());
    free(FDeferred.TakeAll());
}

} // namespace Vek
