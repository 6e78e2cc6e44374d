#pragma once
// The Gravet pane's navigation (unit Vek.Hardware.CaGravet.Presentation): the
// radio panels' mode controller over the Gravet folders (the Ethernet/Wi-Fi
// modules' folder last), lists and form rules.
#include <cstdint>

#include "Presentation/So/CaWirelessController.h"

namespace Vek {

class TVfhSoCaGravetController : public TVfhSoCaWirelessController {
public:
    // Folder kinds 8, 11 to 14, 16, 18 and 20 to 24.
    static constexpr std::uint32_t NodeMask = 0x1F57900;
    static constexpr std::uint8_t StateKind = 20;

    // The Gravet folders, lists and form rules.
    static const TVfhSoCaWirelessKinds& Kinds();

    using TVfhSoCaWirelessController::TVfhSoCaWirelessController;
};

} // namespace Vek
