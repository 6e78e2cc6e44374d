#pragma once
// A device model as a pane holds it while connected to a panel (what the
// connection reported of the panel: its type and serial): an image read into
// the model then is the base of the images generated for that panel.
//
//   ConnectToPanel(Panel);
//   Parse(imageOfThePanel);   // the next Generate starts from it
#include <string>
#include <utility>

#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek::Testing {

inline void ConnectToPanel(TVfhNativeDevice* device, std::string serial = "00:00:00:00:00:01")
{
    TVfhPanelIdentity panel;
    panel.TypeId = device->TypeId;
    panel.Serial = std::move(serial);
    VfhDevicePanelConnected(device, panel);
}

} // namespace Vek::Testing
