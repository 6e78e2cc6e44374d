#pragma once
// Every default layout setting of a Carvex pane (unit
// Vek.Hardware.CaCarvex.Presentation.So): the account and settings forms'
// bars and grids and the accounts list. The captions name the model of
// device type 37 for the Vossic receiver too.
#include <cstdint>

namespace Vek {

class TVfcStorageAbstractClient;

// Configuration id of the accounts list's view.
inline constexpr std::int32_t vfhCarvexViewAccounts = 19130;

// Stores them (in one transaction of the client).
void VfhCarvexDefineLayouts(TVfcStorageAbstractClient& client);

} // namespace Vek
