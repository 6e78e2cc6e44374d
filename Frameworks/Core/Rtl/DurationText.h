#pragma once
#include "Frameworks/Core/Rtl/Durations.h"

#include <string>

namespace Vek {

// How a duration reads wherever it is shown, whatever units it is kept in:
// its whole largest units first, then each smaller unit that is not zero
// ("1 ч", "1 мин 30 с", "2 с 500 мс"); nothing at all is "0 с". Cells,
// editors at rest and messages all show durations through this one text.
std::string VfcDurationDisplayText(const TVfcDuration& value);

} // namespace Vek
