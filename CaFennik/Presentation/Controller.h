#pragma once
// The Fennik pane's navigation (unit Vek.Hardware.CaFennik.Presentation.So):
// the folder tree of the panel's kinds in kind order, the unit list each
// folder shows, and the Fennik forms, as data of the shared controller.
#include <cstdint>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

class TVfhSoCaFennikController : public TVfhSoCaPanelController {
public:
    // Folder kinds 11 to 14, 16, 18 and 20 to 24, each in its kind's place.
    static constexpr std::uint32_t NodeMask = 0x1F57800;
    static constexpr std::uint8_t StateKind = 20;

    // The Fennik kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
