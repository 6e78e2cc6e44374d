#pragma once
// The form of a zone: its card and the card of its type's attributes (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.Zone): the shared
// panel form over the Cordane classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneSoFormZone : public TVfhPanelSoFormZoneT<TVfhCordaneTraits> {
    VFH_PANEL_FORM_BODY(TVfhCordaneSoFormZone, TVfhPanelSoFormZoneT<TVfhCordaneTraits>, TVpsForm,
                        "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Zone", VfhCordanePanelModel)
public:
    enum : std::int32_t {
        Bar = 19310,
        GeneralItem = 19311,
        AttributesItem = 19312,
        GeneralGrid = 19313,
        ArmAttributesGrid = 19314,
        CommonAttributesGrid = 19315
    };
    static constexpr TIds Ids{Bar, GeneralItem, AttributesItem, GeneralGrid, ArmAttributesGrid, CommonAttributesGrid};
};

} // namespace Vek
