#pragma once
// Every default layout setting of a Cordane pane (unit
// Vek.Hardware.CaCordane.Presentation.So): the forms' settings in the order
// the pane stores them, then the seven unit-list views.
#include <cstdint>

namespace Vek {

class TVfcStorageAbstractClient;

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhCordaneViewModules = 19200,
    vfhCordaneViewGroups = 19201,
    vfhCordaneViewOutputs = 19202,
    vfhCordaneViewRemoteControls = 19203,
    vfhCordaneViewSensors = 19204,
    vfhCordaneViewUsers = 19205,
    vfhCordaneViewZones = 19206,
};

// Stores them (in one transaction of the client).
void VfhCordaneDefineLayouts(TVfcStorageAbstractClient& client);

} // namespace Vek
