/*
 * Pins down the observable behaviour of the address and digit-text helpers: MAC formatting and
 * parsing, matching an address against a list, unpacking digits and the length-prefixed copy. Each
 * case calls the helper directly with literal input and shares nothing with the others. Bad caller
 * input is expected to give a result code, while a badly written list is expected to throw.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Rtl/Exceptions.h"

using namespace Vek;

namespace {

using TMac = std::array<uint8_t, 6>;

TEST(NativeDefinitions, SerialText)
{
    EXPECT_EQ(MacAddressToText({0x01, 0x02, 0x03, 0x0A, 0xBC, 0xFF}), "01:02:03:0A:BC:FF");
}

TEST(NativeDefinitions, ParseMacAddress)
{
    const TMac expected{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    const struct {
        const char* text;
        TVfhMacParse result;
    } cases[] = {
        {"0A1B2C3D4E5F", vfhMacParsed},
        {"0a:1b:2c:3d:4e:5f", vfhMacParsed},
        {"0A-1B:2C-3D:4E-5F", vfhMacParsed},
        {" 0A 1B 2C 3D 4E 5F ", vfhMacParsed},
        {"0A - 1B : 2C-3D:4E-5F", vfhMacParsed},
        {"0A1B:2C3D4E5F", vfhMacMalformed},
        {"0A:1B2C:3D:4E:5F", vfhMacMalformed},
        {"0A:1B:2C:3D:4E", vfhMacMalformed},
        {"0A:1B:2C:3D:4E:5F:60", vfhMacMalformed},
        {"0A:1B:2C:3D:4E:5G", vfhMacMalformed},
        {"0A:1B:2C:3D:4E:5", vfhMacMalformed},
        {"0A::1B:2C:3D:4E:5F", vfhMacMalformed},
        {"", vfhMacEmpty},
        {"   ", vfhMacEmpty},
    };
    for (const auto& c : cases) {
        // The nines act as a sentinel: a failed parse must leave all six bytes as they were, so a
        // half-read address would show up here.
        TMac address{9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ParseMacAddress(address, c.text), c.result) << c.text;
        const TMac untouched{9, 9, 9, 9, 9, 9};
        EXPECT_EQ(address, c.result == vfhMacParsed ? expected : untouched) << c.text;
    }
}

TEST(NativeDefinitions, MacAddressInList)
{
    const char* list = "00:11, 22:33:44";
    // List entries are prefixes of any length up to six bytes: 00:11 matches on two bytes, and the
    // 0x55 after them plays no part.
    EXPECT_TRUE(MacAddressInList({0x00, 0x11, 0x55, 0, 0, 0}, list));
    EXPECT_TRUE(MacAddressInList({0x22, 0x33, 0x44, 1, 2, 3}, list));
    EXPECT_FALSE(MacAddressInList({0x22, 0x33, 0x45, 1, 2, 3}, list));
    EXPECT_FALSE(MacAddressInList({0x00, 0x12, 0, 0, 0, 0}, list));
    EXPECT_FALSE(MacAddressInList({0, 0, 0, 0, 0, 0}, ""));
    EXPECT_TRUE(MacAddressInList({1, 2, 3, 4, 5, 6}, "01:02:03:04:05:06"));
    // The list is program data: a malformed one is a programming error.
    EXPECT_THROW(MacAddressInList({0, 0, 0, 0, 0, 0}, "0a:11"), EAssertionFailed);
    EXPECT_THROW(MacAddressInList({0, 0, 0, 0, 0, 0}, "01:02:03:04:05:06:07"), EAssertionFailed);
    // The address starts with 1 and so already differs from the entry at its first byte; the bad
    // separator must still be reported.
    EXPECT_THROW(MacAddressInList({1, 0, 0, 0, 0, 0}, "00;11"), EAssertionFailed);
    EXPECT_THROW(MacAddressInList({1, 0, 0, 0, 0, 0}, "00:1"), EAssertionFailed);
}

TEST(NativeDefinitions, PackedDigits)
{
    TVfhCountedText text{};
    const uint8_t digits[] = {0x12, 0x3F, 0x45};
    UnpackDigits(text, digits, sizeof digits);
    // The count is 4 though the string is "123": the F nibble is counted but yields no character,
    // and the 0x45 after it is not unpacked.
    EXPECT_EQ(text[0], 4);
    EXPECT_EQ(CountedTextToString(text), "123");

    TVfhCountedText star{};
    const uint8_t symbols[] = {0xAB, 0xF0};
    UnpackDigits(star, symbols, sizeof symbols);
    EXPECT_EQ(CountedTextToString(star), "*+");

    TVfhCountedText indexed{};
    const uint8_t bytes[] = {0x3F, 0x99, 0x12};
    // The order list picks 0x12 first and 0x3F second, giving 1, 2, 3 and the end mark; 0x99 is
    // never picked.
    const uint8_t order[] = {2, 0};
    UnpackDigitsIndexed(indexed, bytes, sizeof bytes, order, sizeof order);
    EXPECT_EQ(CountedTextToString(indexed), "123");
    // An index beyond the bytes ends the text instead of reading past them.
    TVfhCountedText bounded{};
    const uint8_t far[] = {2, 7};
    UnpackDigitsIndexed(bounded, bytes, sizeof bytes, far, sizeof far);
    EXPECT_EQ(bounded[0], 2);

    // A text never grows past its 255 characters.
    TVfhCountedText full{};
    // 300 bytes hold 600 digits, so the count must stop at 255 rather than wrap in its single
    // byte.
    std::vector<uint8_t> many(300, 0x11);
    UnpackDigits(full, many.data(), many.size());
    EXPECT_EQ(full[0], 255);
    EXPECT_EQ(CountedTextToString(TVfhCountedText{}), "");
}

TEST(NativeDefinitions, LengthPrefixedCopyIsCutToFit)
{
    std::array<uint8_t, 4> small{};
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    // One of the four bytes goes to the length, which leaves room for three; the stored length is
    // the 3 bytes copied, not the 5 offered.
    CopyLengthPrefixedBytes(small, bytes, sizeof bytes);
    EXPECT_EQ(small, (std::array<uint8_t, 4>{3, 1, 2, 3}));
}

} // namespace
