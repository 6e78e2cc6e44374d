#pragma once
#include "Frameworks/Core/Rtl/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vek {

enum class TVfcDurationUnits : std::uint8_t {
    Microseconds = 0,
    Milliseconds = 1,
    Seconds = 2,
    Minutes = 3,
    Hours = 4,
    Days = 5,
};

inline constexpr int DurationUnitsCount = 6;

// A time span: a 16-bit count in one of six units, and a flag that asks for display
// as whole larger units plus a remainder ("1 мин 30 с"). A plain 4-byte value.
//
// Equality and ordering compare the spans, not the fields: 1 min equals 60 s, and
// the compound flag plays no part.
struct TVfcDuration {
    std::uint16_t Count = 0;
    TVfcDurationUnits Units = TVfcDurationUnits::Microseconds;
    bool Compound = false;

    // Unchecked: any count and flag are taken as given.
    static constexpr TVfcDuration Create(std::uint16_t count, TVfcDurationUnits units, bool compound = false) noexcept
    {
        TVfcDuration d;
        d.Count = count;
        d.Units = units;
        d.Compound = compound;
        return d;
    }

    // Picks the unit for a count given in `units`. Precise mode keeps the finest unit
    // whose rounded count fits 16 bits; readable mode moves seconds, minutes and hours
    // up from 100 of the next unit. Finer-to-coarser steps round to nearest, halves up.
    // Raises EIntOverflow when no unit can hold the count (or it is negative).
    static TVfcDuration CreateFromCount(std::int64_t count, TVfcDurationUnits units, bool precise);

    // From a fraction of days as stored in configuration files: rounded to whole
    // microseconds (ties to even), then as CreateFromCount.
    static TVfcDuration FromDays(double days, bool precise);
    double ToDays() const;

    // The span as a count of `units`: multiplied towards finer units, truncated
    // towards coarser ones.
    std::int64_t ToInt64(TVfcDurationUnits units) const;
    // The same in 32 bits; a product that could exceed 32 bits gives 0xFFFFFFFF
    // (for a non-zero count).
    std::uint32_t ConvertCount(TVfcDurationUnits units) const;
    bool FitsUnits(TVfcDurationUnits units) const { return ConvertCount(units) <= 0xFFFF; }
    // On success the result has the converted count, `units` and no compound flag;
    // on failure it is left untouched.
    bool TryConvertTo(TVfcDurationUnits units, TVfcDuration& result) const;
    // In place; raises EIntOverflow when the count does not fit.
    void ConvertTo(TVfcDurationUnits units);

    // Only seconds, minutes and hours split into larger units; the flag on any other
    // unit is a programming error.
    void SetCompound(bool flag);

    static int Compare(const TVfcDuration& a, const TVfcDuration& b);
    std::string ToString() const;

    friend bool operator==(const TVfcDuration& a, const TVfcDuration& b) { return Compare(a, b) == 0; }
    friend bool operator!=(const TVfcDuration& a, const TVfcDuration& b) { return Compare(a, b) != 0; }
    friend bool operator<(const TVfcDuration& a, const TVfcDuration& b) { return Compare(a, b) < 0; }
    friend bool operator<=(const TVfcDuration& a, const TVfcDuration& b) { return Compare(a, b) <= 0; }
    friend bool operator>(const TVfcDuration& a, const TVfcDuration& b) { return Compare(a, b) > 0; }
    friend bool operator>=(const TVfcDuration& a, const TVfcDuration& b) { return Compare(a, b) >= 0; }
};

static_assert(sizeof(TVfcDuration) == 4, "a duration is stored as 4 bytes");

constexpr TVfcDuration MakeDuration(std::uint16_t count, TVfcDurationUnits units, bool compound = false) noexcept
{
    return TVfcDuration::Create(count, units, compound);
}

// "мкс", "мс", "с", "мин", "ч", "д".
std::string_view DurationUnitName(TVfcDurationUnits units);

[[noreturn]] void RaiseDurationOverflow();

// Decimal text routines.
//
// Reads the decimal digits at text[pos]; false when there is none or the value
// exceeds 4,294,967,295 (pos is then unchanged). On success pos is past the digits.
bool TryParseDecimal(std::string_view text, std::size_t& pos, std::uint32_t& value) noexcept;

// Longest text WriteDecimal can produce ("-2147483648").
inline constexpr std::size_t DecimalBufferSize = 11;

// Write the number without leading zeros (a negative one starting with "-") and
// return the end of the written text; no terminating zero is written.
char* WriteDecimal(std::int32_t value, char* buffer) noexcept;
char* WriteDecimalUnsigned(std::uint32_t value, char* buffer) noexcept;
int DecimalLength(std::int32_t value) noexcept;
int DecimalLengthUnsigned(std::uint32_t value) noexcept;

} // namespace Vek
