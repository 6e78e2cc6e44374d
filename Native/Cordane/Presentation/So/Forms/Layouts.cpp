// The stored layouts of the Cordane schedule form, as data, and the shared
// panel forms over the Cordane classes.
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"
#include "Native/Cordane/Presentation/So/Forms/Schedule.h"

namespace Vek {

namespace {

// Shortens the class-info pointers in the layout below; they point at the object StaticClassInfo
// refers to, so the layout doesn't own them.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

} // namespace

// Describes the whole layout as one aggregate: four bar items and four grids, the first two over
// the schedule itself and the other two over lists of holidays and groups. Items and grids carry
// separate ids, so a new section takes an entry in both arrays.
void TVfhCordaneSoFormSchedule::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    std::vector<TVfhLayoutColumn> groups =
        VfhLayoutTableColumns({"$.[Name]", "$.[AutomaticArmEnabled]", "$.[AutomaticArmTime]",
                               "$.[AutomaticDisarmEnabled]", "$.[AutomaticDisarmTime]"});
    // Width goes by position, not by path: the column with Col 0 gets 8, and one with Col 3, say,
    // gets 23.
    for (TVfhLayoutColumn& c : groups) c.Width = c.Col == 0 ? 8 : 23;
    // Holidays are filtered by schedule but groups by device, so the groups table isn't narrowed
    // to the schedule that is open. The model name passed last goes with the {panel} caption.
    VfhStoreLayout(
        client,
        {.Frame = "Расписания",
         .BarId = Bar,
         .BarCaption = "{panel}",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhCordaneSchedule>(), .Caption = "Общие", .Order = 0},
                   {.Id = WeekItem, .IconClass = Of<TVfhCordaneSchedule>(), .Caption = "Рабочая неделя",
                    .Order = 1},
                   {.Id = HolidaysItem, .IconClass = Of<TVfhCordaneScheduleHoliday>(), .Caption = "Праздники",
                    .Order = 2, .Collapsible = true},
                   {.Id = GroupsItem, .IconClass = Of<TVfhCordaneGroup>(), .Caption = "Разделы (группы)",
                    .Order = 3, .Collapsible = true}},
         .Grids = {{.Id = GeneralGrid,
                    .Class = Of<TVfhCordaneSchedule>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[EnableUserEditingOfTime]", "$.[EnableUserEditingOfSchedules]",
                                               "$.[EnableUserEditingOfTimeout]", "$.[ExitTimeoutBeforeAutoArm]",
                                               "$.[ArmDelay]"},
                                              1)},
                   {.Id = WeekGrid,
                    .Class = Of<TVfhCordaneSchedule>(),
                    .Caption = "Расписания",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[Monday]", "$.[Tuesday]", "$.[Wednesday]", "$.[Thursday]",
                                               "$.[Friday]", "$.[Saturday]", "$.[Sunday]"},
                                              1)},
                   {.Id = HolidaysGrid,
                    .Class = Of<TVfhCordaneScheduleHoliday>(),
                    .Caption = "Праздники",
                    .Filter = "$.[Schedule] = @[Schedule]",
                    .Order = "$.[DateKey]",
                    .Columns = VfhLayoutTableColumns({"$.[Month]", "$.[Day]"})},
                   {.Id = GroupsGrid,
                    .Class = Of<TVfhCordaneGroup>(),
                    .Caption = "Разделы (группы)",
                    .Filter = "$.[Device] = @[Device]",
                    .Order = "$.[Id]",
                    .Columns = groups}}},
        VfhCordanePanelModel());
}

// The shared panel forms are templates, so they are instantiated for the Cordane traits here,
// where PanelFormsImpl.h is included.
VFH_PANEL_FORMS_INSTANTIATE(TVfhCordaneTraits)

} // namespace Vek
