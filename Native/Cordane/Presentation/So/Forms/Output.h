#pragma once
// The form of an output: its card and the lists its reaction type uses (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.Output): the shared
// panel form over the Cordane classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneSoFormOutput : public TVfhPanelSoFormOutputT<TVfhCordaneTraits> {
    VFH_PANEL_FORM_BODY(TVfhCordaneSoFormOutput, TVfhPanelSoFormOutputT<TVfhCordaneTraits>, TVpsForm,
                        "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Output", VfhCordanePanelModel)
public:
    enum : std::int32_t {
        Bar = 19230,
        GeneralItem = 19231,
        GroupsItem = 19232,
        TroublesItem = 19233,
        ZonesItem = 19234,
        GeneralGrid = 19235,
        GroupsGrid = 19236,
        TroublesGrid = 19237,
        ZonesGrid = 19238
    };
    static constexpr TIds Ids{Bar, GeneralItem, GroupsItem, TroublesItem, ZonesItem,
                              GeneralGrid, GroupsGrid, TroublesGrid, ZonesGrid};
};

} // namespace Vek
