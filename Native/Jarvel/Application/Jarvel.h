#pragma once
// The Jarvel classes (unit Vek.Hardware.Native.Jarvel.Application): model
// only, the Tormel module's shape (a device with an Ethernet object and two
// Wi-Fi items) and a second server port. No pane, job, form or file uses
// them; at start-up they register their class icons.
#include <cstdint>

#include "Native/Tormel/Application/Tormel.h"

namespace Vek {

inline constexpr const char* VfhJarvelUnit = "Vek.Hardware.Native.Jarvel.Application";

class TVfhJarvelEthernet : public TVfhWifiModuleEthernetShape {
    VEK_CLASS_IN(TVfhJarvelEthernet, TVfaObject, VfhJarvelUnit)
};

class TVfhJarvelWifi : public TVfhWifiModuleWifiShape {
    VEK_CLASS_IN(TVfhJarvelWifi, TVfhNativeDeviceItem, VfhJarvelUnit)
public:
    using TVfhWifiModuleWifiShape::TVfhWifiModuleWifiShape;
    TVfhJarvelWifi() = default;
};

class TVfhJarvel : public TVfhWifiModuleShape<TVfhJarvelEthernet, TVfhJarvelWifi> {
    VEK_CLASS_IN(TVfhJarvel, TVfhNativeDevice, VfhJarvelUnit)
public:
    using TVfhWifiModuleShape::TVfhWifiModuleShape;
    TVfhJarvel() = default;

    std::uint16_t ServerPort2 = 0;

    // The module's defaults, a second server port 28002, and the lowest
    // channel the mask offers selected (none offered: the selection stays).
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
};

// The three classes as bare entries of a catalogue, so that a store can hold
// them; they have no attributes.
void RegisterJarvelClasses(TVfcMetadataCatalogue& catalogue);

// Start-up registration: the class icons. Later calls do nothing.
void RegisterJarvelModel();

} // namespace Vek
