/*
 * Tests the 0x53 bus transport, and its 0x5B variant where the two must coexist, over an in-memory
 * port. Device frames are built with the same function the transport uses and injected in the
 * worker, and the frames sent back are read from the port. Events posted by the worker reach the
 * fixture's maps through the main-thread pump, so tests pump until the expected state appears. One
 * literal frame anchors the layout, since comparing builder output with itself would not catch a
 * layout error.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T53.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T5B.h"
#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"
#include "Testing/MemoryMedium.h"
#include "Testing/JobRun.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

// A connection with a test command, whose recorded messages show what the transport delivered
// outside a request.
class TBusConnection : public TVfhMcConnectionLocal {
    VEK_CLASS(TBusConnection, TVfhMcConnectionLocal)
public:
    TBusConnection(TVfhMcPort* port, TVfhMcDevice* device, TVfhMcProtocolTransport* transport)
        : TVfhMcConnectionLocal(port, device, transport, new TTestCommand, 0, 2000, true) {}
    bool IsNetworkLink() const override { return false; }
    TTestCommand* TestCommand() const { return static_cast<TTestCommand*>(Command()); }
};

TBytes Frame(uint8_t start, uint8_t destination, uint8_t source, const TBytes& payload)
{
    TBytes frame(payload.size() + 8);
    // The buffer is sized for the 8 bytes of framing before the call, and the builder's answer
    // then sets the final size.
    frame.resize(VfhT53BuildFrame(start, destination, source, payload.data(), uint32_t(payload.size()), frame.data()));
    return frame;
}

struct T53Test : ::testing::Test {
    TMainThreadPump Pump;
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    std::vector<std::pair<TVfhMcConnectionLocal*, uint8_t>> Changed;
    TVfhMcDevice* Device = nullptr;
    TMemoryPort* Port = nullptr;
    // Declared after Pump, Finished and Changed, so it is destroyed before them and its handlers'
    // targets are still alive.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
        Subscriptions.push_back(
            Manager.SubscribeScoped<TVfhT53McEventProtocolChanged>([this](TVfhT53McEventProtocolChanged& e) {
                Changed.emplace_back(static_cast<TVfhMcConnectionLocal*>(e.Target()), e.BusAddress);
            }));
        Device = McNew<TVfhMcDevice>(&Manager);
        Port = McNew<TMemoryPort>(&Manager);
    }
    void TearDown() override { SetJobDiagnosticWriter(nullptr); }

    // Port and connection state belongs to the worker, so tests inject bytes and inspect parsers
    // through here.
    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
    TVfhMcTaskState Run(TVfhMcTask* task) { return Testing::RunJob(Manager, Pump, Finished, task); }
    // Sends are recorded once they complete in the worker.
    std::vector<TBytes> SentAfterWorkerTurns()
    {
        // Empty bodies give the worker two turns in which pending sends can complete before the
        // list is read.
        InWorker([] {});
        InWorker([] {});
        return Port->SentFrames();
    }
};

} // namespace

TEST_F(T53Test, FrameLayoutAndChecksums)
{
    // The six header bytes add up to 0x1D0, so 0x30 brings the low byte to zero. The data byte
    // 0x02 is balanced by 0xFE.
    EXPECT_EQ(Frame(0x53, 1, 0x7F, {0x02}), (TBytes{0x53, 0x01, 0x7E, 0x7E, 0x7F, 0x01, 0x30, 0x02, 0xFE}));
    TVfhT53McProtocol known(1);
    TVfhT5BMcProtocol direct(1);
    const uint8_t payload = 0x02;
    uint8_t buffer[16];
    uint32_t length = sizeof buffer;
    ASSERT_TRUE(known.Wrap(&payload, 1, buffer, length, TVfhMcProtocolTransport::wkRequest));
    EXPECT_EQ(TBytes(buffer, buffer + length), Frame(0x53, 1, 0x7F, {0x02}));
    // Wrap replaced the capacity with the frame length 9, so it is restored before the next call.
    length = sizeof buffer;
    ASSERT_TRUE(direct.Wrap(&payload, 1, buffer, length, TVfhMcProtocolTransport::wkReadyFrame));
    EXPECT_EQ(buffer[0], 0x5B);

    // Nothing can be addressed before the address is learned; nothing too long fits.
    TVfhT53McProtocol unknown(VfhT53UnknownAddress);
    length = sizeof buffer;
    EXPECT_FALSE(unknown.Wrap(&payload, 1, buffer, length, TVfhMcProtocolTransport::wkRequest));
    uint8_t big[300] = {};
    uint8_t out[300];
    length = sizeof out;
    // The 300-byte buffer has room for the 256 bytes this would take, so the payload limit alone
    // causes the refusal.
    EXPECT_FALSE(known.Wrap(big, 248, out, length, TVfhMcProtocolTransport::wkRequest));
    EXPECT_TRUE(known.Wrap(big, 247, out, length, TVfhMcProtocolTransport::wkRequest));
    EXPECT_EQ(length, 255u);
    EXPECT_EQ(known.GetMaxPayload(), 247u);
}

// A request is answered by a device acknowledgement and a reply. The first must stay unanswered,
// the second must be acknowledged once.
TEST_F(T53Test, RepliesAreAcknowledgedOnceBeforeDeliveryAcknowledgementsNever)
{
    auto* connection = McNew<TBusConnection>(Port, Device, new TVfhT53McProtocol(5));
    InWorker([&] {
        Port->Responder = [](TMemoryPort& p, const TBytes& frame) {
            // Byte 7 is the first data byte. Without this return the responder would reply to the
            // acknowledgement, and that reply would be acknowledged again, without end.
            if (frame[7] == 0x80) return; // our acknowledgement
            p.Receive(Frame(0x53, 0x7F, 5, {0x80}));
            p.Receive(Frame(0x53, 0x7F, 5, {frame[7], 0x42}));
        };
    });
    auto* task = new TTestRequestTask(connection, {0x11});
    EXPECT_EQ(Run(task), vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x11, 0x42}));
    const auto sent = SentAfterWorkerTurns();
    // Two frames came in but one acknowledgement went out, next to the request itself.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Frame(0x53, 5, 0x7F, {0x11}));
    EXPECT_EQ(sent[1], Frame(0x53, 5, 0x7F, {0x80}));
}

TEST_F(T53Test, UnknownAddressIsLearnedFromTheFirstFrame)
{
    auto* connection = McNew<TBusConnection>(Port, Device, new TVfhT53McProtocol(VfhT53UnknownAddress));
    // Requests before the address is known fail at once.
    auto* early = new TTestRequestTask(connection, {0x11});
    // Wrap refuses while the address is 0x7E, so the task fails without waiting for a reply.
    EXPECT_EQ(Run(early), vfhTaskFailed);
    EXPECT_EQ(early->ErrorCode(), vfhErrNotSendable);

    InWorker([&] { Port->Receive(Frame(0x53, 0x7F, 9, {0x33, 1})); });
    // The address is learned in the worker, while the event arrives on the main thread, hence the
    // pumping.
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Changed.empty(); }));
    EXPECT_EQ(Changed, (std::vector<std::pair<TVfhMcConnectionLocal*, uint8_t>>{{connection, 9}}));
    InWorker([&] {
        EXPECT_EQ(connection->TestCommand()->Messages, (std::vector<TBytes>{{0x33, 1}}));
        // A second device is not taken for the one learned: dropped, no assertion.
        Port->Receive(Frame(0x53, 0x7F, 10, {0x34}));
        // The learned address does not give the transport an identity, so the port parser still
        // considers this connection. It drops the frame because 9 is no longer the unknown
        // address.
        EXPECT_EQ(connection->TestCommand()->Messages.size(), 1u);
    });
    const auto sent = SentAfterWorkerTurns();
    ASSERT_EQ(sent.size(), 1u);
    // The single acknowledgement goes to the learned address 9, and the frame from 10 gets none.
    EXPECT_EQ(sent[0], Frame(0x53, 9, 0x7F, {0x80}));
    EXPECT_EQ(Changed.size(), 1u);
}

// Connections a and b share one parser. Connection c has the same bus address as a but another
// start byte, and needs its own.
TEST_F(T53Test, ProtocolsShareAPortParserPerStartByte)
{
    auto* a = McNew<TBusConnection>(Port, Device, new TVfhT53McProtocol(1));
    auto* b = McNew<TBusConnection>(Port, Device, new TVfhT53McProtocol(2));
    auto* c = McNew<TBusConnection>(Port, Device, new TVfhT5BMcProtocol(1));
    InWorker([&] {
        EXPECT_EQ(Port->Parsers().size(), 2u);
        // Noise, a frame with a bad data checksum, then good frames of each kind.
        TBytes bad = Frame(0x53, 0x7F, 1, {0x01});
        // Spoils the data checksum and leaves the header valid, so the parser gets as far as the
        // full frame before rejecting it.
        bad.back() ^= 1;
        // The two 0x53 bytes are false starts directly before a real one. The parser must resume
        // its search inside bytes it already took.
        TBytes stream = {0x00, 0x53, 0x53};
        stream.insert(stream.end(), bad.begin(), bad.end());
        for (const TBytes& f : {Frame(0x53, 0x7F, 2, {0x02}), Frame(0x5B, 0x7F, 1, {0x03}), Frame(0x53, 0x7F, 1, {0x04})})
            stream.insert(stream.end(), f.begin(), f.end());
        Port->Receive(stream);
        EXPECT_EQ(a->TestCommand()->Messages, (std::vector<TBytes>{{0x04}}));
        EXPECT_EQ(b->TestCommand()->Messages, (std::vector<TBytes>{{0x02}}));
        EXPECT_EQ(c->TestCommand()->Messages, (std::vector<TBytes>{{0x03}}));
    });
    // Removing b leaves a on the shared parser, while c was the last user of the other, so the
    // count falls from 2 to 1.
    b->Finalize();
    c->Finalize();
    // Finalizing completes later, so the count is polled, and read in the worker.
    ASSERT_TRUE(Pump.PumpUntil([&] {
        bool one = false;
        InWorker([&] { one = Port->Parsers().size() == 1; });
        return one;
    }));
}
