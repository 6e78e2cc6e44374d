/*
 * Checks how native devices are indexed by serial, how source states are published and how texts
 * are cut to their records. The fixture's tests change devices on the manager's worker thread and
 * collect the resulting events on the test's own thread, where they arrive only while the pump
 * runs. A test therefore works in a worker call first, then pumps until the handlers have filled
 * the fixture's vectors, and only then compares them. The remaining tests use plain records and
 * need no manager.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

struct NativeClassesTest : ::testing::Test {
    TMainThreadPump Pump;
    std::vector<TVfhNativeSerial> SerialChanges;
    std::vector<std::vector<TVfhNativeMcSourceState>> Published;
    // Members are destroyed in reverse order: the subscriptions go first, then the manager, and
    // last the vectors and the pump. Keep the vectors above the manager, because the handlers
    // write into them.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhNativeMcEventDeviceSerialChanged>(
            [this](TVfhNativeMcEventDeviceSerialChanged& e) { SerialChanges.push_back(e.Serial); }));
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhNativeMcEventSourceStatePublish>(
            [this](TVfhNativeMcEventSourceStatePublish& e) { Published.push_back(e.States); }));
    }
    // Once registered, a device may only be read or changed on the worker thread, so the tests
    // wrap such calls in this.
    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
};

TVfhNativeMcSourceState State(uint32_t number, uint32_t member)
{
    TVfhNativeMcSourceState s;
    s.Init(1, number);
    // Must follow Init, which clears the flags.
    s.Flags = TVfhNativeMcSourceState::HasStates;
    s.SetState(member, true);
    // Flags take part in the comparison for publishing. Giving each state a text from the start
    // means that a later change of text leaves the flags equal, so that only the text differs.
    const uint8_t text[] = {'x'};
    SetStateText(s, text, 1);
    return s;
}

} // namespace

TEST(NativeSerial, IdentifierPutsTheSixteenBitPartAboveTheThirtyTwoBitPartWithBit56Set)
{
    // Bytes 0-3 read with the lowest first give 0x04030201, bytes 4-5 give 0x0605 in bits 32-47,
    // and bit 56 adds the leading 0x01.
    EXPECT_EQ(VfhNativeSerialIdentifier({1, 2, 3, 4, 5, 6}), 0x0100060504030201ull);
    EXPECT_TRUE(VfhNativeSerialIsZero({}));
    EXPECT_FALSE(VfhNativeSerialIsZero({0, 0, 0, 0, 0, 1}));
}

TEST_F(NativeClassesTest, DeviceWithoutSerialIsFoundOnceItLearnsOne)
{
    auto* known = McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial{9, 9, 9, 9, 9, 9}, 3);
    auto* blank = McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial{}, 3);
    const TVfhNativeSerial serial{1, 2, 3, 4, 5, 6};
    InWorker([&] {
        auto* devices = known->DeviceManager();
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(devices, {9, 9, 9, 9, 9, 9}), known);
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(devices, serial), nullptr);
        TVfhNativeMcDevice::SetSerial(blank, serial);
        TVfhNativeMcDevice::SetSerial(blank, serial); // the same again: no event
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(devices, serial), blank);
        // Another serial, or none, for a device that has one is a programming error.
        try {
            TVfhNativeMcDevice::SetSerial(blank, {1, 2, 3, 4, 5, 7});
            ADD_FAILURE();
        } catch (const EAssertionFailed& e) {
            // rfind with position 0 is a prefix test: the message starts with the serial the
            // device has, followed by the refused one.
            EXPECT_EQ(std::string(e.what()).rfind("01:02:03:04:05:06, 01:02:03:04:05:07", 0), 0u);
        }
        EXPECT_THROW(TVfhNativeMcDevice::SetSerial(blank, {}), EAssertionFailed);
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(devices, serial), blank);
        // Changing it directly moves the identifier.
        EXPECT_TRUE(blank->ChangeSerial({7, 7, 7, 7, 7, 7}));
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(devices, serial), nullptr);
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(devices, {7, 7, 7, 7, 7, 7}), blank);
        // Going back to no serial must also take the old identifier out of the index.
        EXPECT_TRUE(blank->ChangeSerial({}));
        EXPECT_EQ(TVfhNativeMcDevice::FindBySerial(devices, {7, 7, 7, 7, 7, 7}), nullptr);
        EXPECT_FALSE(blank->ChangeSerial({}));

        TVfhNativeSerial host{};
        EXPECT_FALSE(TVfhNativeMcDevice::FindHost(devices, host));
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return !SerialChanges.empty(); }));
    // Exactly one event is expected: the repeated and the refused SetSerial calls announce
    // nothing, and neither does ChangeSerial.
    EXPECT_EQ(SerialChanges, std::vector<TVfhNativeSerial>{serial});

    // This host has no serial, so FindHost has to pass over it and report the second one.
    McNew<TVfhNativeMcHost>(&Manager, TVfhNativeSerial{});
    McNew<TVfhNativeMcHost>(&Manager, TVfhNativeSerial{0xAA, 1, 2, 3, 4, 5});
    InWorker([&] {
        TVfhNativeSerial host{};
        EXPECT_TRUE(TVfhNativeMcDevice::FindHost(known->DeviceManager(), host));
        EXPECT_EQ(host, (TVfhNativeSerial{0xAA, 1, 2, 3, 4, 5}));
    });
}

TEST_F(NativeClassesTest, SourceStatesArePublishedOnlyWhenTheyChange)
{
    auto* device = McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial{1, 1, 1, 1, 1, 1}, 1);
    TVfhNativeMcSourceStateArray current = TVfhNativeMcSourceStateArray::InitCapacity16();
    InWorker([&] {
        auto fresh = TVfhNativeMcSourceStateArray::InitCapacity16();
        fresh.Add(State(1, 0));
        fresh.Add(State(2, 5));
        PublishSourceStates(device, current, fresh);
        PublishSourceStates(device, current, fresh); // the same twice: nothing
        // Only the text changed: nothing.
        auto texted = fresh;
        const uint8_t text[] = {'a', 'b'};
        SetStateText(texted[0], text, 2);
        PublishSourceStates(device, current, texted);
        // One state changes a member: only it is posted.
        auto changed = fresh;
        // Member 5 stays set and member 6 joins it, so byte 0 of the states goes from 0x20 to
        // 0x60.
        changed[1].SetState(6, true);
        PublishSourceStates(device, current, changed);
        // The current array takes over the whole new array, not just the one state that was
        // posted.
        EXPECT_EQ(current.Count, 2);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return Published.size() == 2; }));
    // Two events are already in. Another pass through the worker and one more pump give a surplus
    // third event the chance to show up before the count is checked.
    InWorker([] {});
    Pump.PumpOnce();
    ASSERT_EQ(Published.size(), 2u);
    EXPECT_EQ(Published[0].size(), 2u);
    ASSERT_EQ(Published[1].size(), 1u);
    EXPECT_EQ(Published[1][0].Number, 2u);
    EXPECT_TRUE(Published[1][0].HasState(6));
}

TEST(NativeRecords, TextsAreCutToTheirRecords)
{
    TVfhNativeMcSourceState state;
    state.Init(2, 7);
    // 300 is above both limits and also above what the one-byte length can hold: uncut it would be
    // stored as 44.
    std::vector<uint8_t> longText(300, 'x');
    SetStateText(state, longText.data(), uint32_t(longText.size()));
    EXPECT_EQ(state.TextLength, 254);
    EXPECT_EQ(state.Flags, TVfhNativeMcSourceState::HasText);
    state.Init(2, 7);
    EXPECT_EQ(state.Flags, 0);
    EXPECT_EQ(state.TextLength, 0);

    TVfhNativeMcDeviceAnnouncement record;
    record.SetText(longText.data(), uint32_t(longText.size()));
    record.SetSerial({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(record.TextLength, 80);
    EXPECT_EQ(record.Flags, TVfhNativeMcDeviceAnnouncement::HasText | TVfhNativeMcDeviceAnnouncement::HasSerial);
}
