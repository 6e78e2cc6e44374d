#pragma once
// The image a panel gave: the image last read into a device's model is the
// base its next image is generated over, so that the bytes the model does
// not hold go back to the panel as the panel gave them, and a read followed
// by a write changes nothing the user did not change. Kept by the device
// object; a device made at the same address starts without one.
#include <cstdint>
#include <span>
#include <string_view>

namespace Vek {

void VfhRememberDeviceImage(const void* device, std::span<const std::uint8_t> image);
void VfhForgetDeviceImage(const void* device) noexcept;
// The image remembered for the device when it fills the area exactly (true),
// else the factory image of the resource (VfhLoadMemoryMapResource; false).
// Over the factory image a generator clears what a new configuration lacks;
// over the panel's own image it changes only what marks an item absent.
bool VfhLoadDeviceImageBase(const void* device, std::string_view resource, std::span<std::uint8_t> area);

} // namespace Vek
