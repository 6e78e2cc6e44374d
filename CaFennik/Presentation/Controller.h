#pragma once
// The Fennik pane's navigation (unit Vek.Hardware.CaFennik.Presentation.So):
// the radio panels' mode controller over the Fennik folders (each in its
// kind's place), lists and form rules.
#include <cstdint>

#include "Presentation/So/CaWirelessController.h"

namespace Vek {

class TVfhSoCaFennikController : public TVfhSoCaWirelessController {
public:
    // Folder kinds 11 to 14, 16, 18 and 20 to 24.
    static constexpr std::uint32_t NodeMask = 0x1F57800;
    static constexpr std::uint8_t StateKind = 20;

    // The Fennik folders, lists and form rules.
    static const TVfhSoCaWirelessKinds& Kinds();

    using TVfhSoCaWirelessController::TVfhSoCaWirelessController;
};

} // namespace Vek
