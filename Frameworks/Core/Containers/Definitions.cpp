/*
 * Edits, searches and sorts plain dynamic arrays of object pointers, and supplies the base answers
 * of an instance filter. The arrays borrow their objects: nothing here deletes one or touches a
 * reference count. Sorting hands a quicksort inclusive bounds and compares by a given orderer or
 * by address. The binary search relies on address order, so an array must be sorted by address
 * before it is searched.
 */
#include "Frameworks/Core/Containers/Definitions.h"

#include <algorithm>
#include <cstdint>

#include "Frameworks/Core/Containers/QuickSort.h"

namespace Vek {

TVfcInstanceFilter* TVfcInstanceFilter::Translate(TObject*, bool&, TVfcInstanceMapFunction, void*)
{
    return this;
}

uint32_t TVfcInstanceFilter::GetDependencies() { return VfcOpaqueFilterDependencies; }

bool TVfcInstanceFilter::Split(uint32_t, TVfcInstanceFilter*&, TVfcInstanceFilter*&) { return false; }

int32_t AppendToInstanceArray(TVfcInstanceDynArray& array, TObject* item)
{
    array.push_back(item);
    return static_cast<int32_t>(array.size()) - 1;
}

void InsertIntoInstanceArray(TVfcInstanceDynArray& array, TObject* item, int32_t index)
{
    VFC_ASSERT(index >= 0 && static_cast<size_t>(index) <= array.size());
    array.insert(array.begin() + index, item);
}

TObject* DeleteFromInstanceArray(TVfcInstanceDynArray& array, int32_t index)
{
    // A bad index is a caller's fault, but must not read or write outside the array.
    VFC_ASSERT(index >= 0 && static_cast<size_t>(index) < array.size());
    TObject* item = array[static_cast<size_t>(index)];
    array.erase(array.begin() + index);
    return item;
}

int32_t RemoveFromInstanceArray(TVfcInstanceDynArray& array, TObject* item)
{
    // std::remove shifts the items to keep forward and returns their new end, so the leftover tail
    // gives both the count answered and the part to erase.
    const auto kept = std::remove(array.begin(), array.end(), item);
    const auto removed = static_cast<int32_t>(array.end() - kept);
    array.erase(kept, array.end());
    return removed;
}

int32_t FindInInstanceArray(const TVfcInstanceDynArray& array, TObject* item)
{
    const auto it = std::find(array.begin(), array.end(), item);
    return it == array.end() ? -1 : static_cast<int32_t>(it - array.begin());
}

void SortInstanceArray(TVfcInstanceDynArray& array, const TVfcInstanceOrderMethod& orderer)
{
    // An empty array would otherwise give the range 0 to -1.
    if (array.size() < 2) return;
    VfcQuickSortRange(array.data(), 0, static_cast<int32_t>(array.size()) - 1,
                      [&](TObject* item, TObject* pivot) { return orderer(item, pivot); });
}

namespace {

int CompareAddresses(TObject* a, TObject* b) noexcept
{
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

void SortInstanceArrayByAddress(TVfcInstanceDynArray& array, int32_t high)
{
    if (high < 1) return;
    VFC_ASSERT(static_cast<size_t>(high) < array.size());
    VfcQuickSortRange(array.data(), 0, high, CompareAddresses);
}

bool SearchSortedInstanceArray(const TVfcInstanceDynArray& array, TObject* item, int32_t& index)
{
    if (array.empty()) {
        index = 0;
        return false;
    }
    int32_t lo = 0;
    int32_t hi = static_cast<int32_t>(array.size()) - 1;
    while (hi > lo) {
        // Added as unsigned, two large indices cannot overflow.
        const auto mid = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
        index = mid;
        const int c = CompareAddresses(array[static_cast<size_t>(mid)], item);
        if (c == 0) return true;
        if (c > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // lo is still inside the array, as mid lies below hi in the loop, and one comparison settles
    // the place. With addresses 10, 20, 30 and 25 sought, mid 1 sends lo to 2, and 30 > 25 gives
    // index 2.
    const int c = CompareAddresses(array[static_cast<size_t>(lo)], item);
    index = c < 0 ? lo + 1 : lo;
    return c == 0;
}

void SortRecords16(TVfcRecords16GrowArray& array, TBlockDescriptorComparer comparer)
{
    if (array.Count < 2) return;
    QuickSortRecords16(array.Items, comparer, 0, array.Count - 1);
}

} // namespace Vek
