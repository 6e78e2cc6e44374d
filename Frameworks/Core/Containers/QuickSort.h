#pragma once
#include <cstdint>
#include <utility>

namespace Vek {

// The one quicksort every array sort of the framework uses: Hoare partition
// around a copy of the middle item, swap while i <= j (also equal items), recurse
// into the left part and loop over the right part. Not stable. `compare(item,
// pivot)` answers negative when the item sorts before the pivot.
template <class T, class Compare>
void VfcQuickSortRange(T* items, int32_t lo, int32_t hi, Compare&& compare)
{
    do {
        int32_t i = lo;
        int32_t j = hi;
        const T pivot = items[static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1)];
        do {
            while (compare(items[i], pivot) < 0) ++i;
            while (compare(items[j], pivot) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j) VfcQuickSortRange(items, lo, j, compare);
        lo = i;
    } while (lo < hi);
}

} // namespace Vek
