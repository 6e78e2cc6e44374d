// The native transports against the simulated device over real media: a
// pseudo-terminal behind the serial port and a loopback UDP socket.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/UDP.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T5B.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/TE1.h"
#include "Testing/LoopbackPeers.h"
#include "Testing/WorkerCall.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/JobRun.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr uint32_t LoopbackAddress = VfhIPv4Address(127, 0, 0, 1);

using TFraming = TSimulatedDevice::Framing;
enum class TMedium { Pty, Udp };

struct TLinkCase {
    TFraming Framing;
    TMedium Medium;
};

void PrintTo(const TLinkCase& c, std::ostream* out)
{
    *out << int(c.Framing) << (c.Medium == TMedium::Pty ? " over a pseudo-terminal" : " over UDP");
}

std::string CaseName(const ::testing::TestParamInfo<TLinkCase>& info)
{
    static const char* framings[] = {"T53", "T5B", "T54", "TE1"};
    return std::string(framings[int(info.param.Framing)]) + (info.param.Medium == TMedium::Pty ? "OverPty" : "OverUdp");
}

struct SimulatedLink : ::testing::TestWithParam<TLinkCase> {
    TMainThreadPump Pump;
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    TSimulatedDevice Sim{GetParam().Framing};
    TPtyPair Pty;
    TLoopbackUdpPeer Peer;
    TVfhMcPortUDP* UdpPort = nullptr;
    TVfhMcPort* Port = nullptr;
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
    }
    void TearDown() override
    {
        Pty.StopResponder();
        Peer.StopResponder();
        SetJobDiagnosticWriter(nullptr);
    }

    void StartDevice()
    {
        if (GetParam().Medium == TMedium::Pty) {
            Pty.StartResponder([this](const TBytes& bytes) { return Sim.Handle(bytes); });
            return;
        }
        // One frame per datagram: all but the last go out on their own.
        Peer.StartResponder([this](const TBytes& bytes) {
            std::vector<TBytes> frames = Sim.HandleFrames(bytes);
            if (frames.empty()) return TBytes{};
            for (size_t i = 0; i + 1 < frames.size(); ++i) Peer.SendTo(UdpPort->BoundPort(), frames[i]);
            return frames.back();
        });
    }
    // The device speaks first.
    void DeviceSends(const TBytes& frame)
    {
        if (GetParam().Medium == TMedium::Pty)
            Pty.Write(frame);
        else
            Peer.SendTo(UdpPort->BoundPort(), frame);
    }

    TVfhMcProtocolTransport* MakeTransport()
    {
        switch (GetParam().Framing) {
        case TFraming::T53: return new TVfhT53McProtocol(Sim.BusAddress);
        case TFraming::T5B: return new TVfhT5BMcProtocol(Sim.BusAddress);
        case TFraming::T54: return new TVfhT54McProtocol(McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54), Sim.BusAddress, 1024);
        case TFraming::TE1:
            return new TVfhTE1McProtocol({McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1)}, Sim.SecondId, Sim.FirstId,
                                         Sim.CommunicatorId, 1105);
        }
        return nullptr;
    }

    TNativeTestConnection* Command(TVfhMcConnectionLocal* c) { return static_cast<TNativeTestConnection*>(c); }

    TVfhMcConnectionLocal* Connect(uint32_t replyTimeoutMs)
    {
        auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
        TVfhMcConnectionLocal* connection;
        if (GetParam().Medium == TMedium::Pty) {
            const uint32_t number = TVfhMcSerialPortRegistry::Instance().NumberOf(Pty.SlavePath());
            auto* port = McNew<TVfhMcPortRS232>(&Manager, number, 115200);
            Port = port;
            connection = new TVfhMcConnectionRS232(port, device, MakeTransport(), new TTestCommand, 0);
        } else {
            UdpPort = McNew<TVfhMcPortUDP>(&Manager, 0);
            Port = UdpPort;
            connection = new TVfhMcConnectionUDP(UdpPort, device, MakeTransport(), new TTestCommand, 0, LoopbackAddress,
                                                 Peer.Port());
        }
        connection->SetReplyTimeout(replyTimeoutMs);
        connection->Register();
        if (UdpPort) {
            EXPECT_TRUE(Pump.PumpUntil([&] { return UdpPort->BoundPort() != 0; }));
        }
        return connection;
    }

    TVfhMcTaskState Run(TVfhMcTask* task) { return Testing::RunJob(Manager, Pump, Finished, task); }

    std::vector<TBytes> Messages(TVfhMcConnectionLocal* connection)
    {
        std::vector<TBytes> messages;
        Testing::RunInWorker(Manager, [&] { messages = static_cast<TTestCommand*>(connection->Command())->Messages; });
        return messages;
    }
};

} // namespace

TEST_P(SimulatedLink, RequestsAreAnsweredAndMessagesDelivered)
{
    Sim.Answer = [](const TBytes& r) {
        TBytes a = r;
        a.push_back(0xA5);
        return a;
    };
    auto* connection = Connect(2000);
    StartDevice();
    for (uint8_t i = 0; i < 3; ++i) {
        auto* task = new TTestRequestTask(connection, {0x40, i, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        ASSERT_EQ(Run(task), vfhTaskSucceeded) << int(i);
        EXPECT_EQ(task->Reply, (TBytes{0x40, i, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA5}));
    }
    EXPECT_EQ(Sim.Requests().size(), 3u);
    EXPECT_EQ(Sim.BadFrames(), 0);
    DeviceSends(Sim.Message({0x55, 0x66}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Messages(connection).empty(); }));
    EXPECT_EQ(Messages(connection), (std::vector<TBytes>{{0x55, 0x66}}));
    if (GetParam().Framing == TFraming::T53 || GetParam().Framing == TFraming::T5B) {
        EXPECT_TRUE(Pump.PumpUntil([&] { return Sim.AcknowledgementsSeen() == 4; }));
    }
}

// The first bytes of a frame whose header announces a long body, then
// nothing: the next reply must not be taken for the rest of that body.
TEST_P(SimulatedLink, HalfAFrameThenSilenceCostsTheNextRequestNothing)
{
    Sim.Answer = [](const TBytes& r) { return r; };
    auto* connection = Connect(3000);
    StartDevice();
    const TBytes frame = Sim.Message(TBytes(200, 0x33));
    const TBytes half(frame.begin(), frame.begin() + 12);
    // Opening the line purges what came before.
    ASSERT_TRUE(Pump.PumpUntil([&] {
        bool active = false;
        Testing::RunInWorker(Manager, [&] { active = Port->PortState() == vfhPortActive; });
        return active;
    }));
    if (GetParam().Medium == TMedium::Pty) {
        DeviceSends(half);
    } else {
        // From a stranger: the port listens on every interface.
        TLoopbackUdpPeer stray;
        stray.SendTo(UdpPort->BoundPort(), half);
    }
    const auto dropped = [&] {
        uint32_t n = 0;
        Testing::RunInWorker(Manager, [&] { n = Port->PartialFramesDropped(); });
        return n;
    };
    ASSERT_TRUE(Pump.PumpUntil([&] { return dropped() == 1; }));

    auto* task = new TTestRequestTask(connection, {0x46, 1, 2});
    ASSERT_EQ(Run(task), vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x46, 1, 2}));
    EXPECT_EQ(Sim.Requests().size(), 1u);  // answered at the first try
}

TEST_P(SimulatedLink, NamedFailuresOfTheDevice)
{
    auto* connection = Connect(300);
    StartDevice();
    // Noise around every reply is skipped.
    Sim.Mode = TSimulatedDevice::Failure::Garbage;
    EXPECT_EQ(Run(new TTestRequestTask(connection, {0x41})), vfhTaskSucceeded);
    // A lost first reply costs one retry.
    Sim.Mode = TSimulatedDevice::Failure::DropFirstReply;
    EXPECT_EQ(Run(new TTestRequestTask(connection, {0x42})), vfhTaskSucceeded);
    // A refusal is reported with the device's reason.
    Sim.Mode = TSimulatedDevice::Failure::Refuse;
    auto* refused = new TTestRequestTask(connection, {0x43});
    EXPECT_EQ(Run(refused), vfhTaskFailed);
    EXPECT_EQ(refused->ErrorCode(), vfhErrRefusal);
    // A silent device times out after the tries.
    Sim.Mode = TSimulatedDevice::Failure::Silent;
    auto* unanswered = new TTestRequestTask(connection, {0x44});
    EXPECT_EQ(Run(unanswered), vfhTaskFailed);
    EXPECT_EQ(unanswered->ErrorCode(), vfhErrTimeout);
    // Replies from another device never reach the task.
    Sim.Mode = TSimulatedDevice::Failure::WrongSender;
    auto* foreign = new TTestRequestTask(connection, {0x45});
    EXPECT_EQ(Run(foreign), vfhTaskFailed);
    EXPECT_EQ(foreign->ErrorCode(), vfhErrTimeout);
}

INSTANTIATE_TEST_SUITE_P(Native, SimulatedLink,
                         ::testing::Values(TLinkCase{TFraming::T53, TMedium::Pty}, TLinkCase{TFraming::T5B, TMedium::Pty},
                                           TLinkCase{TFraming::T54, TMedium::Pty}, TLinkCase{TFraming::TE1, TMedium::Pty},
                                           TLinkCase{TFraming::T53, TMedium::Udp}, TLinkCase{TFraming::T54, TMedium::Udp},
                                           TLinkCase{TFraming::TE1, TMedium::Udp}),
                         CaseName);

class SimulatedSerialLine : public SimulatedLink {};

// A reply that pauses inside its frame (a line carried over a network) is
// still read whole, at the first try, as long as the pause is shorter than
// the limit at which a partial frame is dropped.
TEST_P(SimulatedSerialLine, AReplyThatPausesInsideItsFrameGetsThrough)
{
    Sim.Answer = [](const TBytes& r) { return r; };
    auto* connection = Connect(2000);
    for (const int pauseMs : {60, 120}) {
        std::atomic<int> requests{0};
        Pty.StartResponder([&](const TBytes& bytes) {
            TBytes reply = Sim.Handle(bytes);
            if (reply.size() < 2) return reply;
            ++requests;
            const size_t half = reply.size() / 2;
            Pty.Write(TBytes(reply.begin(), reply.begin() + long(half)));
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            return TBytes(reply.begin() + long(half), reply.end());
        });
        auto* task = new TTestRequestTask(connection, {0x47, uint8_t(pauseMs), 2, 3, 4, 5, 6, 7, 8});
        EXPECT_EQ(Run(task), vfhTaskSucceeded) << pauseMs << " ms";
        EXPECT_EQ(task->Reply, (TBytes{0x47, uint8_t(pauseMs), 2, 3, 4, 5, 6, 7, 8})) << pauseMs << " ms";
        EXPECT_EQ(requests.load(), 1) << pauseMs << " ms: answered at the first try";
        Pty.StopResponder();
    }
}

INSTANTIATE_TEST_SUITE_P(Native, SimulatedSerialLine,
                         ::testing::Values(TLinkCase{TFraming::T53, TMedium::Pty}, TLinkCase{TFraming::T5B, TMedium::Pty},
                                           TLinkCase{TFraming::T54, TMedium::Pty}, TLinkCase{TFraming::TE1, TMedium::Pty}),
                         CaseName);

// A device that reaches the program over a TCP stream on the UDP port's
// number: the stream is bound to the connection by the first frame and parsed
// by the transport's connection parser from then on, in both directions.
class SimulatedStream : public SimulatedLink {};

TEST_P(SimulatedStream, StreamBoundToTheConnectionCarriesRequestsAndReplies)
{
    auto* connection = Connect(2000);
    // The port's number is published once the listener takes connections too.
    auto client = std::make_unique<TLoopbackTcpClient>(UdpPort->BoundPort());
    client->Send(Sim.Message({0x61}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Messages(connection).empty(); }));
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop) {
            const TBytes chunk = client->Receive(1, std::chrono::milliseconds(20));
            if (chunk.empty()) continue;
            const TBytes reply = Sim.Handle(chunk);
            if (!reply.empty()) client->Send(reply);
        }
    });
    auto* task = new TTestRequestTask(connection, {0x62, 1});
    const TVfhMcTaskState state = Run(task);
    stop = true;
    device.join();
    EXPECT_EQ(state, vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x62, 1}));
    EXPECT_EQ(Messages(connection), std::vector<TBytes>{{0x61}});
}

// Unbound streams and datagrams share the port's parsers, but a frame half
// sent over a stream is that stream's own: a datagram arriving meanwhile is
// read on its own, and the stream's next bytes finish its frame.
TEST_P(SimulatedStream, AStreamKeepsItsHalfFrameWhileADatagramIsRead)
{
    auto* connection = Connect(2000);
    TLoopbackTcpClient client(UdpPort->BoundPort());
    const TBytes datagram = Sim.Message({0x81});
    const TBytes streamed = Sim.Message({0x71, 0x72, 0x73});
    const size_t half = streamed.size() / 2;
    client.Send(TBytes(streamed.begin(), streamed.begin() + long(half)));
    const auto kept = [&] {
        size_t n = 0;
        Testing::RunInWorker(Manager, [&] { n = UdpPort->StreamsWithPartialFrames(); });
        return n;
    };
    ASSERT_TRUE(Pump.PumpUntil([&] { return kept() == 1; }));
    DeviceSends(datagram);
    ASSERT_TRUE(Pump.PumpUntil([&] { return Messages(connection).size() == 1; }));
    client.Send(TBytes(streamed.begin() + long(half), streamed.end()));
    ASSERT_TRUE(Pump.PumpUntil([&] { return Messages(connection).size() == 2; }));
    EXPECT_EQ(Messages(connection), (std::vector<TBytes>{{0x81}, {0x71, 0x72, 0x73}}));
    EXPECT_EQ(kept(), 0u);
}

// The serial line's rule on a bound stream: half a frame and then a pause
// is dropped, so the reply to the next request is read at the first try.
TEST_P(SimulatedStream, HalfAFrameOnTheBoundStreamThenSilenceCostsTheNextRequestNothing)
{
    auto* connection = Connect(3000);
    TLoopbackTcpClient client(UdpPort->BoundPort());
    client.Send(Sim.Message({0x61}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Messages(connection).empty(); }));
    const TBytes frame = Sim.Message(TBytes(200, 0x33));
    client.Send(TBytes(frame.begin(), frame.begin() + 12));
    const auto dropped = [&] {
        uint32_t n = 0;
        Testing::RunInWorker(Manager, [&] { n = Port->PartialFramesDropped(); });
        return n;
    };
    ASSERT_TRUE(Pump.PumpUntil([&] { return dropped() == 1; }));

    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::thread device([&] {
        while (!stop) {
            const TBytes chunk = client.Receive(1, std::chrono::milliseconds(20));
            if (chunk.empty()) continue;
            const TBytes reply = Sim.Handle(chunk);
            if (reply.empty()) continue;
            ++requests;
            client.Send(reply);
        }
    });
    auto* task = new TTestRequestTask(connection, {0x46, 1, 2});
    const TVfhMcTaskState state = Run(task);
    stop = true;
    device.join();
    EXPECT_EQ(state, vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x46, 1, 2}));
    EXPECT_EQ(requests.load(), 1) << "answered at the first try";
}

INSTANTIATE_TEST_SUITE_P(Native, SimulatedStream,
                         ::testing::Values(TLinkCase{TFraming::T53, TMedium::Udp}, TLinkCase{TFraming::T54, TMedium::Udp},
                                           TLinkCase{TFraming::TE1, TMedium::Udp}),
                         CaseName);
