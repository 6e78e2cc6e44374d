#pragma once
// The stored layouts every panel family of the first shapes repeats, written
// once over the family's traits: the code-only user's PIN card, the generic
// expansion-module form (a card per module class), the radio sensor form. A
// family gives its ids.
#include <string>
#include <vector>

#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Presentation/So/Layouts.h"

namespace Vek {

struct TVfhPanelGenericLayoutIds {
    std::int32_t ModuleBar, ModuleItem, ModuleGrid, JorralGrid, KalvetGrid;
    std::int32_t IstrinGrid;  // 0: the family's receiver form stores its own
    std::int32_t NorvathGrid, SensorBar, SensorItem, SensorGrid;
    // The PIN card of the users who have a code alone.
    std::int32_t CodeUserBar, CodeUserItem, CodeUserGrid;
};

// The wireless-zone receiver's card.
template <class F>
TVfhLayoutGrid VfhPanelIstrinLayoutGrid(std::int32_t id)
{
    return {.Id = id,
            .Class = &F::ExpansionIstrin::StaticClassInfo(),
            .Caption = "{class}",
            .Behaviour = 1,
            .Columns = VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]", "$.[UseOption]", "$.[FirstZoneId]",
                                       "$.[LastZoneId]"}),
            .Frame = "{class} {panel}"};
}

// Stores them (inside the caller's transaction), captions with the panel model.
template <class F>
void VfhPanelStoreGenericLayouts(TVfcStorageAbstractClient& client, const TVfhPanelGenericLayoutIds& ids,
                                 const std::string& panel)
{
    const ClassInfo* user = &F::User::StaticClassInfo();
    VfhStoreLayout(client,
                   {.Frame = "Хозорган {panel}",
                    .BarId = ids.CodeUserBar,
                    .BarCaption = "Хозорган PIN Код",
                    .Items = {{.Id = ids.CodeUserItem, .IconClass = user, .Caption = "PIN Код", .Order = 0}},
                    .Grids = {{.Id = ids.CodeUserGrid,
                               .Class = user,
                               .Caption = "PIN Код",
                               .Behaviour = 1,
                               .Columns = {{.Expression = "$.[Code]", .Row = 0, .ViewType = 6}}}}},
                   panel);

    std::vector<TVfhLayoutColumn> kalvet = VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]", "$.[Enabled]",
                                                           "$.[TestPeriod]"});
    auto line = [](std::vector<TVfhLayoutColumn>& lines, const char* expression, const char* caption = nullptr,
                   std::uint8_t viewType = 0) {
        lines.push_back({.Expression = expression ? expression : "",
                         .Row = static_cast<std::int32_t>(lines.size()),
                         .Caption = caption,
                         .ViewType = viewType});
    };
    line(kalvet, nullptr, "Настройки сети");
    for (const char* e : {"$.[IpAddress]", "$.[SubnetMask]", "$.[Gateway1]", "$.[Gateway2]", "$.[DNServer]"})
        line(kalvet, e, nullptr, 7);
    line(kalvet, nullptr, "Доставка извещений");
    line(kalvet, "$.[Port]", "Порт чтения");
    line(kalvet, "$.[ServerPort]", "Порт записи");
    line(kalvet, "$.[WaitTimeout]");
    line(kalvet, nullptr, "Сервер 1");
    line(kalvet, "$.[ServerName1]");
    line(kalvet, "$.[ServerAddress1]", nullptr, 7);
    line(kalvet, nullptr, "Сервер 2");
    line(kalvet, "$.[ServerName2]");
    line(kalvet, "$.[ServerAddress2]", nullptr, 7);

    std::vector<TVfhLayoutColumn> norvath = VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]", "$.[Enabled]"});
    line(norvath, "$.[Sim1].[Enabled]", "SIM1: Установлена");
    line(norvath, "$.[Sim2].[Enabled]", "SIM2: Установлена");
    for (const char* e : {"$.[ReturningToPreviousSim]", "$.[Master].[TestPeriodGsm]", "$.[TestPeriodGprs]",
                          "$.[WaitTimeout]", "$.[SendHeartBeatBeforeEvent]", "$.[HeartBeatSendingType]",
                          "$.[InternetProtocol]"})
        line(norvath, e);
    line(norvath, nullptr, "Доставка тревожных извещений");
    line(norvath, "$.[Master].[EventsDelivery].[AlarmEventStartedWithSms]");
    line(norvath, "$.[Master].[EventsDelivery].[AlarmProtocol]");
    line(norvath, "$.[Master].[EventsDelivery].[AlarmEventFinishedBySms]");
    line(norvath, nullptr, "Доставка нетревожных извещений");
    line(norvath, "$.[Master].[EventsDelivery].[NonAlarmProtocol]");
    line(norvath, "$.[Master].[EventsDelivery].[NonAlarmEventFinishedBySms]");
    line(norvath, nullptr, "Сервер 1");
    line(norvath, "$.[ServerName1]");
    line(norvath, "$.[ServerAddress1]", nullptr, 7);
    line(norvath, "$.[Server1Port]");
    line(norvath, nullptr, "Сервер 2");
    line(norvath, "$.[ServerName2]");
    line(norvath, "$.[ServerAddress2]", nullptr, 7);
    line(norvath, "$.[Server2Port]");
    line(norvath, nullptr, "SIM1");
    line(norvath, "$.[Sim1].[GprsAllowed]", "SIM1: GPRS-канал");
    line(norvath, "$.[Sim1].[AccessPoint]", "SIM1: Точка доступа");
    line(norvath, "$.[Sim1].[Login]", "SIM1: Пользователь");
    line(norvath, "$.[Sim1].[Password]", "SIM1: Пароль");
    line(norvath, nullptr, "SIM2");
    line(norvath, "$.[Sim2].[GprsAllowed]", "SIM2: GPRS-канал");
    line(norvath, "$.[Sim2].[AccessPoint]", "SIM2: Точка доступа");
    line(norvath, "$.[Sim2].[Login]", "SIM2: Пользователь");
    line(norvath, "$.[Sim2].[Password]", "SIM2: Пароль");

    TVfhLayoutForm modules{.Frame = "Модуль расширения {panel}",
         .BarId = ids.ModuleBar,
         .BarCaption = "Модуль расширения",
         .Items = {{.Id = ids.ModuleItem, .IconClass = &F::Expansion::StaticClassInfo(), .Caption = "Общие"}},
         .Grids = {{.Id = ids.ModuleGrid,
                    .Class = &F::Expansion::StaticClassInfo(),
                    .Caption = "Модуль расширения",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]"})},
                   {.Id = ids.JorralGrid,
                    .Class = &F::ExpansionJorral::StaticClassInfo(),
                    .Caption = "{class}",
                    .Behaviour = 1,
                    .Columns = TVfhPanelTables<F>::KeypadSettings
                                   ? VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]", "$.[Group]",
                                                     "$.[ConnectionControlEnabled]", "$.[ExitBuzzerEnabled]",
                                                     "$.[AlarmBuzzerEnabled]"})
                                   : VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]"}),
                    .Frame = "{class} {panel}"},
                   {.Id = ids.KalvetGrid,
                    .Class = &F::ExpansionKalvet::StaticClassInfo(),
                    .Caption = "{class}",
                    .Behaviour = 1,
                    .Columns = kalvet,
                    .Frame = "{class} {panel}"},
                   VfhPanelIstrinLayoutGrid<F>(ids.IstrinGrid),
                   {.Id = ids.NorvathGrid,
                    .Class = &F::ExpansionNorvath::StaticClassInfo(),
                    .Caption = "Настройки GPRS",
                    .Behaviour = 1,
                    .Columns = norvath,
                    .Frame = "Настройки GSM"}}};
    if (ids.IstrinGrid == 0)
        std::erase_if(modules.Grids, [](const TVfhLayoutGrid& grid) { return grid.Id == 0; });
    VfhStoreLayout(client, modules, panel);

    VfhStoreLayout(
        client,
        {.Frame = "Датчик {panel}",
         .BarId = ids.SensorBar,
         .BarCaption = "Датчик",
         .Items = {{.Id = ids.SensorItem, .IconClass = &F::Sensor::StaticClassInfo(), .Caption = "Общие"}},
         .Grids = {{.Id = ids.SensorGrid,
                    .Class = &F::Sensor::StaticClassInfo(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[TypeCaption]", "$.[Serial]", "$.[Zone]", "$.[InZoneId]"}, 1)}}},
        panel);
}

// The seven unit-list views of a panel's folders, stored at ids first to
// first + 6: modules, groups, outputs, key fobs, sensors, users, zones.
template <class F>
void VfhPanelStoreUnitListViews(TVfcStorageAbstractClient& client, std::int32_t first)
{
    VfhStoreLayoutViews(
        client,
        {{first, &F::Expansion::StaticClassInfo(), "Модули расширения",
          {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[Serial]", 60}}},
         {first + 1, &F::Group::StaticClassInfo(), "Разделы (группы)",
          {{"$.[Id]", 5}, {"$.[Name]", 20}, {"$.[Account]", 10}, {"$.[ZonesCount]", 10}, {"$.[EnterTimeout]", 0},
           {"$.[ExitTimeout]", 0}}},
         {first + 3, &F::RemoteControl::StaticClassInfo(), "Брелоки",
          {{"$.[Id]", 10}, {"$.[TypeCaption]", 30}, {"$.[Serial]", 50}}},
         {first + 4, &F::Sensor::StaticClassInfo(), "Датчики",
          {{"$.[Id]", 10}, {"$.[TypeCaption]", 20}, {"$.[Serial]", 30}, {"$.[Zone]", 30}, {"$.[InZoneId]", 10}}},
         {first + 2, &F::Output::StaticClassInfo(), "Выходы",
          {{"$.[Id]", 8}, {"$.[Name]", 23}, {"$.[ReactionType]", 23}, {"$.[Description]", 23},
           {"$.[Device]", 23, "Модуль"}}},
         {first + 5, &F::User::StaticClassInfo(), "Пользователи и SMS информирование", {{"$.[Id]", 10}, {"$.[Name]", 90}}},
         {first + 6, &F::Zone::StaticClassInfo(), "Зоны",
          {{"$.[Id]", 10}, {"$.[Name]", 30}, {"$.[Group].[Id]", 10, "Раздел"}, {"$.[ZoneType]", 30},
           {"$.[Device]", 20, "Модуль"}}}});
}

} // namespace Vek
