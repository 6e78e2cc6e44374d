// Feeds arbitrary bytes to the device date-time codecs: 6-byte log times and
// 4-byte packed times, against base years from the input. A valid log time
// must come back as a date-time the codec accepts, never as garbage.
#include "Frameworks/Hardware/Native/Conventional/Management/DeviceDateTime.h"

#include <cmath>
#include <cstdlib>
#include <vector>
#include "Testing/FuzzEntry.h"

using namespace Vek;

VEK_FUZZ_ENTRY(DeviceDateTime_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64) return 0;
    const int baseYear = 1900 + data[0];
    const std::vector<uint8_t> bytes(data + 1, data + size);
    for (size_t at = 0; at + 6 <= bytes.size(); at += 6) {
        double value = 0;
        if (TryDecodeLogTime(bytes.data() + at, value, baseYear) && !std::isfinite(value)) std::abort();
    }
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        uint8_t logTime[6];
        UnpackTime(bytes.data() + at, logTime);
        double value = 0;
        TryDecodeLogTime(logTime, value, baseYear);
    }
    return 0;
}
