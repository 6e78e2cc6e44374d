#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>

// Translation between the devices' compact clock formats and the system's
// date-time value: a double counting days since 1899-12-30, the fraction being
// the time of day. Devices count years from a base year; every caller passes
// 1996 (base low byte 204).
namespace Vek {

constexpr int kDeviceBaseYear = 1996;
constexpr uint8_t kDeviceBaseYearLowByte = 204; // 1996 & 0xFF

constexpr size_t kDeviceClockRecordSize = 7;
constexpr size_t kDeviceLogTimeSize = 6;
constexpr size_t kDevicePackedTimeSize = 4;

// Fills the 7-byte set-clock record [year - base][month][day][hour][minute]
// [second][day of week, 0 = Sunday] from the current time: UTC when `utc` is
// set, else local time. The year byte is (year - base) modulo 256.
void MakeDeviceClockRecord(uint8_t* record, bool utc, uint8_t baseLowByte = kDeviceBaseYearLowByte);
// The same for a given instant (the current time is only read here).
void MakeDeviceClockRecordAt(uint8_t* record, std::chrono::system_clock::time_point at, bool utc,
                             uint8_t baseLowByte = kDeviceBaseYearLowByte);

// True and the value when the date (years 1..9999, month 1..12, day within the
// month) and the time (hour 0..23, minute and second 0..59) are valid.
bool TryEncodeDeviceDateTime(int year, int month, int day, int hour, int minute, int second,
                             double& dateTime);

// Log time, 6 bytes: [hour][minute][second][day][month][year - base year].
bool TryDecodeLogTime(const uint8_t* logTime, double& dateTime, int baseYear = kDeviceBaseYear);
// As TryDecodeLogTime; bytes that form no valid date and time give the current
// local date and time.
double DecodeLogTime(const uint8_t* logTime, int baseYear = kDeviceBaseYear);

// Packed time, 4 bytes read as a big-endian 32-bit number: bits 30-26 year -
// base, 25-22 month, 21-17 day, 16-12 hour, 11-6 minute, 5-0 second. Spreads
// it into the 6-byte log time layout.
void UnpackTime(const uint8_t* packed, uint8_t* logTime);
double DecodePackedTime(const uint8_t* packed, int baseYear = kDeviceBaseYear);

// The current local date and time as a date-time value.
double DeviceLocalNow();

} // namespace Vek
