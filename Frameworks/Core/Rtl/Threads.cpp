/*
 * Implements events, per-thread APC queues, thread start and join, alertable waits, the main
 * thread's call queue, worker threads and timers. An APC queue wraps an asio io_context; a
 * thread-local pointer, installed by TVfcAlertableScope, tells waits and timers which queue
 * belongs to the calling thread. An alertable wait registers that queue with its events, then
 * alternates between testing them and running one APC, and TVfcEvent::Set posts an empty APC to
 * end the sleep. Workers loop over their queue until Terminate runs on them, and hand results back
 * through the main-thread queue or the owner's APC queue. Stop depends on a strict order of steps.
 */
#include "Frameworks/Core/Rtl/Threads.h"

#include "Frameworks/Core/Rtl/Asio.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

TVfcThreadId GetCurrentThreadId() noexcept
{
    // The kernel id does not change during a thread's life, so the system call is made once per
    // thread.
    thread_local const TVfcThreadId id = static_cast<TVfcThreadId>(::syscall(SYS_gettid));
    return id;
}

namespace {

thread_local TVfcApcQueuePtr CurrentQueue;

// Shared failure path for bad wait arguments: raises, or logs and answers VfcWaitFailed.
uint32_t WaitFailed(bool raise, const char* what)
{
    if (raise) RaiseOSError(EINVAL, what);
    LogOSError(EINVAL, what);
    return VfcWaitFailed;
}

} // namespace

// ---------------------------------------------------------------------------
// Events

TVfcEvent::TVfcEvent(bool manualReset, bool initialState) : FManualReset(manualReset), FSignalled(initialState) {}

// Wakes plain waiters through the condition and alertable ones through their queues. With an
// auto-reset event the first waiter to take the mutex consumes the signal and the others sleep
// again. Waiters unregister under the same mutex, so the queue pointers stay valid throughout the
// loop.
void TVfcEvent::Set()
{
    std::lock_guard lock(FMutex);
    FSignalled = true;
    for (TVfcApcQueue* q : FAlertableWaiters) q->Wake();
    FCondition.notify_all();
}

void TVfcEvent::Reset()
{
    std::lock_guard lock(FMutex);
    FSignalled = false;
}

bool TVfcEvent::IsSet() const
{
    std::lock_guard lock(FMutex);
    return FSignalled;
}

// The caller holds FMutex. Test and reset happen under one lock, so two waiters cannot both take
// the same auto-reset signal.
bool TVfcEvent::TryConsumeLocked() noexcept
{
    if (!FSignalled) return false;
    if (!FManualReset) FSignalled = false;
    return true;
}

void TVfcEvent::Wait()
{
    std::unique_lock lock(FMutex);
    FCondition.wait(lock, [this] { return FSignalled; });
    // Still under the lock that saw the signal, so no other waiter can take it in between.
    TryConsumeLocked();
}

// ---------------------------------------------------------------------------
// APC queues

struct TVfcApcQueue::TImpl {
    // No single-thread concurrency hint: with it Asio keeps a same-thread post in
    // the running handler's private queue, so a nested alertable wait inside a
    // queued call (a worker freeing a worker it owns) would never see it.
    asio::io_context Context;
    // Without outstanding work run_one would return at once and stop the context; the guard makes
    // an idle queue sleep instead.
    asio::executor_work_guard<asio::io_context::executor_type> Guard{Context.get_executor()};
};

TVfcApcQueue::TVfcApcQueue() : FImpl(std::make_unique<TImpl>()) {}
TVfcApcQueue::~TVfcApcQueue() = default;

TVfcApcQueue* TVfcApcQueue::Current() noexcept { return CurrentQueue.get(); }
TVfcApcQueuePtr TVfcApcQueue::CurrentShared() noexcept { return CurrentQueue; }

asio::io_context& TVfcApcQueue::Context() noexcept { return FImpl->Context; }

bool TVfcApcQueue::Post(TVfcApcProc proc)
{
    if (IsClosed()) return false;
    // post, unlike dispatch, never runs the call inside this function, even when the queue's own
    // thread is posting.
    asio::post(FImpl->Context, std::move(proc));
    return true;
}

// The empty call does nothing itself; it makes a sleeping RunOne return so that the waiter tests
// its events again.
void TVfcApcQueue::Wake() noexcept
{
    if (!IsClosed()) asio::post(FImpl->Context, [] {});
}

// An exception from the APC passes through run_one to the caller. A result of 0 means the context
// was stopped, and it must be restarted before it can run anything again.
void TVfcApcQueue::RunOne()
{
    VFC_ASSERT(ThreadId() == GetCurrentThreadId());
    if (FImpl->Context.run_one() == 0) FImpl->Context.restart();
}

size_t TVfcApcQueue::Poll()
{
    VFC_ASSERT(ThreadId() == GetCurrentThreadId());
    const size_t n = FImpl->Context.poll();
    if (FImpl->Context.stopped()) FImpl->Context.restart();
    return n;
}

void TVfcApcQueue::Close() noexcept { FClosed.store(true, std::memory_order_release); }

// Records the calling thread as the queue's runner, which the assertions in RunOne and Poll
// compare against. The queue installed before is kept in FPrevious, so scopes can nest.
TVfcAlertableScope::TVfcAlertableScope(TVfcApcQueuePtr queue) : FQueue(std::move(queue))
{
    VFC_ASSERT(FQueue);
    FQueue->FThreadId.store(GetCurrentThreadId(), std::memory_order_release);
    FPrevious = std::exchange(CurrentQueue, FQueue);
}

TVfcAlertableScope::~TVfcAlertableScope()
{
    // Closing comes first, so later posts fail instead of piling up in a queue this thread no
    // longer runs.
    FQueue->Close();
    CurrentQueue = std::move(FPrevious);
}

void SleepAlertable()
{
    TVfcApcQueue* queue = TVfcApcQueue::Current();
    VFC_ASSERT(queue);
    queue->RunOne();
}

// ---------------------------------------------------------------------------
// Thread factory

struct TVfcThreadRecord {
    std::thread Thread;
    std::mutex JoinMutex;
    // Manual-reset, so it stays set after the thread's method has ended and any number of waiters
    // can see it.
    TVfcEvent Exited{true};
    std::atomic<TVfcThreadId> ThreadId{0};

    // The thread's own lambda holds a reference to the record, so this can run on the thread
    // itself, where a join would wait for itself; it detaches then. A std::thread destroyed while
    // still joinable would end the process.
    ~TVfcThreadRecord()
    {
        if (!Thread.joinable()) return;
        if (Thread.get_id() == std::this_thread::get_id() || !Exited.IsSet())
            Thread.detach();
        else
            Thread.join();
    }

    // The mutex lets several waiters call this: the first joins, the next ones find the thread no
    // longer joinable. A call from the thread itself does nothing.
    void Join()
    {
        std::lock_guard lock(JoinMutex);
        if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id()) Thread.join();
    }
};

TVfcThreadFactory* TVfcThreadFactory::Instance()
{
    static TVfcSingletonSlot slot{nullptr};
    return EnsureSingleton<TVfcThreadFactory>(slot);
}

TVfcThreadHandle TVfcThreadFactory::BeginThread(uint32_t parameter, TVfcThreadId& threadId,
                                                std::function<void(uint32_t)> method, const std::string& name)
{
    auto record = std::make_shared<TVfcThreadRecord>();
    // The kernel keeps at most 15 bytes; cut at a character boundary.
    std::string shortName = name.substr(0, 15);
    while (!shortName.empty() && (static_cast<unsigned char>(shortName.back()) & 0xC0) == 0x80) shortName.pop_back();
    if (!shortName.empty() && (static_cast<unsigned char>(shortName.back()) & 0x80)) shortName.pop_back();

    // Holds the creator back until the new thread has published its id, so threadId is valid on
    // return.
    TVfcEvent started(true);
    try {
        // The captured record keeps the thread's state alive even when the caller drops its handle
        // at once.
        record->Thread = std::thread([record, &started, shortName, parameter, method = std::move(method)] {
            // Must come before started.Set(), or the creator could read an id of 0.
            record->ThreadId.store(GetCurrentThreadId(), std::memory_order_release);
            ::pthread_setname_np(::pthread_self(), shortName.c_str());
            started.Set();
            try {
                method(parameter);
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the process.
                LogMessage(2, std::string("Unhandled exception in thread: ") + e.what());
            } catch (...) {
                LogMessage(2, "Unhandled exception in thread");
            }
            // Reached after a normal return and after a caught exception alike, so waiters are
            // released in both cases.
            record->Exited.Set();
        });
    } catch (const std::system_error& e) {
        // Callers raise from errno, as the TVfcThreadAlertable constructor does with
        // RaiseLastOSError.
        errno = e.code().value();
        threadId = 0;
        return nullptr;
    }
    started.Wait();
    threadId = record->ThreadId.load(std::memory_order_acquire);
    return record;
}

std::string TVfcThreadFactory::GetThreadName(TVfcThreadId) const { return {}; }

TVfcThreadId ThreadIdOf(const TVfcThreadHandle& thread) noexcept
{
    return thread ? thread->ThreadId.load(std::memory_order_acquire) : 0;
}

// Must not be called on the thread itself: Exited is set only after its method has returned, so
// the wait would never end.
void WaitForThread(const TVfcThreadHandle& thread)
{
    VFC_ASSERT(thread);
    thread->Exited.Wait();
    thread->Join();
}

// ---------------------------------------------------------------------------
// Waits and APCs

uint32_t WaitAnyAlertable(std::span<TVfcEvent* const> events, bool raise)
{
    // An empty list could never be signalled, and a null event cannot be locked; both count as
    // invalid arguments.
    if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end())
        return WaitFailed(raise, "WaitForMultipleObjectsEx");
    TVfcApcQueue* queue = TVfcApcQueue::Current();
    if (!queue) {
        // No APC queue: nothing can run meanwhile, so a plain wait will do.
        for (;;) {
            for (size_t i = 0; i < events.size(); ++i) {
                std::lock_guard lock(events[i]->FMutex);
                if (events[i]->TryConsumeLocked()) return static_cast<uint32_t>(i);
            }
            // A single event can block on its condition variable. Several have no common condition
            // to sleep on, so they are polled every millisecond.
            if (events.size() == 1) {
                events[0]->Wait();
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Removes one entry per listed event, matching the one added below. An event listed twice, or
    // also waited for further up this thread's stack, keeps its other entries.
    auto unregister = [&] {
        for (TVfcEvent* e : events) {
            std::lock_guard lock(e->FMutex);
            auto& w = e->FAlertableWaiters;
            w.erase(std::find(w.begin(), w.end(), queue));
        }
    };
    // Registration precedes the first test. A Set arriving between a test and RunOne then leaves a
    // wake-up in the queue, so the signal is not missed.
    for (TVfcEvent* e : events) {
        std::lock_guard lock(e->FMutex);
        e->FAlertableWaiters.push_back(queue);
    }
    uint32_t result = VfcWaitFailed;
    try {
        while (result == VfcWaitFailed) {
            for (size_t i = 0; i < events.size() && result == VfcWaitFailed; ++i) {
                std::lock_guard lock(events[i]->FMutex);
                if (events[i]->TryConsumeLocked()) result = static_cast<uint32_t>(i);
            }
            // Runs one real APC or one empty wake-up, then all events are tested again from index
            // 0. A leftover wake-up costs just one extra round.
            if (result == VfcWaitFailed) queue->RunOne();
        }
    } catch (...) {
        // An APC run by this wait may raise; the events must not keep a pointer to a queue that
        // has stopped waiting.
        unregister();
        throw;
    }
    unregister();
    return result;
}

uint32_t WaitAlertable(TVfcEvent& event, bool raise)
{
    TVfcEvent* one[] = {&event};
    return WaitAnyAlertable(one, raise);
}

uint32_t WaitAlertable(const TVfcThreadHandle& thread, bool raise)
{
    if (!thread) return WaitFailed(raise, "WaitForSingleObjectEx");
    const uint32_t r = WaitAlertable(thread->Exited, raise);
    // Exited is set shortly before the thread really ends; the join covers that rest, without
    // running APCs.
    thread->Join();
    return r;
}

// Fails for a null target as well as for a closed queue.
bool QueueUserApcChecked(TVfcApcProc proc, const TVfcApcQueuePtr& target, bool raise)
{
    if (target && target->Post(std::move(proc))) return true;
    if (raise) throw EOSError(ESRCH, "QueueUserApc failed");
    LogMessage(2, "QueueUserApc failed");
    return false;
}

// ---------------------------------------------------------------------------
// Main-thread queue

namespace {
// 0 means that no main thread has been bound yet.
std::atomic<TVfcThreadId> MainThreadIdValue{0};
TVfcSingletonSlot MainThreadSlot{nullptr};
} // namespace

TVfcMainThread::TVfcMainThread() = default;

// On the main thread the pending calls still run; one that raises ends this, and the rest are
// freed without running. On another thread, or with no main thread bound, they are only freed.
TVfcMainThread::~TVfcMainThread()
{
    const TVfcThreadId main = MainThreadId();
    if (main == 0 || main == GetCurrentThreadId()) {
        try {
            if (main != 0) ProcessQueue();
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Main-thread call failed at exit: ") + e.what());
        }
    }
    FLocal.FreeAll<TEntry>();
    auto* chain = static_cast<TEntry*>(FPosted.TakeAllAtomic());
    while (chain) delete std::exchange(chain, chain->Next);
}

TVfcMainThread* TVfcMainThread::Instance() { return EnsureSingleton<TVfcMainThread>(MainThreadSlot); }

void TVfcMainThread::BindMainThread(TVfcThreadId id) noexcept { MainThreadIdValue.store(id, std::memory_order_release); }

TVfcThreadId TVfcMainThread::MainThreadId() noexcept { return MainThreadIdValue.load(std::memory_order_acquire); }

bool TVfcMainThread::IsMainThread() noexcept { return MainThreadId() == GetCurrentThreadId(); }

void TVfcMainThread::SetWakeUpHook(TVfcWakeUpHook hook)
{
    TVfcThreadId unbound = 0;
    // Takes effect only while the id is still 0, so an earlier BindMainThread wins.
    MainThreadIdValue.compare_exchange_strong(unbound, GetCurrentThreadId(), std::memory_order_acq_rel);
    std::lock_guard lock(FHookMutex);
    FWakeUpHook = std::move(hook);
}

// Counts the calls already moved to FLocal, not those still in FPosted. FLocal has no lock, so
// this belongs on the main thread.
size_t TVfcMainThread::PendingLocal() const noexcept
{
    size_t n = 0;
    for (auto* e = static_cast<TEntry*>(FLocal.Head); e; e = e->Next) ++n;
    return n;
}

// Copies the hook under the lock but calls it outside, so a hook may itself queue calls or set
// another hook without a deadlock. With no hook set, the entry waits for the next ProcessQueue.
void TVfcMainThread::ScheduleWakeUp()
{
    TVfcWakeUpHook hook;
    {
        std::lock_guard lock(FHookMutex);
        hook = FWakeUpHook;
    }
    if (hook) hook(TVfcMainThreadCall::WithData<&TVfcMainThread::ProcessIfCurrent>(this));
}

void TVfcMainThread::Queue(TVfcMainThreadMethod method)
{
    if (IsMainThread()) {
        // An empty FLocal means nothing is left to overtake. With A and B in a pass, a call queued
        // while A runs goes behind B; one queued while B runs is executed at once, inside B, as B
        // has already been popped.
        if (!FLocal.Head) {
            method();
            return;
        }
        FLocal.Append(new TEntry{nullptr, std::move(method)});
        return;
    }
    // The entry is pushed before the wake-up, so the pass that the hook triggers finds it.
    FPosted.PushAtomic(new TEntry{nullptr, std::move(method)});
    ScheduleWakeUp();
}

// Goes through FPosted even on the main thread, which avoids the direct call that Queue may make.
void TVfcMainThread::QueueLater(TVfcMainThreadMethod method)
{
    FPosted.PushAtomic(new TEntry{nullptr, std::move(method)});
    ScheduleWakeUp();
}

// Moves the posted calls behind the local ones. If calls were already waiting during a running
// pass, that pass takes the new ones too; if FLocal was empty, a nested pass runs them now.
// Outside a pass, calls left behind by an earlier exception are run as well, even when nothing new
// was posted.
void TVfcMainThread::ProcessQueue()
{
    VFC_ASSERT(IsMainThread());
    void* chain = FPosted.TakeAllReversed();
    const bool localWasEmpty = FLocal.Head == nullptr;
    if (!chain && (localWasEmpty || FPassDepth > 0)) return;
    if (chain) FLocal.Append(chain);
    // A pass further up the stack will reach the new entries.
    if (!localWasEmpty && FPassDepth > 0) return;
    RunPass();
}

void TVfcMainThread::RunPass()
{
    ++FPassDepth;
    try {
        while (auto* entry = static_cast<TEntry*>(FLocal.Pop())) {
            // The entry is off the list and owned here before its method runs, so a raising call
            // is freed and not repeated.
            std::unique_ptr<TEntry> owned(entry);
            owned->Method();
        }
    } catch (...) {
        --FPassDepth;
        // The calls after the raising one stay queued; make sure a later pass runs them.
        if (FLocal.Head) ScheduleWakeUp();
        throw;
    }
    --FPassDepth;
}

void TVfcMainThread::ProcessIfCurrent(TVfcMainThread* self)
{
    // Compares the pointer without dereferencing it, since a wake-up may be delivered after the
    // instance it was made for is gone.
    if (MainThreadSlot.load(std::memory_order_acquire) == self) self->ProcessQueue();
}

// ---------------------------------------------------------------------------
// Alertable worker threads

TVfcThreadAlertable::TVfcThreadAlertable(const char* threadName)
    : FOwnerThreadId(GetCurrentThreadId()), FWorkerQueue(TVfcApcQueue::Create())
{
    // The main thread must be bound before it creates a worker; otherwise it counts as an ordinary
    // owner and needs an APC queue.
    if (!IsOwnerMainThread()) {
        // Calls back to a non-main owner arrive as APCs, so it must have a queue.
        FOwnerQueue = TVfcApcQueue::CurrentShared();
        VFC_ASSERT(FOwnerQueue);
    }
    const std::string name = threadName ? threadName : StaticClassInfo().Name();
    FWorker = TVfcThreadFactory::Instance()->BeginThread(
        0, FWorkerThreadId, [this](uint32_t p) { ThreadProc(p); }, name);
    if (!FWorker) RaiseLastOSError("BeginThread");
}

TVfcThreadAlertable::~TVfcThreadAlertable()
{
    try {
        Stop();
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Worker thread shutdown failed: ") + e.what());
        // The worker uses this object's members, so its end is awaited even after a failed Stop.
        if (FWorker) {
            FWorker->Exited.Wait();
            FWorker->Join();
        }
    }
}

bool TVfcThreadAlertable::IsOwnerMainThread() const noexcept { return FOwnerThreadId == TVfcMainThread::MainThreadId(); }

// Runs on the worker only, so the flag needs no lock. Setting it before the call keeps
// ThreadStarted from running twice, even if it raises.
void TVfcThreadAlertable::EnsureStarted()
{
    if (FStartedCalled) return;
    FStartedCalled = true;
    ThreadStarted();
}

void TVfcThreadAlertable::ThreadProc(uint32_t)
{
    TVfcAlertableScope scope(FWorkerQueue);
    // FTerminated is a plain bool because Stop has Terminate run as an APC on this same thread. A
    // raising call is logged and the loop goes on.
    while (!FTerminated) {
        try {
            FWorkerQueue->RunOne();
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Unhandled exception in a worker call: ") + e.what());
        } catch (...) {
            LogMessage(2, "Unhandled exception in a worker call");
        }
    }
    // Makes sure that ThreadStarted has been called before ThreadFinished.
    EnsureStarted();
    ThreadFinished();
}

void TVfcThreadAlertable::Terminate()
{
    // Releases the owner from its first wait in Stop; the loop itself ends once the current APC
    // returns.
    FDoneEvent.Set();
    FTerminated = true;
}

void TVfcThreadAlertable::QueueToWorker(TVfcApcProc proc)
{
    VFC_ASSERT(!Stopping());
    // Virtual calls on the worker happen only inside APCs, so never before the
    // object that queued them was constructed.
    QueueUserApcChecked(
        [this, proc = std::move(proc)] {
            EnsureStarted();
            proc();
        },
        FWorkerQueue, true);
}

// For workers whose owner is not the main thread; the others must use QueueToMainThread. Both are
// called on the worker.
void TVfcThreadAlertable::QueueToOwner(TVfcApcProc proc)
{
    VFC_ASSERT(IsWorkerThread());
    VFC_ASSERT(!IsOwnerMainThread());
    QueueUserApcChecked(std::move(proc), FOwnerQueue, true);
}

void TVfcThreadAlertable::QueueToMainThread(TVfcMainThreadMethod method)
{
    VFC_ASSERT(IsWorkerThread());
    VFC_ASSERT(IsOwnerMainThread());
    TVfcMainThread::Instance()->Queue(std::move(method));
}

void TVfcThreadAlertable::Stop()
{
    if (FStopped || !FWorker) return;
    VFC_ASSERT(IsOwnerThread());
    // Must precede FStopping, because QueueToWorker asserts that stopping has not begun.
    QueueToWorker([this] { Terminate(); });
    FStopping.store(true, std::memory_order_release);
    // Set before the waits, so a second Stop from a call that runs during them returns at once.
    FStopped = true;
    if (IsOwnerMainThread()) {
        TVfcMainThread* mainThread = TVfcMainThread::Instance();
        FDoneEvent.Wait();
        // Runs what the worker posted up to Terminate; the second pass, after the join, picks up
        // calls posted while the thread was finishing.
        mainThread->ProcessQueue();
        WaitForThread(FWorker);
        mainThread->ProcessQueue();
    } else {
        // Waiting alertably lets the worker's calls back to this owner run meanwhile. The event is
        // auto-reset, so this wait consumes the signal and the last wait below really waits for
        // the marker APC.
        WaitAlertable(FDoneEvent, true);
        WaitAlertable(FWorker, true);
        // APCs run in queue order: once this one has run, so has every call the
        // worker queued back to us.
        QueueUserApcChecked([this] { FDoneEvent.Set(); }, FOwnerQueue, true);
        WaitAlertable(FDoneEvent, true);
    }
}

// ---------------------------------------------------------------------------
// Waitable timers

struct TVfcWaitableTimer::TState {
    // Queue is declared before Timer, so the context exists when the timer is built and is still
    // there when it is destroyed.
    explicit TState(TVfcApcQueuePtr q) : Queue(std::move(q)), Timer(Queue->Context()) {}
    TVfcApcQueuePtr Queue; // keeps the context alive as long as the timer
    asio::steady_timer Timer;
    std::function<void()> Handler;
    std::chrono::milliseconds Period{0};
    // Raised by Start and Cancel; a completion carrying an older number is ignored.
    uint64_t Generation = 0;
    bool Armed = false;
    bool IsPeriodic = false;
};

namespace {

// Due times are in 100-nanosecond units.
using TTicks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

// Turns a due time into a delay from now: -30'000'000 gives three seconds, and 116444736010000000
// means one second after the start of 1970. An absolute time already past, or 0, gives a delay of
// 0.
std::chrono::nanoseconds DelayFromDueTime(int64_t dueTime)
{
    constexpr int64_t MaxTicks = INT64_MAX / 100; // keeps the conversion to nanoseconds in range
    if (dueTime < 0) return TTicks(std::min(-dueTime, MaxTicks));
    // Absolute: ticks since 1601-01-01 UTC; the system clock counts from 1970-01-01.
    constexpr int64_t EpochOffset = 116444736000000000LL;
    const auto sinceUnixEpoch = TTicks(std::clamp<int64_t>(dueTime - EpochOffset, 0, MaxTicks));
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnixEpoch) - now;
    return delay.count() > 0 ? delay : std::chrono::nanoseconds(0);
}

} // namespace

TVfcWaitableTimer::~TVfcWaitableTimer() { Close(); }

bool TVfcWaitableTimer::Armed() const noexcept { return FState && FState->Armed; }
bool TVfcWaitableTimer::Periodic() const noexcept { return FState && FState->IsPeriodic; }

int TVfcWaitableTimer::Start(uint32_t periodMs, bool, int64_t dueTime, std::function<void()> handler)
{
    TVfcApcQueuePtr queue = TVfcApcQueue::CurrentShared();
    // Completions run as APCs of the starting thread, so it must have a queue.
    VFC_ASSERT(queue);
    if (FState && FState->Queue != queue) {
        // A timer belongs to the thread that started it first.
        VFC_ASSERT(!FState->Armed);
        FState.reset();
    }
    if (!FState)
        FState = std::make_shared<TState>(queue);
    else
        Cancel(false);

    TState& s = *FState;
    s.Handler = std::move(handler);
    s.Period = std::chrono::milliseconds(periodMs);
    s.IsPeriodic = periodMs > 0;
    s.Armed = true;
    // Stamped into the wait below, so completions of an earlier Start no longer match.
    const uint64_t generation = ++s.Generation;
    s.Timer.expires_after(DelayFromDueTime(dueTime));

    struct TWait {
        // Weak, so a pending wait does not keep a closed timer's state alive.
        std::weak_ptr<TState> State;
        uint64_t Generation;
        void operator()(const std::error_code& ec) const
        {
            std::shared_ptr<TState> s = State.lock();
            // Cancelling the asio timer reports an error only to waits that have not expired yet.
            // A completion already queued arrives without one, and the generation test stops it.
            if (ec || !s || s->Generation != Generation || !s->Armed) return;
            if (s->IsPeriodic) {
                // Counts from the last expiry, not from now, so delays do not add up: with a 100
                // ms period, expiries stay at 100, 200, 300 even if a handler starts late.
                // Rearming before the handler lets a Cancel inside it stop the next round.
                s->Timer.expires_at(s->Timer.expiry() + s->Period);
                s->Timer.async_wait(*this);
            } else {
                // Cleared before the handler, which therefore sees an unarmed timer and may start
                // it again.
                s->Armed = false;
            }
            auto handler = s->Handler; // the handler may restart or close the timer
            if (handler) handler();
        }
    };
    s.Timer.async_wait(TWait{FState, generation});
    return 0;
}

// A timer that is not armed is left alone. FState has no lock, so this belongs on the thread whose
// queue runs the completions.
int TVfcWaitableTimer::Cancel(bool)
{
    if (!FState || !FState->Armed) return 0;
    FState->Armed = false;
    FState->IsPeriodic = false;
    ++FState->Generation;
    FState->Timer.cancel();
    return 0;
}

void TVfcWaitableTimer::Close() noexcept
{
    Cancel(false);
    // The pending wait holds just a weak reference, so its completion finds no state and does
    // nothing.
    FState.reset();
}

} // namespace Vek
