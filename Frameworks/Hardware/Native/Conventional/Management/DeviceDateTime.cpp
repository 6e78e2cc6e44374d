/*
 * Converts between calendar fields, the devices' byte records and a double that counts days.
 * Decoding runs one way: packed bytes are spread into a log time, the log time is validated and
 * encoded, and a failure in the Decode functions falls back to the current local time. Both the
 * encoder and the local clock turn a date into a day number with DaysFromCivil and join it to the
 * time of day in Combine. No state is kept between calls.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/DeviceDateTime.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <ctime>

namespace Vek {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
constexpr long DaysFromCivil(long y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of its year.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down to
    // the right 400-year era.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and January month 10; for 1 January this gives (153 * 10 + 2) / 5 =
    // 306 days since 1 March. The -3 wraps in unsigned arithmetic, and the sum wraps back to the
    // right value.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days; 719468 moves day zero from 1 March of year 0 to
    // 1970-01-01.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// Equals -25569, so subtracting it turns a day count from 1970 into one from 1899-12-30.
constexpr long kDateTimeEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so callers must have checked that it lies in 1..12.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Whole days plus the time of day; before 1899-12-30 the fraction moves away
// from zero as well, as the date-time values of the files expect.
double Combine(long days, double fraction)
{
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

// The one place where the platform's time-zone rules are consulted.
std::tm BreakDown(std::time_t t, bool utc)
{
    std::tm fields{};
    // The _r variants fill the caller's buffer instead of a shared static one, and return null
    // when the time cannot be represented.
    std::tm* ok = utc ? gmtime_r(&t, &fields) : localtime_r(&t, &fields);
    if (!ok)
        RaiseLastOSError(utc ? "gmtime_r" : "localtime_r");
    return fields;
}

} // namespace

void MakeDeviceClockRecordAt(uint8_t* record, std::chrono::system_clock::time_point at, bool utc,
                             uint8_t baseLowByte)
{
    VFC_ASSERT(record != nullptr);
    const std::tm f = BreakDown(std::chrono::system_clock::to_time_t(at), utc);
    const int year = f.tm_year + 1900;
    // Only low bytes are subtracted: 2018 has low byte 226, and 226 - 204 = 22. The cast back to a
    // byte wraps a negative difference.
    record[0] = static_cast<uint8_t>(static_cast<uint8_t>(year) - baseLowByte);
    record[1] = static_cast<uint8_t>(f.tm_mon + 1);
    record[2] = static_cast<uint8_t>(f.tm_mday);
    record[3] = static_cast<uint8_t>(f.tm_hour);
    record[4] = static_cast<uint8_t>(f.tm_min);
    // A leap second is sent as the last ordinary one; devices know no second 60.
    record[5] = static_cast<uint8_t>(f.tm_sec > 59 ? 59 : f.tm_sec);
    record[6] = static_cast<uint8_t>(f.tm_wday);
}

void MakeDeviceClockRecord(uint8_t* record, bool utc, uint8_t baseLowByte)
{
    MakeDeviceClockRecordAt(record, std::chrono::system_clock::now(), utc, baseLowByte);
}

bool TryEncodeDeviceDateTime(int year, int month, int day, int hour, int minute, int second,
                             double& dateTime)
{
    // The month test must come before DaysInMonth, because short-circuiting is what keeps a bad
    // month out of its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDateTimeEpoch;
    // Written only after every check has passed, so a failed call leaves the caller's value
    // untouched.
    dateTime = Combine(days, (hour * 3600 + minute * 60 + second) / 86400.0);
    return true;
}

bool TryDecodeLogTime(const uint8_t* logTime, double& dateTime, int baseYear)
{
    VFC_ASSERT(logTime != nullptr);
    return TryEncodeDeviceDateTime(baseYear + logTime[5], logTime[4], logTime[3], logTime[0], logTime[1],
                                   logTime[2], dateTime);
}

double DecodeLogTime(const uint8_t* logTime, int baseYear)
{
    double value = 0;
    if (TryDecodeLogTime(logTime, value, baseYear))
        return value;
    return DeviceLocalNow();
}

// Fields straddle byte borders, so some are joined from two bytes. 58 46 E2 BB gives hour 0 * 16 +
// 14 = 14, minute 2 * 4 + 2 = 10, second 59, day 3, month 0 * 4 + 1 = 1 and year offset 22.
// Nothing is range-checked here; month 15 or hour 31 passes through and is refused by the encoder.
void UnpackTime(const uint8_t* packed, uint8_t* logTime)
{
    VFC_ASSERT(packed != nullptr && logTime != nullptr);
    const uint8_t b0 = packed[0], b1 = packed[1], b2 = packed[2], b3 = packed[3];
    logTime[0] = static_cast<uint8_t>((b1 & 1) * 16 + (b2 >> 4));      // hour
    logTime[1] = static_cast<uint8_t>((b2 & 0x0F) * 4 + (b3 >> 6));    // minute
    logTime[2] = static_cast<uint8_t>(b3 & 0x3F);                      // second
    logTime[3] = static_cast<uint8_t>((b1 >> 1) & 0x1F);               // day
    logTime[4] = static_cast<uint8_t>((b0 & 3) * 4 + (b1 >> 6));       // month
    logTime[5] = static_cast<uint8_t>((b0 >> 2) & 0x1F);               // year - base
}

double DecodePackedTime(const uint8_t* packed, int baseYear)
{
    uint8_t logTime[kDeviceLogTimeSize];
    UnpackTime(packed, logTime);
    return DecodeLogTime(logTime, baseYear);
}

double DeviceLocalNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const std::tm f = BreakDown(t, false);
    // The broken-down time has whole seconds only; the difference between the two clock forms
    // brings back the milliseconds.
    const auto ms = duration_cast<milliseconds>(now - system_clock::from_time_t(t)).count();
    const long days = DaysFromCivil(f.tm_year + 1900L, static_cast<unsigned>(f.tm_mon + 1),
                                    static_cast<unsigned>(f.tm_mday)) - kDateTimeEpoch;
    // Without the clamp, 23:59:60 would give a fraction of 1 and so spill into the next day.
    const int second = f.tm_sec > 59 ? 59 : f.tm_sec;
    const double fraction = ((f.tm_hour * 3600 + f.tm_min * 60 + second) * 1000.0 + static_cast<double>(ms)) / 86400000.0;
    return Combine(days, fraction);
}

} // namespace Vek
