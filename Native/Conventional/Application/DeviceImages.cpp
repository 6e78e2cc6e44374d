#include "Native/Conventional/Application/DeviceImages.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {

namespace {

std::mutex& DeviceImagesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<const void*, std::vector<std::uint8_t>>& DeviceImages()
{
    static std::map<const void*, std::vector<std::uint8_t>> images;
    return images;
}

} // namespace

void VfhRememberDeviceImage(const void* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    std::lock_guard lock(DeviceImagesMutex());
    DeviceImages()[device].assign(image.begin(), image.end());
}

void VfhForgetDeviceImage(const void* device) noexcept
{
    std::lock_guard lock(DeviceImagesMutex());
    DeviceImages().erase(device);
}

bool VfhLoadDeviceImageBase(const void* device, std::string_view resource, std::span<std::uint8_t> area)
{
    {
        std::lock_guard lock(DeviceImagesMutex());
        const auto it = DeviceImages().find(device);
        if (it != DeviceImages().end() && it->second.size() == area.size()) {
            std::copy(it->second.begin(), it->second.end(), area.begin());
            return true;
        }
    }
    VfhLoadMemoryMapResource(resource, area);
    return false;
}

} // namespace Vek
