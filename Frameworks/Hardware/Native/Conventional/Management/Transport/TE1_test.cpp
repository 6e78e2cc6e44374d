/*
 * Runs the 0xE1 transport against an in-memory port and a simulated device, and checks what it
 * delivers, what it sends back and which events it raises. Bytes go in through Port->Receive;
 * accepted messages appear in the connection's test command, while finished jobs, key changes,
 * foreign keys or serials and announcements arrive as manager events and are stored in the
 * fixture's lists. Tests work on the port and the connected transport inside InWorker, and let
 * Settle, Run or the pump finish before they read those lists. AnswerWithSimulator closes the loop
 * when the device has to reply by itself.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/TE1.h"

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

// A second key, so that a test can tell a key change or a foreign key from VfhGostKeyTE1. The
// bytes run 0x5C, 0x69, 0x76 and so on in steps of 13, and the cast keeps them modulo 256.
const TVfhGostKey NewKey = [] {
    TVfhGostKey k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(0x5C + i * 13);
    return k;
}();

// The lists are declared before Manager and Subscriptions. Members are destroyed in reverse order,
// so the handlers that write to the lists through this are gone before the lists are.
struct TE1Test : ::testing::Test {
    TMainThreadPump Pump;
    // Holds the latest finish state of a job; a job without an entry has raised no finish event
    // yet.
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    std::vector<TVfhTE1McKey*> Changed;
    // The current key comes first, the key the packet was received under second.
    std::vector<std::pair<TVfhTE1McKey*, TVfhTE1McKey*>> KeySabotage;
    // The serial of the connection's device comes first, the received one second.
    std::vector<std::pair<TVfhNativeSerial, TVfhNativeSerial>> SerialSabotage;
    std::vector<TVfhNativeMcDeviceAnnouncement> Announced;
    TMemoryPort* Port = nullptr;
    TSimulatedDevice Sim{TSimulatedDevice::Framing::TE1};
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        // The writer is set through a free function and not on Manager, so it would stay in place
        // after the test if TearDown did not put null back.
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhTE1McEventProtocolChanged>(
            [this](TVfhTE1McEventProtocolChanged& e) { Changed.push_back(e.Key); }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhTE1McEventProtocolSabotageKey>(
            [this](TVfhTE1McEventProtocolSabotageKey& e) { KeySabotage.emplace_back(e.CurrentKey, e.ReceivedKey); }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhTE1McEventProtocolSabotageSerial>(
            [this](TVfhTE1McEventProtocolSabotageSerial& e) {
                SerialSabotage.emplace_back(e.DeviceSerial, e.ReceivedSerial);
            }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhNativeMcEventDeviceAnnounce>(
            [this](TVfhNativeMcEventDeviceAnnounce& e) { Announced.push_back(e.Record); }));
        Port = McNew<TMemoryPort>(&Manager);
    }
    void TearDown() override { SetJobDiagnosticWriter(nullptr); }

    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
    TVfhMcTaskState Run(TVfhMcTask* task) { return Testing::RunJob(Manager, Pump, Finished, task); }
    void Settle() { Testing::Settle(Manager, Pump); }
    // Frames the program sent reach the simulated device, whose answers come back.
    void AnswerWithSimulator()
    {
        // The reply is fed to Receive within the same call that sent the frame. The stored
        // function reaches Sim through this and holds no local of this method, so it can be called
        // after the method has returned.
        InWorker([&] { Port->Responder = [&](TMemoryPort& p, const TBytes& frame) { p.Receive(Sim.Handle(frame)); }; });
    }
    // The transport takes the simulator's FirstId and CommunicatorId, so packets from Sim match
    // it; 1105 is the largest frame it may build. A secondId of 255 makes a transport that still
    // has to learn its ids.
    TNativeTestConnection* Connect(TVfhMcDevice* device, std::vector<TVfhTE1McKey*> keys, uint8_t secondId = 1)
    {
        return McNew<TNativeTestConnection>(
            Port, device, new TVfhTE1McProtocol(keys, secondId, Sim.FirstId, Sim.CommunicatorId, 1105));
    }
    // The cast is unchecked: it holds for connections made by Connect, which gives them this
    // transport.
    TVfhTE1McProtocol* Transport(TNativeTestConnection* c) { return static_cast<TVfhTE1McProtocol*>(c->Transport()); }
};

} // namespace

TEST_F(TE1Test, RequestIsAnsweredAndSizesHold)
{
    auto* key = McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    // The null and the repeated key are deliberate: the Keys() check further down expects them to
    // be dropped, leaving one entry.
    auto* connection = Connect(device, {key, nullptr, key});
    // The payload is not the frame size less a fixed amount: 1105 - 1022 = 83, but 100 - 76 = 24.
    EXPECT_EQ(TVfhTE1McProtocol({}, 1, 0, 0, 1105).GetMaxPayload(), 1022u);
    EXPECT_EQ(TVfhTE1McProtocol({}, 1, 0, 0, 100).GetMaxPayload(), 76u);
    uint8_t frame[2048];
    uint32_t length = sizeof frame;
    // A transport with neither keys nor a connection cannot wrap even one byte and has to say so
    // by returning false.
    EXPECT_FALSE(TVfhTE1McProtocol({}, 1, 0, 0, 1105).Wrap(frame, 1, frame, length, TVfhMcProtocolTransport::wkRequest));

    AnswerWithSimulator();
    // The reply repeats the request's first byte and adds 0x77, so a request 0x31, 0x00 comes back
    // as 0x31, 0x77.
    Sim.Answer = [](const TBytes& r) { return TBytes{r[0], 0x77}; };
    for (int i = 0; i < 2; ++i) {
        auto* task = new TTestRequestTask(connection, {0x31, uint8_t(i)});
        EXPECT_EQ(Run(task), vfhTaskSucceeded);
        EXPECT_EQ(task->Reply, (TBytes{0x31, 0x77}));
    }
    // Requests are numbered 0, 2, ...
    EXPECT_EQ(Sim.PacketsSeen(), (std::vector<std::pair<uint8_t, uint32_t>>{{1, 0}, {1, 2}}));
    InWorker([&] {
        EXPECT_EQ(Transport(connection)->Keys().size(), 1u);
        std::vector<uint8_t> big(1022, 1);
        // Wrap reads the buffer's capacity from n and writes the frame's length to it, which is
        // why n is set again before the second call.
        uint32_t n = sizeof frame;
        // ASSERT_TRUE leaves just the lambda when it fails, not the whole test. 1022 bytes are the
        // largest payload for this frame size, and 1023 must be refused.
        ASSERT_TRUE(Transport(connection)->Wrap(big.data(), 1022, frame, n, TVfhMcProtocolTransport::wkRequest));
        EXPECT_LE(n, 1105u);
        n = sizeof frame;
        EXPECT_FALSE(Transport(connection)->Wrap(big.data(), 1023, frame, n, TVfhMcProtocolTransport::wkRequest));
    });
}

TEST_F(TE1Test, DevicePacketIdsAreKeptInSequence)
{
    auto* key = McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, {key});
    TBytes replayed;
    InWorker([&] {
        // The packet is kept because the same bytes, with the same id, are to be received twice.
        replayed = Sim.Message({0x01});
        Port->Receive(replayed);                                 // id 1: expected
        Port->Receive(replayed);                                 // id 1 again: the packet before, ignored quietly
        // Built by hand, since Message would number it in sequence. Its content 0x09 must not
        // reach the test command.
        Port->Receive(Sim.Packet(1, 9, TSimulatedDevice::Record(2, {Sim.CommunicatorId, 0x09}))); // out of sequence
        EXPECT_EQ(connection->TestCommand()->Messages, std::vector<TBytes>{{0x01}});
    });
    Settle();
    const auto sent = Port->SentFrames();
    // One frame in all: neither the expected packet nor its repetition made the transport send
    // anything, the id out of sequence did.
    ASSERT_EQ(sent.size(), 1u);
    TBytes all;
    for (const TBytes& f : sent) all.insert(all.end(), f.begin(), f.end());
    // No responder is installed in this test, so the sent frames are handed to the simulator here;
    // from them it learns the synchronisation value its next messages use.
    Sim.Handle(all);
    const auto syncs = Sim.Synchronisations();
    ASSERT_EQ(syncs.size(), 1u);
    // The value is even and below 0x80000000, so the additions of 2 that follow stay far from the
    // end of 32 bits.
    EXPECT_EQ(syncs[0] % 2, 0u);
    EXPECT_LT(syncs[0], 0x80000000u);
    EXPECT_EQ(Sim.PacketsSeen().back(), (std::pair<uint8_t, uint32_t>{3, 10})); // id = received id + 1
    InWorker([&] {
        EXPECT_EQ(Transport(connection)->SynchronizationValue(), syncs[0]);
        Port->Receive(Sim.Message({0x02})); // continues with the synchronisation value
        Port->Receive(Sim.Message({0x03}));
        EXPECT_EQ(connection->TestCommand()->Messages, (std::vector<TBytes>{{0x01}, {0x02}, {0x03}}));
        // An accepted message moves the expected id on by 2. With a synchronisation value of 100
        // the two messages take it to 104.
        EXPECT_EQ(Transport(connection)->ExpectedId(), syncs[0] + 4);
        // Once the device has used the value it goes back to 1, which is odd and so cannot be
        // taken for a pending value.
        EXPECT_EQ(Transport(connection)->SynchronizationValue(), 1u);
    });
}

TEST_F(TE1Test, ConfirmedKeyChangeMakesTheNewKeyCurrent)
{
    auto* oldKey = McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, {oldKey});
    // A key distributed first to every transport: the next packet of the device starts the change.
    auto* newKey = McNew<TVfhTE1McKey>(&Manager, NewKey, VfhGostSBox, 2);
    // The transport was connected before this key existed, so the key got into its list by itself,
    // and ahead of the old one.
    InWorker([&] { EXPECT_EQ(Transport(connection)->Keys().front(), newKey); });
    // The responder has to be in place before the keep-alive arrives, because the key change it
    // starts needs the device's answers.
    AnswerWithSimulator();
    InWorker([&] { Port->Receive(Sim.KeepAlive()); });
    // The transport starts the key change job itself, so the test has no pointer to it and waits
    // for any job that succeeded.
    ASSERT_TRUE(Pump.PumpUntil([&] {
        return std::any_of(Finished.begin(), Finished.end(), [](auto& f) { return f.second == vfhTaskSucceeded; });
    }));
    EXPECT_EQ(Sim.Key, NewKey);
    InWorker([&] {
        EXPECT_EQ(Transport(connection)->CurrentKey(), newKey);
        EXPECT_EQ(Transport(connection)->KeyChange(), nullptr);
        // The device now speaks under the new key.
        Port->Receive(Sim.Message({0x44}));
        EXPECT_EQ(connection->TestCommand()->Messages, std::vector<TBytes>{{0x44}});
    });
    Settle();
    // One event for the whole exchange; adding the new key to the list raised none.
    EXPECT_EQ(Changed, std::vector<TVfhTE1McKey*>{newKey});
    // The keep-alive was acknowledged (type 5 with its id), then the key sent (type 6, id 0).
    const auto seen = Sim.PacketsSeen();
    // More packets may follow, so the count is a lower bound and the order is checked for the
    // first two.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<uint8_t, uint32_t>{5, 2}));
    EXPECT_EQ(seen[1], (std::pair<uint8_t, uint32_t>{6, 0}));
}

TEST_F(TE1Test, AForeignSerialOnAnUnidentifiedConnectionIsRefusedAndReported)
{
    // The key is known to the manager but given to no transport: the connection below starts with
    // an empty key list.
    McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1);
    const TVfhNativeSerial own{9, 9, 9, 9, 9, 9};
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, own, 1);
    auto* connection = Connect(device, {}, 255); // learns its ids: no identity
    InWorker([&] {
        Port->Receive(Sim.Message({0x01}));
        EXPECT_TRUE(connection->TestCommand()->Messages.empty());
        // The refused packet must not lead to a device object for its serial either.
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(device->DeviceManager(), Sim.Serial), nullptr);
    });
    Settle();
    EXPECT_EQ(SerialSabotage, (std::vector<std::pair<TVfhNativeSerial, TVfhNativeSerial>>{{own, Sim.Serial}}));

    // The device's own serial is taken, with its key and ids.
    TSimulatedDevice self(TSimulatedDevice::Framing::TE1);
    // With the serial the device expects, the same kind of packet is accepted, and the transport
    // takes over the second id 7 in place of 255.
    self.Serial = own;
    self.SecondId = 7;
    InWorker([&] {
        Port->Receive(self.Message({0x02}));
        EXPECT_EQ(connection->TestCommand()->Messages, std::vector<TBytes>{{0x02}});
        EXPECT_EQ(Transport(connection)->SecondId(), 7);
        EXPECT_NE(Transport(connection)->CurrentKey(), nullptr);
    });
}

TEST_F(TE1Test, UnknownDevicesAreAnnouncedWithWhatTheySay)
{
    auto* key = McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1);
    // The port listens for 0xE1 frames while a transport of the family uses it.
    Connect(McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial{9, 9, 9, 9, 9, 9}, 1), {key});
    TBytes records = TSimulatedDevice::Record(5, {0x34, 0x12});
    for (const TBytes& r : {TSimulatedDevice::Record(6, {0x01, 0x02}), TSimulatedDevice::Record(7, {'M', 'o', 'd'})})
        records.insert(records.end(), r.begin(), r.end());
    InWorker([&] {
        Port->Receive(Sim.Packet(4, 1, records));
        // A record running past the body ends the walk: announced with the serial only.
        TBytes broken = TSimulatedDevice::Record(5, {0x34, 0x12});
        // The low bits of the second byte are the high part of the record's length: 2 + 3 * 256 =
        // 770, far more than the two data bytes present.
        broken[1] |= 0x03; // length 770
        Port->Receive(Sim.Packet(4, 3, broken));
    });
    Settle();
    ASSERT_EQ(Announced.size(), 2u);
    const auto& first = Announced[0];
    EXPECT_EQ(first.Serial, Sim.Serial);
    // The type is sent low byte first, 0x34, 0x12, while the version just below is sent high byte
    // first, 0x01, 0x02.
    EXPECT_EQ(first.Type, 0x1234);
    EXPECT_EQ(first.Version, 0x0102);
    EXPECT_EQ(std::string(first.Text, first.Text + first.TextLength), "Mod");
    // The flags add up to 0x36. The second packet leaves 0x04 alone, which is the mark for the
    // serial.
    EXPECT_EQ(first.Flags, 0x04 | 0x10 | 0x20 | 0x02);
    EXPECT_EQ(Announced[1].Flags, 0x04);
}

TEST_F(TE1Test, KeysOutsideTheTransportsListAreReported)
{
    auto* listed = McNew<TVfhTE1McKey>(&Manager, NewKey);
    // The manager knows this key, so the event can name it, although the transport's own list does
    // not hold it.
    auto* other = McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, {listed});
    InWorker([&] {
        Port->Receive(Sim.Message({0x01}));
        EXPECT_TRUE(connection->TestCommand()->Messages.empty());
        // A packet under a foreign key must not switch the transport to that key.
        EXPECT_EQ(Transport(connection)->CurrentKey(), listed);
    });
    Settle();
    EXPECT_EQ(KeySabotage, (std::vector<std::pair<TVfhTE1McKey*, TVfhTE1McKey*>>{{listed, other}}));
}

TEST_F(TE1Test, AFinalizedKeyLeavesTheTransportWithoutKey)
{
    auto* key = McNew<TVfhTE1McKey>(&Manager, VfhGostKeyTE1);
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, Sim.Serial, 1);
    auto* connection = Connect(device, {key});
    // The key object is not used again after this call; the event with a null key shows that the
    // transport has let go of it.
    key->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Changed.size() == 1; }));
    EXPECT_EQ(Changed[0], nullptr);
    InWorker([&] {
        EXPECT_EQ(Transport(connection)->CurrentKey(), nullptr);
        EXPECT_TRUE(Transport(connection)->Keys().empty());
    });
    auto* task = new TTestRequestTask(connection, {0x10});
    EXPECT_EQ(Run(task), vfhTaskFailed);
    // Without a key the request cannot be wrapped, so the task fails with this error and does not
    // wait for a reply.
    EXPECT_EQ(task->ErrorCode(), vfhErrNotSendable);
}
