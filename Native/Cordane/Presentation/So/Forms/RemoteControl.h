#pragma once
// The form of a key fob: its card and its keys (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.RemoteControl): the shared
// panel form over the Cordane classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneSoFormRemoteControl : public TVfhPanelSoFormRemoteControlT<TVfhCordaneTraits> {
    VFH_PANEL_FORM_BODY(TVfhCordaneSoFormRemoteControl, TVfhPanelSoFormRemoteControlT<TVfhCordaneTraits>, TVpsForm,
                        "Vek.Hardware.Native.Cordane.Presentation.So.Forms.RemoteControl", VfhCordanePanelModel)
public:
    enum : std::int32_t {
        Bar = 19250,
        GeneralItem = 19251,
        KeysItem = 19252,
        GeneralGrid = 19253,
        KeysGrid = 19254
    };
    static constexpr TIds Ids{Bar, GeneralItem, KeysItem, GeneralGrid, KeysGrid};
};

} // namespace Vek
