#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Core/Rtl/DurationText.h"

#include <cmath>
#include <limits>

namespace Vek {

namespace {

// Size of each unit in microseconds; every factor between two units is their ratio.
constexpr std::uint64_t UnitSize[DurationUnitsCount] = {
    1, 1'000, 1'000'000, 60'000'000, 3'600'000'000, 86'400'000'000,
};

// Days per count, as divisors, so that a count of a whole unit is the exact quotient.
constexpr double UnitsPerDay[DurationUnitsCount] = {
    86'400'000'000.0, 86'400'000.0, 86'400.0, 1'440.0, 24.0, 1.0,
};

constexpr std::string_view UnitNames[DurationUnitsCount] = {
    "мкс", "мс", "с", "мин", "ч", "д",
};

// How many of a unit make one of the next larger unit (the compound split).
constexpr std::uint16_t SplitDivisor[DurationUnitsCount - 1] = {1000, 1000, 60, 60, 24};

constexpr std::uint16_t MaxCount = 0xFFFF;

// The largest factor whose product with any 16-bit count still fits 32 bits
// (65,535 x 60,000 = 3,932,100,000).
constexpr std::uint64_t MaxFactor32 = 60'000;

int UnitIndex(TVfcDurationUnits units)
{
    const auto i = static_cast<int>(units);
    VFC_ASSERT(i >= 0 && i < DurationUnitsCount);
    return i;
}

bool SplitsIntoLargerUnits(int unit) { return unit >= 2 && unit <= 4; }

// count / factor rounded to nearest, halves up (factors above 1 are all even).
std::uint64_t DivideRounded(std::uint64_t count, std::uint64_t factor)
{
    if (factor == 1) return count;
    return count / factor + (count % factor >= factor / 2 ? 1 : 0);
}

} // namespace

std::string_view DurationUnitName(TVfcDurationUnits units) { return UnitNames[UnitIndex(units)]; }

void RaiseDurationOverflow() { throw EIntOverflow("Переполнение значения длительности"); }

TVfcDuration TVfcDuration::CreateFromCount(std::int64_t count, TVfcDurationUnits units, bool precise)
{
    const int given = UnitIndex(units);
    if (count < 0) RaiseDurationOverflow();
    const auto c = static_cast<std::uint64_t>(count);

    for (int unit = given; unit < DurationUnitsCount; ++unit) {
        const std::uint64_t factor = UnitSize[unit] / UnitSize[given];
        const std::uint64_t rounded = DivideRounded(c, factor);
        bool fits;
        if (!precise && SplitsIntoLargerUnits(unit)) {
            // Readable texts switch up from 100 of the next unit: 100 min is shown
            // in minutes, not as 6000 s.
            fits = c < 100 * (UnitSize[unit + 1] / UnitSize[given]);
        } else {
            fits = rounded <= MaxCount;
        }
        if (!fits) continue;

        TVfcDuration d = Create(static_cast<std::uint16_t>(rounded), static_cast<TVfcDurationUnits>(unit));
        d.Compound = SplitsIntoLargerUnits(unit) && d.Count >= SplitDivisor[unit];
        return d;
    }
    RaiseDurationOverflow();
}

TVfcDuration TVfcDuration::FromDays(double days, bool precise)
{
    // The default rounding mode rounds ties to even.
    const double micro = std::nearbyint(days * 86'400'000'000.0);
    // Also rejects NaN; 2^63 is the first double beyond a signed 64-bit count.
    if (!(micro >= 0.0 && micro < 9'223'372'036'854'775'808.0)) RaiseDurationOverflow();
    return CreateFromCount(static_cast<std::int64_t>(micro), TVfcDurationUnits::Microseconds, precise);
}

// Stored configuration files hold the count times the rounded reciprocal of the
// unit's share of a day; the same product is written here so that saving a file
// read from disk gives the same bytes.
double TVfcDuration::ToDays() const
{
    static const double DayFraction[DurationUnitsCount] = {
        1.0 / 86400000000.0, 1.0 / 86400000.0, 1.0 / 86400.0, 1.0 / 1440.0, 1.0 / 24.0, 1.0};
    return static_cast<double>(Count) * DayFraction[UnitIndex(Units)];
}

std::int64_t TVfcDuration::ToInt64(TVfcDurationUnits units) const
{
    // At most 65,535 days in microseconds: well inside 64 bits.
    const std::uint64_t micro = Count * UnitSize[UnitIndex(Units)];
    return static_cast<std::int64_t>(micro / UnitSize[UnitIndex(units)]);
}

std::uint32_t TVfcDuration::ConvertCount(TVfcDurationUnits units) const
{
    const int from = UnitIndex(Units);
    const int to = UnitIndex(units);
    if (to >= from) return static_cast<std::uint32_t>(Count / (UnitSize[to] / UnitSize[from]));
    const std::uint64_t factor = UnitSize[from] / UnitSize[to];
    if (factor > MaxFactor32) return Count == 0 ? 0 : std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(Count * factor);
}

bool TVfcDuration::TryConvertTo(TVfcDurationUnits units, TVfcDuration& result) const
{
    const std::uint32_t converted = ConvertCount(units);
    if (converted > MaxCount) return false;
    result = Create(static_cast<std::uint16_t>(converted), units, false);
    return true;
}

void TVfcDuration::ConvertTo(TVfcDurationUnits units)
{
    if (!TryConvertTo(units, *this)) RaiseDurationOverflow();
}

void TVfcDuration::SetCompound(bool flag)
{
    VFC_ASSERT(!flag || SplitsIntoLargerUnits(UnitIndex(Units)));
    Compound = flag;
}

int TVfcDuration::Compare(const TVfcDuration& a, const TVfcDuration& b)
{
    // Both as microseconds: where a factor exceeds every 16-bit count this leaves
    // only zero-ness to decide, as it should.
    const std::uint64_t x = a.Count * UnitSize[UnitIndex(a.Units)];
    const std::uint64_t y = b.Count * UnitSize[UnitIndex(b.Units)];
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string TVfcDuration::ToString() const
{
    const int unit = UnitIndex(Units);
    char digits[DecimalBufferSize];
    std::string text;
    // Days have no larger unit to split into; a flag set on them unchecked is ignored.
    if (Compound && unit + 1 < DurationUnitsCount) {
        const std::uint16_t divisor = SplitDivisor[unit];
        text.append(digits, WriteDecimalUnsigned(Count / divisor, digits));
        text += ' ';
        text += UnitNames[unit + 1];
        text += ' ';
        text.append(digits, WriteDecimalUnsigned(Count % divisor, digits));
    } else {
        text.append(digits, WriteDecimalUnsigned(Count, digits));
    }
    text += ' ';
    text += UnitNames[unit];
    return text;
}

std::string VfcDurationDisplayText(const TVfcDuration& value)
{
    std::uint64_t left = value.Count * UnitSize[UnitIndex(value.Units)];
    if (left == 0) return "0 с";
    std::string text;
    char digits[DecimalBufferSize];
    for (int unit = DurationUnitsCount - 1; unit >= 0; --unit) {
        const std::uint64_t whole = left / UnitSize[unit];
        if (whole == 0) continue;
        left -= whole * UnitSize[unit];
        if (!text.empty()) text += ' ';
        // At most 65,535 days: a whole count always fits 32 bits.
        text.append(digits, WriteDecimalUnsigned(static_cast<std::uint32_t>(whole), digits));
        text += ' ';
        text += UnitNames[unit];
    }
    return text;
}

bool TryParseDecimal(std::string_view text, std::size_t& pos, std::uint32_t& value) noexcept
{
    std::size_t i = pos;
    std::uint64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        if (v > std::numeric_limits<std::uint32_t>::max()) return false;
        ++i;
    }
    if (i == pos) return false;
    value = static_cast<std::uint32_t>(v);
    pos = i;
    return true;
}

char* WriteDecimalUnsigned(std::uint32_t value, char* buffer) noexcept
{
    char* end = buffer + DecimalLengthUnsigned(value);
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

char* WriteDecimal(std::int32_t value, char* buffer) noexcept
{
    if (value >= 0) return WriteDecimalUnsigned(static_cast<std::uint32_t>(value), buffer);
    *buffer = '-';
    // Negating in unsigned arithmetic keeps -2,147,483,648 right.
    return WriteDecimalUnsigned(0u - static_cast<std::uint32_t>(value), buffer + 1);
}

int DecimalLengthUnsigned(std::uint32_t value) noexcept
{
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

int DecimalLength(std::int32_t value) noexcept
{
    if (value >= 0) return DecimalLengthUnsigned(static_cast<std::uint32_t>(value));
    return 1 + DecimalLengthUnsigned(0u - static_cast<std::uint32_t>(value));
}

} // namespace Vek
