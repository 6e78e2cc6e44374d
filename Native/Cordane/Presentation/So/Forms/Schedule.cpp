/*
 * Builds a form whose instance is the panel but whose main content is the panel's Schedule object.
 * Two cards and the holidays table show the schedule, while the groups table is linked to the
 * panel itself. The holidays grid is put together by hand, because its new rows need a preset
 * attribute.
 */
#include "Native/Cordane/Presentation/So/Forms/Schedule.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

TVfhCordaneSoFormSchedule::TVfhCordaneSoFormSchedule(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    auto* device = VfhCheckedCast<TVfhCordane>(Instance());
    VfhSetDeleteToolHidden(*this, true);

    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, Bar);
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));

    const bool readOnly = mode == ModeView;
    TObject* schedule = device->Schedule;
    VfhHostCard(*bar, GeneralItem, GeneralGrid, schedule, readOnly);
    VfhHostCard(*bar, WeekItem, WeekGrid, schedule, readOnly);

    auto holidays = std::make_unique<TVpsTooledGrid>(application);
    // Lists the holidays whose "Schedule" is this schedule; the factory below presets the same
    // attribute.
    holidays->SetGrid(VfhTableReport(application, HolidaysGrid, "Schedule", schedule, readOnly));
    holidays->MoveGroup()->SetHidden(true);
    auto factory =
        std::make_unique<TVfcInstanceFactory>(application.DomainClient(), TVfhCordaneScheduleHoliday::StaticClassInfo());
    // A holiday added in the grid starts with this schedule as its owner, so it matches the
    // table's link without the operator choosing one.
    factory->AddAttributeDefinition("Schedule", TVfcDataAccessorInstance::FromValue(schedule));
    holidays->SetInstanceFactory(std::move(factory));
    bar->ItemControlByConfigurationId(HolidaysItem)->SetChild(std::move(holidays));

    VfhHostTable(*bar, GroupsItem, GroupsGrid, "Device", device, readOnly);
}

TVfpIcon* TVfhCordaneSoFormSchedule::GetIcon() const
{
    std::string id;
    // The lookup writes id and reports whether an icon is registered for the schedule class.
    VFC_ASSERT(TVfaClassIconIds::FindIconId(TVfhCordaneSchedule::StaticClassInfo(), id));
    return Application()->ResourceIconManager().GetIcon(id, EditState() == Modified || EditState() == Invalid);
}

} // namespace Vek
