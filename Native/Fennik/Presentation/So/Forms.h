#pragma once
// The presentation record of the Fennik panel's forms (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms): the radio panels' forms
// with the Fennik layout ids and without what the Fennik panel lacks (master
// groups and group reactions, the keypads' own form, the device details of
// the radio-device lists, the Ethernet/Wi-Fi module).
#include <cstdint>
#include <string>

#include "Native/Conventional/Presentation/So/RadioPanelForms.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek {

class TVfcStorageAbstractClient;

struct TVfhFennikPresentation {
    using Model = TVfhFennikTraits;

    static constexpr TVfhRadioFormIds Ids = [] {
        TVfhRadioFormIds ids = VfhRadioFormIds(20400);
        // The group form has its general page alone; the card and the
        // (stored, unshown) master links follow the page.
        ids.Group = {.Bar = 20420,
                     .GeneralItem = 20421,
                     .MastersItem = 0,
                     .ZonesItem = 0,
                     .GeneralGrid = 20423,
                     .MastersGrid = 20424,
                     .ZonesGrid = 0};
        ids.Output.GroupsItem = 0;
        ids.Output.GroupsGrid = 0;
        ids.Expansion.ModuleGrid = 0;
        ids.Keyboard = {};
        ids.Views.Modules = 0;
        return ids;
    }();
    static constexpr bool GroupLinks = false;
    static constexpr bool OutputGroups = false;
    static constexpr bool DeviceDetails = false;

    // The panel's model name, which the layouts' captions carry.
    static std::string PanelModel();
};

// The form of a Fennik panel's object (nil: none), as the pane's form
// manager opens it (caller's presentation transaction).
TVpsForm* VfhFennikFormFor(TVpsFormManager& manager, TObject* instance);
// The form of a tree folder on the panel (nil: none): communication (16),
// system settings (18) or state (20).
TVpsForm* VfhFennikFormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel);

// Stores the default layouts of the Fennik pane (in one transaction of the
// client): forms, unit-list views and the state form's pages.
void VfhFennikDefineLayouts(TVfcStorageAbstractClient& client);

} // namespace Vek
