#pragma once
// The Farrin pane's navigation (unit Vek.Hardware.CaFarrin.Presentation.So):
// the shared panel controller over the Farrin kinds, folders and form rules.
#include <cstdint>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhFarrinViewOutputs = 18200,
    vfhFarrinViewUsers = 18201,
    vfhFarrinViewZones = 18202,
};

class TVfhSoCaFarrinController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: 11-15 and 18.
    static constexpr std::uint32_t NodeMask = 0x4F800;
    static constexpr std::uint8_t SettingsKind = 18;

    // The Farrin kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();

    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
