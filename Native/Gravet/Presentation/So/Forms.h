#pragma once
// The presentation record of the Gravet panel's forms (unit
// Vek.Hardware.Native.Gravet.Presentation.So.Forms): the radio panels' forms
// in full, with the Gravet layout ids (20900 onwards): the groups' master
// links and zones, the outputs' group reactions and inversion, the device
// details of the radio-device lists, the keypads' own form and the
// Ethernet/Wi-Fi module's card.
#include <cstdint>
#include <string>

#include "Native/Conventional/Presentation/So/RadioPanelForms.h"
#include "Native/Gravet/Application/Gravet.h"

namespace Vek {

class TVfcStorageAbstractClient;

struct TVfhGravetPresentation {
    using Model = TVfhGravetTraits;

    static constexpr TVfhRadioFormIds Ids = VfhRadioFormIds(20900);
    static constexpr bool GroupLinks = true;
    static constexpr bool OutputGroups = true;
    static constexpr bool DeviceDetails = true;

    // The panel's model name, which the layouts' captions carry.
    static std::string PanelModel();
};

// The form of a Gravet panel's object (nil: none), as the pane's form
// manager opens it (caller's presentation transaction).
TVpsForm* VfhGravetFormFor(TVpsFormManager& manager, TObject* instance);
// The form of a tree folder on the panel (nil: none): communication (16),
// system settings (18) or state (20).
TVpsForm* VfhGravetFormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel);

// Stores the default layouts of the Gravet pane (in one transaction of the
// client): forms, unit-list views and the state form's pages.
void VfhGravetDefineLayouts(TVfcStorageAbstractClient& client);

} // namespace Vek
