#include "Native/Conventional/Application/DeviceImages.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {

namespace {

// How many times the program set out to change what each panel holds. A
// base serves while its panel's count is the one it was taken at; only
// panels this program changed have an entry.
std::mutex& ChangesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<TVfhPanelIdentity, std::uint64_t>& Changes()
{
    static std::map<TVfhPanelIdentity, std::uint64_t> changes;
    return changes;
}

std::uint64_t ChangesOf(const TVfhPanelIdentity& panel)
{
    std::lock_guard lock(ChangesMutex());
    const auto it = Changes().find(panel);
    return it == Changes().end() ? 0 : it->second;
}

std::uint64_t NextImageNumber() noexcept
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// The image the panel took is the one last generated: its codes lie where
// the generator put them.
void Keep(TVfhDeviceImageBase& base, std::span<const std::uint8_t> image)
{
    const bool generated = base.GeneratedNumber != 0 && std::equal(image.begin(), image.end(), base.Generated.begin(),
                                                                   base.Generated.end());
    base.ImageNumber = generated ? base.GeneratedNumber : NextImageNumber();
    base.Image.assign(image.begin(), image.end());
    base.ImagePanel = base.Panel;
    base.ImageChanges = ChangesOf(base.Panel);
}

} // namespace

std::uint64_t VfhNextConnectionNumber() noexcept
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void VfhDevicePanelConnected(TVfhNativeDevice* device, const TVfhPanelIdentity& panel)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase& base = device->ImageBase();
    base.Connected = true;
    base.Panel = panel;
}

void VfhDevicePanelDisconnected(TVfhNativeDevice* device) noexcept
{
    if (!device) return;
    if (TVfhDeviceImageBase* base = device->FindImageBase()) {
        base->Connected = false;
        base->Panel = {};
    }
}

void VfhRememberDeviceImage(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (base && base->Connected) {
        base->GeneratedNumber = 0;
        Keep(*base, image);
    } else if (base) {
        base->Image.clear();
        base->ImagePanel = {};
        base->ImageNumber = 0;
    }
}

void VfhDevicePanelChanging(TVfhNativeDevice* device)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (!base || !base->Connected) return;
    {
        std::lock_guard lock(ChangesMutex());
        ++Changes()[base->Panel];
    }
    base->Image.clear();
    base->ImagePanel = {};
    base->ImageNumber = 0;
}

void VfhDeviceImageWritten(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (base && base->Connected) Keep(*base, image);
}

std::uint64_t VfhDeviceImageGenerated(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase& base = device->ImageBase();
    base.Generated.assign(image.begin(), image.end());
    base.GeneratedNumber = NextImageNumber();
    return base.GeneratedNumber;
}

std::string VfhCodeShown(std::span<const std::uint8_t> field)
{
    const bool none = std::all_of(field.begin(), field.end(), [](std::uint8_t b) { return b == VfhNoCodeByte; });
    return none ? std::string() : std::string(6, '*');
}

void VfhHiddenCodeRead(const TVfhNativeDevice* device, TVfhHiddenCodeSlot& slot, std::int32_t id) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    slot.Record = id;
    slot.Image = base ? base->ImageNumber : 0;
}

std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhHiddenCodeSlot& slot,
                                  std::uint32_t count) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || base->ImageNumber == 0) return 0;
    const std::int32_t record = slot.Image == base->ImageNumber            ? slot.Record
                                : slot.GeneratedImage == base->ImageNumber ? slot.GeneratedRecord
                                                                           : 0;
    return record >= 1 && std::uint32_t(record) <= count ? std::uint32_t(record) : 0;
}

bool VfhLoadDeviceImageBase(const TVfhNativeDevice* device, std::string_view resource, std::span<std::uint8_t> area)
{
    VFC_ASSERT(device);
    const TVfhDeviceImageBase* base = device->FindImageBase();
    if (base && base->Connected && base->Image.size() == area.size() && base->ImagePanel == base->Panel &&
        base->ImageChanges == ChangesOf(base->Panel)) {
        std::copy(base->Image.begin(), base->Image.end(), area.begin());
        return true;
    }
    VfhLoadMemoryMapResource(resource, area);
    return false;
}

} // namespace Vek
