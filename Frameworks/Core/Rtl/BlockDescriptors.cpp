/*
 * Checks an inclusive index range, then hands it to the shared quicksort.
 */
#include "Frameworks/Core/Rtl/BlockDescriptors.h"

#include "Frameworks/Core/Containers/QuickSort.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

void QuickSortRecords16(std::vector<TBlockDescriptor>& items, TBlockDescriptorComparer comparer,
                        int32_t first, int32_t last)
{
    // Comes before the assertion so that an empty array, passed as 0..-1, is accepted.
    if (first >= last) return;
    VFC_ASSERT(first >= 0 && static_cast<size_t>(last) < items.size());
    VfcQuickSortRange(items.data(), first, last, comparer);
}

} // namespace Vek
