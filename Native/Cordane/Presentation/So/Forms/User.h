#pragma once
// The form of an ordinary user: card, controlled groups and outputs (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.User).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;

class TVfhCordaneSoFormUser : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormUser, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.User")
public:
    enum : std::int32_t { Bar = 19300, GeneralGrid = 19303, GroupsGrid = 19304, OutputsGrid = 19305, GeneralItem = 19306, GroupsItem = 19308, OutputsItem = 19309 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhCordaneSoFormUser(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);
};

} // namespace Vek
