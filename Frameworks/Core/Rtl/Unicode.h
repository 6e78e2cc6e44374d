#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vek {

// Text is UTF-8 everywhere inside the program; UTF-16 appears only where a file
// or record format stores it, and lengths count UTF-16 units.

inline constexpr char32_t InvalidCodePoint = 0xFFFFFFFF;
inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// The code point at `position`, which moves past it. A byte that does not start
// a well-formed sequence (overlong forms, surrogates and truncated sequences
// included) gives InvalidCodePoint and is passed over alone, so corrupt text
// never stalls or swallows the characters after it.
char32_t NextCodePoint(std::string_view text, std::size_t& position) noexcept;

// Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF
// are written as U+FFFD.
void AppendUtf8(std::string& text, char32_t codePoint);

// Reads UTF-8 as a stream of UTF-16 units without allocating. A malformed byte
// reads as U+FFFD, or, with `rawInvalidBytes`, as one unit of its own value so
// that different broken texts stay different.
class TUtf16UnitReader {
public:
    explicit TUtf16UnitReader(std::string_view text, bool rawInvalidBytes = false) noexcept
        : FText(text), FRaw(rawInvalidBytes) {}
    bool Next(char16_t& unit) noexcept;

private:
    std::string_view FText;
    std::size_t FPosition = 0;
    char16_t FPendingLow = 0;
    bool FRaw;
};

std::size_t Utf16Length(std::string_view text) noexcept;
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The same for text that arrives in pieces: a high surrogate at the end of one
// piece waits in `pendingHigh` for the next. Flush with FinishUtf16ToUtf8.
void AppendUtf16ToUtf8(std::string& out, std::u16string_view piece, char16_t& pendingHigh);
void FinishUtf16ToUtf8(std::string& out, char16_t& pendingHigh);

} // namespace Vek
