/*
 * Drives a serial port and a connection on it over a pseudo-terminal pair: the port opens the
 * slave node by its registry number, while the master side plays the far end. The fixture
 * subscribes to the manager's events and keeps what they report, and the tests pump until those
 * records or a task's phase show the state they wait for. Line settings are checked through the
 * test's own slave descriptor. The last test needs no line and exercises the number registry
 * alone.
 */
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <atomic>
#include <map>
#include <thread>

#include "Testing/MainThreadPump.h"
#include "Testing/MemoryMedium.h"
#include "Testing/PtyPair.h"
#include "Testing/JobRun.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

// A serial connection speaking the test link protocol.
class TTestSerialConnection : public TVfhMcConnectionRS232 {
    VEK_CLASS(TTestSerialConnection, TVfhMcConnectionRS232)
public:
    TTestSerialConnection(TVfhMcPortRS232* port, TVfhMcDevice* device, uint8_t address)
        : TVfhMcConnectionRS232(port, device, new TTestTransport(address), new TTestCommand, 0) {}
};

struct RS232Test : ::testing::Test {
    TMainThreadPump Pump;
    TPtyPair Pty;
    // A job missing here has not finished yet, so tests ask with count() before they look at the
    // outcome.
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    std::vector<std::string> Deactivated;
    // Grows in step with Deactivated: the same index in both belongs to the same event.
    std::vector<int> DeactivationCodes;
    int Activated = 0;
    TVfhMcDevice* Device = nullptr;

    // Last: subscribers above must outlive the manager's shutdown.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    // The handlers are in place before a test creates its port, so the first activation or
    // deactivation is counted too.
    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
        Subscriptions.push_back(
            Manager.SubscribeScoped<TVfhMcEventPortActivated>([this](TVfhMcEventPortActivated&) { ++Activated; }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventPortDeactivated>(
            [this](TVfhMcEventPortDeactivated& e) {
                Deactivated.push_back(e.Text);
                DeactivationCodes.push_back(e.Code);
            }));
        Device = McNew<TVfhMcDevice>(&Manager);
    }
    // Runs before the fixture's members are destroyed, so the manager still exists when the writer
    // is reset.
    void TearDown() override { SetJobDiagnosticWriter(nullptr); }

    // The port takes a number, not a path; Open turns it back into the slave's path through the
    // same registry.
    uint32_t Number() { return TVfhMcSerialPortRegistry::Instance().NumberOf(Pty.SlavePath()); }

    TVfhMcTaskState Run(TVfhMcTask* task) { return Testing::RunJob(Manager, Pump, Finished, task); }

    void EchoFrames()
    {
        // The responder's closure holds the framer, so one framer sees all chunks in sequence,
        // however the line splits the frames.
        auto framer = std::make_shared<TTestFramer>();
        Pty.StartResponder([framer](const TBytes& chunk) {
            TBytes out;
            framer->Feed(chunk.data(), chunk.size(), [&](uint8_t address, const uint8_t* p, uint32_t n, const uint8_t*, uint32_t) {
                // Replies are collected per chunk: one that completes two frames is answered with
                // both replies in one block, one that completes none with an empty block.
                const TBytes reply = TestFrame(address, TBytes(p, p + n));
                out.insert(out.end(), reply.begin(), reply.end());
            });
            return out;
        });
    }
};

} // namespace

TEST_F(RS232Test, RequestAndReplyRoundTripOverTheLineAt8N1)
{
    EchoFrames();
    auto* port = McNew<TVfhMcPortRS232>(&Manager, Number(), 115200);
    auto* connection = McNew<TTestSerialConnection>(port, Device, 3);
    ASSERT_TRUE(Pump.PumpUntil([&] { return Activated == 1; }));
    uint32_t baud = 0;
    bool raw = false;
    // The settings belong to the terminal, not to a descriptor, so the test's own descriptor shows
    // what the port set through another.
    ASSERT_EQ(SerialLineQuery(Pty.SlaveFd(), baud, raw), 0);
    EXPECT_EQ(baud, 115200u);
    EXPECT_TRUE(raw);
    for (int i = 0; i < 3; ++i) {
        // 0x0A and 0x0D are bytes a line not in raw mode may translate, so an unchanged echo also
        // proves the raw setting. The counter makes each request differ from the last, so a stale
        // reply would not match.
        auto* task = new TTestRequestTask(connection, {0x20, uint8_t(i), 0x0A, 0x0D, 0x7E, 0x00});
        ASSERT_EQ(Run(task), vfhTaskSucceeded);
        EXPECT_EQ(task->Reply, (TBytes{0x20, uint8_t(i), 0x0A, 0x0D, 0x7E, 0x00}));
    }
}

TEST_F(RS232Test, LineSettingsFoundAtOpeningAreRestoredAtClose)
{
    termios before{};
    ASSERT_EQ(::tcgetattr(Pty.SlaveFd(), &before), 0);
    // Canonical mode, echo and 9600 baud all differ from what the port sets, so finding them again
    // at the end can't be chance.
    before.c_lflag |= ICANON | ECHO;
    ::cfsetspeed(&before, B9600);
    ASSERT_EQ(::tcsetattr(Pty.SlaveFd(), TCSANOW, &before), 0);

    auto* port = McNew<TVfhMcPortRS232>(&Manager, Number(), 250000); // not a standard rate
    auto* connection = McNew<TTestSerialConnection>(port, Device, 3);
    ASSERT_TRUE(Pump.PumpUntil([&] { return Activated == 1; }));
    uint32_t baud = 0;
    bool raw = false;
    ASSERT_EQ(SerialLineQuery(Pty.SlaveFd(), baud, raw), 0);
    EXPECT_EQ(baud, 250000u);
    // The last connection going away closes the port.
    connection->Finalize();
    // The restore happens while the port closes on the worker, so the settings are read only after
    // the deactivation was reported.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Deactivated.size() == 1; }));
    termios after{};
    ASSERT_EQ(::tcgetattr(Pty.SlaveFd(), &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_EQ(::cfgetospeed(&after), speed_t(B9600));
}

TEST_F(RS232Test, MissingNodeDeactivatesThePortWithTheSystemTextAndRetries)
{
    // The registry numbers any path without looking for the node. PathOf therefore succeeds in
    // Open, and the ENOENT checked below comes from the open call itself.
    const uint32_t number = TVfhMcSerialPortRegistry::Instance().NumberOf("/dev/vek-no-such-line");
    // Created and registered in two steps, so that the short retry interval is set before the port
    // can make its first attempt.
    auto* port = new TVfhMcPortRS232(&Manager, number, 115200);
    port->SetReactivationInterval(15);
    port->Register();
    McNew<TTestSerialConnection>(port, Device, 3);
    // One failure would show no retry; three mean that the port tried again at least twice.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Deactivated.size() >= 3; }));
    EXPECT_EQ(Activated, 0);
    // The port posts its deactivation with an empty text and the system
    // error (what the user is told); the text reaches the tasks' logs.
    EXPECT_EQ(Deactivated[0], "");
    EXPECT_EQ(DeactivationCodes[0], ENOENT);
}

TEST_F(RS232Test, QueuedTaskFailsWithThePortsText)
{
    // The line answers nothing: the request waits on the line when the line fails.
    auto* port = McNew<TVfhMcPortRS232>(&Manager, Number(), 115200);
    auto* connection = McNew<TTestSerialConnection>(port, Device, 3);
    auto* task = new TTestRequestTask(connection, {0x20});
    TVfhMcJob* job = McNew<TVfhMcJob>(&Manager, task);
    // Failing the port earlier could hit the task before its request went out; this waits until it
    // is expecting a reply.
    ASSERT_TRUE(Pump.PumpUntil([&] { return task->Phase() == vfhPhaseWaiting; }));
    // The port's completions run on the worker, so the failure is injected there and not from the
    // test's thread.
    Manager.PostToWorker([port] { port->FailWithOSError(EIO); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return Finished.count(job) > 0; }));
    EXPECT_EQ(task->ErrorCode(), vfhErrPortDeactivated);
    EXPECT_NE(job->GetLogText().find("Port deactivated \"" + SystemErrorText(EIO) + "\""), std::string::npos);
}

TEST_F(RS232Test, AHangUpOfTheFarEndFailsTheWaitingTaskWithAnInputOutputError)
{
    auto* port = McNew<TVfhMcPortRS232>(&Manager, Number(), 115200);
    auto* connection = McNew<TTestSerialConnection>(port, Device, 3);
    auto* task = new TTestRequestTask(connection, {0x20});
    TVfhMcJob* job = McNew<TVfhMcJob>(&Manager, task);
    ASSERT_TRUE(Pump.PumpUntil([&] { return task->Phase() == vfhPhaseWaiting; }));
    // The port's pending read now ends. Its handler reports an end of file as EIO, so the log
    // holds that text whether the system signals the hang-up as an end of file or as an error.
    Pty.CloseMaster();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Finished.count(job) > 0; }));
    EXPECT_EQ(task->ErrorCode(), vfhErrPortDeactivated);
    EXPECT_NE(job->GetLogText().find("Port deactivated \"" + SystemErrorText(EIO) + "\""), std::string::npos)
        << job->GetLogText();
}

TEST(SerialPortRegistry, NumbersStayWithTheirNodesAndShowTheNodeName)
{
    // The registry is shared by the whole process and other tests may have numbered nodes already,
    // so the numbers are compared with each other and not with fixed values.
    auto& registry = TVfhMcSerialPortRegistry::Instance();
    const uint32_t usb = registry.NumberOf("/dev/ttyUSB0");
    const uint32_t acm = registry.NumberOf("/dev/ttyACM0");
    EXPECT_NE(usb, acm);
    EXPECT_EQ(registry.NumberOf("/dev/ttyUSB0"), usb);
    EXPECT_EQ(registry.PathOf(acm), "/dev/ttyACM0");
    EXPECT_EQ(registry.DisplayName(usb), "ttyUSB0");
    // Looking up an unknown number answers an empty path and does not create an entry.
    EXPECT_EQ(registry.PathOf(100000), "");
}
