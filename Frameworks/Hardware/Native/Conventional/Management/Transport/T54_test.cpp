/*
 * Runs the 0x54 transport against a simulated device on an in-memory port, checking frame layout,
 * request matching, key learning, mismatch reports, device announcement and key finalization. A
 * frame received by the port is deciphered and ends up as the reply of a waiting task, as a
 * message at the connection's command layer, or as a posted event. Port and transport state is
 * inspected inside worker calls, whereas posted events reach the fixture's handlers through the
 * pump, so a test settles first and then looks at what was recorded.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/JobRun.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

// A second key that differs from the one the simulator uses, built by formula: byte 0 is 0xC3,
// byte 1 is 0xC3 ^ 29 = 0xDE. From index 9 on the product exceeds 255 and the cast keeps its low
// byte.
const TVfhGostKey OtherKey = [] {
    TVfhGostKey k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(0xC3 ^ (i * 29));
    return k;
}();

// Member order matters here: the recording containers and the simulator are declared before the
// manager and so outlive it, which keeps the references held by handlers and by the port's
// responder valid while the manager shuts down.
struct T54Test : ::testing::Test {
    TMainThreadPump Pump;
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    std::vector<std::pair<uint8_t, TVfhT54McKey*>> Changed;
    std::vector<std::pair<uint8_t, uint8_t>> BusSabotage;
    std::vector<std::pair<TVfhT54McKey*, TVfhT54McKey*>> KeySabotage;
    std::vector<TVfhNativeSerial> Announced;
    std::vector<TVfhNativeSerial> SerialChanges;
    TMemoryPort* Port = nullptr;
    TSimulatedDevice Sim{TSimulatedDevice::Framing::T54};
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
        // The handlers copy the fields out of the event, so the tests compare plain values after
        // the event itself is gone.
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhT54McEventProtocolChanged>(
            [this](TVfhT54McEventProtocolChanged& e) { Changed.emplace_back(e.BusId, e.Key); }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhT54McEventProtocolSabotageBusId>(
            [this](TVfhT54McEventProtocolSabotageBusId& e) { BusSabotage.emplace_back(e.OwnBusId, e.ReceivedBusId); }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhT54McEventProtocolSabotageKey>(
            [this](TVfhT54McEventProtocolSabotageKey& e) { KeySabotage.emplace_back(e.OwnKey, e.ReceivedKey); }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhNativeMcEventDeviceAnnounce>(
            [this](TVfhNativeMcEventDeviceAnnounce& e) { Announced.push_back(e.Record.Serial); }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhNativeMcEventDeviceSerialChanged>(
            [this](TVfhNativeMcEventDeviceSerialChanged& e) { SerialChanges.push_back(e.Serial); }));
        Port = McNew<TMemoryPort>(&Manager);
        // Matches the bus id 3 that most tests give to Connect; a test that wants a mismatch
        // changes it afterwards.
        Sim.BusAddress = 3;
    }
    // The diagnostic writer is set by a free function, not on the manager, so it would stay in
    // place for later tests if it were not cleared here.
    void TearDown() override { SetJobDiagnosticWriter(nullptr); }

    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
    TVfhMcTaskState Run(TVfhMcTask* task) { return Testing::RunJob(Manager, Pump, Finished, task); }
    // Lets posted events reach the owner.
    void Settle() { Testing::Settle(Manager, Pump); }
    // Feeds whatever the transport sends to the simulator and puts the answer straight back into
    // the port. The responder is installed from the worker because that is where the port is used.
    void AnswerWithSimulator()
    {
        InWorker([&] { Port->Responder = [&](TMemoryPort& p, const TBytes& frame) { p.Receive(Sim.Handle(frame)); }; });
    }
    // A null key or bus id 0x7E makes the transport learn that value from received frames; other
    // values are fixed and a differing frame is reported.
    TNativeTestConnection* Connect(TVfhMcDevice* device, TVfhT54McKey* key, uint8_t bus)
    {
        return McNew<TNativeTestConnection>(Port, device, new TVfhT54McProtocol(key, bus, 1024));
    }
};

} // namespace

TEST_F(T54Test, FramesFitTheirSizeAndSmallPayloadsFitOneBlock)
{
    auto* key = McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    TVfhT54McProtocol protocol(key, 3, 1024);
    // A 1024-byte frame leaves 1010 for the body after the 14 bytes of header and trailer. With up
    // to 7 padding bytes set aside, 1003 bytes hold 125 whole blocks: 5 + 124 * 7 = 873 stream
    // bytes, less the CRC-16, gives 871.
    EXPECT_EQ(protocol.GetMaxPayload(), 871u);
    // The same sum with an odd size: 1105 - 14 - 7 = 1084 holds 135 blocks, so 5 + 134 * 7 - 2 =
    // 941.
    EXPECT_EQ(TVfhT54McProtocol(key, 3, 1105).GetMaxPayload(), 941u);
    std::vector<uint8_t> payload(1000, 0x5A);
    uint8_t frame[2048];
    // 3 and 4 lie on either side of the first block's capacity: 3 payload bytes plus 2 CRC bytes
    // fill its 5 stream bytes, while 4 need a second block. 871 is the largest payload for this
    // frame size.
    for (uint32_t n : {0u, 1u, 3u, 4u, 10u, 871u}) {
        for (int i = 0; i < 20; ++i) { // padding is random
            uint32_t length = sizeof frame;
            ASSERT_TRUE(protocol.Wrap(payload.data(), n, frame, length, TVfhMcProtocolTransport::wkRequest));
            const uint32_t body = LoadLE16(frame + 8);
            EXPECT_EQ(length, body + 14);
            EXPECT_LE(length, 1024u);
            if (n <= 3) {
                // Masking the low three bits removes the 0 to 7 padding bytes, which leaves the
                // enciphered length of one block.
                EXPECT_EQ(body & ~7u, 8u) << n;
            }
            EXPECT_EQ(frame[0], 0x54);
            EXPECT_EQ(frame[1], 3);
            EXPECT_EQ(frame[2], 0x7F);
            EXPECT_EQ(frame[3], 0x81);
        }
    }
    // Requests count up; nothing can be sent without a bus id or a key.
    uint32_t length = sizeof frame;
    ASSERT_TRUE(protocol.Wrap(payload.data(), 1, frame, length, TVfhMcProtocolTransport::wkRequest));
    // Read before the next Wrap, which writes into the same buffer.
    const uint32_t counter = LoadLE32(frame + 4);
    length = sizeof frame;
    ASSERT_TRUE(protocol.Wrap(payload.data(), 1, frame, length, TVfhMcProtocolTransport::wkRequest));
    EXPECT_EQ(LoadLE32(frame + 4), counter + 1);
    // Wrap takes the room in the buffer through this variable and returns the frame length in it,
    // so it is set anew; the refusal below is then due to the missing key and not to a short
    // buffer.
    length = sizeof frame;
    EXPECT_FALSE(TVfhT54McProtocol(nullptr, 3, 1024).Wrap(payload.data(), 1, frame, length,
                                                          TVfhMcProtocolTransport::wkRequest));
    EXPECT_FALSE(TVfhT54McProtocol(key, 0x7E, 1024).Wrap(payload.data(), 1, frame, length,
                                                         TVfhMcProtocolTransport::wkRequest));
    length = 1024;
    // 1000 payload bytes and their CRC need 144 blocks, 1152 bytes, which cannot fit into 1024.
    EXPECT_FALSE(protocol.Wrap(payload.data(), 1000, frame, length, TVfhMcProtocolTransport::wkRequest));
}

TEST_F(T54Test, RequestIsAnsweredByTheDevice)
{
    auto* key = McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, key, 3);
    // The extra byte shows that the reply really is the device's answer and not the request
    // reflected by the port.
    Sim.Answer = [](const TBytes& r) {
        TBytes a = r;
        a.push_back(0x99);
        return a;
    };
    AnswerWithSimulator();
    auto* task = new TTestRequestTask(connection, {0x10, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(Run(task), vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x10, 1, 2, 3, 4, 5, 6, 7, 8, 0x99}));
    EXPECT_EQ(Sim.Requests(), (std::vector<TBytes>{{0x10, 1, 2, 3, 4, 5, 6, 7, 8}}));
    // A device message (any other counter) goes to the command layer.
    InWorker([&] {
        Port->Receive(Sim.Message({0x42}));
        EXPECT_EQ(connection->TestCommand()->Messages, std::vector<TBytes>{{0x42}});
    });
    // Without this the checks for empty lists would pass even if an event had been posted but not
    // yet handled.
    Settle();
    EXPECT_TRUE(Changed.empty());
    EXPECT_TRUE(BusSabotage.empty());
}

// A frame is the reply only when it carries the pending request's counter: a
// device message that arrives first goes to the command layer, and the reply
// after it still reaches the request.
TEST_F(T54Test, AMessageArrivingWhileARequestWaitsIsNoReply)
{
    auto* key = McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, key, 3);
    InWorker([&] {
        Port->Responder = [&](TMemoryPort& p, const TBytes& frame) {
            // It even starts like the reply would.
            p.Receive(Sim.Message({0x10, 0x99}));
            p.Receive(Sim.Handle(frame));
        };
    });
    auto* task = new TTestRequestTask(connection, {0x10, 7});
    EXPECT_EQ(Run(task), vfhTaskSucceeded);
    EXPECT_EQ(task->Reply, (TBytes{0x10, 7}));
    InWorker([&] { EXPECT_EQ(connection->TestCommand()->Messages, (std::vector<TBytes>{{0x10, 0x99}})); });
}

TEST_F(T54Test, KeyIsLearnedFromTheKeyThatDeciphers)
{
    auto* programKey = McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    // Being tried first, this key has to fail on the simulator's frame before the older one is
    // reached, so the test also covers a wrong key being rejected.
    auto* newer = McNew<TVfhT54McKey>(&Manager, OtherKey); // tried first
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, nullptr, 3);
    InWorker([&] {
        Port->Receive(Sim.Message({1}));
        // The second message finds the key already learned, so the list of changes below still
        // holds a single entry.
        Port->Receive(Sim.Message({2}));
        EXPECT_EQ(connection->TestCommand()->Messages, (std::vector<TBytes>{{1}, {2}}));
        auto* t = static_cast<TVfhT54McProtocol*>(connection->Transport());
        EXPECT_EQ(t->Key(), programKey);
        EXPECT_EQ(programKey->Transports().size(), 1u);
        EXPECT_TRUE(newer->Transports().empty());
    });
    Settle();
    EXPECT_EQ(Changed, (std::vector<std::pair<uint8_t, TVfhT54McKey*>>{{3, programKey}}));
    EXPECT_TRUE(KeySabotage.empty());
}

TEST_F(T54Test, MismatchesOnFixedTransportsAreReportedAndStillDelivered)
{
    auto* programKey = McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    auto* other = McNew<TVfhT54McKey>(&Manager, OtherKey);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    // Both the key and the bus id are given and both differ from what the device uses, so a single
    // frame has to raise two separate reports.
    auto* connection = Connect(device, other, 3);
    Sim.BusAddress = 5;
    InWorker([&] {
        Port->Receive(Sim.Message({7}));
        EXPECT_EQ(connection->TestCommand()->Messages, std::vector<TBytes>{{7}});
        auto* t = static_cast<TVfhT54McProtocol*>(connection->Transport());
        // A report does not teach the transport anything: its own bus id and key stay as they were
        // configured.
        EXPECT_EQ(t->BusId(), 3);
        EXPECT_EQ(t->Key(), other);
    });
    Settle();
    EXPECT_EQ(BusSabotage, (std::vector<std::pair<uint8_t, uint8_t>>{{3, 5}}));
    EXPECT_EQ(KeySabotage, (std::vector<std::pair<TVfhT54McKey*, TVfhT54McKey*>>{{other, programKey}}));
    EXPECT_TRUE(Changed.empty());
}

TEST_F(T54Test, UnknownDevicesAreAnnouncedOrAdoptedByAnUnidentifiedConnection)
{
    McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    auto* known = McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial{9, 9, 9, 9, 9, 9}, 1);
    // Bus id and key are open, but the device has a serial of its own, so a frame from another
    // serial must not be taken over by this connection.
    auto* fixed = Connect(known, nullptr, 0x7E);
    InWorker([&] { Port->Receive(Sim.Message({1})); });
    Settle();
    EXPECT_EQ(Announced, std::vector<TVfhNativeSerial>{Sim.Serial});
    InWorker([&] { EXPECT_TRUE(fixed->TestCommand()->Messages.empty()); });

    // An unidentified connection is active only on a port where no connection has identity.
    fixed->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] {
        bool gone = false;
        InWorker([&] { gone = Port->Connections().empty(); });
        return gone;
    }));
    auto* blank = McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial{}, 1);
    auto* open = Connect(blank, nullptr, 0x7E);
    // A frame claiming the serial "none" takes nothing over.
    TSimulatedDevice nobody(TSimulatedDevice::Framing::T54);
    nobody.Serial = {};
    InWorker([&] {
        Port->Receive(nobody.Message({2}));
        EXPECT_TRUE(open->TestCommand()->Messages.empty());
        Port->Receive(Sim.Message({3}));
        EXPECT_EQ(open->TestCommand()->Messages, std::vector<TBytes>{{3}});
        // Adoption gives the blank device the sender's serial, which is why a lookup by that
        // serial now finds it.
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(blank->DeviceManager(), Sim.Serial), blank);
        // Now identified: a frame of another unknown device is only announced.
        TSimulatedDevice stranger(TSimulatedDevice::Framing::T54);
        stranger.Serial = {4, 4, 4, 4, 4, 4};
        Port->Receive(stranger.Message({4}));
        EXPECT_EQ(open->TestCommand()->Messages.size(), 1u);
    });
    Settle();
    EXPECT_EQ(SerialChanges, std::vector<TVfhNativeSerial>{Sim.Serial});
    // One announcement from the first part and one from the stranger; the frame with the zero
    // serial was neither adopted nor announced.
    EXPECT_EQ(Announced.size(), 2u);
}

TEST_F(T54Test, DamagedFramesAreDropped)
{
    McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, nullptr, 3);
    InWorker([&] {
        const TBytes good = Sim.Message({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // Bytes 3 and 9 are covered by the header CRC, and the flipped bit in byte 9 also adds
        // 16384 to the body length. Ten payload bytes make a stream of 19, thus 24 enciphered
        // bytes from offset 12, so 13 and 20 hit the first and second block. The last byte belongs
        // to the body CRC.
        for (size_t at : {size_t(3), size_t(9), size_t(13), size_t(20), good.size() - 1}) {
            TBytes bad = good;
            bad[at] ^= 0x40;
            Port->Receive(bad);
        }
        TBytes cut(good.begin(), good.end() - 5);
        Port->Receive(cut);
        Port->Receive(good); // the cut frame's tail never joins the next frame
        EXPECT_EQ(connection->TestCommand()->Messages, (std::vector<TBytes>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));
    });
}

TEST_F(T54Test, FinalizingAKeyFinalizesTheConnectionsThatUseIt)
{
    auto* key = McNew<TVfhT54McKey>(&Manager, VfhGostKeyT54);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    Connect(device, key, 3);
    InWorker([&] { EXPECT_EQ(key->Transports().size(), 1u); });
    key->Finalize();
    // The port's parser list has to empty too: the frame parser is shared by the 0x54 transports
    // of a port and must go with the last of them.
    ASSERT_TRUE(Pump.PumpUntil([&] {
        bool gone = false;
        InWorker([&] { gone = Port->Connections().empty() && Port->Parsers().empty(); });
        return gone;
    }));
}
