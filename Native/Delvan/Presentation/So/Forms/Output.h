#pragma once
// The form of an output: its card and the lists its reaction type uses (unit
// Vek.Hardware.Native.Delvan.Presentation.So.Forms.Output): the shared
// panel form over the Delvan classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek {

class TVfhDelvanSoFormOutput : public TVfhPanelSoFormOutputT<TVfhDelvanTraits> {
    VFH_PANEL_FORM_BODY(TVfhDelvanSoFormOutput, TVfhPanelSoFormOutputT<TVfhDelvanTraits>, TVpsForm,
                        "Vek.Hardware.Native.Delvan.Presentation.So.Forms.Output", VfhDelvanPanelModel)
public:
    enum : std::int32_t {
        Bar = 19030,
        GeneralItem = 19031,
        GroupsItem = 19032,
        TroublesItem = 19033,
        ZonesItem = 19034,
        GeneralGrid = 19035,
        GroupsGrid = 19036,
        TroublesGrid = 19037,
        ZonesGrid = 19038
    };
    static constexpr TIds Ids{Bar, GeneralItem, GroupsItem, TroublesItem, ZonesItem,
                              GeneralGrid, GroupsGrid, TroublesGrid, ZonesGrid};
};

} // namespace Vek
