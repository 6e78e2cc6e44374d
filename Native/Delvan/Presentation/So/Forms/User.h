#pragma once
// The form of an ordinary user: card, controlled groups and outputs (unit
// Vek.Hardware.Native.Delvan.Presentation.So.Forms.User): the shared
// panel form over the Delvan classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek {

class TVfhDelvanSoFormUser : public TVfhPanelSoFormUserT<TVfhDelvanTraits> {
    VFH_PANEL_FORM_BODY(TVfhDelvanSoFormUser, TVfhPanelSoFormUserT<TVfhDelvanTraits>, TVpsForm,
                        "Vek.Hardware.Native.Delvan.Presentation.So.Forms.User", VfhDelvanPanelModel)
public:
    enum : std::int32_t {
        Bar = 19080,
        GeneralGrid = 19083,
        GroupsGrid = 19084,
        OutputsGrid = 19085,
        GeneralItem = 19086,
        GroupsItem = 19088,
        OutputsItem = 19089
    };
    static constexpr TIds Ids{Bar, GeneralItem, GroupsItem, OutputsItem, GeneralGrid, GroupsGrid, OutputsGrid};
};

} // namespace Vek
