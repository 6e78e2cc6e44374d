// The stored layouts of the Cordane object and device forms, as data.
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"
#include "Native/Cordane/Presentation/So/Forms/Group.h"
#include "Native/Cordane/Presentation/So/Forms/Output.h"
#include "Native/Cordane/Presentation/So/Forms/PhoneNumbers.h"
#include "Native/Cordane/Presentation/So/Forms/RemoteControl.h"
#include "Native/Cordane/Presentation/So/Forms/Schedule.h"
#include "Native/Cordane/Presentation/So/Forms/User.h"
#include "Native/Cordane/Presentation/So/Forms/Zone.h"

namespace Vek {

namespace {

template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

} // namespace

void TVfhCordaneSoFormGroup::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    VfhStoreLayout(
        client,
        {.Frame = "Раздел {panel}",
         .BarId = Bar,
         .BarCaption = "Раздел",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhCordaneGroup>(), .Caption = "Общие", .Order = 0},
                   {.Id = MastersItem,
                    .IconClass = Of<TVfhCordaneGroupsLinkage>(),
                    .Caption = "Назначение ведущего раздела",
                    .Order = 1},
                   {.Id = ZonesItem, .IconClass = Of<TVfhCordaneGroupsLinkage>(), .Caption = "Зоны", .Order = 2}},
         .Grids = {{.Id = GeneralGrid,
                    .Class = Of<TVfhCordaneGroup>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[Name]", "$.[Account]", "$.[EnterTimeout]", "$.[ExitTimeout]",
                                               "$.[FireDelayedZoneTimeout]"})},
                   {.Id = MastersGrid,
                    .Class = Of<TVfhCordaneGroupsLinkage>(),
                    .Caption = "Назначение ведущего раздела",
                    .Filter = "$.[Slave] = @[Slave]",
                    .Columns = VfhLayoutAssociation("$.[Master]")},
                   {.Id = ZonesGrid,
                    .Class = Of<TVfhCordaneZone>(),
                    .Caption = "Зоны",
                    .Filter = "$.[Group] = @[Group]",
                    .Order = "$.[Id]",
                    .Columns = VfhLayoutTableColumns({"$.[Name]"})}}},
        VfhCordanePanelModel());
}

void TVfhCordaneSoFormOutput::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    std::vector<TVfhLayoutColumn> card =
        VfhLayoutLines({"$.[Name]", "$.[ReactionType]", "$.[Duration]", "$.[Inversed]", "$.[SignalType]",
                        "$.[AllowUserEditing]", "$.[ReactionTroublesType]", "$.[ReactionGroupsType]",
                        "$.[ReactionZonesType]", "$.[Device]"});
    card.back().Caption = "Модуль";
    VfhStoreLayout(
        client,
        {.Frame = "Выход {panel}",
         .BarId = Bar,
         .BarCaption = "Выход",
         .Items = {{.Id = GeneralItem,
                    .IconClass = Of<TVfhCordaneOutput>(),
                    .Caption = "Общие",
                    .Order = 0,
                    .Collapsible = true},
                   {.Id = TroublesItem,
                    .IconClass = Of<TVfhCordaneOutputReactionTrouble>(),
                    .Caption = "Реакция на неисправности",
                    .Order = 1,
                    .Collapsible = true},
                   {.Id = GroupsItem,
                    .IconClass = Of<TVfhCordaneOutputReactionGroup>(),
                    .Caption = "Реакция на разделы",
                    .Order = 2,
                    .Collapsible = true},
                   {.Id = ZonesItem,
                    .IconClass = Of<TVfhCordaneOutputReactionZone>(),
                    .Caption = "Реакция на зоны",
                    .Order = 3,
                    .Collapsible = true}},
         .Grids = {{.Id = GeneralGrid,
                    .Class = Of<TVfhCordaneOutput>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = card},
                   {.Id = GroupsGrid,
                    .Class = Of<TVfhCordaneOutputReactionGroup>(),
                    .Caption = "Реакция на разделы",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = VfhLayoutAssociation("$.[Group]")},
                   {.Id = TroublesGrid,
                    .Class = Of<TVfhCordaneOutputReactionTrouble>(),
                    .Caption = "Реакция на неисправности",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = {{.Expression = "$.[TroubleType]", .SortingIndex = 0}}},
                   {.Id = ZonesGrid,
                    .Class = Of<TVfhCordaneOutputReactionZone>(),
                    .Caption = "Реакция на зоны",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = VfhLayoutAssociation("$.[Zone]")}}},
        VfhCordanePanelModel());
}

void TVfhCordaneSoFormPhoneNumbers::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    static constexpr const char* Gsm = "GSM номера (только для дозвона на пульт)";
    static constexpr const char* Callback =
        "GSM номера для обратных команд с пульта охраны (опрос состояния, подтверждение постановки и др.)";
    VfhStoreLayout(
        client,
        {.Frame = "База номеров {panel}",
         .BarId = Bar,
         .BarCaption = Gsm,
         .Items = {{.Id = GsmItem, .IconClass = Of<TVfhCordanePhoneNumberGsm>(), .Caption = Gsm, .Order = 0,
                    .Collapsible = true},
                   {.Id = CallbackItem, .IconClass = Of<TVfhCordanePhoneNumberCallback>(), .Caption = Callback,
                    .Order = 1, .Collapsible = true},
                   {.Id = SmsItem, .IconClass = Of<TVfhCordanePhoneNumberSms>(), .Caption = "SMS номера",
                    .Order = 2, .Collapsible = true},
                   {.Id = LineItem, .IconClass = Of<TVfhCordanePhoneNumberLine>(), .Caption = "PSTN номера",
                    .Order = 3, .Collapsible = true}},
         .Grids = {VfhLayoutDeviceTable(GsmGrid, Of<TVfhCordanePhoneNumberGsm>(), Gsm,
                                        {"$.[Number]", "$.[EnableAlarmMessagesPriority]", "$.[SameOperator]"}),
                   VfhLayoutDeviceTable(CallbackGrid, Of<TVfhCordanePhoneNumberCallback>(), Callback,
                                        {"$.[Number]", "$.[CallType]"}),
                   VfhLayoutDeviceTable(SmsGrid, Of<TVfhCordanePhoneNumberSms>(), "SMS номера",
                                        {"$.[Number]", "$.[AlarmCallBreak]", "$.[SendEventsAlarmRestore]",
                                         "$.[SendEventsArmDisarm]", "$.[SendEventsSystem]", "$.[SmsArmAllowed]",
                                         "$.[SmsDisarmAllowed]", "$.[SmsManagementAllowed]",
                                         "$.[SmsGetStateAllowed]"}),
                   VfhLayoutDeviceTable(LineGrid, Of<TVfhCordanePhoneNumberLine>(), "PSTN номера",
                                        {"$.[Number]", "$.[EnableAlarmMessagesPriority]"})}},
        VfhCordanePanelModel());
}

void TVfhCordaneSoFormRemoteControl::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    VfhStoreLayout(
        client,
        {.Frame = "Брелок {panel}",
         .BarId = Bar,
         .BarCaption = "Брелок",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhCordaneRemoteControl>(), .Caption = "Общие", .Order = 0},
                   {.Id = KeysItem, .IconClass = Of<TVfhCordaneRemoteControlKey>(), .Caption = "Кнопки", .Order = 1}},
         .Grids = {{.Id = GeneralGrid,
                    .Class = Of<TVfhCordaneRemoteControl>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[Serial]", "$.[TypeCaption]"}, 1)},
                   {.Id = KeysGrid,
                    .Class = Of<TVfhCordaneRemoteControlKey>(),
                    .Caption = "Кнопка",
                    .Filter = "$.[Device] = @[Device]",
                    .Order = "$.[Id]",
                    .Columns = VfhLayoutTableColumns({"$.[Id]", "$.[ActionSource]", "$.[Action]"})}}},
        VfhCordanePanelModel());
}

void TVfhCordaneSoFormSchedule::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    std::vector<TVfhLayoutColumn> groups =
        VfhLayoutTableColumns({"$.[Name]", "$.[AutomaticArmEnabled]", "$.[AutomaticArmTime]",
                               "$.[AutomaticDisarmEnabled]", "$.[AutomaticDisarmTime]"});
    for (TVfhLayoutColumn& c : groups) c.Width = c.Col == 0 ? 8 : 23;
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

void TVfhCordaneSoFormUser::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    std::vector<TVfhLayoutColumn> card = {{.Expression = "$.[Name]", .Row = 0},
                                          {.Expression = "$.[Code]", .Row = 1, .ViewType = 6}};
    std::int32_t row = 0;
    for (const char* e : {"$.[AllowCommandMode]", "$.[AllowBurglaryAlarmCancel]", "$.[AllowFireAlarmCancel]",
                          "$.[AllowZonesBypass]", "$.[AllowArm]", "$.[AllowDisarm]", "$.[AllowSystemAlarmCancel]",
                          "$.[AllowRCArm]", "$.[AllowRCDisarm]", "$.[AllowRCOutputManagement]",
                          "$.[GroupsControlType]", "$.[OutputsControlType]"})
        card.push_back({.Expression = e, .Row = row++, .Col = 1});
    VfhStoreLayout(
        client,
        {.Frame = "Хозорган {panel}",
         .BarId = Bar,
         .BarCaption = "Хозорган",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhCordaneUser>(), .Caption = "Общие", .Order = 0},
                   {.Id = GroupsItem,
                    .IconClass = Of<TVfhCordaneUserGroupControl>(),
                    .Caption = "Назначение раздела хозоргану",
                    .Order = 1,
                    .Collapsible = true},
                   {.Id = OutputsItem,
                    .IconClass = Of<TVfhCordaneUserOutputControl>(),
                    .Caption = "Назначение выхода хозоргану",
                    .Order = 2,
                    .Collapsible = true}},
         .Grids = {{.Id = GeneralGrid,
                    .Class = Of<TVfhCordaneUser>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = card},
                   {.Id = GroupsGrid,
                    .Class = Of<TVfhCordaneUserGroupControl>(),
                    .Caption = "Назначение раздела хозоргану",
                    .Filter = "$.[User] = @[User]",
                    .Columns = VfhLayoutAssociation("$.[Group]")},
                   {.Id = OutputsGrid,
                    .Class = Of<TVfhCordaneUserOutputControl>(),
                    .Caption = "Назначение выхода хозоргану",
                    .Filter = "$.[User] = @[User]",
                    .Columns = VfhLayoutAssociation("$.[Output]")}}},
        VfhCordanePanelModel());
}

void TVfhCordaneSoFormZone::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    std::vector<TVfhLayoutColumn> card = VfhLayoutLines({"$.[Name]", "$.[Group]", "$.[ZoneType]", "$.[Device]"});
    card.back().Caption = "Модуль";
    VfhStoreLayout(
        client,
        {.Frame = "Зона {panel}",
         .BarId = Bar,
         .BarCaption = "Зона",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhCordaneZone>(), .Caption = "Общие", .Order = 0},
                   {.Id = AttributesItem,
                    .IconClass = Of<TVfhCordaneZoneAttributes>(),
                    .Caption = "Атрибуты зоны",
                    .Order = 1}},
         .Grids = {{.Id = GeneralGrid,
                    .Class = Of<TVfhCordaneZone>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = card},
                   {.Id = ArmAttributesGrid,
                    .Class = Of<TVfhCordaneZoneAttributesArm>(),
                    .Caption = "Атрибуты зоны постановки/снятия",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[AllowArm]", "$.[AllowDisarm]", "$.[AllowFireAlarmCancel]",
                                               "$.[AllowBurglaryAlarmCancel]", "$.[AllowSystemAlarmCancel]",
                                               "$.[ArmSignalType]"})},
                   {.Id = CommonAttributesGrid,
                    .Class = Of<TVfhCordaneZoneAttributesCommon>(),
                    .Caption = "Атрибуты обычной зоны",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[AllowAlarmsOverflowCounter]", "$.[AllowBypass]",
                                               "$.[AllowForcedArm]"})}}},
        VfhCordanePanelModel());
}

} // namespace Vek
