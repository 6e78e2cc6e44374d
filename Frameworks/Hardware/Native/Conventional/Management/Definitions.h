#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Vek {

// Serial texts of native devices and the packed digit strings of their records.

// Six upper-case hexadecimal pairs of the bytes in memory order, joined by colons.
std::string MacAddressToText(const std::array<uint8_t, 6>& address);

enum TVfhMacParse : uint8_t { vfhMacEmpty = 0, vfhMacParsed = 1, vfhMacMalformed = 2 };
// Six pairs of hexadecimal digits of either case, with blanks allowed around
// the parts; the gaps all hold "-" or ":" or all hold nothing. The address is
// written only when the text parses.
TVfhMacParse ParseMacAddress(std::array<uint8_t, 6>& address, std::string_view text);

// `list` (program data) holds items separated by commas, each one to six
// upper-case hexadecimal pairs joined by colons; an item matches the address
// when its pairs equal the address's leading bytes. A malformed list is an assertion.
bool MacAddressInList(const std::array<uint8_t, 6>& address, std::string_view list);

// Writes the length byte and the bytes; what does not fit the destination is cut.
void CopyLengthPrefixedBytes(std::span<uint8_t> destination, const uint8_t* bytes, size_t length);

// A counted text: byte 0 the count, then up to 255 characters.
using TVfhCountedText = std::array<uint8_t, 256>;

// Each byte holds two digits, high nibble first, over the alphabet
// "0123456789*+" and three blanks; digit 0xF ends the text and is counted as
// one more character. Answers whether the end was reached (a full text also ends).
bool AppendPackedDigits(TVfhCountedText& text, uint8_t packed);
void UnpackDigits(TVfhCountedText& text, const uint8_t* bytes, size_t length);
// Takes the bytes in the order of the index array; an index outside the bytes ends the text.
void UnpackDigitsIndexed(TVfhCountedText& text, const uint8_t* bytes, size_t length, const uint8_t* indexes,
                         size_t count);
// The first count - 1 characters (the end mark is not text); empty for count 0.
std::string CountedTextToString(const TVfhCountedText& text);

} // namespace Vek
