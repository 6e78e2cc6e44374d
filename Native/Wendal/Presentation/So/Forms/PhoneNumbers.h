#pragma once
// The GSM numbers of the panel (unit
// Vek.Hardware.Native.Wendal.Presentation.So.Forms.PhoneNumbers): the shared
// panel phone-number form over the Wendal numbers, which are GSM numbers alone.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Native/Wendal/Presentation/So/Forms.h"

namespace Vek {

class TVfhWendalSoFormPhoneNumbers : public TVfhPanelSoFormPhoneNumbersT<TVfhWendalTraits> {
    VFH_PANEL_FORM_BODY(TVfhWendalSoFormPhoneNumbers, TVfhPanelSoFormPhoneNumbersT<TVfhWendalTraits>, TVpsForm,
                        "Vek.Hardware.Native.Wendal.Presentation.So.Forms.PhoneNumbers", VfhWendalPanelModel)
public:
    enum : std::int32_t { Bar = 20340, GsmItem = 20341, GsmGrid = 20342 };
    static constexpr TIds Ids{Bar, GsmItem, 0, 0, 0, GsmGrid, 0, 0, 0};
};

} // namespace Vek
