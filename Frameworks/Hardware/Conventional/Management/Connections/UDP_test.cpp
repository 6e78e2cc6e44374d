/*
 * Checks a UDP port and its connections against real sockets on loopback. The fixture opens a port
 * on a number the system picks, and its subscriptions record finished jobs, peer changes and
 * refused senders. A test calls Connect, which waits for the bound number, then lets a UDP peer or
 * a TCP client talk to that number and pumps until the expected record appears. State that belongs
 * to the worker, such as the bound socket and the received messages, is read through InWorker.
 */
#include "Frameworks/Hardware/Conventional/Management/Connections/UDP.h"

#include <gtest/gtest.h>

#include <map>

#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"

#include "Testing/LoopbackPeers.h"
#include "Testing/WorkerCall.h"
#include "Testing/MainThreadPump.h"
#include "Testing/MemoryMedium.h"
#include "Testing/JobRun.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t Localhost = VfhIPv4Address(127, 0, 0, 1);
// Another loopback address, never contacted.
constexpr uint32_t Elsewhere = VfhIPv4Address(127, 0, 0, 2);

// The transport is built with 1, the same number the tests pass to TestFrame.
class TTestUdpConnection : public TVfhMcConnectionUDP {
    VEK_CLASS(TTestUdpConnection, TVfhMcConnectionUDP)
public:
    TTestUdpConnection(TVfhMcPortUDP* port, TVfhMcDevice* device, uint32_t address, uint16_t peerPort)
        : TVfhMcConnectionUDP(port, device, new TTestTransport(1), new TTestCommand, 0, address, peerPort)
    {
        // Replaces the 7000 ms the base constructor sets, so a lost reply fails the test sooner.
        SetReplyTimeout(2000);
    }
    TTestCommand* TestCommand() const { return static_cast<TTestCommand*>(Command()); }
};

struct UDPTest : ::testing::Test {
    TMainThreadPump Pump;
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    struct TChange {
        uint32_t PeerAddress;
        uint16_t PeerPort;
        bool Outgoing;
    };
    std::vector<TChange> Changed;
    // Pairs of the expected address and the sender's address, in that order.
    std::vector<std::pair<uint32_t, uint32_t>> Sabotage;
    TVfhMcDevice* Device = nullptr;
    TVfhMcPortUDP* Port = nullptr;

    // Last: subscribers above must outlive the manager's shutdown.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
        Subscriptions.push_back(
            Manager.SubscribeScoped<TVfhMcEventConnectionUDPChanged>([this](TVfhMcEventConnectionUDPChanged& e) {
                Changed.push_back({e.PeerAddress, e.PeerPort, e.Outgoing});
            }));
        Subscriptions.push_back(
            Manager.SubscribeScoped<TVfhMcEventConnectionUDPSabotage>([this](TVfhMcEventConnectionUDPSabotage& e) {
                Sabotage.emplace_back(e.ExpectedAddress, e.SenderAddress);
            }));
        Device = McNew<TVfhMcDevice>(&Manager);
        // Port number 0 avoids clashes with numbers already in use on the machine; tests ask
        // BoundPort for the real one.
        Port = new TVfhMcPortUDP(&Manager, 0);
        // Must come before Register, because Open hands the value to the listener when it creates
        // it. The default of 60 seconds would outlast the 5 second wait in the idle test.
        Port->SetTcpIdleTimeout(100);
        Port->Register();
    }
    void TearDown() override { SetJobDiagnosticWriter(nullptr); }

    TTestUdpConnection* Connect(uint32_t address, uint16_t peerPort)
    {
        auto* c = McNew<TTestUdpConnection>(Port, Device, address, peerPort);
        // BoundPort stays 0 until both the socket and the listener are ready, so a test may use
        // either as soon as this returns.
        EXPECT_TRUE(Pump.PumpUntil([&] { return Port->BoundPort() != 0; }));
        return c;
    }

    TVfhMcTaskState Run(TVfhMcTask* task) { return Testing::RunJob(Manager, Pump, Finished, task); }

    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
};

TPeerBytes Echo(const TPeerBytes& datagram) { return EchoReplyFor(datagram); }

} // namespace

TEST_F(UDPTest, RequestAndReplyRoundTripToAFixedPeer)
{
    TLoopbackUdpPeer peer;
    peer.StartResponder(Echo);
    auto* connection = Connect(Localhost, peer.Port());
    EXPECT_TRUE(connection->Outgoing());
    for (int i = 0; i < 3; ++i) {
        // The changing second byte tells the rounds apart: a late reply to an earlier request
        // would not match.
        auto* task = new TTestRequestTask(connection, {0x30, uint8_t(i)});
        ASSERT_EQ(Run(task), vfhTaskSucceeded);
        EXPECT_EQ(task->Reply, (TBytes{0x30, uint8_t(i)}));
    }
}

// The address is held as the address editor keeps it, first octet in the
// lowest byte: a device on 127.1.2.3 (3.2.1.127 backwards) is the one
// reached, its replies are taken, and a sender elsewhere is refused by the
// same number.
TEST_F(UDPTest, APeerWhoseAddressReadsDifferentlyBackwardsIsReachedAndHeard)
{
    TLoopbackUdpPeer device("127.1.2.3");
    device.StartResponder(Echo);
    auto* connection = Connect(VfhIPv4Address(127, 1, 2, 3), device.Port());
    auto* task = new TTestRequestTask(connection, {0x32, 1});
    ASSERT_EQ(Run(task), vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x32, 1}));
    EXPECT_TRUE(Sabotage.empty());

    TLoopbackUdpPeer other("127.0.0.1");
    other.SendTo(Port->BoundPort(), TestFrame(1, {0x59}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Sabotage.empty(); }));
    EXPECT_EQ(Sabotage[0], std::make_pair(VfhIPv4Address(127, 1, 2, 3), Localhost));
    EXPECT_EQ(VfhIPv4Text(Sabotage[0].first), "127.1.2.3");
}

TEST_F(UDPTest, ConnectionWithoutAddressLearnsTheSenderAndPostsAChange)
{
    TLoopbackUdpPeer peer;
    auto* connection = Connect(0, 0);
    // With neither address nor port known, outgoing stays off until a frame has been accepted.
    EXPECT_FALSE(connection->Outgoing());
    peer.SendTo(Port->BoundPort(), TestFrame(1, {0x55}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Changed.empty(); }));
    EXPECT_EQ(Changed[0].PeerAddress, Localhost);
    EXPECT_EQ(Changed[0].PeerPort, peer.Port());
    EXPECT_TRUE(Changed[0].Outgoing);
    InWorker([&] { EXPECT_EQ(connection->TestCommand()->Messages, std::vector<TBytes>{{0x55}}); });
    // Requests now go to the learned peer.
    peer.StartResponder(Echo);
    ASSERT_EQ(Run(new TTestRequestTask(connection, {0x31})), vfhTaskSucceeded);
    // A second sender with another port: the port is learned again, the address stays.
    peer.StopResponder();
    TLoopbackUdpPeer other;
    other.SendTo(Port->BoundPort(), TestFrame(1, {0x56}));
    // The request and reply in between add no entry, since they come from the peer already learned
    // and outgoing is already on. The second entry is therefore the other sender's.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Changed.size() == 2; }));
    EXPECT_EQ(Changed[1].PeerPort, other.Port());
    EXPECT_TRUE(Sabotage.empty());
}

TEST_F(UDPTest, FixedPortIsKeptWhenTheSenderUsesAnother)
{
    TLoopbackUdpPeer peer;
    auto* connection = Connect(Localhost, 40000);
    peer.SendTo(Port->BoundPort(), TestFrame(1, {0x57}));
    // An accepted frame that teaches nothing posts no change, so there is no event to wait for and
    // the command's messages are polled in the worker.
    ASSERT_TRUE(Pump.PumpUntil([&] {
        bool got = false;
        InWorker([&] { got = !connection->TestCommand()->Messages.empty(); });
        return got;
    }));
    EXPECT_EQ(connection->PeerPort(), 40000);
    EXPECT_TRUE(Changed.empty()); // nothing learned, outgoing was already set
}

TEST_F(UDPTest, FrameFromAForeignAddressOnAFixedConnectionIsRefused)
{
    TLoopbackUdpPeer peer;
    auto* connection = Connect(Elsewhere, 5000);
    peer.SendTo(Port->BoundPort(), TestFrame(1, {0x58}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Sabotage.empty(); }));
    EXPECT_EQ(Sabotage[0], std::make_pair(Elsewhere, Localhost));
    // AcceptIncoming returned false, so the frame's content must not have reached the command.
    InWorker([&] { EXPECT_TRUE(connection->TestCommand()->Messages.empty()); });
}

TEST_F(UDPTest, DeviceSpeakingOverTcpGetsItsRepliesOnTheStream)
{
    auto* connection = Connect(0, 0);
    TLoopbackTcpClient client(Port->BoundPort());
    // No datagram ever came: the stream's own peer is what the frame is checked against.
    client.Send(TestFrame(1, {0x60}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Changed.empty() && Changed.back().PeerAddress == Localhost; }));
    EXPECT_TRUE(Changed.back().Outgoing);
    EXPECT_EQ(Changed.back().PeerPort, 0); // a stream's port is no datagram port
    InWorker([&] { EXPECT_NE(connection->BoundSocket(), nullptr); });

    auto* task = new TTestRequestTask(connection, {0x61, 7});
    // The job is created by hand instead of through Run, because the test has to play the device
    // between the request and the reply, before the job can finish.
    TVfhMcJob* job = McNew<TVfhMcJob>(&Manager, task);
    const TPeerBytes request = client.Receive(TestFrame(1, {0x61, 7}).size());
    EXPECT_EQ(request, TestFrame(1, {0x61, 7}));
    // The last byte is 8 where the request had 7, so the reply checked below cannot be the request
    // itself.
    client.Send(TestFrame(1, {0x61, 8}));
    ASSERT_TRUE(Pump.PumpUntil([&] { return Finished.count(job) > 0; }));
    EXPECT_EQ(Finished[job], vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x61, 8}));

    // The device hangs up: the binding goes and outgoing is cleared.
    client.Close();
    // SocketClosed clears the binding before it turns outgoing off, so once this change is seen
    // the socket pointer is already null.
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Changed.back().Outgoing; }));
    InWorker([&] { EXPECT_EQ(connection->BoundSocket(), nullptr); });
}

TEST_F(UDPTest, AcceptedStreamThatNeverBindsIsClosedWhenIdle)
{
    // The connection itself takes no part; the call is here to wait until the port is open.
    Connect(Elsewhere, 5000);
    TLoopbackTcpClient client(Port->BoundPort());
    client.Send({0x01, 0x02}); // no frame: nothing binds
    // The limit is far above the 100 ms idle time set in SetUp, which leaves room for a slow
    // machine.
    EXPECT_TRUE(client.WaitClosed(5s));
    InWorker([&] { EXPECT_EQ(Port->Server()->UnboundCount(), 0u); });
}
