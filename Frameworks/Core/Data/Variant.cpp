/*
 * Converts a loosely typed value into integers, Boolean, double, text, bytes or an array view.
 * Each conversion picks its case by FType and then reads the matching alternative of FValue.
 * Signed widths are held as int64_t and unsigned ones as uint64_t, so tag and alternative must
 * agree, or std::get throws std::bad_variant_access. Text counts as a number only when all of it
 * is consumed. AsUInt64 and AsBytes pass what they do not handle themselves to AsInt64, so a
 * change there reaches them too.
 */
#include "Frameworks/Core/Data/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Vek {

namespace {

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Marked noreturn so that callers can end a non-void function or a switch with it.
[[noreturn]] void RaiseCannotConvert(const char* target)
{
    throw EConvertError(std::string("Could not convert variant to ") + target);
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Parses an optionally signed decimal integer; surrounding blanks are allowed.
bool ParseInt64(std::string_view text, std::int64_t& out)
{
    text = TrimBlanks(text);
    // std::from_chars takes a leading minus but no plus, so the plus goes here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 10);
    // Comparing p with the end refuses trailing text: "12abc" and "1.5" both fail here, and
    // AsInt64 then tries them as doubles.
    return ec == std::errc() && p == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out)
{
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    // from_chars also reads "inf" and "nan"; the finite test turns them down.
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

std::int64_t RoundToInt64(double d)
{
    // The bounds are 2^63 and -2^63. The largest Int64 has no exact double, so the upper test is
    // >= against 2^63, while -2^63 itself passes. Testing before rounding is enough, since doubles
    // of that size are already whole. Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        RaiseCannotConvert("Int64");
    return static_cast<std::int64_t>(std::nearbyint(d));
}

} // namespace

std::int64_t TVfcVariant::AsInt64() const
{
    switch (FType) {
    case TVfcVarType::ShortInt: case TVfcVarType::SmallInt: case TVfcVarType::Integer: case TVfcVarType::Int64:
        return std::get<std::int64_t>(FValue);
    case TVfcVarType::Byte: case TVfcVarType::Word: case TVfcVarType::LongWord: case TVfcVarType::UInt64:
        return static_cast<std::int64_t>(std::get<std::uint64_t>(FValue));
    case TVfcVarType::Boolean:
        // The platform's loosely typed True is -1 when read as an integer.
        return std::get<bool>(FValue) ? -1 : 0;
    case TVfcVarType::Date: case TVfcVarType::Double:
        return RoundToInt64(std::get<double>(FValue));
    case TVfcVarType::String: {
        std::int64_t v = 0;
        // Whole numbers are tried first because a detour through double would lose digits beyond
        // 2^53. "2.5" and "1e3" fail here and come out of the second attempt as 2 and 1000.
        if (ParseInt64(std::get<std::string>(FValue), v)) return v;
        double d = 0;
        if (ParseDouble(std::get<std::string>(FValue), d)) return RoundToInt64(d);
        throw EConvertError("Could not convert variant of type (String) into type (Int64)");
    }
    default:
        RaiseCannotConvert("Int64");
    }
}

std::uint64_t TVfcVariant::AsUInt64() const
{
    if (FType == TVfcVarType::UInt64 || FType == TVfcVarType::LongWord || FType == TVfcVarType::Word ||
        FType == TVfcVarType::Byte)
        return std::get<std::uint64_t>(FValue);
    if (FType == TVfcVarType::String) {
        std::string_view text = TrimBlanks(std::get<std::string>(FValue));
        std::uint64_t v = 0;
        // Parsed as unsigned first, so "18446744073709551615", which Int64 cannot hold, is read
        // exactly. Text this refuses, such as "+5" or "2.5", goes on to AsInt64.
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
        if (!text.empty() && ec == std::errc() && p == text.data() + text.size()) return v;
    }
    return static_cast<std::uint64_t>(AsInt64());
}

bool TVfcVariant::AsBoolean() const
{
    switch (FType) {
    case TVfcVarType::Boolean:
        return std::get<bool>(FValue);
    case TVfcVarType::Date: case TVfcVarType::Double:
        return std::get<double>(FValue) != 0.0;
    case TVfcVarType::String: {
        std::string_view text = TrimBlanks(std::get<std::string>(FValue));
        if (EqualsIgnoreAsciiCase(text, "true")) return true;
        if (EqualsIgnoreAsciiCase(text, "false")) return false;
        std::int64_t v = 0;
        // Only whole numbers count besides the two words: "-1" is true, "0" is false, and "0.5"
        // raises.
        if (ParseInt64(text, v)) return v != 0;
        throw EConvertError("Could not convert variant of type (String) into type (Boolean)");
    }
    default:
        if (std::holds_alternative<std::uint64_t>(FValue)) return std::get<std::uint64_t>(FValue) != 0;
        if (std::holds_alternative<std::int64_t>(FValue)) return std::get<std::int64_t>(FValue) != 0;
        RaiseCannotConvert("Boolean");
    }
}

double TVfcVariant::AsDouble() const
{
    switch (FType) {
    case TVfcVarType::Date: case TVfcVarType::Double:
        return std::get<double>(FValue);
    case TVfcVarType::Boolean:
        return std::get<bool>(FValue) ? -1.0 : 0.0;
    case TVfcVarType::String: {
        double d = 0;
        if (ParseDouble(std::get<std::string>(FValue), d)) return d;
        throw EConvertError("Could not convert variant of type (String) into type (Double)");
    }
    // The unsigned widths need their own case ahead of the default: IsInteger is true for them as
    // well, and reading them there as int64_t would throw.
    case TVfcVarType::Byte: case TVfcVarType::Word: case TVfcVarType::LongWord: case TVfcVarType::UInt64:
        return static_cast<double>(std::get<std::uint64_t>(FValue));
    default:
        if (IsInteger()) return static_cast<double>(std::get<std::int64_t>(FValue));
        RaiseCannotConvert("Double");
    }
}

std::string TVfcVariant::AsString() const
{
    switch (FType) {
    case TVfcVarType::Null:
        return {};
    case TVfcVarType::String:
        return std::get<std::string>(FValue);
    case TVfcVarType::Boolean:
        return std::get<bool>(FValue) ? "True" : "False";
    case TVfcVarType::Date: case TVfcVarType::Double: {
        char buf[40];
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 becomes "0.3". The longest
        // result has 22 characters, well within the buffer. A date comes out as its day number.
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(FValue));
        return buf;
    }
    case TVfcVarType::Byte: case TVfcVarType::Word: case TVfcVarType::LongWord: case TVfcVarType::UInt64:
        return std::to_string(std::get<std::uint64_t>(FValue));
    default:
        if (IsInteger()) return std::to_string(std::get<std::int64_t>(FValue));
        RaiseCannotConvert("String");
    }
}

std::vector<std::uint8_t> TVfcVariant::AsBytes() const
{
    if (FType == TVfcVarType::Null) return {};
    if (FType == TVfcVarType::Bytes) return std::get<std::vector<std::uint8_t>>(FValue);
    if (FType == TVfcVarType::String) {
        const std::string& s = std::get<std::string>(FValue);
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    if (FType == TVfcVarType::Array) {
        std::vector<std::uint8_t> bytes;
        for (const TVfcVariant& item : std::get<std::vector<TVfcVariant>>(FValue)) {
            // Items may be of any kind AsInt64 converts: the text "200" gives byte 200, while 256
            // and a Boolean True, which reads as -1, are refused.
            std::int64_t v = item.AsInt64();
            if (v < 0 || v > 255) RaiseCannotConvert("array of Byte");
            bytes.push_back(static_cast<std::uint8_t>(v));
        }
        return bytes;
    }
    RaiseCannotConvert("array of Byte");
}

// Returns a reference into this value, valid only until it is assigned or destroyed. Null raises
// here, whereas AsBytes turns it into an empty result.
const std::vector<TVfcVariant>& TVfcVariant::AsArray() const
{
    if (FType != TVfcVarType::Array) RaiseCannotConvert("array");
    return std::get<std::vector<TVfcVariant>>(FValue);
}

} // namespace Vek
