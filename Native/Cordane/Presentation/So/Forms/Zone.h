#pragma once
// The form of a zone: its card and the card of its type's attributes (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.Zone).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;

class TVfhCordaneSoFormZone : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormZone, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Zone")
public:
    enum : std::int32_t { Bar = 19310, GeneralItem = 19311, AttributesItem = 19312, GeneralGrid = 19313, ArmAttributesGrid = 19314, CommonAttributesGrid = 19315 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
