#pragma once
// The Quendral pane's navigation (unit Vek.Hardware.CaQuendral.Presentation.So):
// the shared panel controller over the Quendral kinds, folders and form rules.
#include <cstdint>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

class TVfhSoCaQuendralController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: zones (12), users (14),
    // communication (16) and settings (18).
    static constexpr std::uint32_t NodeMask = 0x55000;
    static constexpr std::uint8_t ZonesKind = 12;
    static constexpr std::uint8_t UsersKind = 14;
    static constexpr std::uint8_t CommunicationKind = 16;
    static constexpr std::uint8_t SettingsKind = 18;

    // The Quendral kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();

    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
