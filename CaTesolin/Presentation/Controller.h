#pragma once
// The Tesolin pane's navigation (unit Vek.Hardware.CaTesolin.Presentation.So):
// the radio panels' mode controller over the Tesolin folders, lists and
// form rules.
#include <cstdint>

#include "Presentation/So/CaWirelessController.h"

namespace Vek {

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhTesolinViewEthernet = 22000,
    vfhTesolinViewGroups = 22001,
    vfhTesolinViewPendants = 22003,
    vfhTesolinViewSensors = 22004,
    vfhTesolinViewUsers = 22005,
    vfhTesolinViewZones = 22006,
    vfhTesolinViewTransmitters = 22007,
    vfhTesolinViewOutputs = 22008,
    vfhTesolinViewKeyboards = 22009,
};

class TVfhSoCaTesolinController : public TVfhSoCaWirelessController {
public:
    // Folder kinds 8, 11-14, 16, 18 and 20-24.
    static constexpr std::uint32_t NodeMask = 0x1F57900;
    static constexpr std::uint8_t StateKind = 20;

    // The Tesolin folders, lists and form rules.
    static const TVfhSoCaWirelessKinds& Kinds();

    using TVfhSoCaWirelessController::TVfhSoCaWirelessController;
};

} // namespace Vek
