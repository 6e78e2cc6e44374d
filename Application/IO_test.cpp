/*
 * Checks the conversions between raw device-image bytes and program values (bit runs, hexadecimal
 * codes, code-page texts, fixed-length and split texts, packed phone numbers), and then the arrays
 * from which store objects are taken for reuse. Most tests run a table of cases through one
 * function. Destinations are usually filled beforehand with a marker such as 0x55 or 0xEE, so a
 * byte that was left alone can be told from one that was written. Texts on the program's side are
 * UTF-8, while those in a field hold one byte a character. The last two tests share a fixture that
 * gives each of them a fresh device store.
 */
#include "Application/IO.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Testing/DeviceModelStore.h"

namespace Vek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a literal, embedded zeros included.
template <std::size_t N>
Bytes B(const char (&text)[N])
{
    // N counts the zero the compiler puts after a literal, so one byte is dropped: B("AB\0") gives
    // three bytes, and B("ABCD") gives four with no terminator.
    return Bytes(text, text + N - 1);
}

// ---- Bits ------------------------------------------------------------------------

TEST(MemoryImageBits, CopyBitsCrossesByteBordersAndKeepsOtherBits)
{
    // Five bits 1,0,1,1,0 (from bit 3 of the source) land on bits 6..10 of a
    // destination whose other bits are all set.
    const Bytes source = {0b0110'1000, 0x00};
    Bytes destination = {0xFF, 0xFF};
    // The destination and its first bit come before the source and its first bit; the count is
    // last. Bits 6 and 7 of byte 0 take 1,0 and bits 0 to 2 of byte 1 take 1,1,0, which clears
    // just bit 7 of the first byte and bit 2 of the second.
    CopyBits(destination, 6, source, 3, 5);
    EXPECT_EQ(destination, (Bytes{0b0111'1111, 0b1111'1011}));

    // The same run into a cleared destination sets exactly the source's ones.
    Bytes cleared = {0x00, 0x00};
    CopyBits(cleared, 6, source, 3, 5);
    EXPECT_EQ(cleared, (Bytes{0b0100'0000, 0b0000'0011}));
}

// Fixes the order of an overlapping copy. Reading all the source bits before writing would give
// 0x03, 0x00 here, so CopyBits can't be replaced by a copy through a buffer without changing this
// result.
TEST(MemoryImageBits, CopyBitsWithinOneAreaGoesBitByBitUpwards)
{
    // Copying bits 0..7 onto bits 1..8 of the same area reads every bit after it
    // was written: bit 0 spreads upwards.
    Bytes area = {0x01, 0x00};
    CopyBits(area, 1, area, 0, 8);
    EXPECT_EQ(area, (Bytes{0xFF, 0x01}));
}

// Bit n lies in byte n / 8 under the mask 1 << (n % 8): bit 9 is 0x02 of byte 1, and bit 23 is
// 0x80 of byte 2.
TEST(MemoryImageBits, WriteAndReadBitCountFromTheLeastSignificantBit)
{
    Bytes area(3, 0x00);
    WriteBit(area, 0, true);
    WriteBit(area, 9, true);
    WriteBit(area, 23, true);
    EXPECT_EQ(area, (Bytes{0x01, 0x02, 0x80}));
    EXPECT_TRUE(ReadBit(area, 9));
    EXPECT_FALSE(ReadBit(area, 8));
    WriteBit(area, 9, false);
    EXPECT_EQ(area[1], 0x00);
}

TEST(MemoryImageBits, RunsOutsideTheirAreaAreRefused)
{
    Bytes area(2, 0xAA);
    const Bytes before = area;
    EXPECT_THROW(ReadBit(area, 16), EAssertionFailed);
    EXPECT_THROW(WriteBit(area, 16, true), EAssertionFailed);
    // Seven bits from bit 10 would end at bit 17 of an area of 16. The next line breaks the same
    // limit on the source side, 12 + 5 = 17, so both runs need the check.
    EXPECT_THROW(CopyBits(area, 10, area, 0, 7), EAssertionFailed);
    EXPECT_THROW(CopyBits(area, 0, area, 12, 5), EAssertionFailed);
    // The start plus the count wraps round to 1 here, so a bounds check that simply adds the two
    // would let the run through.
    EXPECT_THROW(CopyBits(area, SIZE_MAX, area, 0, 2), EAssertionFailed);
    EXPECT_THROW(ReadBit({}, 0), EAssertionFailed);
    EXPECT_EQ(area, before);
    // A run that ends exactly at the end of the area is fine.
    CopyBits(area, 15, area, 0, 1);
    // An empty run may start right behind the last bit, because it touches nothing.
    CopyBits(area, 16, area, 0, 0);
}

// Testing and setting treat a bit number beyond the value differently: the test answers false, as
// such a bit is not set, while the setter raises and leaves the value as it was.
TEST(MemoryImageBits, TestAndSetSingleBitsOfValues)
{
    EXPECT_TRUE(TestByteBit(0x80, 7));
    EXPECT_FALSE(TestByteBit(0xFF, 8));
    EXPECT_FALSE(TestByteBit(0xFF, 40));
    EXPECT_TRUE(TestWordBit(0x8000, 15));
    EXPECT_FALSE(TestWordBit(0xFFFF, 16));

    std::uint8_t byte = 0x0F;
    SetByteBit(byte, 7, true);
    SetByteBit(byte, 0, false);
    // 0x0F with bit 7 set is 0x8F, and clearing bit 0 leaves 0x8E. The word goes the same way:
    // 0x00FF, 0x10FF, 0x10FD.
    EXPECT_EQ(byte, 0x8E);
    std::uint16_t word = 0x00FF;
    SetWordBit(word, 12, true);
    SetWordBit(word, 1, false);
    EXPECT_EQ(word, 0x10FD);

    EXPECT_THROW(SetByteBit(byte, 8, true), EAssertionFailed);
    EXPECT_THROW(SetWordBit(word, 16, true), EAssertionFailed);
    EXPECT_EQ(byte, 0x8E);
    EXPECT_EQ(word, 0x10FD);
}

TEST(MemoryImageBits, ImageFieldChecksItsBounds)
{
    Bytes image(10, 0);
    EXPECT_EQ(ImageField(image, 4, 6).size(), 6u);
    // A field of no bytes is allowed at offset 10, the end of the image, but not at offset 11, so
    // the offset is checked even when the length is zero.
    EXPECT_EQ(ImageField(image, 10, 0).size(), 0u);
    EXPECT_THROW(ImageField(image, 5, 6), EAssertionFailed);
    EXPECT_THROW(ImageField(image, 11, 0), EAssertionFailed);
    // 1 + SIZE_MAX wraps to 0 and would pass a check on the sum alone.
    EXPECT_THROW(ImageField(image, 1, SIZE_MAX), EAssertionFailed);
    const Bytes& readOnly = image;
    const std::span<const std::uint8_t> field = ImageField(readOnly, 2, 3);
    // The field is a view into the image and not a copy, so it must not outlive the image or a
    // change of the image's size.
    EXPECT_EQ(field.data(), image.data() + 2);
}

// ---- Hexadecimal codes -------------------------------------------------------------

TEST(MemoryImageCodes, BytesToHexWritesOnlyWhatFits)
{
    const Bytes source = {0x12, 0xAB, 0x0F};
    std::string full(6, '.');
    BytesToHex(source, full);
    EXPECT_EQ(full, "12AB0F");

    std::string shorter = "......";
    // The length of the destination sets how many digits are written. Four places take two whole
    // bytes, and the last two dots must stay.
    BytesToHex(source, std::span(shorter).first(4));
    EXPECT_EQ(shorter, "12AB..");
    std::string odd = "...";
    // Three places end in the middle of 0xAB, so only its upper digit is written.
    BytesToHex(source, odd);
    EXPECT_EQ(odd, "12A");
}

TEST(MemoryImageCodes, HexNumberToBytesFillsTheWholeDestination)
{
    struct Case {
        std::string_view text;
        std::size_t count;
        Bytes expected;
    };
    // The digits used are the first 2 * count of the text, set against the right end of the field.
    // "abC" in two bytes is read as 0ABC, while "123456789" has more than the four digits needed
    // and gives 1234, not its last four.
    const Case cases[] = {
        {"1A", 3, {0x00, 0x00, 0x1A}},          // right-aligned, leading zeros
        {"123456789", 2, {0x12, 0x34}},         // a longer text keeps its first digits
        {"abC", 2, {0x0A, 0xBC}},               // either case, odd length
        {"", 2, {0x00, 0x00}},
        {"FFFFFF", 3, {0xFF, 0xFF, 0xFF}},
        {"12", 0, {}},
    };
    for (const Case& c : cases) {
        // The marker proves that the leading zeros are really written and not just left over from
        // a cleared buffer.
        Bytes destination(c.count, 0x55);
        HexNumberToBytes(c.text, destination);
        EXPECT_EQ(destination, c.expected) << c.text;
    }
}

TEST(MemoryImageCodes, HexNumberToBytesRefusesANonDigitAndWritesNothing)
{
    // All these bad characters lie within the four digits that two bytes take. In "1G" and "12-4"
    // good digits come first, so the whole used text has to be checked before the first byte is
    // written.
    for (const std::string_view text : {"1G", " 12", "12-4", "\xD0\x96", "0x12"}) {
        Bytes destination(2, 0x55);
        EXPECT_THROW(HexNumberToBytes(text, destination), EConvertError) << text;
        EXPECT_EQ(destination, (Bytes{0x55, 0x55})) << text;
    }
    // A bad character beyond the digits used is never looked at.
    Bytes destination(1, 0);
    // One byte uses two digits, which leaves the Z as the third character outside the range that
    // is checked.
    HexNumberToBytes("12Z", destination);
    EXPECT_EQ(destination, (Bytes{0x12}));
    // The message names the character and stays valid UTF-8.
    try {
        // Only "1" and the byte 0xD0 fall within the two digits used. That byte is half a
        // character, so the message shows it as an escape.
        HexNumberToBytes("1\xD0\x96", destination);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'\\xD0' is not a valid hexadecimal digit");
    }
    try {
        // Both bytes of the letter are within the two digits used this time, so the message can
        // show the whole character.
        HexNumberToBytes("\xD0\x96", destination);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'Ж' is not a valid hexadecimal digit");
    }
}

// Unlike HexNumberToBytes, this starts at the left end and adds no zeros. With an odd number of
// digits the lower half of the last byte touched is kept: "123" over 0xFF bytes gives 0x12, 0x3F,
// and over zeros 0x12, 0x30.
TEST(MemoryImageCodes, HexTextToBytesIsLeftAlignedAndKeepsTheNibblesAfterTheText)
{
    struct Case {
        std::string_view text;
        Bytes before;
        Bytes expected;
    };
    const Case cases[] = {
        {"12", {0xFF, 0xFF, 0xFF}, {0x12, 0xFF, 0xFF}},
        {"123", {0xFF, 0xFF, 0xFF}, {0x12, 0x3F, 0xFF}},
        {"123", {0x00, 0x00, 0x00}, {0x12, 0x30, 0x00}},
        {"ABCDEF01", {0x00, 0x00, 0x00}, {0xAB, 0xCD, 0xEF}},  // cut to the field
        {"abcdef", {0x00, 0x00, 0x00}, {0xAB, 0xCD, 0xEF}},    // lower case as upper
        {"", {0x5A}, {0x5A}},
    };
    for (const Case& c : cases) {
        Bytes destination = c.before;
        HexTextToBytes(c.text, destination);
        EXPECT_EQ(destination, c.expected) << c.text;
    }
    Bytes destination = {0x11, 0x22};
    // The good digit before the Z must not be stored either; the comparison below shows both bytes
    // unchanged.
    EXPECT_THROW(HexTextToBytes("1Z", destination), EConvertError);
    EXPECT_THROW(HexTextToBytes("12 4", destination), EConvertError);
    EXPECT_EQ(destination, (Bytes{0x11, 0x22}));
    HexTextToBytes("1234Z", destination);  // the bad character lies beyond the field
    EXPECT_EQ(destination, (Bytes{0x12, 0x34}));
}

// ---- Code pages ---------------------------------------------------------------------

TEST(MemoryImageCodePages, IndexesAndUnknownPages)
{
    // Any page other than 1250, 1251 and 1252 in this table gets index 1, that of 1251. Going from
    // page to index and back is therefore lossless just for those three: 866 comes back as 1251.
    const std::array<std::pair<int, int>, 7> toIndex = {
        {{1250, 0}, {1251, 1}, {1252, 2}, {866, 1}, {0, 1}, {65001, 1}, {-1250, 1}}};
    for (const auto& [page, index] : toIndex) EXPECT_EQ(CodePageToIndex(page), index) << page;
    const std::array<std::pair<int, int>, 6> byIndex = {
        {{0, 1250}, {1, 1251}, {2, 1252}, {3, 1251}, {255, 1251}, {-1, 1251}}};
    for (const auto& [index, page] : byIndex) EXPECT_EQ(CodePageByIndex(index), page) << index;
    EXPECT_EQ(NormalizeCodePage(866), 1251);
    EXPECT_EQ(NormalizeCodePage(1250), 1250);
}

TEST(MemoryImageCodePages, DecodeUsesEachPagesUpperHalf)
{
    struct Case {
        int page;
        std::string_view bytes;
        std::string_view text;
    };
    // Some literals are split or spell a letter as an escape because a hexadecimal escape takes in
    // every hex digit that follows: "\x98B" would be read as one number, and so would "\xF3d".
    const Case cases[] = {
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2 1", "Привет 1"},
        {1251, "\xA8\xB8\xB9\x88", "Ёё№€"},
        {1250, "\xA3\xF3\x64\x9F", "Łódź"},
        {1250, "\x8A\xE8\xF9", "Ščů"},
        {1252, "\x80\xFF\x9C\xE9", "€ÿœé"},
        {866, "\xC0\xFF", "Ая"},              // an unknown page reads as 1251
        {1251, "A\x98" "B", "AB"},             // undefined positions give nothing
        {1252, "\x81\x8D\x8F\x90\x9D", ""},
        {1250, "\x81\x83\x88\x90\x98", ""},
        {1251, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeCodePageText(c.page, c.bytes), c.text) << c.page << " " << c.text;
}

TEST(MemoryImageCodePages, EveryDefinedByteSurvivesDecodeAndEncode)
{
    for (const int page : {1250, 1251, 1252}) {
        std::string all;
        // The run includes the zero byte, which is an ordinary character for these two functions;
        // ending a text at zero is left to the field readers.
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        const std::string text = DecodeCodePageText(page, all);
        const std::string back = EncodeCodePageText(page, text);
        // The undefined positions are 0x81, 0x83, 0x88, 0x90 and 0x98 in 1250, 0x98 in 1251, and
        // 0x81, 0x8D, 0x8F, 0x90 and 0x9D in 1252. This leaves 251, 255 and 251 bytes.
        const std::size_t undefined = page == 1250 ? 5 : page == 1251 ? 1 : 5;
        EXPECT_EQ(back.size(), 256 - undefined) << page;
        // Every byte that decodes to a character encodes back to itself.
        std::string expected;
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            if (!DecodeCodePageText(page, one).empty()) expected += one;
        }
        // The text begins with control characters and a blank further on, and they survive because
        // each character has a place in the page; trimming starts only once one has been replaced.
        EXPECT_EQ(back, expected) << page;
    }
}

TEST(MemoryImageCodePages, EncodeBlanksWhatThePageCannotHoldAndThenTrims)
{
    struct Case {
        int page;
        std::string_view text;
        std::string_view bytes;
    };
    // A character without a place becomes a blank, and that replacement is what turns on trimming
    // at both ends. "A Ж B" keeps three inner blanks, two of its own and one for the letter. In
    // "\tA\x01Ö" the Ö becomes a blank, and then the tab, the 0x01 and that blank are all cut off.
    const Case cases[] = {
        {1251, "Зона 1", "\xC7\xEE\xED\xE0 1"},
        {1250, "Zóna", "Z\xF3na"},
        {1252, "Zone Ж", "Zone"},              // blank at the end is trimmed
        {1252, "ЖZone", "Zone"},
        {1252, "A Ж B", "A   B"},              // inner blanks stay
        {1251, " Зона ", " \xC7\xEE\xED\xE0 "}, // no unmapped character: no trim
        {1251, "\tA\x01" "Ö", "A"},            // control characters at both ends go too
        {1251, "日本", ""},
        {1251, "A😀", "A"},                     // outside the basic plane
        {1251, "A\xFF" "B", "A B"},             // not UTF-8
        {1251, "\xE0\x80\x80Q", "Q"},           // overlong form
        {1251, "\xED\xA0\x80Q", "Q"},           // encoded surrogate
        {1251, "Q\xF0\x9F\x98", "Q"},           // cut sequence
        {866, "Я", "\xDF"},
        {1252, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeCodePageText(c.page, c.text), c.bytes) << c.page << " " << c.text;
}

// ---- Fixed-length texts -------------------------------------------------------------

TEST(MemoryImageTexts, ReadTextStopsAtTheFirstZeroOnly)
{
    struct Case {
        Bytes field;
        std::string_view text;
    };
    // ReadText takes no page, and the expected letters are those of 1251. A field without a zero
    // is read to its full width, so a text may fill it completely.
    const Case cases[] = {
        {B("ABC\0D"), "ABC"},
        {B("\0ABC"), ""},
        {B("ABCD"), "ABCD"},
        {{0xFF, 0xFF, 0xFF}, "яяя"},                 // 0xFF is a character here
        {{0xC7, 0xEE, 0xED, 0xE0, 0x00, 0xC7}, "Зона"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadText(c.field), c.text) << c.text;
}

// Here 0xFF ends a field just as zero does, unlike in ReadText. The end of the first field, early
// or full, leads on to the second, so "AB\0Z" followed by "CD\xFF" gives "ABCD" and the Z is
// skipped. The letter я, which is 0xFF in 1251, therefore can't be part of a split text.
TEST(MemoryImageTexts, ReadTextSplitContinuesInTheSecondField)
{
    struct Case {
        Bytes first;
        Bytes second;
        std::string_view text;
    };
    const Case cases[] = {
        {B("ABCD"), B("EF\0"), "ABCDEF"},
        {B("AB\0"), {}, "AB"},                        // nothing to continue in
        {B("AB\xFF"), B("CD\0"), "ABCD"},             // early end switches over
        {B("AB\0Z"), B("CD\xFF"), "ABCD"},
        {B("ABCD"), B("EFGH"), "ABCDEFGH"},           // both fields full
        {B("ABCD"), {}, "ABCD"},
        {B("ABCD"), B("\xFF" "EF"), "ABCD"},
        {{}, B("XY\0"), "XY"},
        {B("\0"), B("\0"), ""},
        // After an early switch the second field's end ends the text: the bytes
        // beyond it are not read.
        {B("AB\0\0"), B("CDE"), "ABCDE"},
        {B("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), B("QRS"), "QRS"},
        {B("\xCF\xE0\xF0\xEE"), B("\xEB\xFC\0"), "Пароль"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadTextSplit(c.first, c.second), c.text) << c.text;
}

TEST(MemoryImageTexts, WriteTextAppendsOneZeroCutToTheField)
{
    struct Case {
        std::string_view text;
        Bytes expected;
    };
    // A character without a place becomes '?' here, not the blank that EncodeCodePageText puts in.
    // Bytes behind the one zero keep their old content, which does no harm as ReadText stops at
    // that zero.
    const Case cases[] = {
        {"ABC", {'A', 'B', 'C', 0x00, 0xEE}},
        {"ABCDE", B("ABCDE")},                       // full width: no terminator
        {"ABCDEFG", B("ABCDE")},
        {"", {0x00, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"Зона", {0xC7, 0xEE, 0xED, 0xE0, 0x00}},
        {"日x", {'?', 'x', 0x00, 0xEE, 0xEE}},       // no place in the page
    };
    for (const Case& c : cases) {
        Bytes field(5, 0xEE);
        WriteText(c.text, field);
        EXPECT_EQ(field, c.expected) << c.text;
    }
    Bytes empty;
    // A field of no bytes has room for neither text nor terminator; the call just has to return
    // without raising.
    WriteText("ABC", empty);
}

TEST(MemoryImageTexts, WriteTextSplitFillsTheFirstFieldThenTheSecond)
{
    struct Case {
        std::string_view text;
        Bytes first;
        Bytes second;
    };
    const Bytes untouched(8, 0xEE);
    // Only a text shorter than the first field gets a zero. "ABCDEF" leaves the 0xEE bytes behind
    // its F in the second field, and "AB" leaves the second field alone altogether, though
    // ReadTextSplit would go on reading there. Callers must clear both fields first, or old bytes
    // turn up as part of the text.
    const Case cases[] = {
        {"ABCDEF", B("ABCD"), {'E', 'F', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"ABCD", B("ABCD"), untouched},               // no terminator anywhere
        {"AB", {'A', 'B', 0x00, 0xEE}, untouched},
        {"", {0x00, 0xEE, 0xEE, 0xEE}, untouched},
        {"ABCDEFGHIJKLMNOP", B("ABCD"), B("EFGHIJKL")}, // cut to both fields
    };
    for (const Case& c : cases) {
        Bytes first(4, 0xEE), second(8, 0xEE);
        WriteTextSplit(c.text, first, second);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST(MemoryImageTexts, SplitTextsReadBackFromZeroFilledFields)
{
    // The lengths 15, 16 and 17 lie around the border between the fields, and the last text has 32
    // characters, exactly what both hold. The Russian one takes 24 bytes, one a letter, so eight
    // of them go into the second field.
    for (const std::string_view text : {"", "A", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ",
                                        "Логин оператора пульта 1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}) {
        Bytes first(16, 0x00), second(16, 0x00);
        WriteTextSplit(text, first, second);
        EXPECT_EQ(ReadTextSplit(first, second), text);
        // Filling with 0xFF serves as well as zeros, because the reader takes either as an end.
        Bytes ffFirst(16, 0xFF), ffSecond(16, 0xFF);
        WriteTextSplit(text, ffFirst, ffSecond);
        EXPECT_EQ(ReadTextSplit(ffFirst, ffSecond), text);
    }
}

// ---- Phone numbers -----------------------------------------------------------------

TEST(MemoryImagePhoneNumbers, DecodeEndsAtTheFirstF)
{
    struct Case {
        Bytes bytes;
        std::string_view number;
        std::string_view international;
    };
    // Each byte holds two digits, the upper half first, and the values A to E stand for * # W T
    // and the comma. 0x89, 0x12, 0x3F is read as 8, 9, 1, 2, 3 and the end mark F. A number may
    // also fill its field without an F. The plus sign is added only to a number that isn't empty.
    const Case cases[] = {
        {{0x89, 0x12, 0x3F, 0xFF}, "89123", "+89123"},
        {{0xF1, 0x23}, "", ""},
        {{0x79, 0x01, 0xFF}, "7901", "+7901"},
        {{0xAB, 0xCD, 0xEF}, "*#WT,", "+*#WT,"},
        {{0x12, 0x34}, "1234", "+1234"},
        {{0x1F, 0x23}, "1", "+1"},                 // digits after F are not read
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "", ""},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodePhoneNumber(c.bytes), c.number) << c.number;
        EXPECT_EQ(DecodePhoneNumberInternational(c.bytes), c.international) << c.number;
    }
}

TEST(MemoryImagePhoneNumbers, EncodePacksTwoDigitsAByteAndFillsWithF)
{
    struct Case {
        std::string_view text;
        Bytes expected;  // its size is the field's
    };
    // Every plus sign is dropped before digits are counted: "7+9+0" is packed as 790 and then F to
    // the end. An F in the text is stored like a digit but ends the number on reading, so "12F4"
    // would decode as "12".
    const Case cases[] = {
        {"*#wt,", {0xAB, 0xCD, 0xEF}},
        {"*#WT,", {0xAB, 0xCD, 0xEF}},
        {"8495*1", {0x84, 0x95, 0xA1, 0xFF}},
        {"+79012345678", {0x79, 0x01, 0x23, 0x45}},  // "+" dropped, the rest cut
        {"7+9+0", {0x79, 0x0F, 0xFF, 0xFF}},
        {"", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"12345(", {0x12, 0x34}},                   // a bad character beyond the field
        {"+1+2+3+4+(", {0x12, 0x34}},               // positions count after "+" is gone
        {"1234567890😀", {0x12, 0x34, 0x56, 0x78}},
        {"12F4", {0x12, 0xF4, 0xFF, 0xFF}},        // F is stored as it is
        {"123", {}},
    };
    for (const Case& c : cases) {
        // The field starts out as zeros, which are valid digits, so the expected F filling must
        // come from the function itself.
        Bytes destination(c.expected.size(), 0x00);
        EncodePhoneNumber(c.text, destination);
        EXPECT_EQ(destination, c.expected) << c.text;
    }
}

TEST(MemoryImagePhoneNumbers, EncodeRefusesOtherCharactersAndWritesNothing)
{
    // In "1234567(" the bracket is the eighth character and still falls within the eight digits of
    // four bytes, so it is refused. One place further on it would be cut off without being looked
    // at.
    for (const std::string_view text : {"8(495)1", "12 34", "12-3", "+7Я", "1😀", "1\xFF", "#*X", "1234567("}) {
        Bytes destination(4, 0x55);
        EXPECT_THROW(EncodePhoneNumber(text, destination), EConvertError) << text;
        EXPECT_EQ(destination, Bytes(4, 0x55)) << text;
    }
}

TEST(MemoryImagePhoneNumbers, DecodedNumbersEncodeBackToTheSameField)
{
    // These fields come back unchanged because they hold either no F or nothing but F after the
    // first one. A field such as 0x1F, 0x23 would return as 0x1F, 0xFF, since the digits behind
    // the F are lost in decoding.
    const Bytes fields[] = {{0x89, 0x12, 0x3F, 0xFF, 0xFF}, {0xAB, 0xCD, 0xE0, 0x12, 0x34}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (const Bytes& field : fields) {
        Bytes back(field.size(), 0x00);
        EncodePhoneNumber(DecodePhoneNumberInternational(field), back);
        EXPECT_EQ(back, field);
    }
}

// ---- Reusing store objects ------------------------------------------------------

class MemoryImageReuse : public ::testing::Test {
public:
    Testing::TDeviceModelStore Model;
    // A reference into Model, so it must stay declared after it: members are set up in the order
    // of their declaration.
    TVfcStorageClient& Client = Model.Client;

    TVfhNativeDevice* NewDevice(std::string serial)
    {
        auto device = TVfhNativeDevice::Create(&Client, 56);
        device->Serial = std::move(serial);
        // The device is handed over to the model, and the tests go on with the plain pointer that
        // Add answers. They must not delete it themselves.
        return Model.Add(std::move(device));
    }
    TVfhNativeDeviceItemInput* NewInput(TVfhNativeDevice* device, std::int32_t id)
    {
        return Model.Add(TVfhNativeDeviceItem::Create<TVfhNativeDeviceItemInput>(&Client, id, std::string(), device));
    }
};

TEST_F(MemoryImageReuse, ItemsAreTakenOutByNumberAndTheRestDeleted)
{
    TVfhNativeDevice* panel = NewDevice("00:0C:18:00:00:01");
    TVfhNativeDevice* module = NewDevice("00:0C:18:00:00:02");
    std::vector<TVfhNativeDeviceItemInput*> inputs;
    for (int id = 1; id <= 3; ++id) inputs.push_back(NewInput(panel, id));
    // This input has the same number as the panel's first one, so the number alone can't tell the
    // two apart and the lookup needs the device too.
    TVfhNativeDeviceItemInput* moduleInput = NewInput(module, 1);

    TVfhCaDeviceItemsGrowArray array;
    array.SetLength(2);
    for (TVfhNativeDeviceItemInput* input : inputs) array.Add(input);
    array.Add(moduleInput);
    // Two empty slots and four items make four entries; appending without using the empty slots
    // would have made six.
    EXPECT_EQ(array.Items.size(), 4u);  // the two nil slots were filled first

    EXPECT_EQ(array.ExtractByDeviceAndId(module, 1), moduleInput);
    // Taking an item out empties its slot, so the same search finds nothing the second time and no
    // object can be reused twice.
    EXPECT_EQ(array.ExtractByDeviceAndId(module, 1), nullptr);
    EXPECT_EQ(array.ExtractById(2), inputs[1]);
    EXPECT_EQ(array.ExtractById(7), nullptr);
    array.Add(nullptr);
    // The slots now hold inputs 1 and 3 besides empty ones. Whatever was extracted counts as
    // reused and must survive; the rest is deleted from the store, and the array is left without
    // pointers to deleted objects.
    Model.InTransaction([&] { array.DeleteRemaining(Client); });
    EXPECT_FALSE(Client.ContainsInstance(inputs[0]));
    EXPECT_TRUE(Client.ContainsInstance(inputs[1]));
    EXPECT_FALSE(Client.ContainsInstance(inputs[2]));
    EXPECT_TRUE(Client.ContainsInstance(moduleInput));
    for (TVfhNativeDeviceItem* slot : array.Items) EXPECT_EQ(slot, nullptr);

    // The plain array mixes kinds: the panel is a device and no item, and one slot is empty. The
    // search has to pass over both, and a hit is replaced by nullptr without moving the other
    // entries.
    TVfcInstanceDynArray plain{panel, inputs[1], nullptr};
    EXPECT_EQ(ExtractDeviceItemById(plain, 2), inputs[1]);
    EXPECT_EQ(plain[1], nullptr);
    EXPECT_EQ(ExtractDeviceItemById(plain, 2), nullptr);
}

TEST_F(MemoryImageReuse, DevicesAreTakenOutBySerialAndACascadeIsNotDeletedTwice)
{
    TVfhNativeDevice* kept = NewDevice("00:0C:18:00:00:01");
    TVfhNativeDevice* gone = NewDevice("00:0C:18:00:00:02");
    TVfhNativeDeviceItemInput* goneInput = NewInput(gone, 1);

    TVfhCaDevicesGrowArray devices;
    devices.Add(kept);
    devices.Add(gone);
    // The lower-case c makes this another serial. A miss also leaves the array as it was, since
    // the next line still finds the device.
    EXPECT_EQ(devices.ExtractBySerial("00:0c:18:00:00:01"), nullptr);  // serials compare exactly
    EXPECT_EQ(devices.ExtractBySerial("00:0C:18:00:00:01"), kept);

    // The module's input is left over in its own array too; deleting the
    // module takes it along first.
    TVfhCaDeviceItemsGrowArray items;
    items.Add(goneInput);
    Model.InTransaction([&] {
        // The order matters: this call removes the module together with its input, while the items
        // array still holds a pointer to that input. The second call must notice that the object
        // is no longer in the store and skip it. With the two swapped, the input would be deleted
        // on its own first and the case would go untested.
        devices.DeleteRemaining(Client);
        items.DeleteRemaining(Client);
    });
    EXPECT_TRUE(Client.ContainsInstance(kept));
    EXPECT_FALSE(Client.ContainsInstance(gone));
    EXPECT_FALSE(Client.ContainsInstance(goneInput));
}

} // namespace
} // namespace Vek
