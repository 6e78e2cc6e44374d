#pragma once
#include <cstdint>
#include <vector>

// Orders lists of object pointers by an integer key (an Id, an account
// number). The key is read per class; the sorting itself is compiled once,
// here, not again for every class and comparison a caller names: a sort
// instantiated per class is a large share of the code the model and its
// tests would otherwise generate.

namespace Vek {

struct TVfcKeyedPointer {
    std::int64_t Key;
    void* Pointer;
};

// Ascending by key; equal keys keep their order.
void VfcStableSortByKey(std::vector<TVfcKeyedPointer>& items);

// The pointers in ascending order of keyOf(item); equal keys keep their order.
template <class T, class KeyOf>
void VfcSortByKey(std::vector<T*>& items, KeyOf keyOf)
{
    std::vector<TVfcKeyedPointer> keyed;
    keyed.reserve(items.size());
    for (T* item : items) keyed.push_back({static_cast<std::int64_t>(keyOf(item)), static_cast<void*>(item)});
    VfcStableSortByKey(keyed);
    for (std::size_t i = 0; i < keyed.size(); ++i) items[i] = static_cast<T*>(keyed[i].Pointer);
}

// The same by the items' Id.
template <class T>
void VfcSortById(std::vector<T*>& items)
{
    VfcSortByKey(items, [](T* item) { return item->Id; });
}

} // namespace Vek
