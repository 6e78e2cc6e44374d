#pragma once
// What the Farrin image generator and parser share: the unit's assertion and
// selecting the model's objects of one device from the store.
#include "Application/PanelImageIO.h"
#include "CaFarrin/Memorymap.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek::VfhFarrinIO {

inline constexpr const char* Unit = "Vek.Hardware.CaFarrin.IO";

#define VFH_FARRIN_CHECK(cond) VFH_PANEL_IO_CHECK(::Vek::VfhFarrinIO::Unit, cond)

using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

// The objects of class T whose Device is the device, in ascending Id.
template <class T>
std::vector<T*> SelectDeviceItems(TVfcStorageAbstractClient* client, const TVfhNativeDevice* device)
{
    return SelectById<T>(client, [&](T* item) { return item->Device == device; });
}

// A number 1..count of a table.
inline bool InTable(std::int32_t id, const TVfhImageTable& table)
{
    return id >= 1 && static_cast<std::uint32_t>(id) <= table.Count;
}

} // namespace Vek::VfhFarrinIO
