/*
 * Checks the device clock codecs against fixed instants, hand-computed day numbers and the running
 * clock. Fixed instants are built by Utc and read back through ClockRecord, which keeps those
 * expectations independent of when the test runs. Tests whose expected result depends on the zone
 * hold a TTimeZone for their whole body, since the zone is process-wide state. Decoding fallbacks
 * are checked by bracketing them between readings of the current time.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/DeviceDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace Vek {
namespace {

using std::chrono::system_clock;

system_clock::time_point Utc(int y, unsigned m, unsigned d, int hh, int mm, int ss)
{
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// Widens the bytes to int so that a failed comparison prints numbers rather than characters.
std::vector<int> ClockRecord(system_clock::time_point at, bool utc)
{
    uint8_t r[kDeviceClockRecordSize];
    MakeDeviceClockRecordAt(r, at, utc);
    return std::vector<int>(r, r + kDeviceClockRecordSize);
}

// Sets the time zone for one test and puts the previous one back.
class TTimeZone {
public:
    explicit TTimeZone(const char* zone)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) FOld = old, FHadOld = true;
        setenv("TZ", zone, 1);
        // localtime_r need not look at TZ by itself, so the C library is told to reload it, here
        // and again after restoring.
        tzset();
    }
    ~TTimeZone()
    {
        if (FHadOld) setenv("TZ", FOld.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string FOld;
    // Tells an unset variable from one set to an empty string, so the destructor can restore
    // either state.
    bool FHadOld = false;
};

// Adds the fraction, so it fits only day numbers from zero up; negative ones need the fraction
// subtracted.
double Expected(long days, int h, int m, int s) { return days + (h * 3600 + m * 60 + s) / 86400.0; }

TEST(DeviceDateTime, ClockRecordCountsYearsFrom1996AndDaysOfWeekFromSunday)
{
    // 3 February 2018 was a Saturday, hence the final 6; 7 January 1996 was a Sunday, hence 0.
    EXPECT_EQ(ClockRecord(Utc(2018, 2, 3, 14, 5, 9), true), (std::vector<int>{22, 2, 3, 14, 5, 9, 6}));
    EXPECT_EQ(ClockRecord(Utc(1996, 1, 7, 0, 0, 0), true), (std::vector<int>{0, 1, 7, 0, 0, 0, 0}));
    // The year byte is the low byte of the difference.
    EXPECT_EQ(ClockRecord(Utc(2252, 12, 31, 23, 59, 59), true)[0], 0);
    // 2251 has low byte 203, and 203 - 204 wraps to 255.
    EXPECT_EQ(ClockRecord(Utc(2251, 1, 1, 0, 0, 0), true)[0], 255);

    uint8_t now[kDeviceClockRecordSize];
    MakeDeviceClockRecord(now, true);
    EXPECT_GE(now[0], 28); // 2024 or later
    EXPECT_TRUE(now[1] >= 1 && now[1] <= 12 && now[6] <= 6);
}

TEST(DeviceDateTime, ClockRecordInLocalTimeFollowsTheTimeZone)
{
    // POSIX zone strings give the offset to add to local time to reach UTC, so the sign is the
    // reverse of the usual notation. 22:05 UTC becomes 01:05 on the next day, which also moves the
    // weekday from 6 to 0.
    TTimeZone zone("UTC-3"); // three hours east of UTC
    EXPECT_EQ(ClockRecord(Utc(2018, 2, 3, 22, 5, 9), false), (std::vector<int>{22, 2, 4, 1, 5, 9, 0}));
    EXPECT_EQ(ClockRecord(Utc(2018, 2, 3, 22, 5, 9), true), (std::vector<int>{22, 2, 3, 22, 5, 9, 6}));
}

TEST(DeviceDateTime, EncodesValidDatesAndRejectsImpossibleOnes)
{
    struct TCase {
        int Y, M, D, H, Mi, S;
        bool Valid;
        double Value;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, true, 0.0},
        {1899, 12, 30, 6, 0, 0, true, 0.25},
        {2018, 1, 3, 14, 10, 59, true, Expected(43103, 14, 10, 59)},
        {2000, 2, 29, 0, 0, 0, true, 36585},
        // Before the epoch the fraction moves away from zero.
        {1899, 12, 29, 12, 0, 0, true, -1.5},
        {1900, 2, 29, 0, 0, 0, false, 0},
        {2018, 4, 31, 0, 0, 0, false, 0},
        {2018, 0, 1, 0, 0, 0, false, 0},
        {2018, 13, 1, 0, 0, 0, false, 0},
        {2018, 1, 0, 0, 0, 0, false, 0},
        {2018, 1, 1, 24, 0, 0, false, 0},
        {2018, 1, 1, 0, 60, 0, false, 0},
        {2018, 1, 1, 0, 0, 60, false, 0},
        {0, 1, 1, 0, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        // A value no valid case produces, so a write on the failure path is noticed.
        double v = -12345;
        bool ok = TryEncodeDeviceDateTime(c.Y, c.M, c.D, c.H, c.Mi, c.S, v);
        EXPECT_EQ(ok, c.Valid) << c.Y << "-" << c.M << "-" << c.D << " " << c.H << ":" << c.Mi << ":" << c.S;
        if (ok) EXPECT_DOUBLE_EQ(v, c.Value) << c.Y << "-" << c.M << "-" << c.D;
        else EXPECT_EQ(v, -12345) << "value untouched on failure";
    }
}

TEST(DeviceDateTime, PackedTimeSpreadsIntoLogTimeAndDecodes)
{
    const uint8_t packed[] = {0x58, 0x46, 0xE2, 0xBB};
    uint8_t logTime[kDeviceLogTimeSize];
    UnpackTime(packed, logTime);
    EXPECT_EQ(std::vector<int>(logTime, logTime + 6), (std::vector<int>{14, 10, 59, 3, 1, 22}));
    EXPECT_DOUBLE_EQ(DecodePackedTime(packed), Expected(43103, 14, 10, 59));
    EXPECT_DOUBLE_EQ(DecodeLogTime(logTime), Expected(43103, 14, 10, 59));
    // Another base year moves only the year.
    double v = 0;
    ASSERT_TRUE(TryDecodeLogTime(logTime, v, 2000));
    // 2018 to 2022 is four years with one leap day, 1461 days: 43103 + 1461 = 44564.
    EXPECT_DOUBLE_EQ(v, Expected(44564, 14, 10, 59)); // 2022-01-03

    // Every field at its widest: bit 31 is ignored, year offset 31 is 2027.
    const uint8_t widest[] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Unpacking must hand over impossible values such as hour 31 and month 15 unchanged; refusing
    // them is the decoder's job.
    UnpackTime(widest, logTime);
    EXPECT_EQ(std::vector<int>(logTime, logTime + 6), (std::vector<int>{31, 63, 63, 31, 15, 31}));
}

TEST(DeviceDateTime, ImpossibleLogTimesDecodeToTheCurrentLocalTime)
{
    const uint8_t logTimes[][6] = {
        {12, 0, 0, 1, 0, 22},   // month 0
        {12, 0, 0, 31, 4, 22},  // 31 April
        {24, 0, 0, 1, 1, 22},   // hour 24
        {0, 60, 0, 1, 1, 22},   // minute 60
        {0, 0, 60, 1, 1, 22},   // second 60
    };
    for (const auto& t : logTimes) {
        double v;
        EXPECT_FALSE(TryDecodeLogTime(t, v));
        // The fallback reads the clock itself, so its result can only be checked as lying between
        // one reading before and one after.
        double before = DeviceLocalNow();
        double decoded = DecodeLogTime(t);
        double after = DeviceLocalNow();
        EXPECT_GE(decoded, before);
        EXPECT_LE(decoded, after);
    }
    // The packed form reaches the same fallback (month 15 and hour 31 are impossible).
    const uint8_t widest[] = {0xFF, 0xFF, 0xFF, 0xFF};
    double before = DeviceLocalNow();
    EXPECT_GE(DecodePackedTime(widest), before);
}

TEST(DeviceDateTime, LocalNowAgreesWithTheSystemClock)
{
    // With the zone at UTC, local time can be compared with the plain count since 1970, shifted by
    // the 25569 days between the two epochs.
    TTimeZone zone("UTC");
    double days = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                      system_clock::now().time_since_epoch()).count()) / 86400000.0 + 25569.0;
    // The clock is read twice, so two seconds of difference, expressed in days, are allowed.
    EXPECT_NEAR(DeviceLocalNow(), days, 2.0 / 86400);
}

} // namespace
} // namespace Vek
