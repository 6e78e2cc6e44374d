#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/Core/Containers/Lists.h"
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Threads.h"

namespace asio {
class io_context;
}

namespace Vek {

// The hardware manager owns one worker thread in which every port, connection,
// protocol, job and task lives. Work enters the worker as calls posted to its
// APC queue (an io_context run by that thread, so timers and socket or serial
// completions made on it run there too); events leave it through a lock-free
// stack that the owner thread drains. Objects check the thread they belong to
// instead of taking locks.

class TVfhMcManager;
class TVfhMcEvent;
class TVfhMcEventExternal;
class TVfhMcObjectExternal;
class TVfhMcObjectInternal;

using TVfhMcExternalArray = std::vector<TVfhMcObjectExternal*>;

// ---------------------------------------------------------------------------
// Subscriptions. A manager keeps two notifiers, one per thread side; the
// container registry reaches them (TVfcContainerInfo of TVfhMcManager), so the
// ordinary subscription builders work with the manager as container and an
// event class as instance class, state vfcInstanceCreated. Subscribe below is
// the short form for code of this layer: a handler and an optional test.

using TVfhMcEventHandler = std::function<void(TVfhMcEvent& event)>;
using TVfhMcEventPredicate = std::function<bool(const TVfhMcEvent& event)>;

struct TVfhMcSubscription {
    TVfcSubscription Handle;
    bool Assigned() const noexcept { return Handle.Id != 0; }
};

// A subscription that ends with the scope holding it. A handler that captures
// locals must not outlive them: the manager goes on delivering events after
// the subscriber's scope has ended (its shutdown finalizes what is left), so
// such a handler is held by one of these, declared after what it captures and
// after the manager. Ends on the side (owner or worker thread) that made it.
class TVfhMcScopedSubscription {
public:
    TVfhMcScopedSubscription() noexcept = default;
    TVfhMcScopedSubscription(TVfhMcManager& manager, TVfhMcSubscription subscription) noexcept;
    TVfhMcScopedSubscription(TVfhMcScopedSubscription&& other) noexcept;
    TVfhMcScopedSubscription& operator=(TVfhMcScopedSubscription&& other) noexcept;
    TVfhMcScopedSubscription(const TVfhMcScopedSubscription&) = delete;
    TVfhMcScopedSubscription& operator=(const TVfhMcScopedSubscription&) = delete;
    ~TVfhMcScopedSubscription();

    bool Assigned() const noexcept { return FSubscription.Assigned(); }
    // Unsubscribes now; the handler is not called again.
    void Reset() noexcept;

private:
    TVfhMcManager* FManager = nullptr;
    TVfhMcSubscription FSubscription;
    bool FWorkerSide = false;
};

// ---------------------------------------------------------------------------
// Events

class TVfhMcEvent : public TObject {
    VEK_CLASS_IN(TVfhMcEvent, TObject, "Vek.Hardware.Management.Manager")
public:
    explicit TVfhMcEvent(TVfhMcManager* manager);
    ~TVfhMcEvent() override = default;
    TVfhMcEvent(const TVfhMcEvent&) = delete;
    TVfhMcEvent& operator=(const TVfhMcEvent&) = delete;

    TVfhMcManager* Manager() const noexcept { return FManager; }

    // Constructing an event is posting it: the caller never frees it.
    template <class E, class... A>
    static void Post(A&&... args)
    {
        std::unique_ptr<E> event(new E(std::forward<A>(args)...));
        E* raw = event.get();
        static_cast<TVfhMcEvent*>(raw)->AfterConstruction(std::move(event));
    }

protected:
    virtual void AfterConstruction(std::unique_ptr<TVfhMcEvent> self) = 0;

    TVfhMcManager* FManager;
};

// Delivered to the worker's subscribers at once and freed; never leaves the worker.
class TVfhMcEventInternal : public TVfhMcEvent {
    VEK_CLASS_IN(TVfhMcEventInternal, TVfhMcEvent, "Vek.Hardware.Management.Manager")
public:
    using TVfhMcEvent::TVfhMcEvent;

protected:
    void AfterConstruction(std::unique_ptr<TVfhMcEvent> self) override;
};

// Runs in the worker once the owner has delivered the event.
using TVfhMcEventCallback = std::function<void(TVfhMcEventExternal& event)>;

class TVfhMcEventExternal : public TVfhMcEvent {
    VEK_CLASS_IN(TVfhMcEventExternal, TVfhMcEvent, "Vek.Hardware.Management.Manager")
public:
    explicit TVfhMcEventExternal(TVfhMcManager* manager, TVfhMcEventCallback callback = {});
    explicit TVfhMcEventExternal(TVfhMcObjectExternal* target, TVfhMcEventCallback callback = {});

    // The message of an exception a subscriber raised during delivery.
    const std::string& ErrorText() const noexcept { return FErrorText; }
    TVfhMcObjectExternal* Target() const noexcept { return FTarget; }
    bool Delivered() const noexcept { return FDelivered; }

    virtual bool CallBackOnFailure() const { return false; }
    // Owner thread: notifies the owner's subscribers.
    virtual void Deliver();
    virtual bool IsTargetAlive() const;

protected:
    void AfterConstruction(std::unique_ptr<TVfhMcEvent> self) override;

protected:
    friend class TVfhMcManager;
    struct TQueueNode {
        TQueueNode* Next = nullptr;
        TVfhMcEventExternal* Event = nullptr;
    };

    std::string FErrorText;
    TQueueNode FQueueNode;
    TVfhMcEventCallback FCallback;
    TVfhMcObjectExternal* FTarget = nullptr;
    bool FDelivered = false;
};

class TVfhMcEventInstanceCreated : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventInstanceCreated, TVfhMcEventExternal, "Vek.Hardware.Management.Manager")
public:
    using TVfhMcEventExternal::TVfhMcEventExternal;
};

// Its delivery marks the target finalized; freeing the event frees the target.
class TVfhMcEventInstanceFinalized : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventInstanceFinalized, TVfhMcEventExternal, "Vek.Hardware.Management.Manager")
public:
    using TVfhMcEventExternal::TVfhMcEventExternal;
    ~TVfhMcEventInstanceFinalized() override;
    void Deliver() override;
    bool IsTargetAlive() const override { return true; }
};

class TVfhMcEventInstanceForceFinalize : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventInstanceForceFinalize, TVfhMcEventExternal, "Vek.Hardware.Management.Manager")
public:
    using TVfhMcEventExternal::TVfhMcEventExternal;
    void Deliver() override;
};

// Finalizes, from the last to the first, every item still alive.
class TVfhMcEventForceFinalize : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventForceFinalize, TVfhMcEventExternal, "Vek.Hardware.Management.Manager")
public:
    TVfhMcEventForceFinalize(TVfhMcManager* manager, TVfhMcExternalArray items, TVfhMcEventCallback callback);
    void Deliver() override;
    // The callback finishes an object's tear-down in the worker: it must run
    // even when a Finalize raised, or that object would never be freed.
    bool CallBackOnFailure() const override { return true; }
    const TVfhMcExternalArray& Items() const noexcept { return FItems; }

private:
    TVfhMcExternalArray FItems;
};

// ---------------------------------------------------------------------------
// Objects

class TVfhMcObject : public TObject {
    VEK_CLASS_IN(TVfhMcObject, TObject, "Vek.Hardware.Management.Manager")
public:
    explicit TVfhMcObject(TVfhMcManager* manager) : FManager(manager) {}
    TVfhMcObject(const TVfhMcObject&) = delete;
    TVfhMcObject& operator=(const TVfhMcObject&) = delete;

    TVfhMcManager* Manager() const noexcept { return FManager; }
    void PostToWorker(TVfcApcProc proc) const;

    // Worker thread: the first internal object of the manager of that class.
    TVfhMcObjectInternal* FindObject(const ClassInfo& cls) const;
    template <class T>
    T* FindObject() const
    {
        return static_cast<T*>(FindObject(T::StaticClassInfo()));
    }
    template <class T>
    T* FindOrCreateObject() const
    {
        if (T* found = FindObject<T>()) return found;
        return new T(FManager);
    }

protected:
    TVfhMcManager* FManager;
};

enum TVfhMcObjectState : uint8_t {
    vfhMcObjectNew = 0,
    vfhMcObjectAlive = 1,
    vfhMcObjectFinalizing = 2,
    vfhMcObjectFinalized = 3,
};

// Created and freed in the owner thread, mirrored into the worker.
class TVfhMcObjectExternal : public TVfhMcObject {
    VEK_CLASS_IN(TVfhMcObjectExternal, TVfhMcObject, "Vek.Hardware.Management.Manager")
public:
    explicit TVfhMcObjectExternal(TVfhMcManager* manager) : TVfhMcObject(manager) {}
    ~TVfhMcObjectExternal() override;

    TVfhMcObjectState State() const noexcept { return FState.load(std::memory_order_acquire); }
    bool IsAlive() const noexcept { return State() == vfhMcObjectAlive; }

    // Called once the object is fully constructed (see McNew).
    void Register();
    // Owner thread, alive objects only: tears the object down in the worker,
    // its dependents first; the finalized event frees it in the owner thread.
    void Finalize();

    // Worker-side tear-down, just before the finalized event is posted.
    virtual void InternalFinalize() {}
    // Appends the external objects to finalize before this one.
    virtual void CollectDependents(TVfhMcExternalArray&) {}
    // Worker-side set-up when the object is registered.
    virtual void InternalInitialize() {}

private:
    friend class TVfhMcManager;
    friend class TVfhMcEventInstanceFinalized;
    void FinalizeStep();
    void FinishFinalize();

    std::atomic<TVfhMcObjectState> FState{vfhMcObjectNew};
};

// Creates and registers an external object in one step, so that no caller
// can hold one that is built but not yet known to its manager: from the owner
// thread no created event is posted, from the worker one is.
template <class T, class... A>
T* McNew(A&&... args)
{
    T* object = new T(std::forward<A>(args)...);
    try {
        object->Register();
    } catch (...) {
        if (object->State() == vfhMcObjectNew) delete object;
        throw;
    }
    return object;
}

// Worker thread only.
class TVfhMcObjectInternal : public TVfhMcObject {
    VEK_CLASS_IN(TVfhMcObjectInternal, TVfhMcObject, "Vek.Hardware.Management.Manager")
public:
    explicit TVfhMcObjectInternal(TVfhMcManager* manager);
    ~TVfhMcObjectInternal() override;

    // Appends the external objects that shutdown must finalize.
    virtual void CollectExternals(TVfhMcExternalArray&) {}

private:
    friend class TVfhMcManager;
    friend class TVfhMcObject;
    TVfhMcObjectInternal* FPrev = nullptr;
    TVfhMcObjectInternal* FNext = nullptr;
};

class TVfhMcObjectExternalOwned;

// Keeps the external objects of one kind (devices, ports).
class TVfhMcObjectExternalManager : public TVfhMcObjectInternal {
    VEK_CLASS_IN(TVfhMcObjectExternalManager, TVfhMcObjectInternal, "Vek.Hardware.Management.Manager")
public:
    using TVfhMcObjectInternal::TVfhMcObjectInternal;
    void CollectExternals(TVfhMcExternalArray& items) override;
    const std::vector<TVfhMcObjectExternalOwned*>& Objects() const noexcept { return FObjects; }

private:
    friend class TVfhMcObjectExternalOwned;
    std::vector<TVfhMcObjectExternalOwned*> FObjects;
};

class TVfhMcObjectExternalOwned : public TVfhMcObjectExternal {
    VEK_CLASS_IN(TVfhMcObjectExternalOwned, TVfhMcObjectExternal, "Vek.Hardware.Management.Manager")
public:
    using TVfhMcObjectExternal::TVfhMcObjectExternal;
    TVfhMcObjectExternalManager* ManagerObject() const noexcept { return FManagerObject; }

    void InternalInitialize() override;
    void InternalFinalize() override;

protected:
    // Finds or creates the manager object of this kind (worker thread).
    virtual TVfhMcObjectExternalManager* AcquireManagerObject() = 0;

private:
    TVfhMcObjectExternalManager* FManagerObject = nullptr;
};

// ---------------------------------------------------------------------------
// The manager

class TVfhMcManager : public TObject {
    VEK_CLASS_IN(TVfhMcManager, TObject, "Vek.Hardware.Management.Manager")
public:
    // The calling thread becomes the owner thread. An owner other than the main
    // thread must have an APC queue (TVfcAlertableScope): drains reach it there.
    TVfhMcManager();
    ~TVfhMcManager() override;

    // Finalizes every external object, stops the worker and delivers what is
    // left. Owner thread; idempotent. Subclasses call it first in their destructor.
    void Shutdown();

    // Any thread. Raises "QueueUserAPC failed" once the worker has ended.
    void PostToWorker(TVfcApcProc proc);
    bool IsOwnerThread() const noexcept { return GetCurrentThreadId() == FOwnerThreadId; }
    bool IsWorkerThread() const noexcept { return GetCurrentThreadId() == FWorkerThreadId; }
    bool IsOwnerMainThread() const noexcept { return !FOwnerQueue; }

    // Subscribes, in the calling thread's table (owner or worker), to every
    // event of the class or a class derived from it.
    TVfhMcSubscription Subscribe(const ClassInfo& eventClass, TVfhMcEventHandler handler,
                                 TVfhMcEventPredicate predicate = {});
    template <class E>
    TVfhMcSubscription Subscribe(std::function<void(E&)> handler)
    {
        return Subscribe(E::StaticClassInfo(), [h = std::move(handler)](TVfhMcEvent& e) { h(static_cast<E&>(e)); });
    }
    void Unsubscribe(TVfhMcSubscription& subscription);
    // As Subscribe, for a handler that ends with the returned object's scope.
    [[nodiscard]] TVfhMcScopedSubscription SubscribeScoped(const ClassInfo& eventClass, TVfhMcEventHandler handler,
                                                           TVfhMcEventPredicate predicate = {})
    {
        return TVfhMcScopedSubscription(*this, Subscribe(eventClass, std::move(handler), std::move(predicate)));
    }
    template <class E>
    [[nodiscard]] TVfhMcScopedSubscription SubscribeScoped(std::function<void(E&)> handler)
    {
        return TVfhMcScopedSubscription(*this, Subscribe<E>(std::move(handler)));
    }
    // The notifier of the calling thread (owner or worker).
    TVfcNotifier& CurrentNotifier();

    // For timers and I/O objects that must complete in the worker.
    asio::io_context& WorkerContext() noexcept;
    TVfcApcQueue& WorkerQueue() noexcept { return *FWorkerQueue; }

    // Worker thread: the first internal object of the class, nil when none.
    TVfhMcObjectInternal* FindInternal(const ClassInfo& cls) const;
    // External objects being finalized and not yet torn down in the worker.
    int FinalizingExternals() const noexcept { return FFinalizing.load(std::memory_order_acquire); }

    // Worker thread: appends the dependents of every item (transitively), then
    // runs `completion` at once when there are none, else after the owner has
    // started finalizing each of them.
    void RunCascade(TVfhMcExternalArray items, std::function<void()> completion);

private:
    friend class TVfhMcEventExternal;
    friend class TVfhMcEventInternal;
    friend class TVfhMcObjectExternal;
    friend class TVfhMcObjectInternal;
    friend class TVfhMcObject;

    void WorkerProc();
    void PushEvent(TVfhMcEventExternal* event);
    void ScheduleDrain();
    void Drain();
    void DeliverChain(TVfhMcEventExternal::TQueueNode* chain);
    void DeliverOne(TVfhMcEventExternal* event);
    void ShutdownStep();
    void CheckStop();
    void FreeQueuedEvents() noexcept;

    struct THandlerRecord;
    using THandlerRecords = std::vector<std::shared_ptr<THandlerRecord>>;
    static void CallHandler(THandlerRecord* record, TObject* sender, const TVfcNotification& notification);
    THandlerRecords& CurrentRecords();

    bool FDispatching = false;
    std::unique_ptr<TVfcNotifier> FOwnerNotifier;
    std::unique_ptr<TVfcNotifier> FWorkerNotifier;
    THandlerRecords FOwnerRecords;
    THandlerRecords FWorkerRecords;
    TVfcIntrusiveList FIncoming = TVfcIntrusiveList::Init(0);
    TVfcIntrusiveList FDeferred = TVfcIntrusiveList::Init(0);
    TVfcApcQueuePtr FOwnerQueue; // nil when the owner is the main thread
    TVfcThreadId FOwnerThreadId;
    TVfcEvent FShutdownEvent;
    TVfhMcObjectInternal* FInternalHead = nullptr;
    TVfhMcObjectInternal* FInternalTail = nullptr;
    bool FStopFlag = false;
    std::atomic<bool> FStopped{false};
    // Worker side of shutdown: the externals found at its start are being
    // finalized; the worker stops once they and every dependent are gone.
    bool FStopping = false;
    bool FShutdownCascadeDone = false;
    bool FShutDown = false;
    std::atomic<int> FFinalizing{0};
    TVfcApcQueuePtr FWorkerQueue;
    TVfcThreadHandle FWorker;
    TVfcThreadId FWorkerThreadId = 0;
};

// The container info through which clients subscribe to a manager's events
// (once per process, from the hardware layer's start-up registration).
void RegisterManagerInfo();

} // namespace Vek
