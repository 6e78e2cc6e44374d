#include "Native/Conventional/Application/MemoryLayout.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {
namespace {

using namespace VfhImageField;
using TBytes = std::vector<std::uint8_t>;

// A small image of the same shape as the panels': a header, a record table,
// a name table.
inline constexpr TVfhImageTable Head{0, 4, 1};
inline constexpr TVfhImageTable Records{4, 3, 2};
inline constexpr TVfhImageTable Names{10, 4, 2};
static_assert(VfhTablesTile({Head, Records, Names}, 0, 18));
static_assert(!VfhTablesTile({Head, Names}, 0, 18), "a gap is refused");
static_assert(!VfhTablesTile({Head, Records, Names}, 0, 20), "a short total is refused");
static_assert(!VfhTablesTile({Head, TVfhImageTable{3, 3, 2}, Names}, 0, 18), "an overlap is refused");
static_assert(Records.Holds({Byte(0), Bits(1, 5, 3), U16LE(1)}));
static_assert(!Records.Holds({U16BE(2)}), "a field past its record is refused");
static_assert(!Records.Holds({Bits(0, 6, 3)}), "bits past their byte are refused");
static_assert(Bit(10, 13).Offset == 11 && Bit(10, 13).Bit == 5);

TEST(MemoryLayout, NumbersBitsAndByteOrdersGoWhereTheyAreDeclared)
{
    TBytes bytes(18, 0xAA);
    const TVfhImageWriter image(bytes);
    image.Set(U16BE(0), 0x1234);
    image.Set(U16LE(2), 0x1234);
    EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 4), (TBytes{0x12, 0x34, 0x34, 0x12}));
    image.Set(U32LE(4), 0x01020304);
    EXPECT_EQ(TBytes(bytes.begin() + 4, bytes.begin() + 8), (TBytes{4, 3, 2, 1}));
    EXPECT_EQ(image.Get(U32LE(4)), 0x01020304u);

    // Bits change only their own bits; values are cut to the field.
    bytes[8] = 0b1010'1010;
    image.Set(Bits(8, 1, 2), 0b111);
    EXPECT_EQ(bytes[8], 0b1010'1110);
    EXPECT_EQ(image.Get(Bits(8, 1, 2)), 3u);
    image.Put(Bit(8, 7), false);
    EXPECT_EQ(bytes[8], 0b0010'1110);
    image.Set(Byte(9), 300);
    EXPECT_EQ(bytes[9], 44);
    // Record fields land in their record.
    image.Set(Records.Field(2, Byte(1)), 7);
    EXPECT_EQ(bytes[8], 7);
    EXPECT_EQ(Records.Whole(2).Offset, 7u);
}

TEST(MemoryLayout, NamesAreZeroFilledAndFullNamesHaveNoTerminator)
{
    TBytes bytes(18, 0xFF);
    const TVfhImageWriter image(bytes);
    image.SetText(Names.Field(1, Name(0, 4)), "Аб");
    EXPECT_EQ(TBytes(bytes.begin() + 10, bytes.begin() + 14), (TBytes{0xC0, 0xE1, 0, 0}));
    image.SetText(Names.Field(1, Name(0, 4)), "Долго");
    EXPECT_EQ(image.GetText(Names.Field(1, Name(0, 4))), "Долг");
    EXPECT_EQ(bytes[14], 0xFF) << "the next field is not touched";
    // A full name reads back without the next field's bytes.
    image.SetText(Names.Field(2, Name(0, 4)), "next");
    EXPECT_EQ(image.GetText(Names.Field(1, Name(0, 4))), "Долг");
    // A text keeps the bytes after its terminator.
    bytes.assign(18, 0xFF);
    image.SetText(Text(0, 6), "ab");
    EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 6), (TBytes{'a', 'b', 0, 0xFF, 0xFF, 0xFF}));
}

TEST(MemoryLayout, CodesAndPhoneNumbersArePackedDigits)
{
    TBytes bytes(18, 0x77);
    const TVfhImageWriter image(bytes);
    image.SetCode(Code(0, 3), "4711");
    EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 3), (TBytes{0x00, 0x47, 0x11}));
    EXPECT_EQ(image.GetCode(Code(0, 3)), "004711");
    EXPECT_THROW(image.SetCode(Code(0, 3), "12x"), EConvertError);
    EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 3), (TBytes{0x00, 0x47, 0x11})) << "nothing written";

    image.SetPhone(Phone(4, 5), "+7916");
    EXPECT_EQ(TBytes(bytes.begin() + 4, bytes.begin() + 9), (TBytes{0x79, 0x16, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image.GetPhone(Phone(4, 5)), "7916");
    image.Fill(Set(4, 5), 0xFF);
    EXPECT_EQ(image.GetPhone(Phone(4, 5)), "");
}

TEST(MemoryLayout, AFieldOutsideTheImageIsAnAssertionNeverAnAccess)
{
    TBytes bytes(18, 0);
    const TVfhImageWriter image(bytes);
    EXPECT_THROW(image.Get(U16LE(17)), EAssertionFailed);
    EXPECT_THROW(image.Set(Byte(18), 1), EAssertionFailed);
    EXPECT_THROW(Records.Record(3), EAssertionFailed);
    EXPECT_THROW(Records.Record(0), EAssertionFailed);
    EXPECT_THROW(image.GetText(Byte(0)), EAssertionFailed) << "a codec that is no text";
}

// The fields a generation writes cut its image into the units a write's
// three-way comparison weighs whole: a field where no finer one cuts it, a
// byte only bit fields share a unit each. Bytes no field touched, the whole
// image taken as a base, and writes through another image are no units.
TEST(MemoryLayout, AGenerationsFieldsCutTheImageIntoUnits)
{
    std::vector<std::uint8_t> image(64, 0), elsewhere(8, 0);
    std::vector<TVfhImageUnit> units;
    {
        TVfhImageFieldRecorder recorder(image);
        const TVfhImageWriter writer(image);
        writer.Bytes(VfhImageField::Set(0, 64));                 // the base copied in
        writer.Set(VfhImageField::Byte(2), 7);
        writer.Set(VfhImageField::U16LE(4), 0x1234);
        writer.Set(VfhImageField::Bits(6, 0, 3), 5);
        writer.Set(VfhImageField::Bit(6, 5), 1);
        writer.Fill(VfhImageField::Set(10, 9), 0xFF);            // a record cleared
        writer.SetCode(VfhImageField::Code(11, 3), "123456");    // its code
        writer.SetName(VfhImageField::Name(20, 12), "Зона", 1251);
        TVfhImageWriter(elsewhere).Set(VfhImageField::Byte(1), 1);
        units = recorder.Units();
    }
    const std::vector<TVfhImageUnit> expected{
        {2, 1, 0xFF},  {4, 2, 0xFF},  {6, 1, 0x07}, {6, 1, 0x20}, {6, 1, 0xD8},
        {10, 1, 0xFF}, {11, 3, 0xFF}, {14, 5, 0xFF}, {20, 12, 0xFF, true},
    };
    EXPECT_EQ(units, expected);
    // A writer with no recorder notes nothing, and nothing breaks.
    TVfhImageWriter(image).Set(VfhImageField::Byte(3), 1);
}

TEST(MemoryLayout, ListsWriteByKindAndReadBackAsKindsAndBits)
{
    struct TCase {
        std::uint8_t Kind;
        std::vector<std::uint32_t> Listed;
        std::uint8_t Byte;
        std::uint8_t ReadKind;
        std::vector<std::uint32_t> ReadBits;
    };
    // Four meaningful bits in one byte, as a panel's groups.
    const TCase cases[] = {
        {0, {}, 0xFF, 0, {}},
        {1, {0, 1}, 0x03, 1, {0, 1}},
        {1, {0, 1, 2, 3}, 0x0F, 1, {0, 1, 2, 3}},  // spare bits clear: not "Все"
        {2, {0}, 0xFE, 2, {0}},
        {2, {}, 0xFF, 0, {}},
        {2, {0, 1, 2, 3}, 0xF0, 2, {0, 1, 2, 3}},
        {3, {}, 0x00, 3, {}},
        {3, {2}, 0x00, 3, {}},
        {1, {9}, 0x00, 3, {}},  // a bit beyond the set is ignored
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        std::uint8_t set = 0x5A;
        VfhWriteListSet(std::span(&set, 1), c.Kind, c.Listed);
        EXPECT_EQ(set, c.Byte);
        const TVfhListSet read =
            VfhReadListSet(std::span<const std::uint8_t>(&set, 1), 4, TVfhSpareBits::SpareBitsTellKinds);
        EXPECT_EQ(read.Kind, c.ReadKind);
        EXPECT_EQ(read.Bits, c.ReadBits);
    }
    // Bits beyond the meaningful ones make a set neither empty nor full.
    const std::uint8_t high = 0x10;
    const TVfhListSet odd = VfhReadListSet(std::span(&high, 1), 4, TVfhSpareBits::SpareBitsTellKinds);
    EXPECT_EQ(odd.Kind, 1);
    EXPECT_TRUE(odd.Bits.empty());
    // A reader that keeps no items for kind 2 reads the fill as the items it names.
    const std::uint8_t allBut = 0xFE;
    const TVfhListSet plain = VfhReadListSet(std::span(&allBut, 1), 4);
    EXPECT_EQ(plain.Kind, 1);
    EXPECT_EQ(plain.Bits, (std::vector<std::uint32_t>{1, 2, 3}));
}

// What a set reads as is written as the same bytes again, whatever kind and
// items wrote it: a read followed by a write changes nothing on the panel.
TEST(MemoryLayout, ListsReadBackAsWhatWritesTheSameBytes)
{
    for (const std::uint32_t meaningful : {4u, 8u, 13u, 16u}) {
        const std::size_t bytes = (meaningful + 7) / 8 == 1 ? 1 : 2;
        for (std::uint8_t kind = 0; kind <= 3; ++kind) {
            for (std::uint32_t mask = 0; mask < (1u << 4); ++mask) {
                std::vector<std::uint32_t> listed;
                for (std::uint32_t bit = 0; bit < 4; ++bit)
                    if (mask & (1u << bit)) listed.push_back(bit * (meaningful / 4));
                SCOPED_TRACE(testing::Message() << meaningful << " bits, kind " << int(kind) << ", mask " << mask);
                std::vector<std::uint8_t> first(bytes, 0x5A);
                VfhWriteListSet(first, kind, listed);
                const TVfhListSet read = VfhReadListSet(first, meaningful, TVfhSpareBits::SpareBitsTellKinds);
                std::vector<std::uint8_t> again(bytes, 0xA5);
                VfhWriteListSet(again, read.Kind, read.Bits);
                EXPECT_EQ(again, first);
            }
        }
    }
}

TEST(MemoryLayout, ListsOfAnExplicitPatternAndRangeKeepTheOtherBits)
{
    static constexpr std::uint8_t WholeByte[] = {0xFF};
    static constexpr std::uint8_t Middle[] = {0x70};
    static constexpr std::uint8_t Wide[] = {0xFF, 0xC0};
    struct TCase {
        const char* Name;
        TVfhListSetShape Shape;
        TBytes Before;
        std::uint8_t Kind;
        std::vector<std::uint32_t> Listed;
        TBytes After;
        std::uint8_t ReadKind;
        std::vector<std::uint32_t> ReadBits;
    };
    const TCase cases[] = {
        // A whole byte: six items in bits 0-5, and a set of those six is not "all".
        {"listed", {WholeByte, 0, 8}, {0x5A}, 1, {1, 4}, {0x12}, 1, {1, 4}},
        {"all but", {WholeByte, 0, 8}, {0x5A}, 2, {1, 4}, {0xED}, 1, {0, 2, 3, 5, 6, 7}},
        {"all", {WholeByte, 0, 8}, {0x5A}, 0, {}, {0xFF}, 0, {}},
        {"none", {WholeByte, 0, 8}, {0x5A}, 3, {}, {0x00}, 3, {}},
        {"six of eight", {WholeByte, 0, 8}, {0x00}, 1, {0, 1, 2, 3, 4, 5}, {0x3F}, 1, {0, 1, 2, 3, 4, 5}},
        // Bits 4-6 of a byte whose other bits are other fields.
        {"middle all", {Middle, 4, 3}, {0x8F}, 0, {}, {0xFF}, 0, {}},
        {"middle none", {Middle, 4, 3}, {0x8F}, 3, {}, {0x8F}, 3, {}},
        {"middle listed", {Middle, 4, 3}, {0x01}, 1, {4, 5, 2}, {0x31}, 1, {4, 5}},
        {"middle full list", {Middle, 4, 3}, {0x00}, 1, {4, 5, 6}, {0x70}, 0, {}},
        // A pattern that is not all ones.
        {"wide all", {Wide, 0, 16}, {0x00, 0x00}, 0, {}, {0xFF, 0xC0}, 0, {}},
        {"wide beyond", {Wide, 0, 16}, {0x00, 0x00}, 1, {0, 8}, {0x01, 0x01}, 1, {0, 8}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytes set = c.Before;
        VfhWriteListSet(set, c.Shape, c.Kind, c.Listed);
        EXPECT_EQ(set, c.After);
        const TVfhListSet read = VfhReadListSet(std::span<const std::uint8_t>(set), c.Shape);
        EXPECT_EQ(read.Kind, c.ReadKind);
        EXPECT_EQ(read.Bits, c.ReadBits);
    }
    const TBytes all(2, 0xFF);
    EXPECT_EQ(VfhReadListSet(std::span<const std::uint8_t>(all), TVfhListSetShape{Wide, 0, 16}).Kind, 1)
        << "more than the pattern is a list";
    TBytes shorter(1, 0);
    EXPECT_THROW(VfhWriteListSet(shorter, TVfhListSetShape{Wide, 0, 16}, 0, {}), EAssertionFailed);
    // A panel whose listed bits are the opposite of the fill clears them for "all".
    TBytes opposite{0x00};
    VfhWriteListSet(opposite, TVfhListSetShape{Middle, 4, 3}, 0, std::vector<std::uint32_t>{4},
                    TVfhListedBit::OppositeToFill);
    EXPECT_EQ(opposite, TBytes{0x60});
}

TEST(MemoryLayout, ListedBitsOppositeToTheFillMarkEveryKind)
{
    // Such a panel marks the listed items even for "all" and "none".
    const struct {
        std::uint8_t Kind;
        std::uint8_t Byte;
    } cases[] = {{0, 0xFA}, {1, 0x05}, {2, 0xFA}, {3, 0x05}};
    const std::vector<std::uint32_t> listed{0, 2};
    for (const auto& c : cases) {
        std::uint8_t set = 0x5A;
        VfhWriteListSet(std::span(&set, 1), c.Kind, listed, TVfhListedBit::OppositeToFill);
        EXPECT_EQ(set, c.Byte) << int(c.Kind);
    }
}

TBytes Three() { return {1, 2, 3}; }

TEST(MemoryLayout, ImageResourcesAreFoundByNameInAnyCase)
{
    VfhRegisterMemoryMapResource("Test.MemoryMaps.Three", &Three);
    VfhRegisterMemoryMapResource("TEST.MEMORYMAPS.THREE", [] { return TBytes{9}; });  // the first stays
    const auto bytes = VfhMemoryMapResource("test.memorymaps.three");
    EXPECT_EQ(TBytes(bytes.begin(), bytes.end()), (TBytes{1, 2, 3}));
    EXPECT_TRUE(VfhMemoryMapResource("Test.MemoryMaps.None").empty());

    TBytes area(3, 0);
    VfhLoadMemoryMapResource("Test.MemoryMaps.Three", area);
    EXPECT_EQ(area, (TBytes{1, 2, 3}));
    TBytes larger(4, 0);
    EXPECT_THROW(VfhLoadMemoryMapResource("Test.MemoryMaps.Three", larger), Exception);
    EXPECT_THROW(VfhLoadMemoryMapResource("Test.MemoryMaps.None", area), Exception);
}

} // namespace
} // namespace Vek
