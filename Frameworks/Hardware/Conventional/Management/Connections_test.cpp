/*
 * Runs connections and devices under a real manager and checks what the owner thread gets to hear.
 * The test thread owns the manager, InWorker runs a body in the manager's worker, and events
 * raised there reach Activity when Pump works through the main thread's queue. The cases cover
 * activity watchdog events, the index from identifiers to devices, and the cancelling of tasks
 * when their device is finalized.
 */
#include "Frameworks/Hardware/Conventional/Management/Connections.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"

using namespace Vek;
using namespace std::chrono_literals;

namespace {

class TIdleTask : public TVfhMcConnectionTask {
    VEK_CLASS(TIdleTask, TVfhMcConnectionTask)
public:
    using TVfhMcConnectionTask::TVfhMcConnectionTask;
};

struct ConnectionsTest : ::testing::Test {
    Testing::TMainThreadPump Pump;
    std::vector<std::string> Activity;

    // Last: subscribers above must outlive the manager's shutdown.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        // Each handler keeps the bare pointer it is given, which is fine for the string literals
        // passed below, as they last for the whole program.
        auto record = [this](const char* what) {
            return [this, what](TVfhMcEvent&) { Activity.push_back(what); };
        };
        // Subscribing here, on the owner thread, puts the handlers in the owner's notifier, so
        // they run while Pump drains and Activity needs no lock.
        Subscriptions.push_back(Manager.SubscribeScoped(TVfhMcEventConnectionActivityEstablished::StaticClassInfo(),
                                                        record("established")));
        Subscriptions.push_back(
            Manager.SubscribeScoped(TVfhMcEventConnectionActivityMissing::StaticClassInfo(), record("missing")));
        Subscriptions.push_back(
            Manager.SubscribeScoped(TVfhMcEventConnectionActivityRestore::StaticClassInfo(), record("restore")));
    }

    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
};

} // namespace

TEST_F(ConnectionsTest, WatchdogReportsEstablishedMissingAndOneRestore)
{
    auto* device = McNew<TVfhMcDevice>(&Manager);
    auto* connection = McNew<TVfhMcConnection>(device, 300);
    // Four activities about 30 ms apart must give a single "established": repeats while the
    // connection is already active post nothing new.
    for (int i = 0; i < 4; ++i) {
        InWorker([&] { connection->NotifyActivity(); });
        std::this_thread::sleep_for(30ms);
    }
    // The condition cannot become true, so this pumps for the given time and delivers what is
    // already queued.
    Pump.PumpUntil([&] { return false; }, 1ms);
    EXPECT_EQ(Activity, (std::vector<std::string>{"established"}));
    // Nothing calls NotifyActivity in the meantime: the silence itself has to produce the second
    // event.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Activity.size() == 2; }));
    EXPECT_EQ(Activity.back(), "missing");
    InWorker([&] { connection->NotifyActivity(); });
    InWorker([&] { connection->NotifyActivity(); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return Activity.size() == 3; }));
    EXPECT_EQ(Activity.back(), "restore");
    // The second activity restores nothing more.
    Testing::Settle(Manager, Pump);
    EXPECT_EQ(Activity.size(), 3u);
    EXPECT_EQ(Activity.size(), 3u);
}

TEST_F(ConnectionsTest, ConnectionWithoutWatchdogPostsNoActivityEvents)
{
    auto* device = McNew<TVfhMcDevice>(&Manager);
    auto* connection = McNew<TVfhMcConnection>(device, 0);
    InWorker([&] { connection->NotifyActivity(); });
    Pump.PumpUntil([&] { return false; }, 30ms);
    EXPECT_TRUE(Activity.empty());
    EXPECT_EQ(connection->Activity(), vfhActivityNone);
}

TEST_F(ConnectionsTest, IdentifiersBelongToOneDevice)
{
    auto* a = McNew<TVfhMcDevice>(&Manager);
    auto* b = McNew<TVfhMcDevice>(&Manager);
    InWorker([&] {
        // The top bit is set on purpose: an index that cut ids to 32 bits would see 1 here, and a
        // signed one a negative number.
        a->AddIdentifier(0x8000000000000001ull);
        a->AddIdentifier(5);
        b->AddIdentifier(5); // already a's: nothing changes
        b->AddIdentifier(7);
        TVfhMcDeviceManager* index = a->DeviceManager();
        EXPECT_EQ(index->FindDevice(5), a);
        EXPECT_EQ(index->FindDevice(0x8000000000000001ull), a);
        EXPECT_EQ(b->Identifiers(), std::vector<uint64_t>{7});
        b->ChangeIdentifier(7, 5); // taken: b keeps 7
        EXPECT_EQ(index->FindDevice(7), b);
        EXPECT_EQ(index->FindDevice(5), a);
        // 9 is free, so this change goes through, and the old id 7 must stop finding b.
        b->ChangeIdentifier(7, 9);
        EXPECT_EQ(index->FindDevice(9), b);
        EXPECT_EQ(index->FindDevice(7), nullptr);
        a->RemoveIdentifier(5);
        a->RemoveIdentifier(6); // not a's: ignored
        EXPECT_EQ(index->FindDevice(5), nullptr);
        // Both devices match the class; the expected answer is a, the one created first.
        EXPECT_EQ(index->FindByClass(TVfhMcDevice::StaticClassInfo()), a);
    });
    a->Finalize();
    // The count drops after InternalFinalize has run, so at zero the index can be checked. By then
    // a may already be deleted, hence the lookup through b.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Manager.FinalizingExternals() == 0; }));
    InWorker([&] { EXPECT_EQ(b->DeviceManager()->FindDevice(0x8000000000000001ull), nullptr); });
}

TEST_F(ConnectionsTest, FinalizingADeviceCancelsTheTasksOfAllItsConnections)
{
    auto* device = McNew<TVfhMcDevice>(&Manager);
    auto* first = McNew<TVfhMcConnection>(device, 0);
    auto* second = McNew<TVfhMcConnection>(device, 0);
    auto* t1 = new TIdleTask(first);
    auto* t2 = new TIdleTask(second);
    std::vector<TVfhMcTaskState> finished;
    // Declared after finished, so the subscription ends before the vector its handler writes to is
    // destroyed.
    auto jobEnds = Manager.SubscribeScoped<TVfhMcEventJobFinished>(
        [&](TVfhMcEventJobFinished& e) { finished.push_back(e.State); });
    McNew<TVfhMcJob>(&Manager, t1);
    McNew<TVfhMcJob>(&Manager, t2);
    InWorker([] {});
    device->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished, (std::vector<TVfhMcTaskState>{vfhTaskCancelled, vfhTaskCancelled}));
    EXPECT_EQ(t1->State(), vfhTaskCancelled);
    // The connection goes with its device, so the cancelled task must have let go of its pointer.
    EXPECT_EQ(t2->Connection(), nullptr);
}
