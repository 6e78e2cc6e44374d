#pragma once
// The Elvost pane's navigation (unit Vek.Hardware.CaElvost.Presentation.So):
// the shared panel controller over the Elvost kinds, folders and form rules.
#include <cstdint>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhElvostViewModules = 18100,
    vfhElvostViewGroups = 18101,
    vfhElvostViewZones = 18102,
    vfhElvostViewOutputs = 18103,
    vfhElvostViewUsers = 18104,
};

// The Elvost pane's navigation: the shared panel controller over the Elvost
// kinds, folders (modules filtered by type code) and form rules.
class TVfhSoCaElvostController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: 2-9, 11-15, 17, 18, 21, 22.
    static constexpr std::uint32_t NodeMask = 0x0066FBFC;
    static constexpr std::uint8_t SettingsKind = 18;

    static const TVfhSoCaPanelKinds& Kinds();
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
