/*
 * Builds, cuts, searches and formats UTF-8 text by working on bytes. Both replace functions share
 * one loop, ReplaceWith, and differ only in the search they hand it, so the rules for empty
 * patterns and for copying the remainder live in one place. Joining goes through
 * AppendWithSeparator in the same way, and the span form of BytesToHexString through the pointer
 * form. No state is kept between calls; results go into the returned value or the caller's string.
 */
#include "Frameworks/Core/Rtl/Strings.h"

#include "Frameworks/Core/Rtl/Durations.h"

#include <algorithm>

namespace Vek {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Needs pos <= text.size(); a larger pos would make the unsigned subtraction wrap round and let
// the length check pass.
bool SameTextAsciiAt(std::string_view text, std::size_t pos, std::string_view pattern)
{
    if (text.size() - pos < pattern.size()) return false;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (AsciiLower(text[pos + k]) != AsciiLower(pattern[k])) return false;
    }
    return true;
}

// Byte length of the UTF-8 character that starts with `lead`; a stray byte counts
// as one character of its own.
std::size_t Utf8SequenceLength(unsigned char lead)
{
    // Bytes that cannot start a character end up as length 1: 0xF5 fails the first test and the
    // 0xEF limit in the second, while 0x80..0xBF, 0xC0 and 0xC1 fall through to the last return.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// `find` takes a start offset and returns the first match at or after it, or npos.
template <class Find>
std::string ReplaceWith(std::string_view text, std::string_view pattern, std::string_view replacement, Find find)
{
    // An empty pattern would match without moving `from` forward, and the loop would not end.
    if (pattern.empty()) return std::string(text);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = find(from); at != std::string_view::npos; at = find(from)) {
        result.append(text, from, at - from);
        result += replacement;
        // Resumes behind the match in the source text, so matches do not overlap: "aa" in "aaaa"
        // is found at 0 and 2, and "b" as replacement gives "bb".
        from = at + pattern.size();
    }
    // `from` may equal text.size() here, which append accepts as an empty tail.
    result.append(text, from);
    return result;
}

} // namespace

void AppendWithSeparator(std::string& text, std::string_view separator, std::string_view part)
{
    if (part.empty()) return;
    if (!text.empty()) text += separator;
    text += part;
}

std::string JoinNonEmpty(std::span<const std::string> strings, std::string_view separator)
{
    std::string text;
    for (const std::string& s : strings) AppendWithSeparator(text, separator, s);
    return text;
}

std::string TextFromRange(const char* first, const char* last)
{
    // The null test comes first so that the ordering test sees two real pointers.
    if (first == nullptr || last == nullptr || !(first < last)) return {};
    return std::string(first, last);
}

bool HexCharToValue(char32_t character, std::uint8_t& value) noexcept
{
    // `value` is written only on success: 'c' gives 2 + 10 = 12, while 'g' leaves the caller's old
    // value in place.
    if (character >= U'0' && character <= U'9') {
        value = static_cast<std::uint8_t>(character - U'0');
    } else if (character >= U'A' && character <= U'F') {
        value = static_cast<std::uint8_t>(character - U'A' + 10);
    } else if (character >= U'a' && character <= U'f') {
        value = static_cast<std::uint8_t>(character - U'a' + 10);
    } else {
        return false;
    }
    return true;
}

void ExtractToken(std::string& text, std::string_view separator, std::string& token)
{
    // find would report an empty separator at 0, yielding an empty token and consuming nothing, so
    // it is treated as not found.
    const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
    if (at == std::string::npos) {
        token = std::move(text);
        // A moved-from string has an unspecified value, so it has to be emptied explicitly.
        text.clear();
        return;
    }
    // The token is copied before the erase destroys it. For "a=b=c", `at` is 1: the token is "a"
    // and two bytes go, leaving "b=c".
    token.assign(text, 0, at);
    text.erase(0, at + separator.size());
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    return ReplaceWith(text, pattern, replacement, [&](std::size_t from) { return text.find(pattern, from); });
}

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    return ReplaceWith(text, pattern, replacement, [&](std::size_t from) -> std::size_t {
        // Adding on the left avoids an unsigned underflow when the pattern is longer than the
        // text, and keeps `at` within the range SameTextAsciiAt needs.
        for (std::size_t at = from; at + pattern.size() <= text.size(); ++at) {
            if (SameTextAsciiAt(text, at, pattern)) return at;
        }
        return std::string_view::npos;
    });
}

std::vector<std::string> SplitByDelimiters(std::string_view text, std::string_view delimiters)
{
    std::vector<std::string> parts;
    if (text.empty()) return parts;

    std::vector<std::string_view> marks;
    for (std::size_t i = 0; i < delimiters.size();) {
        // The clamp keeps a multi-byte lead at the very end of `delimiters` from claiming bytes
        // that are not there.
        const std::size_t n = std::min(Utf8SequenceLength(static_cast<unsigned char>(delimiters[i])), delimiters.size() - i);
        marks.push_back(delimiters.substr(i, n));
        i += n;
    }
    // Returns the byte length of the delimiter at pos, or 0 for none; marks are at least one byte
    // long, so 0 is unambiguous.
    auto delimiterAt = [&](std::size_t pos) -> std::size_t {
        for (std::string_view m : marks) {
            if (text.substr(pos, m.size()) == m) return m.size();
        }
        return 0;
    };

    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = delimiterAt(i)) {
            parts.emplace_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            // Byte steps: a whole delimiter character cannot match inside another
            // character, and a stray byte cannot hide the delimiter after it.
            ++i;
        }
    }
    // The piece after the last delimiter is added even when empty: ";a;" gives "", "a" and this
    // final "".
    parts.emplace_back(text.substr(start));
    return parts;
}

const std::uint8_t* BytesToHexString(const void* data, std::size_t count, std::string& text)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const std::uint8_t*>(data);
    text.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // 0x5C becomes '5' from the high four bits, then 'C' from the low four.
        text[2 * i] = Digits[p[i] >> 4];
        text[2 * i + 1] = Digits[p[i] & 0x0F];
    }
    return p + count;
}

std::string BytesToHexString(std::span<const std::uint8_t> data)
{
    std::string text;
    BytesToHexString(data.data(), data.size(), text);
    return text;
}

std::string VersionToText(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build)
{
    // One buffer serves all four numbers, because each append copies its digits out before the
    // next write.
    char digits[DecimalBufferSize];
    std::string text;
    text.append(digits, WriteDecimalUnsigned(major, digits));
    text += '.';
    text.append(digits, WriteDecimalUnsigned(minor, digits));
    if (release != 0) {
        text += '.';
        text.append(digits, WriteDecimalUnsigned(release, digits));
    }
    if (build != 0) {
        text += " (Build ";
        text.append(digits, WriteDecimalUnsigned(build, digits));
        text += ')';
    }
    return text;
}

} // namespace Vek
