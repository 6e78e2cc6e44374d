/*
 * Sorts key and pointer pairs in place, comparing the keys alone, so no pointer is ever followed.
 */
#include "Frameworks/Core/Rtl/Ordering.h"

#include <algorithm>

namespace Vek {

void VfcStableSortByKey(std::vector<TVfcKeyedPointer>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const TVfcKeyedPointer& a, const TVfcKeyedPointer& b) { return a.Key < b.Key; });
}

} // namespace Vek
