#pragma once
#include <cstdint>
#include <vector>

namespace Vek {

class ClassInfo;

// One entry of the configuration-file block registry: which block class reads
// and writes the block with this id and version for this device type. Kept at
// 16 bytes so the registry array stays compact; the framework's grow arrays
// only store, move and sort these records.
struct TBlockDescriptor {
    const ClassInfo* BlockClass = nullptr;
    uint32_t Version = 0;
    uint16_t DeviceType = 0;
    uint8_t BlockId = 0;
};
static_assert(sizeof(TBlockDescriptor) == 16);

// Orders two records: negative when `item` sorts before `pivot`.
using TBlockDescriptorComparer = int (*)(const TBlockDescriptor& item, const TBlockDescriptor& pivot);

// Sorts items[first..last] of the array in place (quicksort, not stable).
void QuickSortRecords16(std::vector<TBlockDescriptor>& items, TBlockDescriptorComparer comparer,
                        int32_t first, int32_t last);

} // namespace Vek
