#pragma once
// The phone numbers of the panel, one table per kind (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.PhoneNumbers): the shared
// panel form over the Cordane classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneSoFormPhoneNumbers : public TVfhPanelSoFormPhoneNumbersT<TVfhCordaneTraits> {
    VFH_PANEL_FORM_BODY(TVfhCordaneSoFormPhoneNumbers, TVfhPanelSoFormPhoneNumbersT<TVfhCordaneTraits>, TVpsForm,
                        "Vek.Hardware.Native.Cordane.Presentation.So.Forms.PhoneNumbers", VfhCordanePanelModel)
public:
    enum : std::int32_t {
        Bar = 19240,
        GsmItem = 19241,
        CallbackItem = 19243,
        SmsItem = 19244,
        LineItem = 19245,
        GsmGrid = 19246,
        CallbackGrid = 19247,
        SmsGrid = 19248,
        LineGrid = 19249
    };
    static constexpr TIds Ids{Bar, GsmItem, CallbackItem, SmsItem, LineItem, GsmGrid, CallbackGrid, SmsGrid, LineGrid};
};

} // namespace Vek
