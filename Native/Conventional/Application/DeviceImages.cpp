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
    base.GeneratedTaken = base.GeneratedTaken || generated;
    base.Image.assign(image.begin(), image.end());
    base.ImagePanel = base.Panel;
    base.ImageChanges = ChangesOf(base.Panel);
    base.ImageForFile = false;
    base.ChangedHere = false;
}

void Forget(TVfhDeviceImageBase& base)
{
    base.Image.clear();
    base.ImagePanel = {};
    base.ImageNumber = 0;
    base.ImageForFile = false;
}

bool Serves(const TVfhDeviceImageBase& base, std::size_t size)
{
    return base.Connected && base.Image.size() == size && base.ImagePanel == base.Panel &&
           base.ImageChanges == ChangesOf(base.Panel);
}

// The configuration now is what the connected panel holds.
void ComesFrom(TVfhDeviceImageBase& base)
{
    base.OriginKnown = true;
    base.Origin = base.Panel;
    base.Origin.Connection = 0;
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
        ComesFrom(*base);
    } else if (base) {
        Forget(*base);
        base->OriginKnown = false;
        base->Origin = {};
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
    Forget(*base);
    base->ChangedHere = true;
}

void VfhDeviceImageWritten(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (base && base->Connected) {
        Keep(*base, image);
        ComesFrom(*base);
    }
}

bool VfhSamePanel(const TVfhPanelIdentity& a, const TVfhPanelIdentity& b) noexcept
{
    return a.TypeId == b.TypeId && a.FirmwareVersion == b.FirmwareVersion && a.Serial == b.Serial;
}

const TVfhPanelIdentity* VfhDeviceOrigin(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && base->OriginKnown ? &base->Origin : nullptr;
}

void VfhSetDeviceOrigin(TVfhNativeDevice* device, const TVfhPanelIdentity* origin)
{
    VFC_ASSERT(device);
    if (!origin && !device->FindImageBase()) return;
    TVfhDeviceImageBase& base = device->ImageBase();
    base.OriginKnown = origin != nullptr;
    base.Origin = origin ? *origin : TVfhPanelIdentity{};
    base.Origin.Connection = 0;
}

const TVfhPanelIdentity* VfhConnectedPanel(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && base->Connected ? &base->Panel : nullptr;
}

TVfhOriginMatch VfhConnectedPanelMatch(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || !base->Connected) return vfhOriginNotConnected;
    if (!base->OriginKnown) return vfhOriginUnknown;
    return VfhSamePanel(base->Origin, base->Panel) ? vfhOriginSame : vfhOriginOther;
}

bool VfhDeviceWantsPanelImage(const TVfhNativeDevice* device, std::size_t size)
{
    if (VfhConnectedPanelMatch(device) != vfhOriginSame) return false;
    const TVfhDeviceImageBase& base = *device->FindImageBase();
    return !Serves(base, size) && !base.ChangedHere;
}

void VfhDeviceImageReadForWrite(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    VFC_ASSERT(base && base->Connected);
    // The very image this model last read or wrote (a panel without a
    // serial, connected again): the codes placed in it are where they were.
    const std::uint64_t known = base->ImageNumber;
    const bool same = known != 0 && std::equal(image.begin(), image.end(), base->Image.begin(), base->Image.end());
    Keep(*base, image);
    if (same) base->ImageNumber = known;
    base->ImageForFile = true;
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
    return VfhHiddenCodeRecord(device, slot, 0, count);
}

std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhHiddenCodeSlot& slot, std::int32_t id,
                                  std::uint32_t count) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || base->ImageNumber == 0) return 0;
    // A code never placed in this run came with the model from a file of
    // this panel, where the user had it in its own record.
    const bool placed = slot.Image != 0 || (slot.GeneratedImage != 0 && base->GeneratedTaken);
    const std::int32_t record = slot.Image == base->ImageNumber                ? slot.Record
                                : slot.GeneratedImage == base->ImageNumber     ? slot.GeneratedRecord
                                : !placed && base->ImageForFile                ? id
                                                                               : 0;
    return record >= 1 && std::uint32_t(record) <= count ? std::uint32_t(record) : 0;
}

bool VfhLoadDeviceImageBase(const TVfhNativeDevice* device, std::string_view resource, std::span<std::uint8_t> area)
{
    VFC_ASSERT(device);
    const TVfhDeviceImageBase* base = device->FindImageBase();
    if (base && Serves(*base, area.size())) {
        std::copy(base->Image.begin(), base->Image.end(), area.begin());
        return true;
    }
    VfhLoadMemoryMapResource(resource, area);
    return false;
}

} // namespace Vek
