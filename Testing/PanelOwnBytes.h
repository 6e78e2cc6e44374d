#pragma once
// What a panel holds beyond a configuration: the bytes no editor shows
// (module serials and firmware versions, reserved bytes, the codes a panel
// keeps hidden), as a panel that has served a while holds them, unlike the
// factory's.
//
// A panel seeded with the image of a new configuration holds the factory's
// bytes there, so a write that put the factory's bytes back over the panel's
// own would leave it as it was and pass unseen. ImageOverOwnBytes gives the
// image the pane's configuration makes over a panel whose every such byte is
// the factory's turned by a mark of its own (two panels seeded with two marks
// hold different bytes there, which a write from one to the other must not
// carry). A family whose model holds its whole image has no such bytes: its
// image is the configuration's.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"

namespace Vek::Testing {

inline std::vector<std::uint8_t> ImageOverOwnBytes(TVfhSoCaDevicePane& pane, std::uint8_t mark)
{
    TVfhNativeDevice* device = pane.Device();
    const TVfcByteDynArray factory = TPaneImage::Of(pane);
    std::vector<std::uint8_t> own(factory.begin(), factory.end());
    for (std::uint8_t& b : own) b ^= mark;
    // The panel's own image as the base of the generation, as if the pane
    // had read it: what the configuration holds goes over it, the rest
    // stays. No line is involved; the pane holds no base and no origin after.
    TVfhPanelIdentity panel;
    panel.TypeId = device->TypeId;
    panel.Serial = "00:00:00:00:00:" + std::to_string(mark);
    panel.Connection = VfhNextConnectionNumber();
    VfhDevicePanelConnected(device, panel);
    VfhRememberDeviceImage(device, own);
    const TVfcByteDynArray image = TPaneImage::Of(pane);
    VfhDevicePanelDisconnected(device);
    VfhRememberDeviceImage(device, std::span<const std::uint8_t>());
    return {image.begin(), image.end()};
}

} // namespace Vek::Testing
