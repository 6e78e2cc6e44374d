#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/Lists.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Rtl/Synchronization.h"

namespace asio {
class io_context;
}

namespace Vek {

// The threading model: the main (GUI) thread owns the presentation; worker
// threads sleep alertably and receive work as asynchronous procedure calls
// (APCs); short-lived threads come from TVfcThreadFactory. Work reaches the
// main thread only through TVfcMainThread, and a worker only through its APC
// queue. An APC queue is an io_context run by its one thread: posting to it
// queues an APC, running it is the alertable wait, and every completion of an
// I/O object or timer made on it runs on that thread.

using TVfcThreadId = uint32_t;
using TVfcApcProc = std::function<void()>;

TVfcThreadId GetCurrentThreadId() noexcept;

inline constexpr uint32_t VfcWaitObject0 = 0;
inline constexpr uint32_t VfcWaitFailed = 0xFFFFFFFFu;

class TVfcApcQueue;
using TVfcApcQueuePtr = std::shared_ptr<TVfcApcQueue>;

// ---------------------------------------------------------------------------

// A waitable event, auto-reset (one waiter consumes a Set) or manual-reset.
// Alertable waiters are woken through their APC queue.
class TVfcEvent {
public:
    explicit TVfcEvent(bool manualReset = false, bool initialState = false);
    TVfcEvent(const TVfcEvent&) = delete;
    TVfcEvent& operator=(const TVfcEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Not alertable: APCs of the calling thread do not run meanwhile.
    void Wait();

private:
    friend uint32_t WaitAnyAlertable(std::span<TVfcEvent* const> events, bool raise);
    bool TryConsumeLocked() noexcept;

    mutable std::mutex FMutex;
    std::condition_variable FCondition;
    std::vector<TVfcApcQueue*> FAlertableWaiters;
    bool FManualReset;
    bool FSignalled;
};

// The APC queue of one thread. Made by whoever starts the thread (so work can
// be queued before it runs) and installed on it with TVfcAlertableScope.
class TVfcApcQueue {
public:
    TVfcApcQueue();
    ~TVfcApcQueue();
    TVfcApcQueue(const TVfcApcQueue&) = delete;
    TVfcApcQueue& operator=(const TVfcApcQueue&) = delete;

    static TVfcApcQueuePtr Create() { return std::make_shared<TVfcApcQueue>(); }
    // The queue installed on the calling thread; nil when it has none.
    static TVfcApcQueue* Current() noexcept;
    static TVfcApcQueuePtr CurrentShared() noexcept;

    // Any thread. False once the queue's thread has ended.
    bool Post(TVfcApcProc proc);
    // The queue's thread: sleeps until one APC has run (SleepEx(INFINITE, TRUE)).
    void RunOne();
    // Runs the APCs already queued without sleeping; answers how many ran.
    size_t Poll();
    // After this, Post fails. Pending APCs are discarded with the queue.
    void Close() noexcept;
    bool IsClosed() const noexcept { return FClosed.load(std::memory_order_acquire); }
    TVfcThreadId ThreadId() const noexcept { return FThreadId.load(std::memory_order_acquire); }

    // For I/O objects and timers whose completions must run on this thread.
    asio::io_context& Context() noexcept;

private:
    friend class TVfcAlertableScope;
    friend class TVfcEvent;
    friend uint32_t WaitAnyAlertable(std::span<TVfcEvent* const> events, bool raise);
    void Wake() noexcept;

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::atomic<bool> FClosed{false};
    std::atomic<TVfcThreadId> FThreadId{0};
};

// Makes `queue` the calling thread's APC queue for the scope's life (a fresh one
// when none is given); closes it when the scope ends.
class TVfcAlertableScope {
public:
    explicit TVfcAlertableScope(TVfcApcQueuePtr queue = TVfcApcQueue::Create());
    ~TVfcAlertableScope();
    TVfcAlertableScope(const TVfcAlertableScope&) = delete;
    TVfcAlertableScope& operator=(const TVfcAlertableScope&) = delete;

    const TVfcApcQueuePtr& Queue() const noexcept { return FQueue; }

private:
    TVfcApcQueuePtr FQueue;
    TVfcApcQueuePtr FPrevious;
};

// Runs one APC of the calling thread's queue (assertion when it has none).
void SleepAlertable();

// ---------------------------------------------------------------------------
// Thread factory

struct TVfcThreadRecord;
using TVfcThreadHandle = std::shared_ptr<TVfcThreadRecord>;

class TVfcThreadFactory {
public:
    static TVfcThreadFactory* Instance();

    // Starts a thread running method(parameter), named `name` for debuggers
    // (first 15 bytes). Answers nil on failure with errno set; the caller raises.
    TVfcThreadHandle BeginThread(uint32_t parameter, TVfcThreadId& threadId,
                                 std::function<void(uint32_t)> method, const std::string& name);
    // Names are not kept: an empty text for every thread.
    std::string GetThreadName(TVfcThreadId threadId) const;
};

TVfcThreadId ThreadIdOf(const TVfcThreadHandle& thread) noexcept;
// Not alertable.
void WaitForThread(const TVfcThreadHandle& thread);

// ---------------------------------------------------------------------------
// Alertable waits: the calling thread's APCs run while it waits. Failure (a nil
// handle) raises when asked, else is logged and answers VfcWaitFailed.

uint32_t WaitAlertable(TVfcEvent& event, bool raise);
uint32_t WaitAlertable(const TVfcThreadHandle& thread, bool raise);
// Index of the signalled event (the first in order when several are).
uint32_t WaitAnyAlertable(std::span<TVfcEvent* const> events, bool raise);

// Queues an APC to the thread of `target`. A failure raises EOSError
// "QueueUserApc failed" when asked, else logs it (level 2) and answers false.
bool QueueUserApcChecked(TVfcApcProc proc, const TVfcApcQueuePtr& target, bool raise);

// ---------------------------------------------------------------------------
// The queue of calls other threads hand to the main thread.

using TVfcMainThreadMethod = std::function<void()>;
// What the GUI is asked to run later in the main thread.
using TVfcMainThreadCall = Delegate<void()>;
using TVfcWakeUpHook = std::function<void(TVfcMainThreadCall)>;

class TVfcMainThread {
public:
    TVfcMainThread();
    ~TVfcMainThread();
    TVfcMainThread(const TVfcMainThread&) = delete;
    TVfcMainThread& operator=(const TVfcMainThread&) = delete;

    static TVfcMainThread* Instance();

    // Which thread is the main one: the first to set a wake-up hook, or an
    // explicit binding (tests bind their own thread).
    static void BindMainThread(TVfcThreadId id = GetCurrentThreadId()) noexcept;
    static TVfcThreadId MainThreadId() noexcept;
    static bool IsMainThread() noexcept;

    // Set at start-up; the hook must run the call it is given later in the main
    // thread (the GUI's queued-call mechanism, or a test's pump). Binds the
    // calling thread as main when none is bound yet.
    void SetWakeUpHook(TVfcWakeUpHook hook);

    // Any thread; never blocks. In the main thread with nothing pending in the
    // current pass the method runs before this returns.
    void Queue(TVfcMainThreadMethod method);
    // Any thread; never blocks and never runs the method before it returns:
    // a later pass of the main thread runs it, after the call that queued it
    // has unwound (a pane may go once its own report is over).
    void QueueLater(TVfcMainThreadMethod method);
    // Main thread only. Runs what other threads posted, in arrival order. A
    // raising call ends the pass and the exception reaches the caller; the calls
    // after it are run by a later pass.
    void ProcessQueue();
    // Runs ProcessQueue of `self` only when it is still the singleton instance.
    static void ProcessIfCurrent(TVfcMainThread* self);

    size_t PendingLocal() const noexcept;

private:
    struct TEntry {
        TEntry* Next = nullptr;
        TVfcMainThreadMethod Method;
    };
    void RunPass();
    void ScheduleWakeUp();

    mutable std::mutex FHookMutex;
    TVfcWakeUpHook FWakeUpHook;
    TVfcIntrusiveList FPosted = TVfcIntrusiveList::Init(0); // TEntry::Next comes first
    TVfcIntrusiveList FLocal = TVfcIntrusiveList::Init(0); // TEntry::Next comes first
    int FPassDepth = 0;
};

// ---------------------------------------------------------------------------
// A worker thread that sleeps alertably and runs the APCs queued to it.
//
// Creation (owner thread) starts the worker at once. Results go back through
// QueueToMainThread when the owner is the main thread, else QueueToOwner (the
// owner then needs an APC queue of its own). Destruction is the owner's: the
// worker is told to Terminate, and every call it queued back has run when Stop
// returns. Descendants that override Terminate call Stop first thing in their
// destructor, while their part of the object still exists.

class TVfcThreadAlertable : public TObject {
    VEK_CLASS_IN(TVfcThreadAlertable, TObject, "Vek.Core.Rtl.Threads")
public:
    // `threadName` defaults to the class name.
    explicit TVfcThreadAlertable(const char* threadName = nullptr);
    ~TVfcThreadAlertable() override;

    void QueueToWorker(TVfcApcProc proc);
    void QueueToOwner(TVfcApcProc proc);
    void QueueToMainThread(TVfcMainThreadMethod method);

    bool IsOwnerMainThread() const noexcept;
    bool IsOwnerThread() const noexcept { return GetCurrentThreadId() == FOwnerThreadId; }
    bool IsWorkerThread() const noexcept { return GetCurrentThreadId() == FWorkerThreadId; }
    TVfcThreadId OwnerThreadId() const noexcept { return FOwnerThreadId; }
    TVfcThreadId WorkerThreadId() const noexcept { return FWorkerThreadId; }
    bool Stopping() const noexcept { return FStopping.load(std::memory_order_acquire); }

    // The worker's queue, for I/O objects and timers that live on the worker.
    TVfcApcQueue& WorkerQueue() noexcept { return *FWorkerQueue; }

    // Owner thread: ends the worker (see above). Idempotent.
    void Stop();

protected:
    // Worker: ends the loop. Overrides stop their own work first.
    virtual void Terminate();
    virtual void ThreadStarted() {}
    virtual void ThreadFinished() {}
    bool Terminated() const noexcept { return FTerminated; }

private:
    void ThreadProc(uint32_t);
    void EnsureStarted();

    TVfcApcQueuePtr FOwnerQueue;
    TVfcThreadId FOwnerThreadId;
    TVfcEvent FDoneEvent;
    bool FTerminated = false;
    bool FStartedCalled = false;
    std::atomic<bool> FStopping{false};
    bool FStopped = false;
    TVfcApcQueuePtr FWorkerQueue;
    TVfcThreadHandle FWorker;
    TVfcThreadId FWorkerThreadId = 0;
};

// ---------------------------------------------------------------------------
// A timer whose completion runs, as an APC, in the thread that started it.

class TVfcWaitableTimer {
public:
    TVfcWaitableTimer() = default;
    ~TVfcWaitableTimer();
    TVfcWaitableTimer(const TVfcWaitableTimer&) = delete;
    TVfcWaitableTimer& operator=(const TVfcWaitableTimer&) = delete;

    // Due time as the system takes it: negative is relative in 100-nanosecond
    // units (-30'000'000 for three seconds), positive an absolute time in
    // 100-nanosecond units since 1601-01-01 UTC. Period 0 is a one-shot timer.
    // A running timer is cancelled first. Answers 0 or the error code.
    int Start(uint32_t periodMs, bool raise, int64_t dueTime, std::function<void()> handler);
    // Answers 0 (also when not armed) or the error code.
    int Cancel(bool raise);
    void Close() noexcept;

    bool Armed() const noexcept;
    bool Periodic() const noexcept;

private:
    struct TState;
    std::shared_ptr<TState> FState;
};

} // namespace Vek
