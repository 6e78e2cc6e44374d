#pragma once
// The form of an ordinary user: card, controlled groups and outputs (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.User): the shared
// panel form over the Cordane classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneSoFormUser : public TVfhPanelSoFormUserT<TVfhCordaneTraits> {
    VFH_PANEL_FORM_BODY(TVfhCordaneSoFormUser, TVfhPanelSoFormUserT<TVfhCordaneTraits>, TVpsForm,
                        "Vek.Hardware.Native.Cordane.Presentation.So.Forms.User", VfhCordanePanelModel)
public:
    enum : std::int32_t {
        Bar = 19300,
        GeneralGrid = 19303,
        GroupsGrid = 19304,
        OutputsGrid = 19305,
        GeneralItem = 19306,
        GroupsItem = 19308,
        OutputsItem = 19309
    };
    static constexpr TIds Ids{Bar, GeneralItem, GroupsItem, OutputsItem, GeneralGrid, GroupsGrid, OutputsGrid};
};

} // namespace Vek
