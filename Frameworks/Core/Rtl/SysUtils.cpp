#include "Frameworks/Core/Rtl/SysUtils.h"

#include <cstring>
#include <utility>
#include <vector>

namespace Vek {

namespace {

class TArraySorter {
public:
    TArraySorter(unsigned char* base, std::size_t size, TVfcSortComparer comparer)
        : FBase(base), FSize(size), FComparer(comparer), FPivot(size), FSwap(size) {}

    // Hoare partition around a copy of the middle element; recursion on the left
    // part, a loop on the right one. The index guards and the swap check only
    // matter for a comparer that is not a consistent order: they keep the walk
    // inside the array and make it end.
    void Sort(std::ptrdiff_t first, std::ptrdiff_t last)
    {
        while (first < last) {
            std::memcpy(FPivot.data(), At(first + (last - first) / 2), FSize);
            std::ptrdiff_t i = first;
            std::ptrdiff_t j = last;
            bool swapped = false;
            do {
                while (i <= last && FComparer(At(i), FPivot.data()) < 0) ++i;
                while (j >= first && FComparer(At(j), FPivot.data()) > 0) --j;
                if (i <= j) {
                    Swap(i, j);
                    swapped = true;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // A consistent order always meets the pivot's own element from both
            // sides; without a swap the range would never shrink.
            VFC_ASSERT_MSG(swapped, "Sort comparer is not a consistent order");
            if (first < j) Sort(first, j);
            first = i;
        }
    }

private:
    unsigned char* At(std::ptrdiff_t index) const { return FBase + static_cast<std::size_t>(index) * FSize; }

    void Swap(std::ptrdiff_t a, std::ptrdiff_t b)
    {
        if (a == b) return;
        std::memcpy(FSwap.data(), At(a), FSize);
        std::memcpy(At(a), At(b), FSize);
        std::memcpy(At(b), FSwap.data(), FSize);
    }

    unsigned char* FBase;
    std::size_t FSize;
    TVfcSortComparer FComparer;
    std::vector<unsigned char> FPivot;
    std::vector<unsigned char> FSwap;
};

} // namespace

void SortArray(void* array, std::size_t count, std::size_t elementSize, TVfcSortComparer comparer)
{
    if (count < 2 || elementSize == 0) return;
    VFC_ASSERT(array != nullptr && comparer);
    TArraySorter sorter(static_cast<unsigned char*>(array), elementSize, comparer);
    sorter.Sort(0, static_cast<std::ptrdiff_t>(count) - 1);
}

std::uint32_t DivMod(std::uint32_t a, std::uint32_t b, std::uint32_t& remainder)
{
    if (b == 0) throw EDivByZero();
    remainder = a % b;
    return a / b;
}

std::uint32_t DivCeil(std::uint32_t a, std::uint32_t b)
{
    if (b == 0) throw EDivByZero();
    // Not (a + b - 1) / b, which wraps for large a.
    return a / b + (a % b != 0 ? 1 : 0);
}

void ReverseBytes(void* buffer, std::size_t count) noexcept
{
    if (count < 2) return;
    auto* lo = static_cast<unsigned char*>(buffer);
    auto* hi = lo + count - 1;
    while (lo < hi) std::swap(*lo++, *hi--);
}

bool IsErrorCodeEmpty(const TVfcErrorCode& code) noexcept { return code.Kind == 0 && code.Code == 0; }

} // namespace Vek
