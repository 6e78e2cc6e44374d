// Reading and writing a panel's whole memory image end to end: the memory
// tasks over the enciphered bus framing (0x54) through the serial port, with a
// simulated panel at the far end of a pseudo-terminal.
#include <gtest/gtest.h>

#include <map>

#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/SimulatedGildoran.h"
#include "Testing/JobRun.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

// Members are destroyed from the last up, so the order matters: Subscriptions ends before Manager,
// and Manager before Finished, which the job handler fills. Panel and Sim are declared before Pty
// because its responder calls into them.
struct EepromLink : ::testing::Test {
    TMainThreadPump Pump;
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    TSimulatedGildoran Panel{147, 12334};
    TSimulatedDevice Sim{TSimulatedDevice::Framing::T54};
    TPtyPair Pty;
    TVfhNativeMcDevice* Device = nullptr;
    TVfhHarvelMcProtocol* Protocol = nullptr;
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
        // Silence from the panel is an empty payload: no request takes it.
        Sim.Answer = [this](const TBytes& request) { return Panel.Answer(request).value_or(TBytes{}); };
        // Bytes from the port go to Sim, which deals with the framing and hands the request inside
        // to Panel through Answer. Answer is set first, so no request can find it missing.
        Pty.StartResponder([this](const TBytes& bytes) { return Sim.Handle(bytes); });
        Device = McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial(Sim.Serial), Panel.Type);
        const uint32_t number = TVfhMcSerialPortRegistry::Instance().NumberOf(Pty.SlavePath());
        auto* port = McNew<TVfhMcPortRS232>(&Manager, number, 115200);
        auto* transport = new TVfhT54McProtocol(McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54), Sim.BusAddress, 256);
        Protocol = new TVfhHarvelMcProtocol;
        // The connection ties port, device, transport and protocol together. It is registered only
        // once its reply timeout is set.
        auto* connection = new TVfhMcConnectionRS232(port, Device, transport, Protocol, 0);
        connection->SetReplyTimeout(300);
        connection->Register();
    }
    void TearDown() override
    {
        // The manager shuts down while the far end still answers, and only then does the responder
        // stop. The diagnostic writer is reset last, so messages during the shutdown are still
        // swallowed.
        Manager.Shutdown();
        Pty.StopResponder();
        SetJobDiagnosticWriter(nullptr);
    }

    TVfhMcTaskState Run(TVfhMcTask* task, TVfhMcJob*& job)
    {
        // The task runs inside an instance lock for the device, so the tests cover the locked
        // path. The job is handed back through the reference for its log text.
        return Testing::RunJob(Manager, Pump, Finished, new TVfhMcTaskInstanceLock(task, Device), &job,
                               std::chrono::seconds(60));
    }
};

} // namespace

TEST_F(EepromLink, LockedReadReturnsTheWholeImageAndAWriteReplacesIt)
{
    auto* read = new TVfhHarvelMcTaskEepromGetEx(Protocol, 0, 12334);
    TVfhMcJob* job = nullptr;
    ASSERT_EQ(Run(read, job), vfhTaskSucceeded) << job->GetLogText();
    EXPECT_EQ(read->Data(), Panel.Image());

    TBytes image = read->Data();
    // Inverting a byte always changes it, so a write that did nothing would fail the comparison.
    // The step of 7 touches 1762 of the 12334 bytes, and those between must come back as they
    // were.
    for (size_t i = 0; i < image.size(); i += 7) image[i] = uint8_t(~image[i]);
    ASSERT_EQ(Run(new TVfhHarvelMcTaskEepromSetEx(Protocol, 0, image.data(), uint32_t(image.size())), job),
              vfhTaskSucceeded)
        << job->GetLogText();
    EXPECT_EQ(Panel.Image(), image);
}

TEST_F(EepromLink, RefusalFailsWithError4AndItsReason)
{
    Panel.Mode = TSimulatedGildoran::Fault::Refuse;
    // The reason byte appears in the job's log as two hex digits, 0x0A as "0A".
    Panel.RefusalReason = 0x0A;
    auto* read = new TVfhHarvelMcTaskEepromGetEx(Protocol, 0, 12334);
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(Run(read, job), vfhTaskFailed);
    EXPECT_EQ(static_cast<TVfhMcProtocolTask*>(read->Task(0))->ErrorCode(), vfhErrRefusal);
    EXPECT_NE(job->GetLogText().find("Reply is fail. Reason: 0A"), std::string::npos);
}

TEST_F(EepromLink, DeviceThatStopsAnsweringInMidWriteFailsTheJobAndSaysSo)
{
    const TBytes before = Panel.Image();
    Panel.Mode = TSimulatedGildoran::Fault::SilentMidWrite;
    // Chunks 0 to 2 are written and chunk 3 gets no reply, so Task(3) times out and Task(4) is
    // skipped.
    Panel.FaultAfter = 3;
    TBytes image(12334, 0x11);
    auto* write = new TVfhHarvelMcTaskEepromSetEx(Protocol, 0, image.data(), uint32_t(image.size()));
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(Run(write, job), vfhTaskFailed);
    EXPECT_EQ(static_cast<TVfhMcProtocolTask*>(write->Task(3))->ErrorCode(), vfhErrTimeout);
    EXPECT_EQ(write->Task(4)->State(), vfhTaskSkipped);
    EXPECT_NE(job->GetLogText().find("Timeout exhausted"), std::string::npos);
    EXPECT_EQ(Panel.MemoryWrites(), 3);
    // Nothing is rolled back: the three chunks written before the silence stay in the panel's
    // image.
    EXPECT_NE(Panel.Image(), before);
}
