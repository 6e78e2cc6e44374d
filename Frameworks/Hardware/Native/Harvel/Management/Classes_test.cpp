/*
 * These tests pin down the byte formats and the task behaviour of the 0x91 memory and log
 * commands. The chunk, log, state and firmware tests call the static functions on fixed byte
 * arrays, so the arrays document the wire layout. The task tests run whole jobs against a
 * simulated panel and then look at both ends: the task's data or error code, and the requests and
 * image the panel holds. Tasks are created with a bare new, given to Run and not deleted here, and
 * their results are read after Run has returned.
 */
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"

#include <gtest/gtest.h>

#include <array>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Testing/CommandLayerFixture.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

struct HarvelTasks : TCommandLayerFixture {
    TSimulatedGildoran Sim{84, 2728};
    TVfhHarvelMcProtocol* Protocol = new TVfhHarvelMcProtocol;
    // The 100 is the size limit behind the chunk plans below: 100 - 7 gives 93 bytes a read, 100 -
    // 8 gives 92 a write.
    void SetUp() override { Open(&Sim, Protocol, 100, 200); }

    // The memory requests the panel saw: (sub-command, more-follows, address, count).
    std::vector<std::array<uint32_t, 4>> MemoryRequests()
    {
        // Requests() holds everything since the fixture opened, so a second call returns the
        // earlier requests again in front of the new ones.
        std::vector<std::array<uint32_t, 4>> out;
        for (const TBytes& r : Sim.Requests()) {
            if (r.size() < 7 || r[0] != 0x91) continue;
            // A read request has no more-follows byte, so 0 stands in its place; the address is at
            // 4 and the count at 6.
            if (r[3] == 0x0A) out.push_back({0x0A, 0, LoadLE16(r.data() + 4), r[6]});
            // The more-follows byte at 4 moves the address to 5 and the count to 7. Address 300
            // arrives as 2C 01, low byte first.
            if (r[3] == 0x09) out.push_back({0x09, r[4], LoadLE16(r.data() + 5), r[7]});
        }
        return out;
    }
};

} // namespace

TEST(HarvelChunks, ReadAndWritePlans)
{
    // Ten full chunks of 93 cover 930 bytes, and the eleventh takes the remaining 70 at address
    // 930.
    const auto read = VfhHarvelChunks(0, 1000, 100 - 7);
    ASSERT_EQ(read.size(), 11u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(read[i], std::make_pair(uint32_t(i * 93), 93u));
    EXPECT_EQ(read[10], std::make_pair(930u, 70u));
    EXPECT_EQ(VfhHarvelChunks(0, 185, 100 - 8),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 92}, {92, 92}, {184, 1}}));
    EXPECT_TRUE(VfhHarvelChunks(0, 0, 92).empty());
}

TEST(HarvelLog, RecordsMustFillTheReplyExactly)
{
    // The head is 9 bytes, then comes one 7-byte record. The head's number is low byte first
    // (0x10), while the record's 01 02 and 03 04 are read high byte first.
    TBytes reply{0x92, 84, 0, 0x06, 1, 0x10, 0, 0, 0, 0x01, 0x02, 0x00, 0x21, 7, 0x03, 0x04};
    TVfhNativeMcLogRecords records;
    bool more = false;
    uint32_t next = 5;
    ASSERT_TRUE(TVfhHarvelMcProtocol::ParseHarvelLogReply(reply.data(), uint32_t(reply.size()), records, more, next));
    EXPECT_TRUE(more);
    // The next number is the first number plus the records read: 0x10 + 1.
    EXPECT_EQ(next, 0x11u);
    ASSERT_EQ(records.size(), 1u);
    // The record's code 0x21 is added to VfhHarvelCodeMark, giving 0x3000021.
    EXPECT_EQ(records[0].Code, 0x3000021u);
    EXPECT_EQ(records[0].Value1, 0x0102);
    EXPECT_EQ(records[0].Value20, 7);
    EXPECT_EQ(records[0].Value1000, 0x0304);
    EXPECT_EQ(records[0].Value40, 0x10u);

    // No records: nothing decoded, the number kept.
    next = 5;
    ASSERT_TRUE(TVfhHarvelMcProtocol::ParseHarvelLogReply(reply.data(), 9, records, more, next));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(next, 5u);
    // 8 is shorter than the head, 10 leaves one stray byte after it, and 15 leaves six bytes of a
    // seven-byte record.
    for (uint32_t length : {8u, 10u, 15u})
        EXPECT_FALSE(TVfhHarvelMcProtocol::ParseHarvelLogReply(reply.data(), length, records, more, next)) << length;
}

TEST(HarvelStates, DecodersPlaceTheirCodesAndRefuseShortBlocks)
{
    auto states = TVfhNativeMcSourceStateArray::InitCapacity16();
    // Byte 0 is the zone count, then two bits a zone, lowest pair first. The low bit sets state 11
    // and the high bit state 4: 0b11100100 gives 00, 01, 10, 11 for zones 0 to 3, and zone 4 takes
    // 01 from the next byte.
    const TBytes zones{5, 0b11100100, 0b00000001};
    ASSERT_TRUE(TVfhHarvelMcProtocol::DecodeStateZones(zones.data(), 3, states));
    ASSERT_EQ(states.Count, 5);
    EXPECT_FALSE(states[0].HasState(11));
    EXPECT_TRUE(states[1].HasState(11));
    EXPECT_TRUE(states[2].HasState(4));
    EXPECT_TRUE(states[3].HasState(4) && states[3].HasState(11));
    EXPECT_TRUE(states[4].HasState(11));
    // Five zones need ten bits, so two bytes after the count; a length of 2 leaves one.
    EXPECT_FALSE(TVfhHarvelMcProtocol::DecodeStateZones(zones.data(), 2, states));
    const TBytes groups{9, 3, 0xFF, 0xFF};
    EXPECT_FALSE(TVfhHarvelMcProtocol::DecodeStateGroups(groups.data(), 4, states));
    // The signal decoder appends its entry, so the zones must go first for the result to land at
    // index 0; the second call then lands at index 1.
    states.Clear();
    const TBytes signal{31};
    ASSERT_TRUE(TVfhHarvelMcProtocol::DecodeStateSignal(signal.data(), 1, states));
    // The level is -113 + 2 * value: 31 gives -51 and 0 gives -113. The cast brings back the sign.
    EXPECT_EQ(int32_t(states[0].Value32a), -51);
    const TBytes none{0};
    ASSERT_TRUE(TVfhHarvelMcProtocol::DecodeStateSignal(none.data(), 1, states));
    EXPECT_EQ(int32_t(states[1].Value32a), -113);
}

TEST(HarvelFirmwareSource, TaggedItems)
{
    std::vector<uint8_t> out;
    TVfhHarvelFirmwareSource source{"a", "b", "c", 42, "d", "e"};
    TVfhHarvelMcProtocol::WriteFirmwareSource(out, source, 0, 0x1234, 1);
    // The indexes are not written as they are: mode index 0 goes out as 2 and flag index 1 also as
    // 2. The six fields are joined by spaces into 12 characters, and 0x1234 goes low byte first.
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 2, 2, 12, 'a', ' ', 'b', ' ', 'c', ' ', '4', '2', ' ', 'd', ' ', 'e',
                                         4, 2, 0x34, 0x12, 5, 1, 2}));
}

TEST_F(HarvelTasks, ReadAndWriteTheWholeImageInPlannedChunks)
{
    auto* read = new TVfhHarvelMcTaskEepromGetEx(Protocol, 0, 1000);
    ASSERT_EQ(Run(read), vfhTaskSucceeded);
    const TBytes image = Sim.Image();
    EXPECT_EQ(read->Data(), TBytes(image.begin(), image.begin() + 1000));
    auto requests = MemoryRequests();
    ASSERT_EQ(requests.size(), 11u);
    EXPECT_EQ(requests[10], (std::array<uint32_t, 4>{0x0A, 0, 930, 70}));

    TBytes data(185);
    // The values run down from 200 to 16 without repeating, so a chunk written to the wrong place
    // shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(200 - i);
    ASSERT_EQ(Run(new TVfhHarvelMcTaskEepromSetEx(Protocol, 300, data.data(), 185)), vfhTaskSucceeded);
    requests = MemoryRequests();
    // The 11 reads are still in the list, so the three writes are entries 11 to 13. More-follows
    // is 1 on all but the last of them.
    ASSERT_EQ(requests.size(), 14u);
    EXPECT_EQ(requests[11], (std::array<uint32_t, 4>{0x09, 1, 300, 92}));
    EXPECT_EQ(requests[12], (std::array<uint32_t, 4>{0x09, 1, 392, 92}));
    EXPECT_EQ(requests[13], (std::array<uint32_t, 4>{0x09, 0, 484, 1}));
    const TBytes after = Sim.Image();
    EXPECT_EQ(TBytes(after.begin() + 300, after.begin() + 485), data);
}

TEST_F(HarvelTasks, WrongAddressOrShortCountIsRefusedAndTheBlockStops)
{
    for (auto fault : {TSimulatedGildoran::Fault::WrongAddress, TSimulatedGildoran::Fault::ShortCount}) {
        Sim.Mode = fault;
        auto* read = new TVfhHarvelMcTaskEepromGetEx(Protocol, 0, 1000);
        EXPECT_EQ(Run(read), vfhTaskFailed);
        // The first chunk's reply is refused, so the second is never sent and ends as skipped.
        EXPECT_EQ(static_cast<TVfhMcProtocolTask*>(read->Task(0))->ErrorCode(), vfhErrBadReply);
        EXPECT_EQ(read->Task(1)->State(), vfhTaskSkipped);
    }
}

TEST_F(HarvelTasks, RefusalInMidWriteFailsTheJobWithItsReason)
{
    Sim.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    // One write is let through and the second is refused, which is why Task(1) carries the error
    // and the panel counts a single write.
    Sim.FaultAfter = 1;
    TBytes data(185, 0xAB);
    TVfhMcJob* job = nullptr;
    auto* write = new TVfhHarvelMcTaskEepromSetEx(Protocol, 0, data.data(), 185);
    EXPECT_EQ(Run(write, &job), vfhTaskFailed);
    EXPECT_EQ(static_cast<TVfhMcProtocolTask*>(write->Task(1))->ErrorCode(), vfhErrRefusal);
    EXPECT_NE(job->GetLogText().find("Reply is fail. Reason: 0A"), std::string::npos);
    EXPECT_EQ(Sim.MemoryWrites(), 1);
}

TEST_F(HarvelTasks, LogIsReadFromTheDevicePositionUntilNoMoreFollow)
{
    for (uint8_t i = 0; i < 5; ++i) Sim.AddHarvelLogRecord({0, i, 0, uint8_t(0x20 + i), 0, 0, 0});
    std::vector<uint32_t> numbers;
    // The subscription lasts as long as this variable. It is declared after numbers so that it
    // ends first, as its handler writes there.
    auto published = Manager.SubscribeScoped<TVfhNativeMcEventLogPublish>([&](TVfhNativeMcEventLogPublish& e) {
        for (const auto& r : e.Records) numbers.push_back(r.Value40);
    });
    // The state says the log position is 5; reading starts at the requested 1.
    Sim.SetStateReport({15, 5, 0, 0, 0});
    auto* log = new TVfhHarvelMcTaskLogGetExRegardlessPresence(Protocol, 1);
    ASSERT_EQ(Run(log), vfhTaskSucceeded);
    // The number ends one past the last record read, 4, and so equals the device's position.
    EXPECT_EQ(log->Number(), 5u);
    // The records arrive as events, so the test pumps until all four are in instead of checking at
    // once.
    ASSERT_TRUE(Pump.PumpUntil([&] { return numbers.size() == 4; }));
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3, 4}));

    // No log position in the state: the read fails and says why.
    Sim.SetStateReport({25});
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(Run(new TVfhHarvelMcTaskLogGetExRegardlessPresence(Protocol, 0), &job), vfhTaskFailed);
    EXPECT_NE(job->GetLogText().find("Cannot find log id"), std::string::npos);
}
