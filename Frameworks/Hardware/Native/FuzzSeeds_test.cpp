// The seed corpora of the device decoders' fuzz targets: replies taken from
// the simulated panel and receiver, and what the encoders write.
#include <gtest/gtest.h>

#include <filesystem>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"
#include "Frameworks/Hardware/Native/Gildoran/Management/Classes.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/SimulatedCarvex.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

using TBytes = std::vector<uint8_t>;

// A relative path, so the seeds are looked up from the directory the test is run in.
const std::filesystem::path Native = "Frameworks/Hardware/Native";

// Copies the bytes from position at to the end; at must not be greater than the size.
TBytes From(const TBytes& bytes, size_t at) { return TBytes(bytes.begin() + long(at), bytes.end()); }

// A 20-byte event record of the receiver: an alarm of account 0x1234 on a GSM line.
TBytes EventRecord(uint8_t index)
{
    // Bytes that are not set below stay zero. The index at byte 16 is the one thing that differs
    // between two records.
    TBytes record(20, 0);
    record[0] = 2;
    record[1] = 7;
    StoreLE16(record.data() + 2, 0x1234);
    record[5] = 0x36;
    record[6] = 0x05;
    record[8] = 0x0A;
    record[12] = 0x6B; // packed time 2023-... (base 1996)
    record[13] = 0x12;
    record[14] = 0x34;
    record[15] = 0x56;
    record[16] = index;
    return record;
}

} // namespace

TEST(FuzzSeeds, ReceiverRepliesAndRecords)
{
    const auto corpus = Native / "Carvex" / "Management" / "CarvexDecoders_fuzz_corpus";
    TSimulatedCarvex sim;
    // Without records in its log the simulator would have nothing to put into the two log replies.
    for (uint8_t i = 0; i < 3; ++i) sim.AddLogRecord(EventRecord(i));
    CheckSeed(corpus, "log94", 0, sim.Answer({0x93, 0, 0, 0, 0}).value());
    CheckSeed(corpus, "logDC", 1, sim.Answer({0xDB, 1, 0, 0, 0}).value());
    CheckSeed(corpus, "event", 2, EventRecord(7));
    // This request and the next differ in byte 4 alone: VfhCarvexSelf here, slot 1 there.
    CheckSeed(corpus, "state_self", 3, sim.Answer({0x91, 37, 0, 0x10, VfhCarvexSelf, 0x7F}).value());
    CheckSeed(corpus, "state_slot", 9, sim.Answer({0x91, 37, 0, 0x10, 1, 0x7F}).value());
    TBytes call(16, 0xFF);
    // Takes the four time bytes, 12 to 15, of the event record. The temporary vector lives until
    // the end of this statement, so the iterator into it stays valid for the copy.
    std::copy_n(EventRecord(0).begin() + 12, 4, call.begin());
    call[4] = 3;
    call[5] = 0x0A;
    call[8] = 0x79;
    call[9] = 0x12;
    call[10] = 0x34;
    CheckSeed(corpus, "call", 4, call);
    // Filled through the setters and written by the encoder, so this seed follows any change of
    // the format.
    TVfhCarvexBridgeSettings bridge;
    SetBridgeSettingsCommunicationTimeout(bridge, 30);
    SetBridgeSettingsProtocol(bridge, 2);
    SetBridgeSettingsBaudRate(bridge, 115200);
    SetBridgeSettingsHeartBeatPeriod(bridge, 60);
    CheckSeed(corpus, "bridge", 5, EncodeBridgeSettings(bridge));
}

TEST(FuzzSeeds, ReceiverLogAndStateBlocks)
{
    const auto corpus = Native / "Harvel" / "Management" / "HarvelDecoders_fuzz_corpus";
    TSimulatedGildoran sim(84, 16);
    for (uint8_t i = 0; i < 3; ++i) sim.AddHarvelLogRecord({0, i, 0, uint8_t(0x20 + i), 7, 3, 4});
    CheckSeed(corpus, "log", 0, sim.Answer({0x91, 84, 0, 0x05, 0, 0, 0, 0}).value());
    // This seed and those below are written by hand, so unlike the log they do not follow a change
    // in the simulator.
    CheckSeed(corpus, "zones", 1, {5, 0b11100100, 0b00000001});
    CheckSeed(corpus, "groups", 2, {9, 3, 0xFF, 0xFF, 0x0F});
    CheckSeed(corpus, "outputs", 3, {4, 0b1010});
    CheckSeed(corpus, "signal", 4, {31});
    CheckSeed(corpus, "power", 5, {1, 0x03});
}

TEST(FuzzSeeds, PanelLogRecordsAndDescriptors)
{
    const auto corpus = Native / "Gildoran" / "Management" / "Classes_fuzz_corpus";
    TSimulatedGildoran sim(147, 16);
    // The high bit of 0x85 announces five extra bytes, so the record takes 1 + 6 + 5 = 12 bytes.
    sim.AddLogRecord({0x85, 0x0A, 0x14, 0x1E, 0x03, 0x02, 0x16, 0x01, 0x02, 0x03, 0x04, 0x05});
    // Drops the two bytes in front of the records, as ParseLogReply does before it calls
    // ParseLogRecords.
    CheckSeed(corpus, "records75", 6, From(sim.Answer({0x06, 1}).value(), 2));
    // Two whole records of 11 bytes with the codes 7 and 8; both codes belong to FiveByteCode, so
    // the last five bytes go to Value8.
    CheckSeed(corpus, "records11", 7,
              {0x00, 0x07, 0x90, 0x58, 0x46, 0xE2, 0xBB, 0x01, 0x02, 0x03, 0x04, 0x00, 0x08, 0x90, 0x58, 0x46, 0xE2,
               0xBB, 0x01, 0x02, 0x03, 0x05});
    // The five settings encode to 6 + 6 + 6 + 4 + 5 = 27 bytes, each with its descriptor and
    // length byte in front.
    TVfhGildoranInitialSettings settings;
    SetInitialSettingsAddress(settings, 0xC0A80101);
    SetInitialSettingsSubnetMask(settings, 0xFFFFFF00);
    SetInitialSettingsPorts(settings, 5000, 5001);
    SetInitialSettingsHeartBeatPeriod(settings, 90);
    SetInitialSettingsMagicString(settings, "vek");
    CheckSeed(corpus, "descriptors", 8, TVfhGildoranMcProtocol::EncodeInitialSettings(settings));
}

TEST(FuzzSeeds, DeviceTimes)
{
    const auto corpus = Native / "Conventional" / "Management" / "DeviceDateTime_fuzz_corpus";
    // 2023-06-15 12:34:56: a log time, then the same as a packed time.
    TBytes times{12, 34, 56, 15, 6, 27};
    // Six bits of year, four of month, five of day, five of hour, six of minute and six of second.
    // Here this gives 0x6D9EC8B8, stored high byte first.
    const uint32_t packed = (27u << 26) | (6u << 22) | (15u << 17) | (12u << 12) | (34u << 6) | 56u;
    times.insert(times.end(), {uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed)});
    CheckSeed(corpus, "times", 96, times);
    // Hour, minute, second, day and month each lie one step outside their range.
    CheckSeed(corpus, "invalid", 96, {24, 60, 60, 0, 13, 255});
}
