/*
 * Checks the encoders and decoders of the command layer with short hand-written messages whose
 * bytes can be followed by eye. Most tests pair a good message with ones that are cut short or
 * carry a wrong length, since lengths received from a device decide how far the decoders read.
 * State reports go through Parse, which starts from an empty array, and Members turns a state set
 * into a sorted list for comparison. Log replies need a protocol object; the other calls are
 * static and share nothing between tests.
 */
#include "Frameworks/Hardware/Native/Gildoran/Management/Classes.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vek;

namespace {

using TBytes = std::vector<uint8_t>;
using TStates = TVfhNativeMcSourceStateArray;

// Replaces the caller's array first, so a test can parse several reports into one variable and the
// counts do not add up. The last argument of ParseStateReport is left at its default.
bool Parse(const TBytes& report, TStates& states)
{
    states = TStates::InitCapacity16();
    return TVfhGildoranMcProtocol::ParseStateReport(report.data(), uint32_t(report.size()), states);
}

// Probes the numbers 0 to 39 in rising order, so expected lists must be sorted too. A member of 40
// or above would go unnoticed here.
std::vector<uint32_t> Members(const TVfhNativeMcSourceState& s)
{
    std::vector<uint32_t> out;
    for (uint32_t m = 0; m < 40; ++m)
        if (s.HasState(m)) out.push_back(m);
    return out;
}

} // namespace

// The first byte is the opcode and holds no digits. The low pair comes first: 0x34 gives 34 and
// 0x12 gives 12 hundreds, so 1234. The refused messages have a nibble above 9 in the low or high
// half of a byte, or lack the last byte.
TEST(GildoranUserCode, BcdDigitsGiveTheCodeAndOtherBytesAreRefused)
{
    uint16_t code = 0;
    const TBytes good{0x3E, 0x34, 0x12};
    EXPECT_TRUE(TVfhGildoranMcProtocol::DecodeUserCode(good.data(), 3, code));
    EXPECT_EQ(code, 1234);
    for (const TBytes& bad : {TBytes{0x3E, 0x3A, 0x12}, TBytes{0x3E, 0xA0, 0x12}, TBytes{0x3E, 0x34, 0x1F},
                              TBytes{0x3E, 0x34}})
        EXPECT_FALSE(TVfhGildoranMcProtocol::DecodeUserCode(bad.data(), uint32_t(bad.size()), code));
}

TEST(GildoranStateReport, AcceptsAndRejectsByDescriptorLength)
{
    struct Case {
        TBytes Report;
        bool Valid;
        int32_t Records;
    };
    // The first byte of a report selects the descriptor, and the data length follows from it.
    // Packed items round up to whole bytes: nine one-bit items take two bytes, and five two-bit
    // items are ten bits, so also two. After 25 come tag, length and data; {28, 3, 4, 1, 0} is
    // three bytes, the first number 4 and one pair, hence one record.
    const Case cases[] = {
        {{25}, true, 0},                       // tagged form with nothing in it
        {{4}, false, 0},                       // reserved code
        {{26}, false, 0},                      // beyond the table
        {{0, 1, 1, 2, 3, 4}, false, 0},        // index and four of five bytes
        {{0, 1, 1, 2, 3, 4, 5}, true, 1},
        {{2, 3, 0, 1}, false, 0},              // three items announced, two given
        {{9, 9, 0xFF}, false, 0},              // nine one-bit items need two bytes
        {{9, 9, 0xFF, 0x01}, true, 9},
        {{21, 5, 0x00}, false, 0},             // five two-bit items need two bytes
        {{15, 1, 2, 3}, false, 0},
        {{25, 28, 2, 0, 0}, false, 0},         // descriptor 28 with an even length
        {{25, 28, 1, 0}, true, 0},             // length 1: a first number and no pairs
        {{25, 28, 3, 4, 1, 0}, true, 1},
        {{25, 99, 5, 1}, false, 0},            // tagged data running past the end
        {{25, 99, 1, 1}, true, 0},             // unknown tags are skipped
        {{25, 31, 5, 0, 0, 0, 0, 0}, false, 0},
        {{5, 14, 15, 1, 0, 0, 0, 6, 4}, true, 1}, // one device record shared
    };
    for (const Case& c : cases) {
        TStates states;
        EXPECT_EQ(Parse(c.Report, states), c.Valid) << ::testing::PrintToString(c.Report);
        // The count is compared only for accepted reports, as nothing is expected of the array
        // after a refusal.
        if (c.Valid) {
            EXPECT_EQ(states.Count, c.Records) << ::testing::PrintToString(c.Report);
        }
    }
}

TEST(GildoranStateReport, SignalLevelIsCappedAndOtherDescriptorsPlaceTheirMembers)
{
    TStates states;
    ASSERT_TRUE(Parse({16, 40, 16, 10, 16, 31, 16, 0}, states));
    ASSERT_EQ(states.Count, 4);
    // The values follow -113 + 2 * min(level, 31): level 10 gives -93, while 40 is cut to 31 and
    // gives -51 just like 31 itself.
    const int32_t expected[] = {-51, -93, -51, -113};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(states[i].Kind, 8);
        // The level is negative, so the field is compared as a signed number.
        EXPECT_EQ(int32_t(states[i].Value32a), expected[i]);
        EXPECT_EQ(states[i].Flags, TVfhNativeMcSourceState::HasValue32a);
    }

    // The four bytes after 15 are read low byte first, giving 0x12345678, and they join the first
    // record instead of making a new one. Descriptor 2 then announces two items, 5 and 2, which
    // brings the count to three.
    ASSERT_TRUE(Parse({5, 6, 4, 15, 0x78, 0x56, 0x34, 0x12, 2, 2, 5, 2}, states));
    ASSERT_EQ(states.Count, 3);
    EXPECT_EQ(states[0].Kind, 0);
    EXPECT_EQ(Members(states[0]), (std::vector<uint32_t>{20, 21}));
    EXPECT_EQ(states[0].Value64, 0x12345678u);
    EXPECT_EQ(Members(states[1]), (std::vector<uint32_t>{0, 29}));
    EXPECT_EQ(Members(states[2]), (std::vector<uint32_t>{28}));

    // Four-bit items from the low nibble upward; the odd last nibble skipped.
    ASSERT_TRUE(Parse({11, 3, 0x21, 0xF3}, states));
    // 0x21 holds items 1 and 2, and 0xF3 holds item 3 with the F left over. Bit 0 stands for
    // member 22 and bit 1 for member 7, so item 3 has both.
    ASSERT_EQ(states.Count, 3);
    EXPECT_EQ(Members(states[0]), (std::vector<uint32_t>{22}));
    EXPECT_EQ(Members(states[1]), (std::vector<uint32_t>{7}));
    EXPECT_EQ(Members(states[2]), (std::vector<uint32_t>{7, 22}));

    // Tagged zones: alarm with fault, bypass; an empty set becomes {36}.
    ASSERT_TRUE(Parse({25, 28, 5, 7, 0x0A, 9, 0x00, 0}, states));
    // The number 7 is sent once, ahead of the pairs. In 0x0A bits 1 and 3 are set, which gives
    // members 33 and 35; the 9 beside it is the extra value. A zero extra byte leaves HasExtra
    // unset.
    ASSERT_EQ(states.Count, 2);
    EXPECT_EQ(states[0].Number, 7u);
    EXPECT_EQ(Members(states[0]), (std::vector<uint32_t>{33, 35}));
    EXPECT_EQ(states[0].Extra, 9);
    EXPECT_EQ(Members(states[1]), (std::vector<uint32_t>{36}));
    EXPECT_FALSE(states[1].Flags & TVfhNativeMcSourceState::HasExtra);
}

// The number of extra bytes depends on the code, so one wrong length would shift the start of the
// following records. The three records here take 12, 9 and 10 bytes after the two header bytes.
TEST(GildoranLog, VariableRecordsConsumeTheirExtraBytes)
{
    // Code 0x85: six time bytes, five extra bytes, code 5.
    TBytes reply{0x75, 1, 0x85, 10, 20, 30, 3, 2, 22, 1, 2, 3, 4, 5,
                 60, 10, 20, 30, 3, 2, 22, 0x01, 0x02,          // code 60: a big-endian word
                 0x7E, 10, 20, 30, 3, 2, 22, 0xA, 0xB, 0xC};    // code 0x7E: three bytes reversed
    TVfhGildoranMcProtocol protocol;
    TVfhNativeMcLogRecords records;
    bool more = false;
    ASSERT_TRUE(protocol.ParseLogReply(reply.data(), uint32_t(reply.size()), records, more, 1996));
    EXPECT_TRUE(more);
    ASSERT_EQ(records.size(), 3u);
    // Decoded codes are raised by 0x1000000, and the top bit of the code byte is dropped: 0x85
    // becomes 5.
    EXPECT_EQ(records[0].Code, 5u + 0x1000000);
    EXPECT_EQ(records[0].Flags, TVfhNativeMcLogRecord::HasValue8);
    EXPECT_EQ(records[0].Value8[4], 5);
    EXPECT_EQ(records[1].Code, 60u + 0x1000000);
    EXPECT_EQ(records[1].Value2, 0x0102);
    EXPECT_EQ(records[2].Value200[0], 0xC);
    EXPECT_EQ(records[2].Value200[2], 0xA);

    // A record whose extra bytes are missing spoils the reply.
    reply.resize(reply.size() - 1);
    EXPECT_FALSE(protocol.ParseLogReply(reply.data(), uint32_t(reply.size()), records, more, 1996));
    const TBytes other{0x76, 0};
    EXPECT_FALSE(protocol.ParseLogReply(other.data(), 2, records, more, 1996));
}

TEST(GildoranLog, ElevenByteRecordsAreDecodedOnlyWhole)
{
    TBytes reply{0xC9, 0, 7, 144, 0x58, 0x46, 0xE2, 0xBB, 1, 2, 3, 4, 5,
                 8, 141, 0x58, 0x46, 0xE2, 0xBB, 0x12, 0x34, 0, 0, 0};
    TVfhGildoranMcProtocol protocol;
    TVfhNativeMcLogRecords records;
    // Set to true beforehand, so that the false expected below must have been written by the
    // parser.
    bool more = true;
    ASSERT_TRUE(protocol.ParseLogReply(reply.data(), uint32_t(reply.size()), records, more, 1996));
    EXPECT_FALSE(more);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Value4, 7);
    EXPECT_EQ(records[0].Flags, TVfhNativeMcLogRecord::HasValue4 | TVfhNativeMcLogRecord::HasValue8);
    EXPECT_EQ(records[1].Value2, 0x1234);
    // Three bytes of a third record: counted with rounding up it would be read
    // past the message; it is left alone.
    reply.insert(reply.end(), {9, 10, 11});
    ASSERT_TRUE(protocol.ParseLogReply(reply.data(), uint32_t(reply.size()), records, more, 1996));
    // The same vector is passed again, so a count of two also shows that earlier records are
    // replaced, not added to.
    EXPECT_EQ(records.size(), 2u);
}

// Fields are tag, length and data. The second text "C" must not replace "AB". The type is sent low
// byte first and the version high byte first, so 0x55, 0x00 is 0x55 and 0x01, 0x02 is 0x0102.
TEST(GildoranAnnounce, FirstFieldWinsAndFieldsOfTheWrongLengthAreSkipped)
{
    const TBytes message{1, 5, 1, 2, 3, 4, 5, // serial of five bytes: skipped
                         4, 2, 'A', 'B', 4, 1, 'C', 2, 2, 0x55, 0x00, 3, 2, 0x01, 0x02, 5, 1, 9};
    TVfhNativeMcDeviceAnnouncement a;
    ASSERT_TRUE(TVfhGildoranMcProtocol::ParseAnnounce(message.data(), uint32_t(message.size()), a));
    EXPECT_FALSE(a.Flags & a.HasSerial);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.Text), a.TextLength), "AB");
    EXPECT_EQ(a.Type, 0x55);
    EXPECT_EQ(a.Version, 0x0102);
    EXPECT_EQ(a.BusId, 9);
    // The last tag has no length byte; the message after it promises nine bytes of text and
    // carries one.
    const TBytes dangling{5, 1, 9, 4};
    EXPECT_FALSE(TVfhGildoranMcProtocol::ParseAnnounce(dangling.data(), uint32_t(dangling.size()), a));
    const TBytes overrun{4, 9, 'x'};
    EXPECT_FALSE(TVfhGildoranMcProtocol::ParseAnnounce(overrun.data(), uint32_t(overrun.size()), a));
}

// The whole byte string is compared, so the order of the records and of the parts within each is
// fixed by this test.
TEST(GildoranStateSet, EncodesTheInverseOfTheModeDescriptor)
{
    TVfhNativeMcSourceState s[4];
    s[0].Init(0, 0);
    VfhSetStates(s[0], {21, 25});
    s[0].Value32a = 0x105;
    s[1].Init(1, 3);
    VfhSetStates(s[1], {29});
    s[2].Init(9, 1);
    VfhSetStates(s[2], {18, 19, 17});
    s[3].Init(12, 2); // no flag 1: not encoded
    s[3].SetState(0, true);
    // Cleared last, so the state is present in the record but not flagged as valid.
    s[3].Flags = 0;
    EXPECT_EQ(TVfhGildoranMcProtocol::EncodeStateSet(s, 4),
              (TBytes{6, 4, 12, 5, 5, 2, 3, 1, 3, 1, 3, 3, 1, 4, 3, 1, 1}));
}

TEST(GildoranInitialSettings, EncodeDecodeAndOverlongTexts)
{
    TVfhGildoranInitialSettings s;
    SetInitialSettingsDescriptor2(s, 1);
    SetInitialSettingsPorts(s, 0x1234, 0x5678);
    SetInitialSettingsMagicString(s, std::string(100, 'm'));
    SetInitialSettingsAccessPoint(s, std::string(40, 'a'));
    SetInitialSettingsSetupMode(s, true);
    EXPECT_EQ(GetInitialSettingsMagicString(s).size(), 80u);
    EXPECT_EQ(GetInitialSettingsAccessPoint(s).size(), 32u);
    const TBytes wire = TVfhGildoranMcProtocol::EncodeInitialSettings(s);
    // Each field costs two bytes of tag and length plus its data: 80 characters make 82 and 32
    // make 34. The two bytes left for setup mode are a header without data.
    ASSERT_EQ(wire.size(), 3u + 6 + 82 + 2 + 34);
    EXPECT_EQ(TBytes(wire.begin(), wire.begin() + 9), (TBytes{2, 1, 1, 16, 4, 0x34, 0x12, 0x78, 0x56}));

    // A device reporting texts longer than their fields: cut, never overrun.
    TBytes reply{1, 1, 1, 11, 90};
    reply.insert(reply.end(), 90, 'n');
    reply.insert(reply.end(), {23, 40});
    reply.insert(reply.end(), 40, 'p');
    reply.insert(reply.end(), {99, 0, 4, 3, 1, 2, 3});
    TVfhGildoranInitialSettings r;
    std::vector<std::string> lines;
    auto log = [&](const std::string& line, uint8_t) { lines.push_back(line); };
    // Unknown descriptors and wrong sizes are logged and skipped, and the call still succeeds;
    // only a message that ends too early makes it fail, as the two cases below show.
    ASSERT_TRUE(TVfhGildoranMcProtocol::DecodeInitialSettings(r, reply.data(), uint32_t(reply.size()), log));
    EXPECT_EQ(GetInitialSettingsMagicString(r), std::string(80, 'n'));
    EXPECT_EQ(GetInitialSettingsAccessPoint(r), std::string(32, 'p'));
    EXPECT_EQ(r.Flags & r.HasSetupMode, r.HasSetupMode);
    EXPECT_FALSE(r.Flags & r.HasAddress);
    EXPECT_EQ(lines, (std::vector<std::string>{"Unexpected descriptor: 99", "Unexpected size of data. Descriptor: 4, Size: 3"}));

    lines.clear();
    const TBytes cut{4, 4, 1, 2};
    EXPECT_FALSE(TVfhGildoranMcProtocol::DecodeInitialSettings(r, cut.data(), 4, log));
    EXPECT_EQ(lines, (std::vector<std::string>{"Unexpected end of packet. Descriptor: 4, Required size: 4, Available size: 2"}));
    lines.clear();
    const TBytes lone{4};
    EXPECT_FALSE(TVfhGildoranMcProtocol::DecodeInitialSettings(r, lone.data(), 1, log));
    EXPECT_EQ(lines, (std::vector<std::string>{"Unexpected end of packet. Descriptor: 4"}));
}

TEST(GildoranInitialSettings, OnlyTheDeviceNameMayBeWrittenOutsideSetupMode)
{
    TVfhGildoranInitialSettings reported;
    SetInitialSettingsMagicString(reported, "old");
    SetInitialSettingsAddress(reported, 1);
    SetInitialSettingsSetupMode(reported, false);

    TVfhGildoranInitialSettings wanted;
    SetInitialSettingsMagicString(wanted, "new");
    SetInitialSettingsAddress(wanted, 1);
    EXPECT_TRUE(TVfhGildoranMcProtocol::CompareInitialSettings(wanted, reported, false));
    // The comparison trims the wanted settings in place to what must be written: the equal address
    // loses its flag and the changed name stays.
    EXPECT_EQ(wanted.Flags, uint32_t(wanted.HasMagicString));

    TVfhGildoranInitialSettings other;
    SetInitialSettingsAddress(other, 2);
    // Asking for setup mode does not help: the mode that counts is the reported one.
    SetInitialSettingsSetupMode(other, true);
    EXPECT_FALSE(TVfhGildoranMcProtocol::CompareInitialSettings(other, reported, false));

    SetInitialSettingsSetupMode(reported, true);
    TVfhGildoranInitialSettings again;
    SetInitialSettingsAddress(again, 2);
    SetInitialSettingsGateway(again, 7); // not reported: dropped with restrict
    EXPECT_TRUE(TVfhGildoranMcProtocol::CompareInitialSettings(again, reported, true));
    EXPECT_EQ(again.Flags, uint32_t(again.HasAddress));
}
