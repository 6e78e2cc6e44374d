/*
 * Checks the device descriptor table and the event descriptor table, both as whole tables and
 * through the lookups built on them. The device half turns entries into 1-based row numbers, so a
 * test can tell which of several entries with the same code came back. The event half goes from
 * totals and order to selection: a record's event code picks a group of descriptors, predicates
 * over its zone and group numbers choose one, and the source and auxiliary texts are then filled
 * from the same record. Row numbers and totals are pinned to the tables' content, so adding or
 * moving an entry means updating them here.
 */
#include "Native/Conventional/Application/Descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {
namespace {

// 1-based row number of an entry, 0 for the default entry.
int RowOf(const TVfhNativeMdDeviceDescriptorExtended& entry)
{
    const auto table = GetDeviceDescriptors();
    // The default entry is recognised by address before the range checks, so it never takes part
    // in the pointer arithmetic below.
    if (&entry == &GetDefaultDeviceDescriptor()) return 0;
    EXPECT_GE(&entry, table.data());
    EXPECT_LT(&entry, table.data() + table.size());
    return static_cast<int>(&entry - table.data()) + 1;
}

// Inverse of RowOf for table rows only. The row must lie in 1..86: row 0 does not give the default
// entry, it wraps to a huge index.
const TVfhNativeMdDeviceDescriptorExtended& Row(int row)
{
    return GetDeviceDescriptors()[static_cast<std::size_t>(row - 1)];
}

// ---------------------------------------------------------------------------
// Device descriptors
// ---------------------------------------------------------------------------

struct DeviceCase {
    std::uint16_t Code;
    int Row;
    std::uint32_t MemorySize;
    std::uint16_t Flags;
    std::uint32_t SerialFrame, Baud, Poll, UdpFrame;
    int KeyKind; // -1: no key record
};

TEST(DeviceDescriptors, LookupByTypeCodeGivesFirstEntryWithItsRecords)
{
    // Each case gives the code asked for, the row expected, then the values read from that entry.
    // For example, code 582 must come from row 1 with memory size 499 and a key record of kind 1.
    // When a table entry is inserted, the rows of all entries after it shift and must be
    // renumbered.
    const DeviceCase cases[] = {
        // Repeated codes: the first entry wins, and it is the one with capabilities.
        {577, 22, 499, 0x00D9, 256, 115200, 600000, 1047, 1},
        {581, 18, 499, 0x00D9, 256, 115200, 600000, 1047, 1},
        {582, 1, 499, 0x00DD, 256, 115200, 600000, 1047, 1},
        {85, 12, 6882, 0x040D, 248, 115200, 3000, 1036, 0},
        {84, 40, 2728, 0x040D, 248, 115200, 3000, 1036, 0},
        {262, 38, 2728, 0x040D, 248, 115200, 3000, 1036, 0},
        {147, 81, 12334, 0x079D, 248, 115200, 3000, 1036, 0},
        {149, 82, 12334, 0x079D, 248, 115200, 3000, 1036, 0},
        {48, 19, 7814, 0x040D, 120, 115200, 3000, 120, 0},
        // Every panel with a pane reads its image on connect while at factory defaults.
        {97, 15, 2673, 0x040D, 248, 115200, 3000, 1036, 0},
        {265, 16, 1485, 0x040D, 248, 115200, 3000, 1036, 0},
        {81, 53, 576, 0x040D, 120, 115200, 3000, 120, 0},
        {144, 61, 2244, 0x079D, 248, 115200, 3000, 1036, 0},
        {148, 80, 3685, 0x079D, 248, 115200, 3000, 1036, 0},
        {770, 42, 460, 0x0087, 120, 115200, 3000, 120, 0},
        {37, 44, 0, 0x007F, 120, 19200, 10000, 120, 0},
        {261, 51, 0, 0x007F, 120, 19200, 10000, 120, 0},
        {263, 67, 0, 0x00FF, 248, 115200, 3000, 248, 0},
        {264, 68, 0, 0x00FD, 248, 115200, 3000, 248, 0},
        // Named only: every number 0, no key.
        {56, 14, 0, 0, 0, 0, 0, 0, -1},
        {73, 71, 0, 0, 0, 0, 0, 0, -1},
        {65294, 54, 0, 0, 0, 0, 0, 0, -1},
        // Unknown codes and 0 give the default entry.
        {0, 0, 0, 0, 0, 0, 0, 0, -1},
        {1234, 0, 0, 0, 0, 0, 0, 0, -1},
        {0xFFFF, 0, 0, 0, 0, 0, 0, 0, -1},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.Code);
        const auto& entry = GetDeviceDescriptor(c.Code);
        EXPECT_EQ(RowOf(entry), c.Row);
        // The default entry reports type 0 and does not echo the code asked for: a lookup of 1234
        // gives 0, not 1234.
        EXPECT_EQ(entry.GetTypeId(), c.Row == 0 ? 0 : c.Code);
        EXPECT_EQ(entry.GetMemorySize(), c.MemorySize);
        EXPECT_EQ(entry.GetFlags(), c.Flags);
        EXPECT_EQ(entry.GetSerialFrameSize(), c.SerialFrame);
        EXPECT_EQ(entry.GetBaudRate(), c.Baud);
        EXPECT_EQ(entry.GetPollInterval(), c.Poll);
        EXPECT_EQ(entry.GetUdpFrameSize(), c.UdpFrame);
        const TVfhNativeMdDeviceKey* key = entry.GetKeyRecord();
        if (c.KeyKind < 0) {
            EXPECT_EQ(key, nullptr);
        } else {
            // The key is dereferenced next, so a missing one has to end the test here instead of
            // merely being recorded.
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->Kind, c.KeyKind);
        }
    }
    EXPECT_EQ(GetDeviceDescriptor(0).GetModelName(), "Неизвестное устройство");
    EXPECT_EQ(GetDeviceDescriptor(1234).GetModelName(), "Неизвестное устройство");
    EXPECT_EQ(GetDeviceDescriptor(1234).GetHardwareIds(), "");
}

TEST(DeviceDescriptors, TablePropertiesHoldForEveryEntry)
{
    const auto table = GetDeviceDescriptors();
    // The loop below reaches rows 1..86 through Row, which checks no bounds, so a table of another
    // size must stop the test first.
    ASSERT_EQ(table.size(), 86u);

    // The 0xE1 devices, and only they, use transport A.
    const std::set<int> transportA = {1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 22, 69, 70, 72, 73, 74, 75, 76, 77, 78};
    // A comma-separated list of ids, each of one to three upper-case hex bytes joined by colons.
    // "00:0C:18, 00:0C:19, 00:03" passes; lower-case digits, a fourth byte or a trailing comma
    // would not.
    const std::regex hardwareIds("([0-9A-F]{2}(:[0-9A-F]{2}){0,2})(, [0-9A-F]{2}(:[0-9A-F]{2}){0,2})*");
    const TVfhGostSBox* sbox = nullptr;
    for (int row = 1; row <= 86; ++row) {
        SCOPED_TRACE(row);
        const auto& entry = Row(row);
        ASSERT_NE(entry.Type, nullptr);
        const std::string ids(entry.GetHardwareIds());
        EXPECT_TRUE(ids.empty() || std::regex_match(ids, hardwareIds)) << ids;
        const TVfhNativeMdDeviceKey* key = entry.GetKeyRecord();
        // Comparing two truth values checks both directions at once: a listed row must have a key
        // of kind 1, and a row not listed must not. A row without any key record counts as not
        // being kind 1, so it may not be listed.
        EXPECT_EQ(transportA.count(row) == 1, key != nullptr && key->Kind == 1);
        if (key) {
            // The first key met supplies the reference table for the later ones; the second
            // expectation then ties it to the global table by address, so an equal copy would not
            // pass.
            if (!sbox) sbox = key->SBox;
            EXPECT_EQ(key->SBox, sbox); // one substitution table for every key
            EXPECT_EQ(key->SBox, &VfhGostSBox);
        }
        // Factory settings are offered only together with reading and writing.
        if (entry.GetFlags() & DeviceFlagFactorySettings) {
            EXPECT_TRUE(entry.GetFlags() & DeviceFlagSettings);
        }
        // A shown model name leads back to the same device type (the type-code visualizer relies on it).
        if (!entry.GetModelName().empty()) {
            // Compared by type and not by row, because entries may share a name. Row 82 shows the
            // name of row 81, so the lookup returns row 81, and that still counts since the two
            // name each other as alternates.
            EXPECT_TRUE(FindDeviceDescriptorByModelName(entry.GetModelName()).IsSameType(entry));
        }
    }
    // The receivers are configured by commands: a search by memory size never finds them.
    for (std::uint16_t receiver : {37, 261, 263, 264}) EXPECT_EQ(GetDeviceDescriptor(receiver).GetMemorySize(), 0u);

    // Each row of the substitution table is a permutation of 0..15.
    for (int r = 0; r < 8; ++r) {
        // The table is flat, sixteen values per row: r = 1 covers indices 16..31. Sixteen distinct
        // non-negative values whose largest is 15 can only be 0..15, so the size and the maximum
        // together prove the permutation; a duplicate would leave fewer than sixteen in the set.
        std::set<int> values;
        for (int i = 0; i < 16; ++i) values.insert(VfhGostSBox[static_cast<std::size_t>(r * 16 + i)]);
        EXPECT_EQ(values.size(), 16u);
        EXPECT_EQ(*values.rbegin(), 15);
    }
    // Row 12 has a key of kind 0 and row 1 a key of kind 1. What the pointers lead to is compared,
    // not the addresses, so two copies of one key would fail.
    EXPECT_NE(*Row(12).GetKeyRecord()->Key, *Row(1).GetKeyRecord()->Key);
}

// Being the same type is wider than having the same code: it holds through a shared type record or
// through an alternate one. The pair 81 and 82 is asked in both orders because the answer must not
// depend on which entry is on the left.
TEST(DeviceDescriptors, SameTypeFollowsSharedAndAlternateTypeRecords)
{
    struct Case {
        int A, B;
        bool Same;
    } cases[] = {
        {81, 82, true},  // 147 and 149 name each other as alternate
        {82, 81, true},
        {22, 36, true},  // rows of one code share the type record
        {36, 70, true},
        {18, 69, true},
        {80, 81, false}, // 148 is a sibling family, not the same type
        {12, 40, false},
        {81, 81, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " vs " << c.B);
        EXPECT_EQ(Row(c.A).IsSameType(Row(c.B)), c.Same);
    }
    EXPECT_FALSE(Row(12).IsSameType(GetDefaultDeviceDescriptor()));
    // An entry without type record is never the same type as anything.
    const TVfhNativeMdDeviceDescriptorExtended empty{nullptr, nullptr, nullptr};
    EXPECT_FALSE(Row(12).IsSameType(empty));
    // Two absent type records are equal as pointers, yet must not count as a match, not even for
    // an entry compared with itself. The getters below must likewise cope with null records and
    // answer with 0, an empty text or null.
    EXPECT_FALSE(empty.IsSameType(empty));
    EXPECT_EQ(empty.GetTypeId(), 0);
    EXPECT_EQ(empty.GetModelName(), "");
    EXPECT_EQ(empty.GetMemorySize(), 0u);
    EXPECT_EQ(empty.GetKeyRecord(), nullptr);

    // 149 shows the name, size and flags of 147.
    EXPECT_EQ(Row(82).GetModelName(), Row(81).GetModelName());
    EXPECT_FALSE(Row(81).GetModelName().empty());
    // The name was taken from row 82 but leads to row 81: when a name is shared, the first entry
    // in table order is returned.
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName(Row(82).GetModelName())), 81);
}

// Nothing is trimmed or folded: a trailing space or a different first letter already gives the
// default entry, as does an empty name.
TEST(DeviceDescriptors, LookupByModelNameIsExactAndCaseSensitive)
{
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName("")), 0);
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName("Датчик газа")), 23);
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName("Тепловой датчик")), 34);
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName("датчик газа")), 0);
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName("Датчик газа ")), 0);
    const std::string cordane(Row(12).GetModelName());
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName(cordane)), 12);
    std::string upper = cordane;
    // The lambda takes an unsigned char because toupper is undefined for negative values, which
    // bytes of non-ASCII text can have where char is signed.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Guards the next check: if upper-casing had changed nothing, the lookup would be given the
    // very same name and would say nothing about case.
    ASSERT_NE(upper, cordane);
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName(upper)), 0);
    // The default entry's name is not an entry of the table.
    EXPECT_EQ(RowOf(FindDeviceDescriptorByModelName("Неизвестное устройство")), 0);
}

// Only the first id of the list is used, written from the first byte on, and the bytes after it
// stay 0xFF. "00:18" fills two of the six bytes and leaves four, while the second and third ids of
// code 85 leave no trace.
TEST(DeviceDescriptors, SerialTemplateLaysTheFirstHardwareIdOverAllOnes)
{
    struct Case {
        std::uint16_t Code;
        TVfhSerial Serial;
    } cases[] = {
        {85, {0x00, 0x0C, 0x18, 0xFF, 0xFF, 0xFF}},  // "00:0C:18, 00:0C:19, 00:03"
        {577, {0x00, 0x18, 0xFF, 0xFF, 0xFF, 0xFF}}, // "00:18"
        {66, {0x00, 0x04, 0xA3, 0xFF, 0xFF, 0xFF}},
        {86, {0x00, 0x0C, 0x00, 0xFF, 0xFF, 0xFF}},
        {35, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // no hardware ids
        {0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},   // default entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(GetDeviceDescriptor(c.Code).GetSerialTemplate(), c.Serial);
    }
    const TVfhNativeMdDeviceDescriptorExtended empty{nullptr, nullptr, nullptr};
    EXPECT_EQ(empty.GetSerialTemplate(), (TVfhSerial{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// ---------------------------------------------------------------------------
// Event descriptors: the table
// ---------------------------------------------------------------------------

constexpr std::uint32_t ColorA = 0x00CDFAFF;

// The totals cross-check each other. The protocol counts 90 + 534 + 57 and the colour counts both
// add up to 681 rows, and 88 + 405 + 57 distinct keys make 550. A new descriptor therefore changes
// several numbers here: its colour, its protocol, and the key counts if its key is new.
TEST(EventDescriptors, TableHasTheStatedTotals)
{
    const auto table = GetEventDescriptors();
    ASSERT_EQ(table.size(), 681u);

    std::map<std::uint32_t, int> perKey;
    std::map<std::uint32_t, int> perColor;
    std::map<int, int> perProtocol;
    for (const auto& d : table) {
        ++perKey[d.Key];
        ++perColor[d.Color];
        // The top byte of a key is its protocol: 0x03001350 >> 24 is 3.
        ++perProtocol[static_cast<int>(d.Key >> 24)];
    }
    EXPECT_EQ(perKey.size(), 550u);

    // Colours are stored with red in the lowest byte, the reverse of the usual hex notation:
    // #FFFACD, with red FF, green FA and blue CD, becomes 0x00CDFAFF.
    const std::map<std::uint32_t, int> colors = {
        {0x00CDFAFF, 402}, // A #FFFACD
        {0x0080F4EF, 124}, // B #EFF480
        {0x005959FF, 37},  // C #FF5959
        {0x006694FF, 21},  // D #FF9466
        {0x00B5F4B3, 21},  // E #B3F4B5
        {0x004DDCF0, 19},  // F #F0DC4D
        {0x0038E034, 18},  // G #34E038
        {0x00008CFF, 16},  // H #FF8C00
        {0x000D0DFF, 12},  // I #FF0D0D
        {0x00B0BCFF, 9},   // J #FFBCB0
        {EventColorDefault, 2},
    };
    EXPECT_EQ(perColor, colors);
    EXPECT_EQ(perProtocol, (std::map<int, int>{{2, 90}, {3, 534}, {4, 57}}));

    std::map<int, std::set<std::uint32_t>> codesPerProtocol;
    for (const auto& [key, count] : perKey) codesPerProtocol[static_cast<int>(key >> 24)].insert(key);
    EXPECT_EQ(codesPerProtocol[2].size(), 88u);
    EXPECT_EQ(codesPerProtocol[3].size(), 405u);
    EXPECT_EQ(codesPerProtocol[4].size(), 57u);

    int severalKeys = 0;
    for (const auto& [key, count] : perKey) {
        if (count < 2) continue;
        ++severalKeys;
        EXPECT_LE(count, 15) << std::hex << key;
        const auto group = FindEventDescriptors(key);
        // A key with several descriptors needs at least one without a predicate. Otherwise a
        // record for which no predicate holds would have nothing to fall back on.
        EXPECT_TRUE(std::any_of(group.begin(), group.end(), [](auto* d) { return d->Predicate.empty(); }))
            << std::hex << key;
    }
    EXPECT_EQ(severalKeys, 27);
}

TEST(EventDescriptors, TableIsOrderedByKeyWithSixTrailingContactIdRows)
{
    const auto table = GetEventDescriptors();
    const std::uint32_t trailing[] = {0x03006356, 0x03006407, 0x03006411, 0x03006412, 0x03006416, 0x03006627};
    std::vector<std::uint32_t> keys;
    std::vector<std::uint32_t> trailingSeen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t key = table[i].Key;
        // The six trailing keys are set aside so that the remaining rows can be checked for
        // ascending order. Comparing the collected list afterwards also proves that each of the
        // six occurs exactly once, in this order.
        if (std::find(std::begin(trailing), std::end(trailing), key) != std::end(trailing)) {
            trailingSeen.push_back(key);
            // They follow the last other protocol-3 row and come before protocol 4.
            EXPECT_EQ(table[i - 1].Key >> 24, 3u);
            ASSERT_LT(i + 1, table.size());
            // The current row has already been added to trailingSeen, so the first to the fifth
            // expect another protocol 3 row after them, and the sixth, with size 6, expects
            // protocol 4.
            EXPECT_EQ(table[i + 1].Key >> 24, trailingSeen.size() < 6 ? 3u : 4u);
            continue;
        }
        keys.push_back(key);
    }
    EXPECT_EQ(trailingSeen, std::vector<std::uint32_t>(std::begin(trailing), std::end(trailing)));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // The descriptors of one key lie in one run.
    std::set<std::uint32_t> closed;
    // A key is closed when the next row has a different one; meeting it again later means its rows
    // were split. Ascending order alone would not show this for the six rows kept out of the
    // sorted check.
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(closed.count(table[i].Key), 0u) << std::hex << table[i].Key;
        if (i + 1 < table.size() && table[i + 1].Key != table[i].Key) closed.insert(table[i].Key);
    }
}

TEST(EventDescriptors, EveryPredicateUsesTheKnownVariablesAndForms)
{
    const TVfhEventPredicateVariables both = {{"AlarmZoneNumber", 1}, {"AlarmGroupNumber", 0}};
    for (const auto& d : GetEventDescriptors()) {
        if (d.Predicate.empty()) continue;
        // Predicates are consulted only among several descriptors, so one on the sole descriptor
        // of a key would have no effect.
        EXPECT_GE(FindEventDescriptors(d.Key).size(), 2u) << std::hex << d.Key;
        // Strictly bound: a name other than the two would fail to parse.
        TVfcScriptVariableList list;
        // The values do not matter here, since only parsing is tested and the result is dropped;
        // what counts is that both names are known to the parser.
        for (const auto& [name, value] : both) list.SetValue(name, TVfcDataAccessorOrdinal32S::FromValue(value));
        EXPECT_NO_THROW(TVfcScriptParser::ParsePredicate(d.Predicate, nullptr, nullptr, &list, true)) << d.Predicate;
    }
}

TEST(EventDescriptors, ModuleSourcesCarryTheModelNamesOfTheirDeviceTypes)
{
    // Zone number of a module event -> device type named in its source.
    const std::map<std::int32_t, std::uint16_t> moduleTypes = {
        {3, 85}, {19, 54}, {35, 55}, {51, 56}, {67, 57}, {83, 47}, {99, 66},
        {115, 87}, {113, 87}, {116, 87}, {98, 66}, {70, 57}};
    int checked = 0;
    for (const auto& d : GetEventDescriptors()) {
        static const std::regex zoneOnly(R"(@\[AlarmZoneNumber\] = (\d+))");
        std::cmatch m;
        // The copy gives regex_match a terminated string, and it must outlive m, whose captures
        // point into it.
        const std::string predicate(d.Predicate);
        // The whole predicate has to match, so one that also tests the group number is passed
        // over, as is a descriptor without a source template.
        if (!std::regex_match(predicate.c_str(), m, zoneOnly) || d.SourceTemplate.empty()) continue;
        const auto type = moduleTypes.find(std::stoi(m[1].str()));
        if (type == moduleTypes.end()) continue;
        const std::string name(GetDeviceDescriptor(type->second).GetModelName());
        // Every text starts with an empty string, so an empty model name would make the next check
        // pass without proving anything.
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(d.SourceTemplate.starts_with(name)) << d.SourceTemplate;
        EXPECT_NE(d.SourceTemplate.find("№@[AlarmGroupNumber]"), std::string_view::npos) << d.SourceTemplate;
        ++checked;
    }
    // Keeps the loop from passing by skipping everything: if the wording of the predicates changed
    // and the pattern stopped matching, this count would drop.
    EXPECT_EQ(checked, 75);
}

// ---------------------------------------------------------------------------
// Event descriptors: selection and texts
// ---------------------------------------------------------------------------

const TVfhEventPredicateEvaluator Stub = EvaluateEventPredicate;

// Numbers left out stay absent, which is not the same as 0: a predicate such as group = 0 can hold
// for a record with group 0 but not for one without a group. The device number comes last, so a
// record with that alone passes {} twice.
TVfhEventRecordValues Record(std::uint32_t code, std::optional<std::uint16_t> zone = {},
                             std::optional<std::uint16_t> group = {}, std::optional<std::uint32_t> device = {})
{
    TVfhEventRecordValues record;
    record.EventCode = code;
    record.ZoneNumber = zone;
    record.GroupNumber = group;
    record.DeviceNumber = device;
    return record;
}

// The auxiliary text splits the code: the top byte names the protocol, and the low 24 bits follow
// in upper-case hex without leading zeros. 0x0700001A gives protocol 7 and 1A. A protocol without
// a name shows its number in decimal, so 0xFF appears as 255.
TEST(EventTexts, UnknownCodesGetTheDefaultDescriptorWithProtocolAndCode)
{
    struct Case {
        std::uint32_t Code;
        const char* Aux;
    } cases[] = {
        {0x03001999, "Протокол ContactId: 1999"},
        {0x0700001A, "Неизвестный протокол[7]: 1A"},
        {0x0000001A, "Неизвестный протокол[0]: 1A"},
        {0x01000000, "Протокол контроль доступа: 0"},
        {0x02ABCDEF, "Протокол Carvex: ABCDEF"},
        {0x04000001, "Протокол Тормин: 1"},
        {0x05000100, "Протокол HVAC: 100"},
        {0xFF000001, "Неизвестный протокол[255]: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Aux);
        // Zone, group and device are all set to show that none of them leaks into the texts of an
        // unknown event.
        const auto record = Record(c.Code, 4, 2, 1);
        const TVfhEventDescriptor d = SelectEventDescriptor(Stub, record);
        EXPECT_EQ(d.Text, "Неизвестное событие");
        EXPECT_EQ(d.Color, ColorA);
        EXPECT_EQ(d.SourceKind, 5u);
        EXPECT_EQ(GetEventDescriptorCode(d), 0);
        EXPECT_EQ(BuildEventSourceText(d, record), "");
        EXPECT_EQ(BuildEventAuxText(d, record), c.Aux);
    }
}

struct SelectCase {
    const char* Name;
    TVfhEventRecordValues Record;
    const char* Text;
    const char* Source;
    const char* Aux;
};

// Code 1120 shows the choice by numbers: zone 0 with group 0 is the keypad, zone 5 with group 0 a
// key holder, and zone 5 with group 2 fits no predicate and falls back to the zone alarm. Where
// several descriptors have no predicate, the last one is the fallback, as the two "later wins"
// cases expect.
TEST(EventTexts, SelectionAndTemplatesFollowTheRecord)
{
    // Placeholders take the record's numbers, and one whose number is absent stays in the text as
    // written. The version puts the group first: zone 15 and group 2 give 2.15. In the protocol 4
    // cases the numbers belong to the descriptor: zone 1 in the record still yields zone 3. The
    // extreme values 65535 and 4294967295 must print unsigned.
    const SelectCase cases[] = {
        {"1350 GSM channel", Record(0x03001350, 113, 0), "Неисправность коммуникатора", "GSM №1", ""},
        {"1350 GSM module", Record(0x03001350, 113, 2), "Неисправность коммуникатора", "Norvath №2 / GSM №1", ""},
        {"1350 no match", Record(0x03001350, 7, 0), "Ошибка связи", "", ""},
        {"3350 Ethernet module", Record(0x03003350, 98, 1), "Коммуникатор в норме", "Kalvet №1 / Ethernet №1", ""},
        {"6614 level", Record(0x03006614, 3), "Уровень GSM сигнала", "", "60%"},
        {"6614 raw level", Record(0x03006614, 9), "Уровень GSM сигнала", "", "Уровень GSM 9"},
        {"1603 later wins", Record(0x03001603), "Ручной тест", "", ""},
        {"4001 later wins", Record(0x02004001, {}, {}, 2), "Неисправность коммуникатора", "", ""},
        {"1122 keypad", Record(0x03001122, 4, 1), "Тихая тревога", "Клавиатура №1", "Хозорган №4"},
        {"1120 keypad", Record(0x03001120, 0, 0), "Тревога с клавиатуры \"Нападение\"", "Клавиатура №1", ""},
        {"1120 key holder", Record(0x03001120, 5, 0), "Тревога с клавиатуры \"Нападение\"", "Хозорган№5",
         "Хозорган №5"},
        {"1120 zone", Record(0x03001120, 5, 2), "Тревога: Нападение", "Охранная зона №5", ""},
        {"1615 group", Record(0x03001615, 7, 3), "Проверка тревоги с клавиатуры", "Охранная зона №3", "Хозорган №7"},
        {"1333 keypad module", Record(0x03001333, 83, 2), "Потеря связи с модулем расширения", "Jorral №2", ""},
        {"1333 slave panel", Record(0x03001333, 3, 1), "Потеря связи с модулем расширения",
         "Cordane ведомый №1", ""},
        {"zone template", Record(0x03001130, 12, 1), "Тревога в немедленной зоне", "Охранная зона №12", ""},
        {"zone missing", Record(0x03001130), "Тревога в немедленной зоне", "Охранная зона №@[AlarmZoneNumber]", ""},
        {"battery number", Record(0x02002001, {}, {}, 3), "Неисправность аккумулятора", "Аккумулятор №3", ""},
        {"communicator number", Record(0x02004005, {}, {}, 4294967295u), "Рестарт коммуникатора",
         "Коммуникатор №4294967295", ""},
        {"version", Record(0x03001305, 15, 2), "Перезапуск устройства", "", "Версия: 2.15"},
        {"protocol 4 range", Record(0x04000075), "Снятие с охраны", "Группа охраны №1", "Хозорган №6"},
        {"protocol 4 zone", Record(0x0400004A, 1, 1), "Тревога в зоне", "Охранная зона №3", ""},
        {"largest zone", Record(0x03001130, 65535), "Тревога в немедленной зоне", "Охранная зона №65535", ""},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVfhEventDescriptor d = SelectEventDescriptor(Stub, c.Record);
        EXPECT_EQ(d.Key, c.Record.EventCode);
        // The code is the low half of the key without the protocol byte: 0x03001350 gives 0x1350.
        EXPECT_EQ(GetEventDescriptorCode(d), c.Record.EventCode & 0xFFFF);
        EXPECT_EQ(d.Text, c.Text);
        EXPECT_EQ(BuildEventSourceText(d, c.Record), c.Source);
        EXPECT_EQ(BuildEventAuxText(d, c.Record), c.Aux);
    }
}

TEST(EventTexts, PredicatesAreEvaluatedOnlyAmongSeveralAndStopAtTheFirstThatHolds)
{
    std::vector<std::string> asked;
    // Wraps the real evaluator and logs each predicate first, so the selection behaves as usual
    // while its questions and their order can be checked.
    const TVfhEventPredicateEvaluator recording = [&](std::string_view predicate,
                                                      const TVfhEventPredicateVariables& variables) {
        asked.emplace_back(predicate);
        return EvaluateEventPredicate(predicate, variables);
    };

    // A single descriptor is taken as it is.
    SelectEventDescriptor(recording, Record(0x03001130, 1, 1));
    EXPECT_TRUE(asked.empty());

    // 6614 with zone 1: the second predicate holds, the rest are not asked.
    const auto d = SelectEventDescriptor(recording, Record(0x03006614, 1));
    EXPECT_EQ(d.AuxTemplate, "20%");
    // The log was still empty before this call, so both entries belong to it: zone = 0 fails for
    // zone 1, zone = 1 holds, and the search ends there.
    EXPECT_EQ(asked, (std::vector<std::string>{"@[AlarmZoneNumber] = 0", "@[AlarmZoneNumber] = 1"}));

    // The evaluator receives the numbers as script variables.
    TVfhEventPredicateVariables seen;
    SelectEventDescriptor(
        [&](std::string_view, const TVfhEventPredicateVariables& variables) {
            seen = variables;
            return true;
        },
        Record(0x03001120, 40000, 7));
    // 40000 does not fit a signed 16-bit number and would turn into -25536 if the zone were
    // narrowed on its way to the script. The zone comes before the group.
    EXPECT_EQ(seen, (TVfhEventPredicateVariables{{"AlarmZoneNumber", 40000}, {"AlarmGroupNumber", 7}}));
}

TEST(EventTexts, PredicateOverANumberTheRecordLacksDoesNotHold)
{
    // Without a group number the group predicates are skipped, not failed: the
    // record still gives an event.
    std::vector<std::string> asked;
    const TVfhEventPredicateEvaluator recording = [&](std::string_view predicate,
                                                      const TVfhEventPredicateVariables& variables) {
        asked.emplace_back(predicate);
        return EvaluateEventPredicate(predicate, variables);
    };
    const auto zoneOnly = Record(0x03001120, 5);
    const auto d = SelectEventDescriptor(recording, zoneOnly);
    EXPECT_EQ(d.Text, "Тревога: Нападение");
    // Only the zone predicate reached the evaluator. It fails for zone 5, the ones naming the
    // group were never asked, and the descriptor without a predicate is what remains.
    EXPECT_EQ(asked, (std::vector<std::string>{"@[AlarmZoneNumber] = 0"}));

    const auto noNumbers = Record(0x03001350);
    EXPECT_EQ(SelectEventDescriptor(recording, noNumbers).Text, "Ошибка связи");

    // The module descriptor is still found by zone; its group placeholder stays.
    const auto gsm = SelectEventDescriptor(Stub, Record(0x03001350, 113));
    EXPECT_EQ(BuildEventSourceText(gsm, Record(0x03001350, 113)), "Norvath №@[AlarmGroupNumber] / GSM №1");

    // The evaluator itself: a number the record lacks does not hold, every
    // comparison of the language works, a malformed text is refused.
    EXPECT_FALSE(EvaluateEventPredicate("@[AlarmGroupNumber] = 0", {{"AlarmZoneNumber", 1}}));
    // The zone half is true, but the absent group number keeps the whole from holding. Absence is
    // an ordinary false, while a text that cannot be parsed throws, so a broken predicate is not
    // mistaken for one that does not apply.
    EXPECT_FALSE(EvaluateEventPredicate("@[AlarmZoneNumber] = 1 and @[AlarmGroupNumber] = 0", {{"AlarmZoneNumber", 1}}));
    EXPECT_TRUE(EvaluateEventPredicate("@[AlarmZoneNumber] > 0", {{"AlarmZoneNumber", 1}}));
    EXPECT_TRUE(EvaluateEventPredicate("(@[AlarmZoneNumber] = 144) and (@[AlarmGroupNumber] = 0)",
                                       {{"AlarmZoneNumber", 144}, {"AlarmGroupNumber", 0}}));
    EXPECT_THROW(EvaluateEventPredicate("@[AlarmZoneNumber] >", {{"AlarmZoneNumber", 1}}), EVfcScriptParser);
}

TEST(EventTexts, WithoutEvaluatorTheLastDescriptorWithoutPredicateApplies)
{
    const TVfhEventPredicateEvaluator none;
    // With the evaluator, this same record gives the keypad alarm. Without one, predicates cannot
    // be weighed, so descriptors that have one are passed over.
    EXPECT_EQ(SelectEventDescriptor(none, Record(0x03001120, 0, 0)).Text, "Тревога: Нападение");
    EXPECT_EQ(SelectEventDescriptor(none, Record(0x03001338, 86, 1)).Text, "Батарея модуля расширения разряжена");
}

TEST(EventTexts, FindGivesTheDescriptorsOfAKeyInTableOrder)
{
    const auto group = FindEventDescriptors(0x03001339);
    ASSERT_EQ(group.size(), 11u);
    // The result holds pointers into the table itself, and neighbours must be adjacent rows. This
    // works because the rows of one key lie in a single run.
    for (std::size_t i = 1; i < group.size(); ++i) EXPECT_EQ(group[i], group[i - 1] + 1);
    EXPECT_EQ(group.front()->Text, "Перезапуск модуля расширения");
    // The fallback stands first in this group, so the selection has to try the predicates after it
    // before settling for it.
    EXPECT_TRUE(group.front()->Predicate.empty());
    EXPECT_EQ(group.back()->Predicate, "@[AlarmZoneNumber] = 86");
    EXPECT_EQ(FindEventDescriptors(0x03001350).size(), 15u);
    // An unknown key gives an empty group here; the default descriptor is supplied by
    // SelectEventDescriptor.
    EXPECT_TRUE(FindEventDescriptors(0x03001999).empty());
    EXPECT_TRUE(FindEventDescriptors(0).empty());
}

} // namespace
} // namespace Vek
