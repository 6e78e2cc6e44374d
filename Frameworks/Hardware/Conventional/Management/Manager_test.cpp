/*
 * Drives the hardware manager from both of its threads: events posted in the worker, their
 * delivery to owner-side subscribers, callbacks that return to the worker, and the registration,
 * cascading tear-down and shutdown of external objects. Except where a test starts its own owner
 * thread, the test body is the owner, so deliveries to it wait until it pumps or shuts the manager
 * down. Tests therefore act in the worker through RunInWorker and then pump until the expected
 * effect shows. Handlers capture locals, so their scoped subscriptions are declared after the
 * manager and after what they capture.
 */
#include "Frameworks/Hardware/Conventional/Management/Manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Frameworks/Core/Containers/Info.h"
#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"

using namespace Vek;
using Vek::Testing::RunInWorker;
using Vek::Testing::TMainThreadPump;

namespace {

// Carries a number so that a test can tell which event arrived and in what order.
class TTestEvent : public TVfhMcEventExternal {
    VEK_CLASS(TTestEvent, TVfhMcEventExternal)
public:
    TTestEvent(TVfhMcManager* manager, int value, TVfhMcEventCallback callback = {})
        : TVfhMcEventExternal(manager, std::move(callback)), Value(value) {}
    // Ties the event to an object: if that object is no longer alive at delivery, neither the
    // subscribers nor the callback hear of it.
    TTestEvent(TVfhMcObjectExternal* target, int value, TVfhMcEventCallback callback = {})
        : TVfhMcEventExternal(target, std::move(callback)), Value(value) {}
    int Value;
};

// Counts destroyed test objects. Atomic because the freeing thread is the manager's owner, which
// in one test is not the thread that runs the test.
std::atomic<int> Freed{0};

class TTestObjectManager;

// An external object kept by a manager object, with dependents of its own.
class TTestObject : public TVfhMcObjectExternalOwned {
    VEK_CLASS(TTestObject, TVfhMcObjectExternalOwned)
public:
    // Dependents must be built first; each gets a back pointer here so that it can remove itself
    // from this list when it is torn down.
    TTestObject(TVfhMcManager* manager, std::vector<TTestObject*> dependents = {})
        : TVfhMcObjectExternalOwned(manager), Dependents(std::move(dependents))
    {
        for (TTestObject* d : Dependents) d->Parent = this;
    }
    ~TTestObject() override { ++Freed; }
    void InternalInitialize() override
    {
        TVfhMcObjectExternalOwned::InternalInitialize();
        // Set after the base set-up, so a reader that sees true knows the whole worker-side
        // initialization has run.
        Initialized = true;
    }
    void InternalFinalize() override
    {
        // Dependents are torn down first, and leave their parent as they go
        // (as connections leave their device).
        EXPECT_TRUE(Dependents.empty());
        // Runs in the worker, as CollectDependents does, so the list needs no lock. With top ->
        // middle -> leaf, leaf empties middle's list before middle gets here, and middle then
        // empties top's.
        if (Parent) std::erase(Parent->Dependents, this);
        TornDown = true;
        TVfhMcObjectExternalOwned::InternalFinalize();
    }
    // Copies the pointers out, so dependents may erase themselves from the list while the
    // collected array is still in use.
    void CollectDependents(TVfhMcExternalArray& items) override
    {
        for (TTestObject* d : Dependents) items.push_back(d);
    }
    std::vector<TTestObject*> Dependents;
    TTestObject* Parent = nullptr;
    // Written in the worker and read by the owner thread, hence atomic.
    std::atomic<bool> Initialized{false};
    bool TornDown = false;

protected:
    TVfhMcObjectExternalManager* AcquireManagerObject() override;
};

class TTestObjectManager : public TVfhMcObjectExternalManager {
    VEK_CLASS(TTestObjectManager, TVfhMcObjectExternalManager)
public:
    using TVfhMcObjectExternalManager::TVfhMcObjectExternalManager;
};

// Defined after TTestObjectManager because the template creates one and needs the complete type.
// The first object of a manager creates it; later ones find the same instance.
TVfhMcObjectExternalManager* TTestObject::AcquireManagerObject() { return FindOrCreateObject<TTestObjectManager>(); }

struct ManagerTest : ::testing::Test {
    // A fixture member, so it outlives the managers local to a test body, whose destructors still
    // deliver events.
    TMainThreadPump Pump;
    void SetUp() override { Freed = 0; }
};

} // namespace

TEST_F(ManagerTest, BackToBackEventsScheduleOneDrainAndArriveInOrder)
{
    TVfhMcManager manager;
    std::vector<int> seen;
    auto heard = manager.SubscribeScoped<TTestEvent>([&](TTestEvent& e) { seen.push_back(e.Value); });
    // Taken after the manager and the subscription exist, so that only wake-ups caused by the two
    // events are counted.
    const int before = Pump.WakeUpCount();
    // Both posts happen in one worker call while the owner is not pumping, so the second finds a
    // drain already requested.
    RunInWorker(manager, [&] {
        TVfhMcEvent::Post<TTestEvent>(&manager, 1);
        TVfhMcEvent::Post<TTestEvent>(&manager, 2);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(Pump.WakeUpCount() - before, 1);
    // Events leave the worker through a stack, which would yield 2, 1 if read as it lies; the
    // drain has to restore the posting order.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(ManagerTest, WorkerSubscribersHearEventsAtOnceAndCallbacksRunInTheWorker)
{
    TVfhMcManager manager;
    std::atomic<int> workerHeard{0};
    std::atomic<bool> callbackInWorker{false};
    RunInWorker(manager, [&] {
        // Made in the worker, so it enters the worker's table and also ends there, when this call
        // returns.
        auto heard = manager.SubscribeScoped<TTestEvent>([&](TTestEvent&) { ++workerHeard; });
        TVfhMcEvent::Post<TTestEvent>(&manager, 7, [&](TVfhMcEventExternal& e) {
            callbackInWorker = manager.IsWorkerThread() && e.Delivered();
        });
        // Checked before the owner can have pumped: the worker's subscribers are notified inside
        // Post itself.
        EXPECT_EQ(workerHeard, 1);
    });
    // The callback needs a round trip: the owner delivers the event while pumping, then the worker
    // runs the callback with Delivered() true.
    ASSERT_TRUE(Pump.PumpUntil([&] { return callbackInWorker.load(); }));
}

TEST_F(ManagerTest, SubscriberErrorIsKeptAndSkipsTheCallback)
{
    TVfhMcManager manager;
    std::atomic<bool> called{false};
    auto failing = manager.SubscribeScoped<TTestEvent>([](TTestEvent&) { throw Exception("boom"); });
    int delivered = 0;
    auto counting = manager.SubscribeScoped<TTestEvent>([&](TTestEvent& e) {
        ++delivered;
        (void)e;
    });
    RunInWorker(manager, [&] { TVfhMcEvent::Post<TTestEvent>(&manager, 1, [&](TVfhMcEventExternal&) { called = true; }); });
    // A callback that must not run cannot be waited for, so the loop goes on until a pump pass
    // returns 0, for at most 200 ms.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Pump.PumpOnce() == 0 && !manager.FinalizingExternals(); },
                               std::chrono::milliseconds(200)));
    EXPECT_FALSE(called);
}

TEST_F(ManagerTest, EventForFinalizingTargetIsDroppedWithoutCallback)
{
    TVfhMcManager manager;
    auto* object = McNew<TTestObject>(&manager);
    int heard = 0;
    bool callback = false;
    auto counting = manager.SubscribeScoped<TTestEvent>([&](TTestEvent&) { ++heard; });
    // The event is queued while its target is still alive, and the owner has not pumped yet.
    RunInWorker(manager, [&] { TVfhMcEvent::Post<TTestEvent>(object, 1, [&](TVfhMcEventExternal&) { callback = true; }); });
    // Changes the state before the queued event is drained, so the aliveness test at delivery
    // fails and the event is dropped.
    object->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Freed == 1; }));
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(callback);
}

TEST_F(ManagerTest, CreatedEventOnlyForObjectsMadeInTheWorker)
{
    TVfhMcManager manager;
    std::vector<TVfhMcObjectExternal*> created;
    auto heard = manager.SubscribeScoped<TVfhMcEventInstanceCreated>(
        [&](TVfhMcEventInstanceCreated& e) { created.push_back(e.Target()); });
    auto* fromOwner = McNew<TTestObject>(&manager);
    // Alive as soon as McNew returns, with no pumping in between; the worker-side set-up may come
    // later.
    EXPECT_TRUE(fromOwner->IsAlive());
    TTestObject* fromWorker = nullptr;
    RunInWorker(manager, [&] { fromWorker = McNew<TTestObject>(&manager); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return !created.empty(); }));
    // One more pass gives a wrongly posted event for fromOwner the chance to arrive before the
    // list is compared.
    Pump.PumpOnce();
    EXPECT_EQ(created, (std::vector<TVfhMcObjectExternal*>{fromWorker}));
    EXPECT_TRUE(fromOwner->Initialized);
}

TEST_F(ManagerTest, FinalizingTearsDependentsDownFirst)
{
    TVfhMcManager manager;
    auto* leaf = McNew<TTestObject>(&manager);
    auto* middle = McNew<TTestObject>(&manager, std::vector<TTestObject*>{leaf});
    auto* top = McNew<TTestObject>(&manager, std::vector<TTestObject*>{middle});
    std::vector<TVfhMcObjectExternal*> finalized;
    auto heard = manager.SubscribeScoped<TVfhMcEventInstanceFinalized>(
        [&](TVfhMcEventInstanceFinalized& e) { finalized.push_back(e.Target()); });
    // Only the top object is finalized by hand. Pumping is needed because the cascade alternates
    // between the threads: the worker collects dependents, and the owner starts finalizing them.
    top->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Freed == 3; }));
    // Collecting from top appends middle, then leaf, and finalizing runs from the last to the
    // first, which gives leaf, middle, top. The objects are freed by now, so the pointers are
    // compared as addresses only.
    EXPECT_EQ(finalized, (std::vector<TVfhMcObjectExternal*>{leaf, middle, top}));
}

// A handler held by a scoped subscription is not called once its scope has
// ended, though the manager goes on: shutdown finalizes what is left, and each
// finalized object raises an event. Each side ends its own subscriptions, and a
// moved subscription ends once.
TEST_F(ManagerTest, AScopedSubscriptionEndsWithItsScopeShutdownIncluded)
{
    TVfhMcManager manager;
    auto* first = McNew<TTestObject>(&manager);
    // Left alive on purpose: shutdown finalizes it after the inner scope, and the vector its
    // handler captured, are gone.
    McNew<TTestObject>(&manager);
    int ownerHeard = 0;
    {
        std::vector<TVfhMcObjectExternal*> finalized;
        auto heard = manager.SubscribeScoped<TVfhMcEventInstanceFinalized>([&](TVfhMcEventInstanceFinalized& e) {
            finalized.push_back(e.Target());
            ++ownerHeard;
        });
        TVfhMcScopedSubscription moved = std::move(heard);
        EXPECT_FALSE(heard.Assigned());
        EXPECT_TRUE(moved.Assigned());
        first->Finalize();
        ASSERT_TRUE(Pump.PumpUntil([&] { return Freed == 1; }));
        EXPECT_EQ(finalized, (std::vector<TVfhMcObjectExternal*>{first}));
    }
    std::atomic<int> workerHeard{0};
    RunInWorker(manager, [&] {
        // Ends with this worker call, so event 1 is counted and event 2, posted by the next call,
        // is not.
        auto counting = manager.SubscribeScoped<TTestEvent>([&](TTestEvent&) { ++workerHeard; });
        TVfhMcEvent::Post<TTestEvent>(&manager, 1);
    });
    RunInWorker(manager, [&] { TVfhMcEvent::Post<TTestEvent>(&manager, 2); });
    // Called explicitly so that the counters can be checked afterwards; the destructor's own call
    // then finds nothing to do. Freed is 2 for both objects, while ownerHeard stays 1 because the
    // second finalized event had no subscriber.
    manager.Shutdown();
    EXPECT_EQ(Freed, 2);
    EXPECT_EQ(ownerHeard, 1);
    EXPECT_EQ(workerHeard, 1);
}

TEST_F(ManagerTest, ShutdownFinalizesEveryObjectAndStopsTheWorker)
{
    {
        TVfhMcManager manager;
        auto* leaf = McNew<TTestObject>(&manager);
        auto* other = McNew<TTestObject>(&manager);
        // Shutdown meets leaf and other both as objects of their own and as dependents of this
        // one, yet each must be freed once: 2 dependents + 1 parent + 1 single object = 4.
        McNew<TTestObject>(&manager, std::vector<TTestObject*>{leaf, other});
        McNew<TTestObject>(&manager);
    }
    EXPECT_EQ(Freed, 4);
    {
        TVfhMcManager empty; // the stop step runs directly
    }
}

TEST_F(ManagerTest, EventPostedWhileASubscriberPumpsComesAfterTheCurrentChain)
{
    TVfhMcManager manager;
    std::vector<int> seen;
    bool nested = false;
    auto heard = manager.SubscribeScoped<TTestEvent>([&](TTestEvent& e) {
        seen.push_back(e.Value);
        if (e.Value == 1) {
            // The worker is free while the owner is inside this handler, so waiting for it here
            // cannot deadlock. Event 3 is queued before the handler pumps.
            RunInWorker(manager, [&] { TVfhMcEvent::Post<TTestEvent>(&manager, 3); });
            TVfcMainThread::Instance()->ProcessQueue(); // a subscriber that pumps
            Pump.PumpOnce();
            // With delivery held back, seen is still {1} and this is true. Had the nested pump
            // delivered 3, seen would be {1, 3} and this false.
            nested = seen.size() == 1 || seen.back() != 3;
        }
    });
    RunInWorker(manager, [&] {
        TVfhMcEvent::Post<TTestEvent>(&manager, 1);
        TVfhMcEvent::Post<TTestEvent>(&manager, 2);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_TRUE(nested);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(ManagerTest, OwnerOtherThanMainReceivesEventsAsApcs)
{
    std::atomic<int> heard{0};
    std::atomic<bool> ok{false};
    std::thread owner([&] {
        // Gives this thread the APC queue through which drains reach it. Declared before the
        // manager because shutdown still needs the queue.
        TVfcAlertableScope scope;
        {
            TVfhMcManager manager;
            const TVfcThreadId self = GetCurrentThreadId();
            // Counts only calls made on the owner thread, so a delivery on another thread would
            // leave the loop below waiting.
            auto counting = manager.SubscribeScoped<TTestEvent>([&](TTestEvent&) {
                if (GetCurrentThreadId() == self) ++heard;
            });
            auto* object = McNew<TTestObject>(&manager);
            manager.PostToWorker([&] { TVfhMcEvent::Post<TTestEvent>(&manager, 1); });
            while (heard == 0) SleepAlertable();
            (void)object;
        } // shutdown frees the object through the owner's APC queue
        // Stored rather than asserted here; the main thread checks it after the join.
        ok = Freed == 1;
    });
    owner.join();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(ok);
}

TEST_F(ManagerTest, ContainerRegistrySubscribesOnTheCallingThreadsSide)
{
    TVfhMcManager manager;
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&TVfhMcManager::StaticClassInfo());
    ASSERT_TRUE(info && info->Subscribe && info->Unsubscribe);
    struct TCounter {
        std::vector<int> Values;
        void On(TObject*, const TVfcNotification& n) { Values.push_back(static_cast<TTestEvent*>(n.Instance)->Value); }
    } owner, worker;
    // Both sides subscribe with the same parameters, so only the thread that calls Subscribe
    // decides which notifier is used.
    auto params = [](TCounter* c) {
        return TVfcSubscriptionParameters::Create(nullptr, &TTestEvent::StaticClassInfo(), vfcInstanceCreated, 1, false,
                                                  nullptr, TVfcNotificationHandler::Bind<&TCounter::On>(c));
    };
    TVfcSubscription ownerSub, workerSub;
    info->Subscribe(&manager, params(&owner), ownerSub);
    RunInWorker(manager, [&] {
        info->Subscribe(&manager, params(&worker), workerSub);
        // One event reaches both counters: the worker's inside Post, the owner's once the test
        // pumps.
        TVfhMcEvent::Post<TTestEvent>(&manager, 4);
        EXPECT_EQ(worker.Values, std::vector<int>{4}); // heard in the worker at once
        // Must run in the worker, whose table holds this subscription; the owner's is removed from
        // the owner thread below.
        info->Unsubscribe(&manager, workerSub);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return !owner.Values.empty(); }));
    EXPECT_EQ(owner.Values, std::vector<int>{4});
    EXPECT_TRUE(info->Unsubscribe(&manager, ownerSub));
}
