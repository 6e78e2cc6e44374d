#pragma once
// The Farrin pane's navigation (unit Vek.Hardware.CaFarrin.Presentation.So):
// the shared panel controller over the Farrin kinds, folders and form rules.
#include <cstdint>
#include <memory>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

class TVfhFarrin;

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
    static constexpr std::uint8_t Flags = 3;

    // The Farrin kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();

    static std::unique_ptr<TVfhSoCaFarrinController> Create(TVpsObject& owner, std::uint8_t flags,
                                                             TVfhFarrin* device, TParts& parts);
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
