#pragma once
// The Ambrel pane's navigation (unit Vek.Hardware.CaAmbrel.Presentation.So):
// the shared panel controller over the Ambrel kinds, folders and form rules.
#include <cstdint>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhAmbrelViewModules = 19800,
    vfhAmbrelViewGroups = 19801,
    vfhAmbrelViewOutputs = 19802,
    vfhAmbrelViewRemoteControls = 19803,
    vfhAmbrelViewSensors = 19804,
    vfhAmbrelViewUsers = 19805,
    vfhAmbrelViewZones = 19806,
};

class TVfhSoCaAmbrelController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: 2-8, 10-15, 18, 21, 22.
    static constexpr std::uint32_t NodeMask = 0x0064FDFC;
    static constexpr std::uint8_t SettingsKind = 18;
    static constexpr std::uint8_t PhoneNumbersKind = 15;

    // The Ambrel kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();

    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
