#pragma once
// The phone numbers of the panel, one table per kind (unit
// Vek.Hardware.Native.Delvan.Presentation.So.Forms.PhoneNumbers): the shared
// panel form over the Delvan classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek {

class TVfhDelvanSoFormPhoneNumbers : public TVfhPanelSoFormPhoneNumbersT<TVfhDelvanTraits> {
    VFH_PANEL_FORM_BODY(TVfhDelvanSoFormPhoneNumbers, TVfhPanelSoFormPhoneNumbersT<TVfhDelvanTraits>, TVpsForm,
                        "Vek.Hardware.Native.Delvan.Presentation.So.Forms.PhoneNumbers", VfhDelvanPanelModel)
public:
    enum : std::int32_t {
        Bar = 19040,
        GsmItem = 19041,
        CallbackItem = 19043,
        SmsItem = 19044,
        GsmGrid = 19045,
        CallbackGrid = 19047,
        SmsGrid = 19048
    };
    static constexpr TIds Ids{Bar, GsmItem, CallbackItem, SmsItem, 0, GsmGrid, CallbackGrid, SmsGrid, 0};
};

} // namespace Vek
