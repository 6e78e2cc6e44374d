#pragma once
// The form of an output: its card and the lists its reaction type uses (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.Output).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;

class TVfhCordaneSoFormOutput : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormOutput, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Output")
public:
    enum : std::int32_t { Bar = 19230, GeneralItem = 19231, GroupsItem = 19232, TroublesItem = 19233, ZonesItem = 19234, GeneralGrid = 19235, GroupsGrid = 19236, TroublesGrid = 19237, ZonesGrid = 19238 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
