/*
 * Runs protocol tasks against an in-memory port and checks the frames it sent, the tasks' error
 * codes and phases, and the job logs. A typical test builds a port, a connection on it and a
 * request task, starts the task as the root of a job, answers through the port's Responder or a
 * direct Receive, and waits until the fixture's handler has recorded the job's end. Replies,
 * direct sends and resends are run in the manager's worker. A request normally locks its device
 * first, so tests in which two requests must meet at the port give each connection its own device.
 */
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"
#include "Testing/MemoryMedium.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;
using namespace std::chrono_literals;

namespace {

// Cuts the log at each "\r\n" and strips leading spaces, so that nesting depth does not matter to
// the comparisons: "A\r\n  B\r\n" gives "A" and "B". The last line has to end in "\r\n" as well.
std::vector<std::string> Lines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = log.find("\r\n", at);
        std::string line = log.substr(at, end - at);
        line.erase(0, line.find_first_not_of(' '));
        lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

// Compares whole lines, so "Timeout exhausted" does not count the lines that read "Timeout
// exhausted. Retrying".
int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

struct LocalTest : ::testing::Test {
    TMainThreadPump Pump;
    // How each ended job finished, keyed by the job's address. An entry outlives its job unless a
    // test erases it.
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    // Activity changes in the order their events were handled, with the flag as the event captured
    // it rather than the connection's present one.
    std::vector<std::pair<TVfhMcConnectionLocal*, bool>> Changes;
    TVfhMcDevice* Device = nullptr;

    // Last: subscribers above must outlive the manager's shutdown.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        // Subscribed before a test can start a job, so that no end is missed; WaitEnd depends on
        // this record alone.
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventConnectionChanged>(
            [this](TVfhMcEventConnectionChanged& e) { Changes.emplace_back(e.Connection(), e.Active); }));
        Device = McNew<TVfhMcDevice>(&Manager);
    }
    // The writer is set without naming a manager, so it is reset here rather than left to whatever
    // runs after this fixture.
    void TearDown() override { SetJobDiagnosticWriter(nullptr); }

    TVfhMcJob* Start(TVfhMcTask* root) { return McNew<TVfhMcJob>(&Manager, root); }
    // Returns at once for a job that has already ended, so several jobs can be awaited in any
    // order.
    bool WaitEnd(TVfhMcJob* job) { return Pump.PumpUntil([&] { return Finished.count(job) > 0; }); }
    // Bodies may capture locals by reference because the call returns only after the body has run.
    // An empty body serves to let the worker catch up.
    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
};

} // namespace

// Nothing answers, so each 10 ms reply timeout uses up one of the three tries: three sends, two
// retries, and a third timeout that ends the task.
TEST_F(LocalTest, UnansweredRequestIsSentThreeTimesThenTimesOut)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* connection = McNew<TTestConnection>(port, Device, 1, 10);
    auto* task = new TTestRequestTask(connection, {0x10, 1, 2});
    TVfhMcJob* job = Start(task);
    ASSERT_TRUE(WaitEnd(job));
    EXPECT_EQ(Finished[job], vfhTaskFailed);
    EXPECT_EQ(task->ErrorCode(), vfhErrTimeout);
    EXPECT_EQ(port->SentFrames().size(), 3u);
    const auto lines = Lines(job->GetLogText());
    EXPECT_EQ(Count(lines, "TTestRequestTask: Request sent. Waiting for reply"), 3);
    EXPECT_EQ(Count(lines, "TTestRequestTask: Timeout exhausted. Retrying"), 2);
    // The final timeout is logged without "Retrying". It stands third from the end, with the
    // unlocking of the device as the very last line, so the lock is held across all tries.
    EXPECT_EQ(lines[lines.size() - 3], "TTestRequestTask: Timeout exhausted");
    EXPECT_EQ(lines.front(), "TTestRequestTask: Executed");
    // With a start position of 0, rfind can match only at the beginning of the line, which makes
    // this a prefix test; what follows the prefix varies between runs.
    EXPECT_EQ(lines[1].rfind("TTestRequestTask: Locking device: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("TTestRequestTask: Device locked: ", 0), 0u);
    EXPECT_EQ(lines.back().rfind("TTestRequestTask: Device unlocked: ", 0), 0u);
    // Exactly eight characters must follow the prefix.
    EXPECT_EQ(lines[1].size(), std::string("TTestRequestTask: Locking device: ").size() + 8);
}

// With a try count of 0 the task expects no reply: the port has no Responder, and the job still
// succeeds after a single frame.
TEST_F(LocalTest, TryCountZeroSucceedsOnceSent)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* connection = McNew<TTestConnection>(port, Device, 1, 10'000);
    auto* task = new TTestRequestTask(connection, {0x10}, 0);
    TVfhMcJob* job = Start(task);
    ASSERT_TRUE(WaitEnd(job));
    EXPECT_EQ(Finished[job], vfhTaskSucceeded);
    EXPECT_EQ(port->SentFrames(), std::vector<TBytes>{TestFrame(1, {0x10})});
}

// One connection serves all cases. A payload starting with the request's 0x10 is taken as the
// reply, 0xEE followed by text as a refusal, and anything else goes to the command protocol while
// the task keeps waiting. In the second case 0x33 becomes one message, then {0x10, 0xAA} ends the
// task.
TEST_F(LocalTest, RepliesAreRoutedByWhatTheyAre)
{
    struct Case {
        std::vector<TBytes> replies; // payloads the device answers with, in order
        uint32_t minLength;
        TVfhMcTaskState end;
        TVfhMcProtocolError error;
        const char* lastError; // last level-2 line, if any
        size_t messages;       // frames handed to the command protocol
    };
    const Case cases[] = {
        {{{0x10, 0xAA}}, 1, vfhTaskSucceeded, vfhErrNone, nullptr, 0},
        {{{0x33}, {0x10, 0xAA}}, 1, vfhTaskSucceeded, vfhErrNone, nullptr, 1},
        {{{}, {0x10}}, 1, vfhTaskSucceeded, vfhErrNone, nullptr, 1}, // an empty reply is no reply
        {{{0x10}}, 3, vfhTaskFailed, vfhErrBadReply, "Reply packet too short. Expected at least: 3, received: 1", 0},
        {{{0xEE, 'b', 'u', 's', 'y'}}, 1, vfhTaskFailed, vfhErrRefusal, "Reply is fail. Reason: busy", 0},
    };
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* connection = McNew<TTestConnection>(port, Device, 1, 5'000);
    for (const Case& c : cases) {
        auto* task = new TTestRequestTask(connection, {0x10, 0x01});
        task->MinReplyLength = c.minLength;
        InWorker([&] {
            // The command protocol is shared by the cases, so messages left from the previous one
            // would spoil the count.
            connection->TestCommand()->Messages.clear();
            // Holds its own copy of the replies and sends them all for every request frame. Byte 1
            // of the request is passed back to TestFrame, so the answer is addressed to the
            // connection that asked.
            port->Responder = [replies = c.replies](TMemoryPort& p, const TBytes& frame) {
                for (const TBytes& r : replies) p.Receive(TestFrame(frame[1], r));
            };
        });
        TVfhMcJob* job = Start(task);
        ASSERT_TRUE(WaitEnd(job));
        EXPECT_EQ(Finished[job], c.end);
        EXPECT_EQ(task->ErrorCode(), c.error);
        // Only the last payload of a successful case is the reply; those before it were messages.
        if (c.end == vfhTaskSucceeded) {
            EXPECT_EQ(task->Reply, c.replies.back());
        }
        if (c.lastError) {
            EXPECT_NE(job->GetLogText().find(std::string("TTestRequestTask: ") + c.lastError), std::string::npos);
        }
        InWorker([&] { EXPECT_EQ(connection->TestCommand()->Messages.size(), c.messages); });
        // Comes after the last look at the task and its log. The job's entry must go too, or
        // WaitEnd would return immediately for a new job at the same address.
        job->Finalize();
        // Freed, its address may well be the next case's job.
        Finished.erase(job);
    }
}

// Two different causes share vfhErrNotSendable, so the log text is what tells them apart: the
// transport cannot wrap the payload, or the connection does not allow outgoing transfers.
TEST_F(LocalTest, RequestsThatCannotBeSentFailWithErrorOne)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* unwrappable = McNew<TTestConnection>(port, Device, 1, 5'000);
    unwrappable->TestTransport()->CanWrap = false;
    auto* task = new TTestRequestTask(unwrappable, {0x10});
    TVfhMcJob* job = Start(task);
    ASSERT_TRUE(WaitEnd(job));
    EXPECT_EQ(task->ErrorCode(), vfhErrNotSendable);
    EXPECT_NE(job->GetLogText().find("TTestRequestTask: Request cannot be prepared"), std::string::npos);
    EXPECT_TRUE(port->SentFrames().empty());

    // The final false turns outgoing transfers off, while the transport could wrap the request.
    auto* silent = McNew<TTestConnection>(port, Device, 2, 5'000, false);
    auto* task2 = new TTestRequestTask(silent, {0x10});
    TVfhMcJob* job2 = Start(task2);
    ASSERT_TRUE(WaitEnd(job2));
    EXPECT_EQ(task2->ErrorCode(), vfhErrNotSendable);
    EXPECT_NE(job2->GetLogText().find("TTestRequestTask: Outgoing transfer not accepted"), std::string::npos);
}

// The surrounding lock task already holds the device, so the request inside it neither waits for
// the lock nor logs it. The search covers the whole job log, so the outer task must write no such
// lines either.
TEST_F(LocalTest, TaskInsideALockOfTheSameDeviceLogsNoLockLines)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    port->Responder = [](TMemoryPort& p, const TBytes& frame) { p.Receive(EchoReplyFor(frame)); };
    auto* connection = McNew<TTestConnection>(port, Device, 1, 5'000);
    TVfhMcJob* job = Start(new TVfhMcTaskInstanceLock(new TTestRequestTask(connection, {0x10}), Device));
    ASSERT_TRUE(WaitEnd(job));
    EXPECT_EQ(Finished[job], vfhTaskSucceeded);
    EXPECT_EQ(job->GetLogText().find("Locking device"), std::string::npos);
    EXPECT_EQ(job->GetLogText().find("unlocked"), std::string::npos);
}

// The device lock is held by a job with two exchanges, yet requests that go without the lock get
// their turn between those two. They still wait for the current exchange, oldest first, while a
// request that needs the lock waits for the whole holding job.
TEST_F(LocalTest, RequestsWithoutTheDeviceLockGoBetweenTheExchangesOfTheJobHoldingIt)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* connection = McNew<TTestConnection>(port, Device, 1, 5'000);
    auto* first = new TTestRequestTask(connection, {0x10});
    auto* second = new TTestRequestTask(connection, {0x11});
    TVfhMcJob* holder = Start(new TVfhMcTaskInstanceLock(new TVfhMcTaskBlock({first, second}, 2), Device));
    // From here the holder owns the device and its first exchange is under way, so everything
    // started later has to wait.
    ASSERT_TRUE(Pump.PumpUntil([&] { return first->Phase() == vfhPhaseWaiting; }));

    // Two free requests and a locked one of another job come while the
    // holder's first request waits for its reply; one free request's job is
    // dropped before its turn.
    auto free = [&](TBytes payload) {
        auto* task = new TTestRequestTask(connection, std::move(payload));
        // Has to be set before the job starts, since the task decides about the lock when it
        // executes.
        task->SetWithoutDeviceLock(true);
        return task;
    };
    auto* arm = free({0x20});
    auto* dropped = free({0x21});
    auto* state = free({0x22});
    auto* locked = new TTestRequestTask(connection, {0x30});
    TVfhMcJob* armJob = Start(arm);
    TVfhMcJob* droppedJob = Start(dropped);
    TVfhMcJob* stateJob = Start(state);
    TVfhMcJob* lockedJob = Start(locked);
    // Lets all four jobs reach their waiting places, so that the dropped one is removed from the
    // queue and not merely before it got there.
    Testing::Settle(Manager, Pump);
    droppedJob->Finalize();
    // Waits until the job is really gone; its task must have left the connection's waiting list by
    // then.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Manager.FinalizingExternals() == 0; }));
    EXPECT_EQ(port->SentFrames().size(), 1u);

    // Each reply lets the oldest waiting request out; the holder's second
    // request queues behind the free ones, the locked job waits for the end
    // of the holder.
    for (uint8_t reply : {0x10, 0x20, 0x22, 0x11, 0x30}) {
        // Taken before the reply, because the reply itself triggers the next send.
        const size_t sent = port->SentFrames().size();
        InWorker([&] { port->Receive(TestFrame(1, {reply})); });
        // The next reply may only come once its request is out. The replies release 0x20, 0x22,
        // 0x11 and 0x30 in turn; 0x30 is the last request, so nothing follows it.
        if (reply != 0x30) {
            ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == sent + 1; }));
        }
    }
    for (TVfhMcJob* job : {holder, armJob, stateJob, lockedJob}) {
        ASSERT_TRUE(WaitEnd(job));
        EXPECT_EQ(Finished[job], vfhTaskSucceeded);
    }
    // 0x21 is absent because its job was dropped, and 0x11 comes after both free requests although
    // its job started first.
    EXPECT_EQ(port->SentFrames(), (std::vector<TBytes>{TestFrame(1, {0x10}), TestFrame(1, {0x20}),
                                                      TestFrame(1, {0x22}), TestFrame(1, {0x11}),
                                                      TestFrame(1, {0x30})}));
    EXPECT_EQ(arm->Job()->GetLogText().find("Locking device"), std::string::npos);
}

TEST_F(LocalTest, PortThatFailsToOpenFailsQueuedTasksAndRetries)
{
    // Created with plain new so that the failure and the short interval are in place before
    // Register lets the port open.
    auto* port = new TMemoryPort(&Manager);
    port->FailOpen = true;
    port->SetReactivationInterval(20);
    port->Register();
    std::vector<std::string> deactivations;
    int activations = 0;
    // Declared after the variables the handlers write to, so the subscriptions end before those
    // are destroyed.
    auto deactivated = Manager.SubscribeScoped<TVfhMcEventPortDeactivated>(
        [&](TVfhMcEventPortDeactivated& e) { deactivations.push_back(e.Text); });
    auto activated =
        Manager.SubscribeScoped<TVfhMcEventPortActivated>([&](TVfhMcEventPortActivated&) { ++activations; });
    auto* connection = McNew<TTestConnection>(port, Device, 1, 5'000);
    auto* task = new TTestRequestTask(connection, {0x10});
    TVfhMcJob* job = Start(task);
    ASSERT_TRUE(WaitEnd(job));
    // The port is inactive by the time the task runs: nothing is queued.
    EXPECT_EQ(task->ErrorCode(), vfhErrNotSendable);
    // The first attempt and at least two reactivations, 20 ms apart instead of the default 10
    // seconds.
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->OpenCount >= 3; }));
    port->FailOpen = false;
    ASSERT_TRUE(Pump.PumpUntil([&] { return activations == 1; }));
    // A lower bound, since the number of attempts that fail before FailOpen is cleared depends on
    // timing.
    EXPECT_GE(deactivations.size(), 2u);
}

// Closing the port ends both the request being sent and the one still queued, each with the given
// text in its log, and the port then opens again by itself.
TEST_F(LocalTest, DeactivationFailsTheHolderAndTheQueueWithErrorZero)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    port->SetReactivationInterval(20);
    port->AutoComplete = false; // the first request stays on the line
    auto* a = McNew<TTestConnection>(port, Device, 1, 5'000);
    // On the same device the second task would wait for the device lock and never reach the port's
    // queue.
    auto* device2 = McNew<TVfhMcDevice>(&Manager);
    auto* b = McNew<TTestConnection>(port, device2, 2, 5'000);
    auto* ta = new TTestRequestTask(a, {0x10});
    auto* tb = new TTestRequestTask(b, {0x11});
    TVfhMcJob* ja = Start(ta);
    TVfhMcJob* jb = Start(tb);
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == 1 && tb->Phase() == vfhPhaseQueued; }));
    InWorker([&] { port->Deactivate("Cable pulled"); });
    ASSERT_TRUE(WaitEnd(ja) && WaitEnd(jb));
    for (auto* t : {ta, tb}) {
        EXPECT_EQ(t->ErrorCode(), vfhErrPortDeactivated);
        EXPECT_NE(t->Job()->GetLogText().find("TTestRequestTask: Port deactivated \"Cable pulled\""), std::string::npos);
    }
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->OpenCount >= 2; }));
}

// Connections made with 0 here have no identity, so the port cannot tell their frames apart and
// keeps only the newest active. One with an identity, the 5 below, deactivates even that one.
TEST_F(LocalTest, OnlyTheNewestConnectionWithoutIdentityIsActive)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* older = McNew<TTestConnection>(port, Device, 0, 5'000);
    auto* newer = McNew<TTestConnection>(port, Device, 0, 5'000);
    // Passes through the worker once, so the flags are read after the registrations have taken
    // effect.
    InWorker([] {});
    EXPECT_TRUE(newer->Active());
    EXPECT_FALSE(older->Active());
    McNew<TTestConnection>(port, Device, 5, 5'000);
    InWorker([] {});
    EXPECT_FALSE(newer->Active());
    EXPECT_FALSE(older->Active());
    // Two events only: connections start active, so the newer one posts nothing at first, and the
    // older one is already inactive when the third arrives.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Changes.size() == 2; }));
    EXPECT_EQ(Changes[0], std::make_pair(static_cast<TVfhMcConnectionLocal*>(older), false));
    EXPECT_EQ(Changes[1], std::make_pair(static_cast<TVfhMcConnectionLocal*>(newer), false));
}

// This port keeps the medium with a connection from its request until the reply, which holds back
// other requests but not ready frames.
TEST_F(LocalTest, SerialLineIsHeldUntilTheReplyWhileReadyFramesGoInBetween)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* a = McNew<TTestConnection>(port, Device, 1, 5'000);
    auto* device2 = McNew<TVfhMcDevice>(&Manager);
    auto* b = McNew<TTestConnection>(port, device2, 2, 5'000);
    auto* ta = new TTestRequestTask(a, {0x10});
    auto* tb = new TTestRequestTask(b, {0x11});
    TVfhMcJob* ja = Start(ta);
    ASSERT_TRUE(Pump.PumpUntil([&] { return ta->Phase() == vfhPhaseWaiting; }));
    TVfhMcJob* jb = Start(tb);
    ASSERT_TRUE(Pump.PumpUntil([&] { return tb->Phase() == vfhPhaseQueued; }));
    const uint8_t ack[] = {0x06};
    InWorker([&] { b->Command()->SendFrame(ack, 1); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == 2; }));
    // Gives the second request time to go out wrongly; without this pause the check below could
    // pass too early.
    Testing::Settle(Manager, Pump);
    // The acknowledgement went out; b's request waits for a's reply.
    EXPECT_EQ(port->SentFrames(), (std::vector<TBytes>{TestFrame(1, {0x10}), TestFrame(2, {0x06})}));
    InWorker([&] { port->Receive(TestFrame(1, {0x10})); });
    ASSERT_TRUE(WaitEnd(ja));
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == 3; }));
    EXPECT_EQ(port->SentFrames()[2], TestFrame(2, {0x11}));
    InWorker([&] { port->Receive(TestFrame(2, {0x11})); });
    ASSERT_TRUE(WaitEnd(jb));
    EXPECT_EQ(Finished[jb], vfhTaskSucceeded);
}

// The port built with true frees its medium when a send completes, so both requests await replies
// at the same time. Neither is answered, and both jobs are still running when the fixture is torn
// down.
TEST_F(LocalTest, DatagramMediumIsFreeOnceARequestIsSent)
{
    auto* port = McNew<TMemoryPort>(&Manager, true);
    auto* a = McNew<TTestConnection>(port, Device, 1, 5'000);
    auto* device2 = McNew<TVfhMcDevice>(&Manager);
    auto* b = McNew<TTestConnection>(port, device2, 2, 5'000);
    auto* ta = new TTestRequestTask(a, {0x10});
    auto* tb = new TTestRequestTask(b, {0x11});
    Start(ta);
    Start(tb);
    ASSERT_TRUE(Pump.PumpUntil([&] { return ta->Phase() == vfhPhaseWaiting && tb->Phase() == vfhPhaseWaiting; }));
    EXPECT_EQ(port->SentFrames().size(), 2u);
}

// A frame on its way cannot be recalled. The medium therefore stays taken after its task has gone,
// and becomes idle only when the send completes.
TEST_F(LocalTest, TaskCancelledWhileItsRequestIsSentLeavesTheMediumMarkedGone)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    port->AutoComplete = false;
    auto* a = McNew<TTestConnection>(port, Device, 1, 5'000);
    auto* ta = new TTestRequestTask(a, {0x10});
    TVfhMcJob* job = Start(ta);
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == 1; }));
    // Handing the frame to the port does not change the phase; the task starts waiting only on
    // send completion, which AutoComplete holds back here.
    InWorker([&] { EXPECT_EQ(ta->Phase(), vfhPhaseQueued); });
    job->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Manager.FinalizingExternals() == 0; }));
    InWorker([&] {
        EXPECT_EQ(port->MediumState(), vfhMediumRequestGone);
        port->CompleteSends();
        EXPECT_EQ(port->MediumState(), vfhMediumIdle);
    });
}

// The gap counts in units of 100 microseconds, so 300 means 30 ms. Only a lower bound is checked,
// as scheduling may lengthen the pause.
TEST_F(LocalTest, MinimumGapDelaysTheSameSendersNextFrame)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* a = McNew<TTestConnection>(port, Device, 1, 5'000);
    a->TestCommand()->MinimumGap = 300; // 30 ms
    const uint8_t one[] = {1}, two[] = {2};
    InWorker([&] { a->Command()->SendFrame(one, 1); });
    // SendFrame wraps into the protocol's one buffer, which is referenced until the port sends it,
    // so the second frame may be wrapped only after the first has gone.
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == 1; }));
    InWorker([&] { a->Command()->SendFrame(two, 1); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == 2; }));
    // The gap runs from the first frame's completion, which comes after its send.
    const auto times = port->SendTimes();
    EXPECT_GE(times[1] - times[0], 30ms);
}

// Resending (a transport's resynchronisation asks for it) sends the request
// again at once, without spending a try; a request still waiting for the
// medium has nothing to resend.
TEST_F(LocalTest, ResendSendsAWaitingRequestAgainButLeavesAQueuedOneAlone)
{
    auto* port = McNew<TMemoryPort>(&Manager);
    auto* holder = McNew<TTestConnection>(port, Device, 1, 10'000);
    auto* other = McNew<TTestConnection>(port, McNew<TVfhMcDevice>(&Manager), 2, 10'000);
    auto* waiting = new TTestRequestTask(holder, {0x10, 1});
    TVfhMcJob* first = Start(waiting);
    ASSERT_TRUE(Pump.PumpUntil([&] { return waiting->Phase() == vfhPhaseWaiting; }));
    // The medium stays with the first connection until its reply: the second waits in the queue.
    auto* queued = new TTestRequestTask(other, {0x20, 2});
    TVfhMcJob* second = Start(queued);
    ASSERT_TRUE(Pump.PumpUntil([&] { return queued->Phase() == vfhPhaseQueued; }));

    // Both calls share one worker pass, with no reply in between that could move the queued
    // request on.
    InWorker([&] {
        queued->Resend("not yet sent");
        waiting->Resend("packet id synchronization");
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return port->SentFrames().size() == 2; }));
    EXPECT_EQ(port->SentFrames(), (std::vector<TBytes>{TestFrame(1, {0x10, 1}), TestFrame(1, {0x10, 1})}));
    EXPECT_EQ(queued->Phase(), vfhPhaseQueued);

    // Installed only now, so the two earlier sends stay unanswered. It echoes each frame, which
    // the task accepts as its reply.
    InWorker([&] { port->Responder = [](TMemoryPort& p, const TBytes& frame) { p.Receive(frame); }; });
    // One reply settles the request although it was sent twice. It also frees the medium,
    // whereupon the second request goes out and the Responder answers it.
    InWorker([&] { port->Receive(TestFrame(1, {0x10, 1})); });
    ASSERT_TRUE(WaitEnd(first));
    ASSERT_TRUE(WaitEnd(second));
    EXPECT_EQ(Finished[first], vfhTaskSucceeded);
    EXPECT_EQ(Finished[second], vfhTaskSucceeded);
    const auto lines = Lines(first->GetLogText());
    EXPECT_EQ(Count(lines, "TTestRequestTask: Resending request. Reason: packet id synchronization"), 1);
    // The original send and the resend log the same line; the absence of a "Retrying" line shows
    // that no timeout caused the second one.
    EXPECT_EQ(Count(lines, "TTestRequestTask: Request sent. Waiting for reply"), 2);
    EXPECT_EQ(Count(lines, "TTestRequestTask: Timeout exhausted. Retrying"), 0);
    EXPECT_EQ(Count(Lines(second->GetLogText()), "TTestRequestTask: Resending request. Reason: not yet sent"), 0);
}
