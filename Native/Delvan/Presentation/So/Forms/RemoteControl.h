#pragma once
// The form of a key fob: its card and its keys (unit
// Vek.Hardware.Native.Delvan.Presentation.So.Forms.RemoteControl): the shared
// panel form over the Delvan classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek {

class TVfhDelvanSoFormRemoteControl : public TVfhPanelSoFormRemoteControlT<TVfhDelvanTraits> {
    VFH_PANEL_FORM_BODY(TVfhDelvanSoFormRemoteControl, TVfhPanelSoFormRemoteControlT<TVfhDelvanTraits>, TVpsForm,
                        "Vek.Hardware.Native.Delvan.Presentation.So.Forms.RemoteControl", VfhDelvanPanelModel)
public:
    enum : std::int32_t {
        Bar = 19050,
        GeneralItem = 19051,
        KeysItem = 19052,
        GeneralGrid = 19053,
        KeysGrid = 19054
    };
    static constexpr TIds Ids{Bar, GeneralItem, KeysItem, GeneralGrid, KeysGrid};
};

} // namespace Vek
