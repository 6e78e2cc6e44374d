#pragma once
// The form of a group: its card, its master groups and its zones (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.Group): the shared
// panel form over the Cordane classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneSoFormGroup : public TVfhPanelSoFormGroupT<TVfhCordaneTraits> {
    VFH_PANEL_FORM_BODY(TVfhCordaneSoFormGroup, TVfhPanelSoFormGroupT<TVfhCordaneTraits>, TVpsForm,
                        "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Group", VfhCordanePanelModel)
public:
    enum : std::int32_t {
        Bar = 19220,
        GeneralItem = 19221,
        MastersItem = 19222,
        ZonesItem = 19223,
        GeneralGrid = 19224,
        MastersGrid = 19225,
        ZonesGrid = 19226
    };
    static constexpr TIds Ids{Bar, GeneralItem, MastersItem, ZonesItem, GeneralGrid, MastersGrid, ZonesGrid};
};

} // namespace Vek
