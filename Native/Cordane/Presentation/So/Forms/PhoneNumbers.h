#pragma once
// The phone numbers of the panel, one table per kind (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.PhoneNumbers).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;

class TVfhCordaneSoFormPhoneNumbers : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormPhoneNumbers, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.PhoneNumbers")
public:
    enum : std::int32_t { Bar = 19240, GsmItem = 19241, CallbackItem = 19243, SmsItem = 19244, LineItem = 19245, GsmGrid = 19246, CallbackGrid = 19247, SmsGrid = 19248, LineGrid = 19249 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhCordaneSoFormPhoneNumbers(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);

    // The phone-number icon, never with the modified overlay.
    TVfpIcon* GetIcon() const override;
};

} // namespace Vek
