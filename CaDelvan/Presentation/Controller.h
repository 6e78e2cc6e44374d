#pragma once
// The Delvan pane's navigation (unit Vek.Hardware.CaDelvan.Presentation.So):
// the shared panel controller over the Delvan kinds, folders and form rules.
#include <cstdint>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhDelvanViewModules = 19000,
    vfhDelvanViewGroups = 19001,
    vfhDelvanViewOutputs = 19002,
    vfhDelvanViewRemoteControls = 19003,
    vfhDelvanViewSensors = 19004,
    vfhDelvanViewUsers = 19005,
    vfhDelvanViewZones = 19006,
};

class TVfhSoCaDelvanController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: 2-8, 10-15, 18, 21, 22.
    static constexpr std::uint32_t NodeMask = 0x0064FDFC;
    static constexpr std::uint8_t SettingsKind = 18;

    // The Delvan kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
