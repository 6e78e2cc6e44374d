#pragma once
// The panel's schedule: settings, working week, holidays and the groups' automatic arming (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.Schedule).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;

class TVfhCordaneSoFormSchedule : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormSchedule, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Schedule")
public:
    enum : std::int32_t { Bar = 19270, GeneralItem = 19271, WeekItem = 19272, HolidaysItem = 19273, GroupsItem = 19274, GeneralGrid = 19275, WeekGrid = 19276, HolidaysGrid = 19277, GroupsGrid = 19278 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhCordaneSoFormSchedule(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);

    // The schedule's class icon, with the overlay while edits are unsaved or invalid.
    TVfpIcon* GetIcon() const override;
};

} // namespace Vek
