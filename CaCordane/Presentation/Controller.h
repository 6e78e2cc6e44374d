#pragma once
// The Cordane pane's mode controller and form manager (unit
// Vek.Hardware.CaCordane.Presentation.So): the shared panel controller over
// the Cordane kinds, folders and form rules.
#include <cstdint>
#include <memory>

#include "Presentation/So/CaPanelController.h"

namespace Vek {

class TVfhCordane;

class TVfhSoCaCordaneController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: 2-8, 10-15, 18, 19, 21, 22.
    static constexpr std::uint32_t NodeMask = 0x006CFDFC;
    static constexpr std::uint8_t SettingsKind = 18;

    // The Cordane forms: the objects' by class and the device forms by folder
    // kind (15 phone numbers, 18 settings, 19 schedule).
    using TFormManager = TVfhSoCaPanelController::TFormManager;

    // The Cordane kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();

    // Makes the parts on the owner's application (the pane's) and the
    // controller over them, with the settings folder selected (caller's
    // presentation transaction).
    static std::unique_ptr<TVfhSoCaCordaneController> Create(TVpsObject& owner, std::uint8_t flags,
                                                              TVfhCordane* device, TParts& parts);
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

} // namespace Vek
