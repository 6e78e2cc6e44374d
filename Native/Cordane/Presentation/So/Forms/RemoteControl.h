#pragma once
// The form of a key fob: its card and its keys (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.RemoteControl).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;

class TVfhCordaneSoFormRemoteControl : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormRemoteControl, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.RemoteControl")
public:
    enum : std::int32_t { Bar = 19250, GeneralItem = 19251, KeysItem = 19252, GeneralGrid = 19253, KeysGrid = 19254 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhCordaneSoFormRemoteControl(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);
};

} // namespace Vek
