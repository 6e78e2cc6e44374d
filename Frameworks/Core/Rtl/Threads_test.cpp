/*
 * Checks the threading layer with real threads: the main-thread call queue, the thread factory,
 * alertable waits, alertable workers and waitable timers. Many tests create a TMainThreadPump
 * first, so that the test thread acts as the main thread, then post calls from short-lived threads
 * and drain them with ProcessQueue or PumpUntil. The lambdas capture test locals by reference, so
 * a test has to join, stop or pump to completion before those locals go out of scope. Plain
 * containers go without locks where a single thread fills them and a join or the main thread
 * itself orders the reads; values polled while another thread runs are atomics.
 */
#include "Frameworks/Core/Rtl/Threads.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/MainThreadPump.h"

namespace Vek {
namespace {

using Testing::TMainThreadPump;
using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Main-thread queue

TEST(MainThread, CallsFromAWorkerRunOnTheMainThreadInPostingOrder)
{
    TMainThreadPump pump;
    auto* mt = TVfcMainThread::Instance();
    std::vector<int> order;
    std::vector<TVfcThreadId> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            mt->Queue([&, i] {
                order.push_back(i);
                ranOn.push_back(GetCurrentThreadId());
            });
    });
    // Joining before any pumping means the 50 calls are already posted, so the check for an empty
    // list shows that posting alone runs nothing.
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the main thread pumps";
    ASSERT_TRUE(pump.PumpUntil([&] { return order.size() == 50; }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (TVfcThreadId id : ranOn) EXPECT_EQ(id, GetCurrentThreadId());
    // Just a lower bound, so the test holds whether posts share a wake-up or each ask for their
    // own.
    EXPECT_GE(pump.WakeUpCount(), 1);
}

TEST(MainThread, QueueFromTheMainThreadRunsAtOnceOrAfterThePassesCalls)
{
    TMainThreadPump pump;
    auto* mt = TVfcMainThread::Instance();
    std::vector<std::string> log;

    mt->Queue([&] { log.push_back("sync"); });
    EXPECT_EQ(log, (std::vector<std::string>{"sync"})) << "empty Local: runs before Queue returns";

    // Two posted calls; while the first runs, the main thread queues another:
    // with the second still pending it goes after it.
    log.clear();
    std::thread([&] {
        mt->Queue([&] {
            log.push_back("first");
            mt->Queue([&] { log.push_back("queued-in-first"); });
            log.push_back("first-end");
        });
        mt->Queue([&] {
            log.push_back("second");
            // "queued-in-first" is still pending, so this one waits its turn too.
            mt->Queue([&] { log.push_back("queued-in-second"); });
            log.push_back("second-end");
        });
    }).join();
    // One pass drains four calls. While "first" runs, Local holds "second", so "queued-in-first"
    // goes behind it; while "second" runs, Local holds "queued-in-first", so "queued-in-second"
    // goes last.
    mt->ProcessQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first-end", "second", "second-end", "queued-in-first",
                                             "queued-in-second"}));

    // The last call of a pass finds Local empty: what it queues runs nested, at once.
    log.clear();
    std::thread([&] {
        mt->Queue([&] {
            log.push_back("only");
            mt->Queue([&] { log.push_back("nested-sync"); });
            log.push_back("only-end");
        });
    }).join();
    mt->ProcessQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"only", "nested-sync", "only-end"}));
}

TEST(MainThread, CallPostedDuringAPassRunsInALaterPass)
{
    TMainThreadPump pump;
    auto* mt = TVfcMainThread::Instance();
    std::vector<std::string> log;
    std::thread([&] {
        mt->Queue([&] {
            log.push_back("a");
            // Posting from another thread and joining it inside the running call places the post
            // at a known point in the middle of the pass. The join can end because posting from a
            // worker does not wait for the call to run.
            std::thread([&] { mt->Queue([&] { log.push_back("late"); }); }).join();
            log.push_back("a-end");
        });
    }).join();
    // Read after the first post, so that its wake-up is not counted and the difference of 1 below
    // belongs to the late post.
    const int wakeUps = pump.WakeUpCount();
    mt->ProcessQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a-end"}));
    EXPECT_EQ(pump.WakeUpCount(), wakeUps + 1) << "the late post asks for another pass";
    ASSERT_TRUE(pump.PumpUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log.back(), "late");
}

// Queued later from the main thread, with nothing pending and from inside a
// pass alike, a call never runs before the caller has unwound.
TEST(MainThread, QueueLaterFromTheMainThreadWaitsForALaterPass)
{
    TMainThreadPump pump;
    auto* mt = TVfcMainThread::Instance();
    std::vector<std::string> log;
    mt->QueueLater([&] { log.push_back("later"); });
    EXPECT_TRUE(log.empty());
    // Queued second but expected first: a call deferred with QueueLater does not hold back a later
    // Queue from the main thread.
    mt->Queue([&] {
        log.push_back("inside");
        mt->QueueLater([&] { log.push_back("later-from-inside"); });
        log.push_back("inside-end");
    });
    ASSERT_TRUE(pump.PumpUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<std::string>{"inside", "inside-end", "later", "later-from-inside"}));
}

TEST(MainThread, RaisingCallEndsThePassAndTheRestRunLater)
{
    TMainThreadPump pump;
    auto* mt = TVfcMainThread::Instance();
    std::vector<int> ran;
    std::thread([&] {
        mt->Queue([&] { ran.push_back(1); });
        mt->Queue([&] { throw Exception("boom"); });
        mt->Queue([&] { ran.push_back(3); });
    }).join();
    // The exception passes through ProcessQueue to its caller. The raising call is used up and
    // does not run again, while the third stays in Local, hence one pending call.
    EXPECT_THROW(mt->ProcessQueue(), Exception);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_EQ(mt->PendingLocal(), 1u);

    // Queue from the main thread while leftovers wait keeps the order.
    mt->Queue([&] { ran.push_back(4); });
    EXPECT_EQ(ran, (std::vector<int>{1}));
    // Three entries from four calls, because the raising call recorded nothing. The leftover 3
    // runs before the newly queued 4.
    ASSERT_TRUE(pump.PumpUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(mt->PendingLocal(), 0u);
}

TEST(MainThread, ProcessQueueOutsideTheMainThreadIsAnAssertion)
{
    TMainThreadPump pump;
    bool asserted = false;
    std::thread([&] {
        // The assertion has to be caught inside the thread function, since an exception leaving it
        // would end the program through std::terminate.
        try {
            TVfcMainThread::Instance()->ProcessQueue();
        } catch (const EAssertionFailed&) {
            asserted = true;
        }
    }).join();
    EXPECT_TRUE(asserted);
}

TEST(MainThread, ProcessIfCurrentIgnoresAnObjectThatIsNotTheInstance)
{
    TMainThreadPump pump;
    TVfcMainThread other;
    bool ran = false;
    std::thread([&] { other.Queue([&] { ran = true; }); }).join();
    // Passing an object other than the instance leaves its call queued. The direct ProcessQueue
    // below then runs it, which shows that the call was pending and not lost.
    TVfcMainThread::ProcessIfCurrent(&other);
    EXPECT_FALSE(ran);
    other.ProcessQueue();
    EXPECT_TRUE(ran);
}

TEST(MainThread, FirstHookBindsTheMainThread)
{
    // The binding is shared by the whole process, so the old id is kept and put back at the end
    // for the tests that follow. Binding 0 clears it, and setting a hook then binds the thread
    // that sets it.
    const TVfcThreadId previous = TVfcMainThread::MainThreadId();
    TVfcMainThread::BindMainThread(0);
    TVfcMainThread local;
    TVfcThreadId bound = 0;
    std::thread([&] {
        local.SetWakeUpHook([](TVfcMainThreadCall) {});
        bound = TVfcMainThread::MainThreadId();
        local.SetWakeUpHook(nullptr);
    }).join();
    EXPECT_NE(bound, 0u);
    EXPECT_NE(bound, GetCurrentThreadId());
    TVfcMainThread::BindMainThread(previous);
}

// ---------------------------------------------------------------------------
// Thread factory, waits and APCs

TEST(ThreadFactory, RunsTheMethodWithItsParameterUnderItsName)
{
    auto* factory = TVfcThreadFactory::Instance();
    EXPECT_EQ(factory, TVfcThreadFactory::Instance());
    uint32_t got = 0;
    TVfcThreadId inside = 0;
    char name[32] = {};
    TVfcThreadId id = 0;
    TVfcThreadHandle h = factory->BeginThread(
        77, id,
        [&](uint32_t p) {
            got = p;
            inside = GetCurrentThreadId();
            pthread_getname_np(pthread_self(), name, sizeof name);
        },
        "TVfhCaDeviceIOManager");
    ASSERT_TRUE(h);
    // The thread writes plain variables, so they may be read only once this wait has returned.
    WaitForThread(h);
    EXPECT_EQ(got, 77u);
    EXPECT_EQ(id, inside);
    EXPECT_EQ(ThreadIdOf(h), id);
    // A Linux thread name holds at most 15 characters plus the terminator, so the 21 characters
    // passed to BeginThread are cut after "IOM".
    EXPECT_STREQ(name, "TVfhCaDeviceIOM");
    EXPECT_EQ(factory->GetThreadName(id), "");
    EXPECT_EQ(factory->GetThreadName(GetCurrentThreadId()), "");
}

TEST(AlertableWait, RunsQueuedApcsWhileWaitingAndReportsTheSignalledEvent)
{
    TVfcAlertableScope scope;
    TVfcEvent a, b;
    std::vector<int> ran;
    // Queue of the test thread: APCs put here run on this thread, and only while it waits
    // alertably.
    TVfcApcQueuePtr self = scope.Queue();
    std::thread([&] {
        QueueUserApcChecked([&] { ran.push_back(1); }, self, true);
        QueueUserApcChecked([&] {
            ran.push_back(2);
            b.Set();
        }, self, true);
    }).join();
    // Neither event is set when the wait begins. The wait runs both APCs, the second sets b, and
    // the wait then goes on to find b signalled and returns its index, 1.
    TVfcEvent* both[] = {&a, &b};
    EXPECT_EQ(WaitAnyAlertable(both, true), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(b.IsSet()) << "auto-reset: the wait consumed it";

    // Signalled from another thread while sleeping.
    std::thread setter([&] {
        // Gives the other thread time to enter its wait. If it is late, the event stays set and
        // the wait still succeeds.
        std::this_thread::sleep_for(10ms);
        a.Set();
    });
    EXPECT_EQ(WaitAlertable(a, true), VfcWaitObject0);
    setter.join();

    // An empty handle makes the wait fail, and the last argument chooses how that is reported:
    // true raises EOSError, false returns VfcWaitFailed.
    EXPECT_THROW(WaitAlertable(TVfcThreadHandle{}, true), EOSError);
    EXPECT_EQ(WaitAlertable(TVfcThreadHandle{}, false), VfcWaitFailed);
}

TEST(AlertableWait, QueueingToAnEndedThreadFails)
{
    // Holds the queue past the end of its scope and thread. Queueing to it then has to fail,
    // because no thread is left to run the APC.
    TVfcApcQueuePtr q;
    std::thread([&] {
        TVfcAlertableScope scope;
        q = scope.Queue();
    }).join();
    try {
        QueueUserApcChecked([] {}, q, true);
        ADD_FAILURE() << "no exception";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "QueueUserApc failed");
    }
    EXPECT_FALSE(QueueUserApcChecked([] {}, q, false));
    EXPECT_FALSE(QueueUserApcChecked([] {}, nullptr, false));
}

// ---------------------------------------------------------------------------
// Alertable worker threads

class TWorker : public TVfcThreadAlertable {
public:
    TWorker() : TVfcThreadAlertable("TWorker") {}
    // Counts the ThreadFinished calls, so that a test can tell one finish from none or several.
    std::atomic<int> finished{0};

protected:
    void ThreadFinished() override { ++finished; }
};

TEST(ThreadAlertable, MainOwnerGetsResultsThroughTheMainThreadQueue)
{
    TMainThreadPump pump;
    std::vector<int> results;
    auto worker = std::make_unique<TWorker>();
    EXPECT_TRUE(worker->IsOwnerMainThread());
    EXPECT_TRUE(worker->IsOwnerThread());
    EXPECT_FALSE(worker->IsWorkerThread());
    for (int i = 0; i < 10; ++i)
        worker->QueueToWorker([&, i, w = worker.get()] {
            EXPECT_TRUE(w->IsWorkerThread());
            // The owner is the main thread here, so QueueToOwner is refused and results go through
            // QueueToMainThread.
            EXPECT_THROW(w->QueueToOwner([] {}), EAssertionFailed);
            w->QueueToMainThread([&, i] {
                EXPECT_TRUE(TVfcMainThread::IsMainThread());
                results.push_back(i);
            });
        });
    // Waits for just 3 of the 10 results, so the others may still be under way when the worker is
    // destroyed.
    ASSERT_TRUE(pump.PumpUntil([&] { return results.size() >= 3; }));

    // Calls queued right before destruction still run on the main thread.
    worker->QueueToWorker([&, w = worker.get()] { w->QueueToMainThread([&] { results.push_back(99); }); });
    // No pumping follows, so by the time reset returns the worker's queued calls and the
    // main-thread calls they posted must have run: 10 results plus the 99 make 11.
    worker.reset();
    ASSERT_EQ(results.size(), 11u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], i);
    EXPECT_EQ(results.back(), 99);
}

TEST(ThreadAlertable, OtherOwnerGetsResultsAsApcsBeforeDestructionEnds)
{
    TMainThreadPump pump; // the test thread is main; the owner is another thread
    std::vector<int> results;
    std::atomic<bool> asserted{false};
    std::thread owner([&] {
        // Results reach this owner as APCs, so its thread needs an alertable scope before the
        // worker is created.
        TVfcAlertableScope scope;
        auto worker = std::make_unique<TWorker>();
        EXPECT_FALSE(worker->IsOwnerMainThread());
        const TVfcThreadId ownerId = GetCurrentThreadId();
        for (int i = 0; i < 20; ++i)
            worker->QueueToWorker([&, i, w = worker.get()] {
                // With an owner other than the main thread, QueueToMainThread is an assertion.
                // Catching it here lets the call go on to QueueToOwner.
                try {
                    w->QueueToMainThread([] {});
                } catch (const EAssertionFailed&) {
                    asserted = true;
                }
                w->QueueToOwner([&, i, ownerId] {
                    EXPECT_EQ(GetCurrentThreadId(), ownerId);
                    results.push_back(i);
                });
            });
        TWorker* raw = worker.get();
        // The owner makes no alertable wait of its own; the results are delivered while the worker
        // is being destroyed.
        worker.reset();
        (void)raw;
    });
    owner.join();
    EXPECT_TRUE(asserted);
    // The vector needs no lock: the owner thread alone appends to it, and the test reads it after
    // the join.
    ASSERT_EQ(results.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], i);
}

TEST(ThreadAlertable, AWorkerCanCreateAndFreeItsOwnWorkerInsideAQueuedCall)
{
    // The inner worker's owner is the outer worker; freeing it waits alertably
    // inside a queued call for an APC queued to the same thread.
    TMainThreadPump pump;
    TWorker outer;
    std::atomic<int> innerRan{0};
    std::atomic<bool> freed{false};
    outer.QueueToWorker([&] {
        auto inner = std::make_unique<TWorker>();
        // The inner call runs on the inner worker, but the increment runs on the outer worker's
        // thread, which owns the inner one.
        inner->QueueToWorker([&, w = inner.get()] { w->QueueToOwner([&] { ++innerRan; }); });
        inner.reset();
        freed = true;
    });
    // Stop returns after the queued call has run to its end, so both values are final when
    // checked.
    outer.Stop();
    EXPECT_TRUE(freed);
    EXPECT_EQ(innerRan.load(), 1);
}

TEST(ThreadAlertable, QueueingAfterStopIsAnAssertionAndRaisingCallsDoNotKillTheWorker)
{
    TMainThreadPump pump;
    TWorker worker;
    std::atomic<bool> after{false};
    worker.QueueToWorker([] { throw Exception("worker call fails"); });
    worker.QueueToWorker([&] { after = true; });
    // Calls queued before Stop still run, including the one behind the raising call, so the flag
    // is set by the time Stop returns.
    worker.Stop();
    EXPECT_TRUE(after);
    EXPECT_EQ(worker.finished.load(), 1);
    EXPECT_TRUE(worker.Stopping());
    EXPECT_THROW(worker.QueueToWorker([] {}), EAssertionFailed);
    worker.Stop(); // idempotent
}

TEST(ThreadAlertable, DestructionFromAnotherThreadIsAnAssertion)
{
    TMainThreadPump pump;
    TWorker worker;
    bool asserted = false;
    std::thread([&] {
        try {
            // Stop takes the place of the destructor here because its assertion can be caught,
            // while an exception leaving a destructor, noexcept by default, would end the program.
            worker.Stop();
        } catch (const EAssertionFailed&) {
            asserted = true;
        }
    }).join();
    EXPECT_TRUE(asserted);
}

// A descendant that stops its own work in Terminate.
class TStoppingWorker : public TVfcThreadAlertable {
public:
    TStoppingWorker() : TVfcThreadAlertable("TStoppingWorker") {}
    // Stop has to be called in this destructor. Once the base destructor runs, a virtual call to
    // Terminate no longer reaches the override, and ownWorkStopped is already gone.
    ~TStoppingWorker() override { Stop(); }
    std::atomic<bool> ownWorkStopped{false};

protected:
    void Terminate() override
    {
        // The descendant's own work ends before the base version is called.
        ownWorkStopped = true;
        TVfcThreadAlertable::Terminate();
    }
};

TEST(ThreadAlertable, OverriddenTerminateRunsOnTheWorker)
{
    TMainThreadPump pump;
    std::atomic<bool>* flag = nullptr;
    {
        auto w = std::make_unique<TStoppingWorker>();
        // Terminate has run by the time Stop returns, so the flag can be checked at once. The
        // destructor then calls Stop a second time, which is allowed.
        w->Stop();
        EXPECT_TRUE(w->ownWorkStopped);
        flag = &w->ownWorkStopped;
    }
    (void)flag;
}

// ---------------------------------------------------------------------------
// Waitable timers

TEST(WaitableTimer, CompletionRunsOnTheThreadThatStartedIt)
{
    TMainThreadPump pump;
    TWorker worker;
    TVfcWaitableTimer timer;
    std::atomic<int> fired{0};
    std::atomic<TVfcThreadId> firedOn{0};
    worker.QueueToWorker([&] {
        // A period of 0 makes the timer one-shot. A negative due time is relative and counts units
        // of 100 ns, so -10'000 is 1 ms from now.
        EXPECT_EQ(timer.Start(0, true, -10'000 /* 1 ms */, [&] {
            firedOn = GetCurrentThreadId();
            ++fired;
            EXPECT_FALSE(timer.Armed()) << "a one-shot timer that fired is no longer armed";
        }), 0);
    });
    // Pumping serves only to wait here: the completion runs on the worker and does not pass
    // through the main-thread queue.
    ASSERT_TRUE(pump.PumpUntil([&] { return fired == 1; }));
    EXPECT_EQ(firedOn.load(), worker.WorkerThreadId());

    // A one-shot timer that has fired can be started again.
    worker.QueueToWorker([&] { timer.Start(0, true, -10'000, [&] { ++fired; }); });
    ASSERT_TRUE(pump.PumpUntil([&] { return fired == 2; }));
    // The handler refers to locals declared after the timer and the worker, which are destroyed
    // before them, so the timer is closed and the worker stopped while those locals still exist.
    worker.QueueToWorker([&] { timer.Close(); });
    worker.Stop();
}

TEST(WaitableTimer, PeriodicTimerRepeatsUntilCancelledAndCancelPreventsFiring)
{
    TMainThreadPump pump;
    TWorker worker;
    TVfcWaitableTimer periodic, cancelled, never;
    std::atomic<int> ticks{0}, cancelledFired{0};
    std::atomic<int> cancelNeverStarted{-1};
    worker.QueueToWorker([&] {
        // Cancelling a timer that was never started gives 0 and does not raise. The initial -1
        // tells that result from a call that never ran.
        cancelNeverStarted = never.Cancel(true);
        periodic.Start(2, true, -10'000, [&] {
            // Cancels the timer from inside its own handler, which makes the fifth tick the last.
            if (++ticks == 5) periodic.Cancel(true);
        });
        EXPECT_TRUE(periodic.Periodic());
        // Due in 2 ms but cancelled within the same call. Completions run on this worker, which is
        // busy until the call ends, so the handler cannot slip in between.
        cancelled.Start(0, true, -20'000, [&] { ++cancelledFired; });
        cancelled.Cancel(true);
        EXPECT_FALSE(cancelled.Armed());
    });
    ASSERT_TRUE(pump.PumpUntil([&] { return ticks >= 5; }));
    // Leaves time for a tick after the fifth, or for the cancelled 2 ms timer, to show up if
    // either were still active.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks.load(), 5);
    EXPECT_EQ(cancelledFired.load(), 0);
    EXPECT_EQ(cancelNeverStarted.load(), 0);
    worker.QueueToWorker([&] {
        periodic.Close();
        cancelled.Close();
    });
    worker.Stop();
}

TEST(WaitableTimer, RestartReplacesThePendingHandlerAndAbsoluteDueTimesWork)
{
    TVfcAlertableScope scope;
    TVfcWaitableTimer timer;
    int first = 0, second = 0;
    TVfcEvent done;
    // Due in 5 ms. The second Start, due in 1 ms, replaces this handler before the thread makes an
    // alertable wait.
    timer.Start(0, true, -50'000, [&] { ++first; });
    timer.Start(0, true, -10'000, [&] {
        ++second;
        done.Set();
    });
    // The completion runs on this thread inside this very wait, and the event it sets is what ends
    // the wait.
    WaitAlertable(done, true);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // Absolute due time already in the past: fires at once.
    timer.Start(0, true, 116444736000000000LL + 10'000'000LL /* 1970-01-01 00:00:01 */, [&] { done.Set(); });
    WaitAlertable(done, true);
    EXPECT_FALSE(timer.Armed());
}

} // namespace
} // namespace Vek
