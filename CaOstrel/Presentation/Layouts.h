#pragma once
// The stored layouts of the GPRS and Ethernet receivers' panes (unit
// Vek.Hardware.CaOstrel.Presentation.So): the account page, the settings
// page and the accounts list, stored under their configuration ids when a
// pane is populated.
#include <cstdint>

namespace Vek {

class TVfcStorageAbstractClient;

enum : std::int32_t {
    vfhOstrelAccountBar = 20700,
    vfhOstrelAccountItem = 20701,
    vfhOstrelEventsItem = 20702,
    vfhOstrelAccountGrid = 20704,
    vfhOstrelEventsGrid = 20705,
    vfhOstrelSettingsBar = 20721,
    vfhOstrelSettingsItem = 20722,
    vfhOstrelSettingsGrid = 20726,
    vfhDunmarSettingsGrid = 20727,
    vfhOstrelViewAccounts = 20730,
};

// The GPRS receiver's layouts (caller's domain client; its own transaction).
void VfhOstrelDefineLayouts(TVfcStorageAbstractClient& client);
// The Ethernet receiver's settings card, beside the GPRS receiver's layouts.
void VfhDunmarDefineLayouts(TVfcStorageAbstractClient& client);

} // namespace Vek
