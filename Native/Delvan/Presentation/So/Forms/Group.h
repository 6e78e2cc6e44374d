#pragma once
// The form of a group: its card and its master groups (unit
// Vek.Hardware.Native.Delvan.Presentation.So.Forms.Group): the shared
// panel form over the Delvan classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek {

class TVfhDelvanSoFormGroup : public TVfhPanelSoFormGroupT<TVfhDelvanTraits> {
    VFH_PANEL_FORM_BODY(TVfhDelvanSoFormGroup, TVfhPanelSoFormGroupT<TVfhDelvanTraits>, TVpsForm,
                        "Vek.Hardware.Native.Delvan.Presentation.So.Forms.Group", VfhDelvanPanelModel)
public:
    enum : std::int32_t {
        Bar = 19020,
        GeneralItem = 19021,
        MastersItem = 19022,
        GeneralGrid = 19023,
        MastersGrid = 19024
    };
    static constexpr TIds Ids{Bar, GeneralItem, MastersItem, 0, GeneralGrid, MastersGrid, 0};
};

} // namespace Vek
