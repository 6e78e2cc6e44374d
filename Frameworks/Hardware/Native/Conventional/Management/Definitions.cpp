/*
 * Converts between raw bytes and text for native devices: hexadecimal addresses are written,
 * parsed and matched against a list, and packed digits are unpacked into counted texts. Parsing
 * reports malformed input through its result, whereas a malformed list raises an assertion. The
 * unpacking functions all append through AppendDigit, whose answer that the text has ended stops
 * their loops. They add to what the text already holds, so the caller sets the count in byte 0
 * beforehand.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

namespace {

int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int UpperHexValue(char c) noexcept { return (c >= 'a' && c <= 'f') ? -1 : HexValue(c); }

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

constexpr char DigitAlphabet[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '+', ' ', ' ', ' ', '\0'};

// Appends one digit; answers whether the text ended.
bool AppendDigit(TVfhCountedText& text, uint8_t digit)
{
    // A full text takes no more digits; one more would wrap the count to 0.
    if (text[0] == 255) return true;
    text[0] = static_cast<uint8_t>(text[0] + 1);
    text[text[0]] = static_cast<uint8_t>(DigitAlphabet[digit & 0x0F]);
    // The end digit has already been stored and counted here. Bytes 0x12 0xF0 on an empty text
    // leave '1', '2', '\0' and count 3, and the last nibble is never looked at.
    return (digit & 0x0F) == 0x0F || text[0] == 255;
}

} // namespace

std::string MacAddressToText(const std::array<uint8_t, 6>& address)
{
    char text[18];
    // Six pairs, five colons and the terminating zero make 18.
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

TVfhMacParse ParseMacAddress(std::array<uint8_t, 6>& address, std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    if (i == n) return vfhMacEmpty;
    enum { Undecided, Separated, Joined } mode = Undecided;
    std::array<uint8_t, 6> parsed{};
    for (size_t k = 0; k < 6; ++k) {
        if (k > 0) {
            skipBlanks();
            const bool separator = i < n && (text[i] == '-' || text[i] == ':');
            // The first gap decides for all the others. In joined mode a later separator is not
            // skipped, so it fails as a hexadecimal digit below.
            if (mode == Undecided) mode = separator ? Separated : Joined;
            if (mode == Separated) {
                if (!separator) return vfhMacMalformed;
                ++i;
            }
            skipBlanks();
        }
        if (i + 1 >= n) return vfhMacMalformed;
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return vfhMacMalformed;
        parsed[k] = static_cast<uint8_t>(hi << 4 | lo);
        i += 2;
    }
    skipBlanks();
    if (i != n) return vfhMacMalformed;
    // Written only now, so a malformed text leaves the caller's address untouched.
    address = parsed;
    return vfhMacParsed;
}

bool MacAddressInList(const std::array<uint8_t, 6>& address, std::string_view list)
{
    size_t i = 0;
    const size_t n = list.size();
    while (i < n) {
        bool matching = true;
        size_t pairs = 0;
        for (;;) {
            VFC_ASSERT(i + 1 < n);
            const int hi = UpperHexValue(list[i]);
            const int lo = UpperHexValue(list[i + 1]);
            VFC_ASSERT(hi >= 0 && lo >= 0);
            // Must come before the comparison, which indexes the six address bytes with this
            // count.
            VFC_ASSERT(pairs < 6);
            // A mismatch does not end the item: its remaining pairs are still checked for form,
            // and the position has to reach the comma. For an address starting with 0A, the list
            // "01:02,0A" fails on the first item and matches on the second.
            if (matching && address[pairs] != uint8_t(hi << 4 | lo)) matching = false;
            ++pairs;
            i += 2;
            if (i < n && list[i] == ':') {
                ++i;
                continue;
            }
            VFC_ASSERT(i == n || list[i] == ',');
            break;
        }
        if (matching) return true;
        if (i == n) return false;
        ++i; // the comma
        while (i < n && IsBlank(list[i])) ++i;
    }
    return false;
}

void CopyLengthPrefixedBytes(std::span<uint8_t> destination, const uint8_t* bytes, size_t length)
{
    if (destination.empty()) return;
    // One byte of the destination goes to the length, which itself can't exceed 255. The check for
    // an empty destination above keeps size() - 1 from wrapping.
    length = std::min({length, destination.size() - 1, size_t(255)});
    destination[0] = static_cast<uint8_t>(length);
    if (length) std::memcpy(destination.data() + 1, bytes, length);
}

bool AppendPackedDigits(TVfhCountedText& text, uint8_t packed)
{
    // When the high nibble ends the text, the low one must not be appended after the end mark.
    if (AppendDigit(text, packed >> 4)) return true;
    return AppendDigit(text, packed & 0x0F);
}

void UnpackDigits(TVfhCountedText& text, const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (AppendPackedDigits(text, bytes[i])) return;
}

void UnpackDigitsIndexed(TVfhCountedText& text, const uint8_t* bytes, size_t length, const uint8_t* indexes,
                         size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (indexes[i] >= length) return;
        if (AppendPackedDigits(text, bytes[indexes[i]])) return;
    }
}

std::string CountedTextToString(const TVfhCountedText& text)
{
    if (text[0] == 0) return {};
    // The last counted character is left out as the end mark: count 3 with '1', '2', '\0' gives
    // "12".
    return std::string(reinterpret_cast<const char*>(text.data() + 1), size_t(text[0]) - 1);
}

} // namespace Vek
