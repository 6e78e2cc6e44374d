#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text helpers shared across the system. Texts are UTF-8; searches are by bytes,
// which never splits a character because a complete UTF-8 sequence only matches
// at a character boundary. Ignoring case folds ASCII letters only.

namespace Vek {

// An empty part changes nothing; an empty text becomes the part; otherwise the
// separator goes between them.
void AppendWithSeparator(std::string& text, std::string_view separator, std::string_view part);

// The non-empty strings in order, with the separator between neighbours only.
std::string JoinNonEmpty(std::span<const std::string> strings, std::string_view separator);

// The characters from first up to, not including, last; empty unless first < last.
std::string TextFromRange(const char* first, const char* last);

// "0".."9", "A".."F", "a".."f" give 0..15; any other character gives false.
bool HexCharToValue(char32_t character, std::uint8_t& value) noexcept;

// At the first occurrence of the separator (case-sensitive): token := the text
// before it, text := the text after it. Without one (or with an empty separator):
// token := text, text := empty.
void ExtractToken(std::string& text, std::string_view separator, std::string& token);

// Every occurrence replaced, left to right, without rescanning replaced text. An
// empty pattern leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern, std::string_view replacement);

// Splits at every occurrence of any of the delimiter characters (each a UTF-8
// character of `delimiters`). An empty text gives no parts; otherwise n delimiters
// give n + 1 parts, empty ones kept.
std::vector<std::string> SplitByDelimiters(std::string_view text, std::string_view delimiters);

// Sets text to two upper-case hexadecimal digits per byte, high nibble first, and
// returns the address just past the data.
const std::uint8_t* BytesToHexString(const void* data, std::size_t count, std::string& text);
std::string BytesToHexString(std::span<const std::uint8_t> data);

// "major.minor", then ".release" when it is not 0, then " (Build n)" when the
// build is not 0.
std::string VersionToText(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build);

} // namespace Vek
