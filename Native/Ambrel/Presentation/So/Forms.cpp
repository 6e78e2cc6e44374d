#include "Native/Ambrel/Presentation/So/Forms.h"

#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"

namespace Vek {

namespace {

using F = TVfhAmbrelSoForms;

template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

struct TLine {
    std::int32_t Row;
    const char* Path;  // nil: a section heading
    const char* Caption;
};

// The settings card: rows 13 to 19 and 29 stay free, as the layout has them.
constexpr TLine kSettings[] = {
    {0, "$.[Account]", "Пультовой номер (аккаунт)"},
    {1, "$.[SystemAccountOnly]", nullptr},
    {2, "$.[InputTerminalResistanceType]", nullptr},
    {3, "$.[ArmConfirmationType]", nullptr},
    {4, "$.[TestAlarmConfirmationType]", nullptr},
    {5, "$.[CardReaderEnabled]", nullptr},
    {6, "$.[PowerCheckMode]", nullptr},
    {7, "$.[SmsEnabled]", nullptr},
    {8, "$.[SmsLanguage]", nullptr},
    {9, "$.[SmsUsersCode]", nullptr},
    {10, "$.[TestAlarmTimeout]", nullptr},
    {11, "$.[Ac220LossTimeout]", nullptr},
    {12, "$.[SensorTroublesSendDelay]", nullptr},
    {20, nullptr, "Доставка извещений: Настройки GSM"},
    {21, "$.[TestPeriodGsm]", nullptr},
    {22, nullptr, "Доставка тревожных извещений: Настройки GSM"},
    {23, "$.[EventsDelivery].[AlarmEventStartedWithSms]", nullptr},
    {24, "$.[EventsDelivery].[AlarmProtocol]", nullptr},
    {25, "$.[EventsDelivery].[AlarmEventFinishedBySms]", nullptr},
    {26, nullptr, "Доставка нетревожных извещений: Настройки GSM"},
    {27, "$.[EventsDelivery].[NonAlarmProtocol]", nullptr},
    {28, "$.[EventsDelivery].[NonAlarmEventFinishedBySms]", nullptr},
    {30, nullptr, "Настройки канала сопряжения"},
    {31, "$.[Bridge].[Protocol]", nullptr},
    {32, "$.[Bridge].[Handshake]", nullptr},
};

// A phone list's table: the number from column 1 on, then its flags.
TVfhLayoutGrid PhoneGrid(std::int32_t id, const ClassInfo* cls, const char* caption,
                         std::vector<TVfhLayoutColumn> columns)
{
    return {.Id = id,
            .Class = cls,
            .Caption = caption,
            .Filter = "$.[Device] = @[Device]",
            .Order = "$.[Id]",
            .Columns = std::move(columns)};
}

void StoreSettings(TVfcStorageAbstractClient& client, const std::string& panel)
{
    std::vector<TVfhLayoutColumn> settings;
    for (const TLine& line : kSettings)
        settings.push_back({.Expression = line.Path ? line.Path : "", .Row = line.Row, .Caption = line.Caption});
    VfhStoreLayout(client,
                   {.Frame = "{panel}",
                    .BarId = F::SettingsBar,
                    .BarCaption = "{panel}",
                    .Items = {{.Id = F::SettingsItem, .IconClass = Of<TVfhAmbrel>(), .Caption = "Общие"}},
                    .Grids = {{.Id = F::SettingsGrid,
                               .Class = Of<TVfhAmbrel>(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = settings}}},
                   panel);
}

void StoreGroup(TVfcStorageAbstractClient& client, const std::string& panel)
{
    VfhStoreLayout(client,
                   {.Frame = "Раздел {panel}",
                    .BarId = F::GroupBar,
                    .BarCaption = "Раздел",
                    .Items = {{.Id = F::GroupItem, .IconClass = Of<TVfhAmbrelGroup>(), .Caption = "Общие"},
                              {.Id = F::GroupMastersItem,
                               .IconClass = Of<TVfhAmbrelGroupsLinkage>(),
                               .Caption = "Назначение ведущего раздела",
                               .Order = 1}},
                    .Grids = {{.Id = F::GroupGrid,
                               .Class = Of<TVfhAmbrelGroup>(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = VfhLayoutLines({"$.[Name]", "$.[Account]", "$.[EnterTimeout]",
                                                          "$.[ExitTimeout]", "$.[FireDelayedZoneTimeout]"})},
                              {.Id = F::GroupMastersGrid,
                               .Class = Of<TVfhAmbrelGroupsLinkage>(),
                               .Caption = "Назначение ведущего раздела",
                               .Filter = "$.[Slave] = @[Slave]",
                               .Columns = VfhLayoutAssociation("$.[Master]")}}},
                   panel);
}

void StoreOutput(TVfcStorageAbstractClient& client, const std::string& panel)
{
    std::vector<TVfhLayoutColumn> card =
        VfhLayoutLines({"$.[Name]", "$.[ReactionType]", "$.[Duration]", "$.[Inversed]", "$.[SignalType]",
                        "$.[AllowUserEditing]", "$.[ReactionTroublesType]", "$.[ReactionGroupsType]",
                        "$.[ReactionZonesType]"});
    card.push_back({.Expression = "$.[Device]", .Row = 9, .Caption = "Модуль"});
    std::vector<TVfhLayoutColumn> troubles{{.Expression = "$.[TroubleType]", .SortingIndex = 0}};
    VfhStoreLayout(
        client,
        {.Frame = "Выход {panel}",
         .BarId = F::OutputBar,
         .BarCaption = "Выход",
         .Items = {{.Id = F::OutputItem, .IconClass = Of<TVfhAmbrelOutput>(), .Caption = "Общие", .Collapsible = true},
                   {.Id = F::OutputGroupsItem,
                    .IconClass = Of<TVfhAmbrelOutputReactionGroup>(),
                    .Caption = "Реакция на разделы",
                    .Order = 3,
                    .Collapsible = true},
                   {.Id = F::OutputTroublesItem,
                    .IconClass = Of<TVfhAmbrelOutputReactionTrouble>(),
                    .Caption = "Реакция на неисправности",
                    .Order = 1,
                    .Collapsible = true},
                   {.Id = F::OutputZonesItem,
                    .IconClass = Of<TVfhAmbrelOutputReactionZone>(),
                    .Caption = "Реакция на зоны",
                    .Order = 3,
                    .Collapsible = true}},
         .Grids = {{.Id = F::OutputGrid, .Class = Of<TVfhAmbrelOutput>(), .Caption = "Общие", .Behaviour = 1,
                    .Columns = card},
                   {.Id = F::OutputGroupsGrid,
                    .Class = Of<TVfhAmbrelOutputReactionGroup>(),
                    .Caption = "Реакция на разделы",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = VfhLayoutAssociation("$.[Group]")},
                   {.Id = F::OutputTroublesGrid,
                    .Class = Of<TVfhAmbrelOutputReactionTrouble>(),
                    .Caption = "Реакция на неисправности",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = troubles},
                   {.Id = F::OutputZonesGrid,
                    .Class = Of<TVfhAmbrelOutputReactionZone>(),
                    .Caption = "Реакция на зоны",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = VfhLayoutAssociation("$.[Zone]")}}},
        panel);
}

void StorePhoneNumbers(TVfcStorageAbstractClient& client, const std::string& panel)
{
    constexpr const char* gsm = "GSM номера (только для дозвона на пульт)";
    constexpr const char* callback =
        "GSM номера для обратных команд с пульта охраны (опрос состояния, подтверждение постановки и др.)";
    constexpr const char* sms = "SMS номера";
    std::vector<TVfhLayoutColumn> smsColumns =
        VfhLayoutTableColumns({"$.[Number]", "$.[AlarmCallBreak]", "$.[SendEventsAlarmRestore]",
                               "$.[SendEventsArmDisarm]", "$.[SendEventsSystem]"},
                              1);
    smsColumns.push_back({.Expression = "$.[SmsManagementAllowed]", .Col = 8});
    smsColumns.push_back({.Expression = "$.[SmsGetStateAllowed]", .Col = 9});
    VfhStoreLayout(
        client,
        {.Frame = "База номеров {panel}",
         .BarId = F::PhoneBar,
         .BarCaption = gsm,
         .Items = {{.Id = F::PhoneGsmItem, .IconClass = Of<TVfhAmbrelPhoneNumberGsm>(), .Caption = gsm,
                    .Collapsible = true},
                   {.Id = F::PhoneCallbackItem, .IconClass = Of<TVfhAmbrelPhoneNumberCallback>(), .Caption = callback,
                    .Order = 1, .Collapsible = true},
                   {.Id = F::PhoneSmsItem, .IconClass = Of<TVfhAmbrelPhoneNumberSms>(), .Caption = sms, .Order = 2,
                    .Collapsible = true}},
         .Grids = {PhoneGrid(F::PhoneGsmGrid, Of<TVfhAmbrelPhoneNumberGsm>(), gsm,
                             VfhLayoutTableColumns({"$.[Number]", "$.[EnableAlarmMessagesPriority]",
                                                    "$.[SameOperator]"},
                                                   1)),
                   PhoneGrid(F::PhoneCallbackGrid, Of<TVfhAmbrelPhoneNumberCallback>(), callback,
                             VfhLayoutTableColumns({"$.[Number]", "$.[CallType]"}, 1)),
                   PhoneGrid(F::PhoneSmsGrid, Of<TVfhAmbrelPhoneNumberSms>(), sms, smsColumns)}},
        panel);
}

void StoreRemoteControl(TVfcStorageAbstractClient& client, const std::string& panel)
{
    VfhStoreLayout(client,
                   {.Frame = "Брелок {panel}",
                    .BarId = F::RemoteBar,
                    .BarCaption = "Брелок",
                    .Items = {{.Id = F::RemoteItem, .IconClass = Of<TVfhAmbrelRemoteControl>(), .Caption = "Общие"},
                              {.Id = F::RemoteKeysItem,
                               .IconClass = Of<TVfhAmbrelRemoteControlKey>(),
                               .Caption = "Кнопки",
                               .Order = 1}},
                    .Grids = {{.Id = F::RemoteGrid,
                               .Class = Of<TVfhAmbrelRemoteControl>(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = VfhLayoutLines({"$.[Serial]", "$.[TypeCaption]"}, 1)},
                              {.Id = F::RemoteKeysGrid,
                               .Class = Of<TVfhAmbrelRemoteControlKey>(),
                               .Caption = "Кнопка",
                               .Filter = "$.[Device] = @[Device]",
                               .Order = "$.[Id]",
                               .Columns = VfhLayoutTableColumns({"$.[Id]", "$.[ActionSource]", "$.[Action]"})}}},
                   panel);
}

void StoreUser(TVfcStorageAbstractClient& client, const std::string& panel)
{
    std::vector<TVfhLayoutColumn> card{{.Expression = "$.[Name]", .Row = 0},
                                       {.Expression = "$.[Code]", .Row = 1, .ViewType = 6}};
    std::int32_t row = 0;
    for (const char* e : {"$.[AllowCommandMode]", "$.[AllowBurglaryAlarmCancel]", "$.[AllowFireAlarmCancel]",
                          "$.[AllowZonesBypass]", "$.[AllowArm]", "$.[AllowDisarm]", "$.[AllowSystemAlarmCancel]",
                          "$.[AllowRCArm]", "$.[AllowRCDisarm]", "$.[AllowRCOutputManagement]",
                          "$.[GroupsControlType]", "$.[OutputsControlType]"})
        card.push_back({.Expression = e, .Row = row++, .Col = 1});
    VfhStoreLayout(client,
                   {.Frame = "Хозорган {panel}",
                    .BarId = F::UserBar,
                    .BarCaption = "Хозорган",
                    .Items = {{.Id = F::UserItem, .IconClass = Of<TVfhAmbrelUser>(), .Caption = "Общие"},
                              {.Id = F::UserGroupsItem,
                               .IconClass = Of<TVfhAmbrelUserGroupControl>(),
                               .Caption = "Назначение раздела хозоргану",
                               .Order = 1,
                               .Collapsible = true},
                              {.Id = F::UserOutputsItem,
                               .IconClass = Of<TVfhAmbrelUserOutputControl>(),
                               .Caption = "Назначение выхода хозоргану",
                               .Order = 2,
                               .Collapsible = true}},
                    .Grids = {{.Id = F::UserGrid, .Class = Of<TVfhAmbrelUser>(), .Caption = "Общие", .Behaviour = 1,
                               .Columns = card},
                              {.Id = F::UserGroupsGrid,
                               .Class = Of<TVfhAmbrelUserGroupControl>(),
                               .Caption = "Назначение раздела хозоргану",
                               .Filter = "$.[User] = @[User]",
                               .Columns = VfhLayoutAssociation("$.[Group]")},
                              {.Id = F::UserOutputsGrid,
                               .Class = Of<TVfhAmbrelUserOutputControl>(),
                               .Caption = "Назначение выхода хозоргану",
                               .Filter = "$.[User] = @[User]",
                               .Columns = VfhLayoutAssociation("$.[Output]")}}},
                   panel);
}

void StoreZone(TVfcStorageAbstractClient& client, const std::string& panel)
{
    std::vector<TVfhLayoutColumn> card = VfhLayoutLines({"$.[Name]", "$.[Group]", "$.[ZoneType]"});
    card.push_back({.Expression = "$.[Device]", .Row = 3, .Caption = "Модуль"});
    VfhStoreLayout(client,
                   {.Frame = "Зона {panel}",
                    .BarId = F::ZoneBar,
                    .BarCaption = "Зона",
                    .Items = {{.Id = F::ZoneItem, .IconClass = Of<TVfhAmbrelZone>(), .Caption = "Общие"}},
                    .Grids = {{.Id = F::ZoneGrid, .Class = Of<TVfhAmbrelZone>(), .Caption = "Общие", .Behaviour = 1,
                               .Columns = card}}},
                   panel);
}

} // namespace

std::string VfhAmbrelPanelModel()
{
    return std::string(GetDeviceDescriptor(TVfhAmbrelTraits::PanelTypeId).GetModelName());
}

void TVfhAmbrelSoForms::CreateConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhAmbrelPanelModel();
    VfhPanelStoreGenericLayouts<TVfhAmbrelTraits>(
        client, {ModuleBar, ModuleItem, ModuleGrid, JorralGrid, KalvetGrid, IstrinGrid, NorvathGrid, SensorBar,
                 SensorItem, SensorGrid, CodeUserBar, CodeUserItem, CodeUserGrid},
        panel);
    StoreSettings(client, panel);
    StoreGroup(client, panel);
    StoreOutput(client, panel);
    StorePhoneNumbers(client, panel);
    StoreRemoteControl(client, panel);
    StoreUser(client, panel);
    StoreZone(client, panel);
}

} // namespace Vek
