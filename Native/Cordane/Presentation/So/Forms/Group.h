#pragma once
// The form of a group: its card, its master groups and its zones (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.Group).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;

class TVfhCordaneSoFormGroup : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormGroup, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Group")
public:
    enum : std::int32_t { Bar = 19220, GeneralItem = 19221, MastersItem = 19222, ZonesItem = 19223, GeneralGrid = 19224, MastersGrid = 19225, ZonesGrid = 19226 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
