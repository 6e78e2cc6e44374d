#pragma once
// The form of a zone: its card and the card of its type's attributes (unit
// Vek.Hardware.Native.Delvan.Presentation.So.Forms.Zone): the shared
// panel form over the Delvan classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek {

class TVfhDelvanSoFormZone : public TVfhPanelSoFormZoneT<TVfhDelvanTraits> {
    VFH_PANEL_FORM_BODY(TVfhDelvanSoFormZone, TVfhPanelSoFormZoneT<TVfhDelvanTraits>, TVpsForm,
                        "Vek.Hardware.Native.Delvan.Presentation.So.Forms.Zone", VfhDelvanPanelModel)
public:
    enum : std::int32_t {
        Bar = 19090,
        GeneralItem = 19091,
        AttributesItem = 19092,
        GeneralGrid = 19093,
        ArmAttributesGrid = 19094,
        CommonAttributesGrid = 19095
    };
    static constexpr TIds Ids{Bar, GeneralItem, AttributesItem, GeneralGrid, ArmAttributesGrid, CommonAttributesGrid};
};

} // namespace Vek
