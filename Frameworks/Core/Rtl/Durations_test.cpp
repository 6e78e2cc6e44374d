/*
 * Exercises duration values from creation through text, comparison and conversion, then the
 * decimal routines beneath the text. Most tests walk a table of inputs and expected results, with
 * a trace naming the failing row. Values are mostly built unchecked, so that states which normal
 * creation would not produce can be tested too. Since equality of durations looks only at the
 * span, results are checked field by field wherever the chosen unit or the compound flag matters.
 */
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Core/Rtl/DurationText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Vek {
namespace {

using U = TVfcDurationUnits;

// Goes through the unchecked Create, so a test can set the compound flag on days or use a unit
// outside the enum.
TVfcDuration D(std::uint16_t count, U units, bool compound = false) { return MakeDuration(count, units, compound); }

// Comparing with == would not do here: 1 min equals 60 s, so a wrong unit or flag would pass
// unnoticed.
void ExpectFields(const TVfcDuration& d, std::uint16_t count, U units, bool compound)
{
    EXPECT_EQ(d.Count, count);
    EXPECT_EQ(d.Units, units);
    EXPECT_EQ(d.Compound, compound);
}

// Passes only if the call throws EIntOverflow with the exact message. A call that returns normally
// is reported as a failure, and an exception of another type is not caught here.
void ExpectOverflow(auto&& call)
{
    try {
        call();
        ADD_FAILURE() << "no overflow raised";
    } catch (const EIntOverflow& e) {
        EXPECT_EQ(e.Message(), "Переполнение значения длительности");
    }
}

// Unit boundaries of CreateFromCount: each limit is the first count (exclusive
// upper bound) that no longer lands in its unit; the last one overflows.
struct LimitRow {
    U Given;
    // Ordered from the given unit to the coarsest, because CheckLimits takes the entry after a
    // limit as the unit in which that limit must land.
    std::vector<std::pair<U, std::int64_t>> Limits;
};

// Probes both sides of every boundary: limit - 1 must still be in the entry's unit, and limit
// itself must be in the next entry's unit or, after the last entry, overflow.
void CheckLimits(const std::vector<LimitRow>& rows, bool precise)
{
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "given unit " << int(row.Given) << (precise ? " precise" : " readable"));
        // Zero fits any unit, so it keeps the one it was given in.
        EXPECT_EQ(TVfcDuration::CreateFromCount(0, row.Given, precise).Units, row.Given);
        for (std::size_t k = 0; k < row.Limits.size(); ++k) {
            const auto [unit, limit] = row.Limits[k];
            SCOPED_TRACE(testing::Message() << "limit " << limit);
            const TVfcDuration below = TVfcDuration::CreateFromCount(limit - 1, row.Given, precise);
            EXPECT_EQ(below.Units, unit);
            // In precise mode a unit is left only when its rounded count passes 16 bits, so the
            // last count before each limit is 65,535. Readable mode leaves seconds, minutes and
            // hours earlier.
            if (precise) {
                EXPECT_EQ(below.Count, 65535);
            }
            if (k + 1 < row.Limits.size()) {
                EXPECT_EQ(TVfcDuration::CreateFromCount(limit, row.Given, precise).Units, row.Limits[k + 1].first);
            } else {
                // The init-capture makes a plain copy of limit; before C++20 a lambda could not
                // capture a structured binding directly.
                ExpectOverflow([&, limit = limit] { TVfcDuration::CreateFromCount(limit, row.Given, precise); });
            }
        }
    }
}

TEST(Durations, PreciseModeKeepsTheFinestUnitThatFits)
{
    // The given unit needs no rounding and ends at 65,536. A coarser one ends where the count
    // rounds up to 65,536, at 65,535.5 times the factor: from seconds to minutes that is 65,535.5
    // x 60 = 3,932,130.
    CheckLimits({
        {U::Microseconds, {{U::Microseconds, 65'536}, {U::Milliseconds, 65'535'500}, {U::Seconds, 65'535'500'000},
                           {U::Minutes, 3'932'130'000'000}, {U::Hours, 235'927'800'000'000},
                           {U::Days, 5'662'267'200'000'000}}},
        {U::Milliseconds, {{U::Milliseconds, 65'536}, {U::Seconds, 65'535'500}, {U::Minutes, 3'932'130'000},
                           {U::Hours, 235'927'800'000}, {U::Days, 5'662'267'200'000}}},
        {U::Seconds, {{U::Seconds, 65'536}, {U::Minutes, 3'932'130}, {U::Hours, 235'927'800}, {U::Days, 5'662'267'200}}},
        {U::Minutes, {{U::Minutes, 65'536}, {U::Hours, 3'932'130}, {U::Days, 94'371'120}}},
        {U::Hours, {{U::Hours, 65'536}, {U::Days, 1'572'852}}},
        {U::Days, {{U::Days, 65'536}}},
    }, true);
}

TEST(Durations, ReadableModeSwitchesUpFromHundredOfTheNextUnit)
{
    // Seconds, minutes and hours end at 100 of the next unit, so for a count in seconds the limits
    // are 100 x 60, 100 x 3,600 and 100 x 86,400. The unrounded count is compared: 5,999,999,999
    // µs stays in seconds although it rounds to 6,000 s. Microseconds, milliseconds and days keep
    // the 16-bit limit.
    CheckLimits({
        {U::Microseconds, {{U::Microseconds, 65'536}, {U::Milliseconds, 65'535'500}, {U::Seconds, 6'000'000'000},
                           {U::Minutes, 360'000'000'000}, {U::Hours, 8'640'000'000'000},
                           {U::Days, 5'662'267'200'000'000}}},
        {U::Milliseconds, {{U::Milliseconds, 65'536}, {U::Seconds, 6'000'000}, {U::Minutes, 360'000'000},
                           {U::Hours, 8'640'000'000}, {U::Days, 5'662'267'200'000}}},
        {U::Seconds, {{U::Seconds, 6'000}, {U::Minutes, 360'000}, {U::Hours, 8'640'000}, {U::Days, 5'662'267'200}}},
        {U::Minutes, {{U::Minutes, 6'000}, {U::Hours, 144'000}, {U::Days, 94'371'120}}},
        {U::Hours, {{U::Hours, 2'400}, {U::Days, 1'572'852}}},
        {U::Days, {{U::Days, 65'536}}},
    }, false);
}

TEST(Durations, CreateFromCountRoundsHalvesUpAndFlagsCompound)
{
    // The first three fields are the input; Count2, Units, Compound and Text are the expected
    // result.
    struct Case {
        std::int64_t Count;
        U Given;
        bool Precise;
        std::uint16_t Count2;
        U Units;
        bool Compound;
        const char* Text;
    };
    // The flag is set once the count reaches one whole larger unit, so 59 s is plain and 60 s is
    // split. A switch of unit can cost precision: 65,535,500 µs would round to 65,536 ms, which
    // does not fit, and so becomes 66 s.
    const Case cases[] = {
        {90'000'000, U::Microseconds, false, 90, U::Seconds, true, "1 мин 30 с"},
        {90'000'000, U::Microseconds, true, 90, U::Seconds, true, "1 мин 30 с"},
        {65'535'499, U::Microseconds, false, 65535, U::Milliseconds, false, "65535 мс"},
        {65'535'499, U::Microseconds, true, 65535, U::Milliseconds, false, "65535 мс"},
        {65'535'500, U::Microseconds, false, 66, U::Seconds, true, "1 мин 6 с"},
        {65'535'500, U::Microseconds, true, 66, U::Seconds, true, "1 мин 6 с"},
        {5'999, U::Seconds, false, 5999, U::Seconds, true, "99 мин 59 с"},
        {6'000, U::Seconds, false, 100, U::Minutes, true, "1 ч 40 мин"},
        {1'572'851, U::Hours, true, 65535, U::Days, false, "65535 д"},
        {59, U::Seconds, false, 59, U::Seconds, false, "59 с"},
        {60, U::Seconds, true, 60, U::Seconds, true, "1 мин 0 с"},
        {23, U::Hours, false, 23, U::Hours, false, "23 ч"},
        {24, U::Hours, false, 24, U::Hours, true, "1 д 0 ч"},
        {150'000, U::Milliseconds, true, 150'000 / 1000, U::Seconds, true, "2 мин 30 с"},
        // Halves go up, just below a half goes down: 89.5 s and 89.4999995 s.
        {89'500, U::Milliseconds, false, 90, U::Seconds, true, "1 мин 30 с"},
        {89'499'999, U::Microseconds, false, 89, U::Seconds, true, "1 мин 29 с"},
        // Microseconds to days (the divide-by-32 path): 2.5 days round up to 3.
        {216'000'000'000'000, U::Microseconds, false, 2500, U::Days, false, "2500 д"},
        {5'662'267'199'999'999, U::Microseconds, true, 65535, U::Days, false, "65535 д"},
        {1, U::Days, true, 1, U::Days, false, "1 д"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " in unit " << int(c.Given) << (c.Precise ? " precise" : ""));
        const TVfcDuration d = TVfcDuration::CreateFromCount(c.Count, c.Given, c.Precise);
        ExpectFields(d, c.Count2, c.Units, c.Compound);
        EXPECT_EQ(d.ToString(), c.Text);
    }
}

TEST(Durations, CountsNoUnitCanHoldOverflow)
{
    // 1,572,852 h is exactly 65,535.5 days, and the half rounds up to 65,536, one more than 16
    // bits hold.
    ExpectOverflow([] { TVfcDuration::CreateFromCount(1'572'852, U::Hours, true); });
    ExpectOverflow([] { TVfcDuration::CreateFromCount(1'572'852, U::Hours, false); });
    ExpectOverflow([] { TVfcDuration::CreateFromCount(65'536, U::Days, true); });
    // A negative count is refused before it is cast to unsigned, where it would turn into a huge
    // positive one.
    ExpectOverflow([] { TVfcDuration::CreateFromCount(-1, U::Seconds, true); });
    ExpectOverflow([] { TVfcDuration::CreateFromCount(std::numeric_limits<std::int64_t>::max(), U::Microseconds, false); });
    ExpectOverflow([] { TVfcDuration::CreateFromCount(std::numeric_limits<std::int64_t>::max(), U::Days, true); });
}

TEST(Durations, ToStringShowsPlainOrSplitCounts)
{
    EXPECT_EQ(D(90, U::Seconds).ToString(), "90 с");
    EXPECT_EQ(D(90, U::Seconds, true).ToString(), "1 мин 30 с");
    // The split form keeps zero parts on either side, unlike VfcDurationDisplayText, which leaves
    // them out.
    EXPECT_EQ(D(120, U::Minutes, true).ToString(), "2 ч 0 мин");
    EXPECT_EQ(D(45, U::Seconds, true).ToString(), "0 мин 45 с");
    EXPECT_EQ(D(0, U::Microseconds).ToString(), "0 мкс");
    EXPECT_EQ(D(65535, U::Milliseconds).ToString(), "65535 мс");
    // SetCompound would refuse the flag on milliseconds, but ToString honours one set unchecked
    // and splits by 1,000.
    EXPECT_EQ(D(1500, U::Milliseconds, true).ToString(), "1 с 500 мс");
    // Days have nothing larger to split into, even when the flag was set unchecked.
    EXPECT_EQ(D(3, U::Days, true).ToString(), "3 д");
}

// One text for the same span, whatever units and split it is kept in: the
// largest whole units first, zero parts left out, nothing at all "0 с".
TEST(Durations, DisplayTextIsTheSameForTheSameSpan)
{
    // Neither the stored unit nor the flag may show in the text, because it is built from the
    // total in microseconds. For 65,535 s, 18 h take 64,800 s and leave 735 s, which is 12 min 15
    // s.
    const struct {
        TVfcDuration Value;
        const char* Text;
    } cases[] = {
        {D(0, U::Microseconds), "0 с"},
        {D(0, U::Hours, true), "0 с"},
        {D(3600, U::Seconds, true), "1 ч"},
        {D(3600, U::Seconds), "1 ч"},
        {D(60, U::Minutes, true), "1 ч"},
        {D(1, U::Hours), "1 ч"},
        {D(90, U::Seconds, true), "1 мин 30 с"},
        {D(3660, U::Seconds), "1 ч 1 мин"},
        {D(3601, U::Seconds), "1 ч 1 с"},
        {D(25, U::Hours), "1 д 1 ч"},
        {D(65535, U::Days), "65535 д"},
        {D(2500, U::Milliseconds), "2 с 500 мс"},
        {D(1500, U::Microseconds), "1 мс 500 мкс"},
        {D(65535, U::Seconds, true), "18 ч 12 мин 15 с"},
        {D(15, U::Minutes), "15 мин"},
    };
    // ToString is added to a failure because several rows expect the same text and differ only in
    // unit or flag.
    for (const auto& c : cases) EXPECT_EQ(VfcDurationDisplayText(c.Value), c.Text) << c.Value.ToString();
}

TEST(Durations, CompareScalesToTheFinerUnit)
{
    struct Case {
        TVfcDuration A, B;
        int Expected;
    };
    // Covers equal spans in different units, near misses such as 60,000 ms against 60,001 ms, and
    // zero, which is equal in every unit yet less than a single microsecond.
    const Case cases[] = {
        {D(1, U::Minutes), D(60, U::Seconds), 0},
        {D(1, U::Minutes, true), D(60, U::Seconds), 0},
        {D(1, U::Days), D(65535, U::Microseconds), 1},
        {D(0, U::Days), D(0, U::Microseconds), 0},
        {D(0, U::Days), D(1, U::Microseconds), -1},
        {D(1, U::Minutes), D(60001, U::Milliseconds), -1},
        {D(65535, U::Days), D(65535, U::Hours), 1},
        {D(2, U::Hours), D(7199, U::Seconds), 1},
        {D(7, U::Seconds), D(7, U::Seconds), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A.ToString() << " vs " << c.B.ToString());
        EXPECT_EQ(TVfcDuration::Compare(c.A, c.B), c.Expected);
        // Swapping the arguments must flip the sign, which also holds Compare to exactly -1, 0 or
        // 1.
        EXPECT_EQ(TVfcDuration::Compare(c.B, c.A), -c.Expected);
        EXPECT_EQ(c.A == c.B, c.Expected == 0);
        EXPECT_EQ(c.A != c.B, c.Expected != 0);
        EXPECT_EQ(c.A < c.B, c.Expected < 0);
        EXPECT_EQ(c.A <= c.B, c.Expected <= 0);
        EXPECT_EQ(c.A > c.B, c.Expected > 0);
        EXPECT_EQ(c.A >= c.B, c.Expected >= 0);
    }
}

TEST(Durations, ConversionsBetweenUnits)
{
    // Conversion to a coarser unit truncates, unlike CreateFromCount, which would round 1.5 up.
    EXPECT_EQ(D(90, U::Seconds).ToInt64(U::Minutes), 1);
    EXPECT_EQ(D(90, U::Seconds).ToInt64(U::Milliseconds), 90'000);
    // The largest span there is, in the finest unit: 65,535 x 86,400,000,000 still fits 64 bits.
    EXPECT_EQ(D(65535, U::Days).ToInt64(U::Microseconds), 5'662'224'000'000'000);
    EXPECT_EQ(D(65535, U::Microseconds).ToInt64(U::Days), 0);
    EXPECT_EQ(D(3, U::Hours).ToInt64(U::Hours), 3);

    EXPECT_EQ(D(1, U::Minutes).ConvertCount(U::Milliseconds), 60'000u);
    // 60,000 is the largest factor that is multiplied out, as 65,535 times it stays below 2^32.
    EXPECT_EQ(D(65535, U::Minutes).ConvertCount(U::Milliseconds), 3'932'100'000u);
    // The factor alone decides: 1,000,000 is above 60,000, so the result saturates even though
    // this product would fit. The same holds for 86,400 in the next check, while a zero count
    // stays 0.
    EXPECT_EQ(D(1, U::Seconds).ConvertCount(U::Microseconds), 0xFFFF'FFFFu);
    EXPECT_EQ(D(1, U::Days).ConvertCount(U::Seconds), 0xFFFF'FFFFu);
    EXPECT_EQ(D(0, U::Days).ConvertCount(U::Microseconds), 0u);
    EXPECT_EQ(D(100, U::Minutes).ConvertCount(U::Hours), 1u);

    // 18 h are 64,800 s and fit 16 bits; 19 h are 68,400 s and do not.
    EXPECT_TRUE(D(18, U::Hours).FitsUnits(U::Seconds));
    EXPECT_FALSE(D(19, U::Hours).FitsUnits(U::Seconds));

    TVfcDuration out = D(5, U::Days);
    EXPECT_TRUE(D(2, U::Hours, true).TryConvertTo(U::Seconds, out));
    ExpectFields(out, 7200, U::Seconds, false);
    // The refused conversion must leave the earlier 7,200 s in out.
    EXPECT_FALSE(D(19, U::Hours).TryConvertTo(U::Seconds, out));
    ExpectFields(out, 7200, U::Seconds, false);

    TVfcDuration d = D(90, U::Seconds, true);
    // The object is both source and result; the count is converted before any field is
    // overwritten. The 30 s remainder is lost.
    d.ConvertTo(U::Minutes);
    ExpectFields(d, 1, U::Minutes, false);
    TVfcDuration big = D(19, U::Hours);
    // Captured by reference, so the check below sees the same object and proves that the throw
    // left it unchanged.
    ExpectOverflow([&] { big.ConvertTo(U::Seconds); });
    ExpectFields(big, 19, U::Hours, false);
}

TEST(Durations, CompoundFlagOnlyForSecondsMinutesHours)
{
    for (U u : {U::Seconds, U::Minutes, U::Hours}) {
        TVfcDuration d = D(1, u);
        d.SetCompound(true);
        EXPECT_TRUE(d.Compound);
        d.SetCompound(false);
        EXPECT_FALSE(d.Compound);
    }
    // Only setting the flag is refused on these units; clearing it is allowed on every unit.
    for (U u : {U::Microseconds, U::Milliseconds, U::Days}) {
        TVfcDuration d = D(1, u);
        EXPECT_THROW(d.SetCompound(true), EAssertionFailed);
        EXPECT_NO_THROW(d.SetCompound(false));
    }
}

TEST(Durations, UnitsOutsideTheTableAreRejected)
{
    // Six is the first value past Days. The enum has a fixed 8-bit underlying type, so the cast
    // itself is well defined, and rejection comes from the index check made before a unit table is
    // read.
    const TVfcDuration bad = D(1, static_cast<U>(6));
    EXPECT_THROW((void)bad.ToString(), EAssertionFailed);
    EXPECT_THROW((void)bad.ToInt64(U::Seconds), EAssertionFailed);
    EXPECT_THROW((void)TVfcDuration::Compare(bad, D(1, U::Seconds)), EAssertionFailed);
    EXPECT_THROW((void)TVfcDuration::CreateFromCount(1, static_cast<U>(200), true), EAssertionFailed);
}

TEST(Durations, DaysFormRoundTripsEveryDuration)
{
    // The configuration files store durations as days: reading back what was written
    // must give the same span for every count of every unit.
    for (int u = 0; u < DurationUnitsCount; ++u) {
        // The counter is 32 bits wide because a 16-bit one would wrap from 65,535 to 0 and the
        // loop would never end.
        for (std::uint32_t count = 0; count <= 0xFFFF; ++count) {
            const TVfcDuration d = D(static_cast<std::uint16_t>(count), static_cast<U>(u));
            // ToDays multiplies by a rounded reciprocal, so the double may be slightly off;
            // rounding to whole microseconds in FromDays removes the error.
            const TVfcDuration back = TVfcDuration::FromDays(d.ToDays(), true);
            // Compares spans, since FromDays picks its own unit: 60 min comes back as 3,600 s.
            if (back != d) {
                ADD_FAILURE() << "unit " << u << " count " << count << " came back as " << back.ToString();
                // Stops at the first mismatch, as a broken conversion could otherwise report
                // hundreds of thousands.
                return;
            }
        }
    }
}

TEST(Durations, DaysConversionValues)
{
    EXPECT_EQ(D(1'440, U::Minutes).ToDays(), 1.0);
    EXPECT_EQ(D(43'200, U::Seconds).ToDays(), 0.5);
    EXPECT_EQ(D(36, U::Hours).ToDays(), 1.5);
    EXPECT_EQ(D(90, U::Seconds).ToDays(), 90.0 / 86'400.0);
    EXPECT_EQ(D(7, U::Days).ToDays(), 7.0);

    // 1.5 days are 129,600 s, too many for 16 bits and past the readable limit of 6,000 s, so both
    // modes give 2,160 min.
    ExpectFields(TVfcDuration::FromDays(1.5, true), 2160, U::Minutes, true);
    ExpectFields(TVfcDuration::FromDays(1.5, false), 2160, U::Minutes, true);
    // 5 days are 7,200 min: past the readable limit of 6,000 min, hence 120 h, but within 16 bits,
    // so precise mode keeps minutes below.
    ExpectFields(TVfcDuration::FromDays(5.0, false), 120, U::Hours, true);
    ExpectFields(TVfcDuration::FromDays(5.0, true), 7200, U::Minutes, true);
    ExpectFields(TVfcDuration::FromDays(90.0 / 86'400.0, false), 90, U::Seconds, true);
    ExpectFields(TVfcDuration::FromDays(0.0, true), 0, U::Microseconds, false);
    // Half a microsecond: ties go to even.
    ExpectFields(TVfcDuration::FromDays(0.5 / 86'400'000'000.0, true), 0, U::Microseconds, false);
    // 1.5 µs goes to the even 2, as 0.5 µs went to the even 0; halves are not simply rounded up as
    // in CreateFromCount.
    ExpectFields(TVfcDuration::FromDays(1.5 / 86'400'000'000.0, true), 2, U::Microseconds, false);

    // This one fits a 64-bit microsecond count and fails only when no unit can hold it. The values
    // below are stopped earlier, before a cast to integer that would be undefined for NaN,
    // infinity or 1e300.
    ExpectOverflow([] { TVfcDuration::FromDays(65'536.0, true); });
    ExpectOverflow([] { TVfcDuration::FromDays(-1.0, true); });
    ExpectOverflow([] { TVfcDuration::FromDays(std::nan(""), true); });
    ExpectOverflow([] { TVfcDuration::FromDays(std::numeric_limits<double>::infinity(), true); });
    ExpectOverflow([] { TVfcDuration::FromDays(1e300, false); });
}

TEST(Durations, TryParseDecimal)
{
    struct Case {
        const char* Text;
        bool Ok;
        std::uint32_t Value;
        // Expected position after the call: just past the digits on success, still 0 on failure.
        std::size_t End;
    };
    // Parsing stops at the first non-digit, and leading zeros count as digits read. The range is
    // checked after every digit, so even the longest row cannot wrap the 64-bit accumulator.
    const Case cases[] = {
        {"4294967295x", true, 4'294'967'295u, 10},
        {"0", true, 0, 1},
        {"007a", true, 7, 3},
        {"4294967296", false, 0, 0},
        {"9999999999", false, 0, 0},
        {"99999999999999999999999", false, 0, 0},
        {"", false, 0, 0},
        {"x12", false, 0, 0},
        {"-1", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        std::size_t pos = 0;
        // A marker value that shows whether a failed call wrote to its output.
        std::uint32_t value = 12345;
        EXPECT_EQ(TryParseDecimal(c.Text, pos, value), c.Ok);
        EXPECT_EQ(pos, c.End);
        EXPECT_EQ(value, c.Ok ? c.Value : 12345u);
    }
    std::size_t pos = 3;
    std::uint32_t value = 0;
    EXPECT_TRUE(TryParseDecimal("ab 42", pos, value));
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(pos, 5u);
    // The position is now at the end of the text, where there is no digit left to read.
    EXPECT_FALSE(TryParseDecimal("ab 42", pos, value));
}

TEST(Durations, WriteDecimal)
{
    const std::int32_t signedValues[] = {0, 7, -7, 10, -10, 2'147'483'647, std::numeric_limits<std::int32_t>::min()};
    for (std::int32_t v : signedValues) {
        // One character more than the longest text. The minimum value fills all 11, so the marker
        // behind them would be overwritten by a terminating zero or a digit too many.
        char buffer[DecimalBufferSize + 1];
        buffer[DecimalBufferSize] = '#';
        char* end = WriteDecimal(v, buffer);
        // The string is built from the returned end, because the buffer is not zero-terminated.
        EXPECT_EQ(std::string(buffer, end), std::to_string(v));
        EXPECT_EQ(DecimalLength(v), static_cast<int>(std::to_string(v).size()));
        EXPECT_EQ(buffer[DecimalBufferSize], '#');
    }
    // Both sides of each change in length, up to the ten digits of the largest 32-bit value.
    const std::uint32_t unsignedValues[] = {0, 9, 10, 99, 100, 4'294'967'295u};
    for (std::uint32_t v : unsignedValues) {
        char buffer[DecimalBufferSize];
        EXPECT_EQ(std::string(buffer, WriteDecimalUnsigned(v, buffer)), std::to_string(v));
        EXPECT_EQ(DecimalLengthUnsigned(v), static_cast<int>(std::to_string(v).size()));
    }
}

} // namespace
} // namespace Vek
