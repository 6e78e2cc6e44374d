/*
 * Converts between UTF-8 and UTF-16, turning malformed input into U+FFFD or, in raw mode, into the
 * byte's own value. NextCodePoint does the decoding; TUtf16UnitReader splits its results into
 * UTF-16 units, and Utf16Length and Utf8ToUtf16 drain that reader. In the other direction
 * AppendUtf16ToUtf8 joins surrogate pairs and hands code points to AppendUtf8. Its caller keeps
 * the pending high surrogate between pieces and ends with FinishUtf16ToUtf8.
 */
#include "Frameworks/Core/Rtl/Unicode.h"

namespace Vek {

char32_t NextCodePoint(std::string_view text, std::size_t& position) noexcept
{
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // The position must be below text.size(), as the lead byte is read without a check.
    const std::uint8_t lead = byteAt(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    std::uint8_t low = 0x80, high = 0xBF; // range of the second byte
    // C0 and C1 could start only overlong forms, so two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // After E0 a second byte below A0 would be overlong, and after ED one above 9F would give
        // a surrogate. Likewise F0 needs at least 90, and F4 at most 8F to stay within U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++position;
        return InvalidCodePoint;
    }
    if (text.size() - position < length) {
        ++position;
        return InvalidCodePoint;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byteAt(position + i);
        const std::uint8_t min = i == 1 ? low : 0x80;
        const std::uint8_t max = i == 1 ? high : 0xBF;
        if (next < min || next > max) {
            ++position;
            return InvalidCodePoint;
        }
        // Each further byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    position += length;
    return value;
}

void AppendUtf8(std::string& text, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = ReplacementCharacter;
    if (cp < 0x80) {
        text += static_cast<char>(cp);
    } else if (cp < 0x800) {
        text += static_cast<char>(0xC0 | (cp >> 6));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (cp >> 18));
        text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool TUtf16UnitReader::Next(char16_t& unit) noexcept
{
    // Zero can mean that nothing is pending, because a low surrogate is at least DC00.
    if (FPendingLow) {
        unit = FPendingLow;
        FPendingLow = 0;
        return true;
    }
    if (FPosition >= FText.size()) return false;
    const std::size_t start = FPosition;
    char32_t cp = NextCodePoint(FText, FPosition);
    // A failed decode has already moved FPosition on, so the raw byte is read at the saved start.
    if (cp == InvalidCodePoint) cp = FRaw ? static_cast<std::uint8_t>(FText[start]) : ReplacementCharacter;
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600, which splits into D83D and DE00.
        cp -= 0x10000;
        unit = static_cast<char16_t>(0xD800 + (cp >> 10));
        FPendingLow = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        unit = static_cast<char16_t>(cp);
    }
    return true;
}

std::size_t Utf16Length(std::string_view text) noexcept
{
    TUtf16UnitReader reader(text);
    std::size_t n = 0;
    char16_t unit;
    while (reader.Next(unit)) ++n;
    return n;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes.
    out.reserve(text.size());
    TUtf16UnitReader reader(text);
    char16_t unit;
    while (reader.Next(unit)) out.push_back(unit);
    return out;
}

void AppendUtf16ToUtf8(std::string& out, std::u16string_view piece, char16_t& pendingHigh)
{
    for (const char16_t u : piece) {
        if (pendingHigh) {
            const char16_t high = pendingHigh;
            pendingHigh = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(u) - 0xDC00));
                continue;
            }
            // The waiting high surrogate had no partner. The current unit is still handled below
            // and may itself be a new high surrogate.
            AppendUtf8(out, ReplacementCharacter);
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            pendingHigh = u;
        else
            AppendUtf8(out, u); // a lone low surrogate becomes U+FFFD there
    }
}

void FinishUtf16ToUtf8(std::string& out, char16_t& pendingHigh)
{
    if (pendingHigh) AppendUtf8(out, ReplacementCharacter);
    pendingHigh = 0;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // Only a starting size, since one unit can take three bytes.
    out.reserve(text.size());
    char16_t pending = 0;
    AppendUtf16ToUtf8(out, text, pending);
    FinishUtf16ToUtf8(out, pending);
    return out;
}

} // namespace Vek
