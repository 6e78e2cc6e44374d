/*
 * Builds card, form and list descriptions as plain data and hands them to VfhStoreLayout and
 * VfhStoreLayoutViews through the caller's storage client. VfhPanelStoreGenericLayouts stores the
 * PIN card, then the module form, then the sensor form, taking its column lists from the line
 * builders above it. The unit-list views are a separate call with their own id range. The
 * templates take their class infos from the traits type F, so a family must supply each nested
 * class they name. No state is kept between calls: ids, panel text and client all come in as
 * arguments.
 */
#pragma once
// The stored layouts every panel family of the first shapes repeats, written
// once over the family's traits: the code-only user's PIN card, the generic
// expansion-module form (a card per module class), the radio sensor form. A
// family gives its ids.
#include <string>
#include <vector>

#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"

namespace Vek {

// The fields split over three stored forms: CodeUser ids go to the PIN card, Sensor ids to the
// sensor form, and the rest to the module form. Only IstrinGrid is tested for zero, so the other
// ids must be real ones.
struct TVfhPanelGenericLayoutIds {
    std::int32_t ModuleBar, ModuleItem, ModuleGrid, JorralGrid, KalvetGrid;
    std::int32_t IstrinGrid;  // 0: the family's receiver form stores its own
    std::int32_t NorvathGrid, SensorBar, SensorItem, SensorGrid;
    // The PIN card of the users who have a code alone.
    std::int32_t CodeUserBar, CodeUserItem, CodeUserGrid;
};

// The PIN card of the users who have a code alone.
inline void VfhPanelStoreCodeUserLayout(TVfcStorageAbstractClient& client, const ClassInfo* user, std::int32_t bar,
                                        std::int32_t item, std::int32_t grid, const std::string& panel)
{
    // The class info comes in as a pointer rather than through the traits, so a caller without a
    // traits type can store this card too. The same pointer serves as the item's icon and as the
    // grid's class.
    VfhStoreLayout(client,
                   {.Frame = "Хозорган {panel}",
                    .BarId = bar,
                    .BarCaption = "Хозорган PIN Код",
                    .Items = {{.Id = item, .IconClass = user, .Caption = "PIN Код", .Order = 0}},
                    .Grids = {{.Id = grid,
                               .Class = user,
                               .Caption = "PIN Код",
                               .Behaviour = 1,
                               .Columns = {{.Expression = "$.[Code]", .Row = 0, .ViewType = 6}}}}},
                   panel);
}

namespace PanelLayoutsDetail {
// A card line at the next row; without expression a section heading.
inline void Line(std::vector<TVfhLayoutColumn>& lines, const char* expression, const char* caption = nullptr,
                 std::uint8_t viewType = 0)
{
    // The row is the vector's size before the append: a list of four lines gives the new one row
    // 4. Lines must therefore be added in display order, since inserting or erasing one in the
    // middle later would leave the rows out of step. A null expression becomes an empty one, while
    // a null caption is passed on as null.
    lines.push_back({.Expression = expression ? expression : "",
                     .Row = static_cast<std::int32_t>(lines.size()),
                     .Caption = caption,
                     .ViewType = viewType});
}
} // namespace PanelLayoutsDetail

// The Ethernet module's card.
inline std::vector<TVfhLayoutColumn> VfhPanelKalvetLines()
{
    using PanelLayoutsDetail::Line;
    // The opening lines come from the shared helper, and the later ones continue the numbering
    // from its size. With one line for each of these four expressions, the network heading lands
    // on row 4 and the IP address on row 5.
    std::vector<TVfhLayoutColumn> kalvet =
        VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]", "$.[Enabled]", "$.[TestPeriod]"});
    Line(kalvet, nullptr, "Настройки сети");
    // The address fields differ from the plain ones only in view type 7. The null caption is there
    // to reach that last parameter.
    for (const char* e : {"$.[IpAddress]", "$.[SubnetMask]", "$.[Gateway1]", "$.[Gateway2]", "$.[DNServer]"})
        Line(kalvet, e, nullptr, 7);
    Line(kalvet, nullptr, "Доставка извещений");
    Line(kalvet, "$.[Port]", "Порт чтения");
    Line(kalvet, "$.[ServerPort]", "Порт записи");
    Line(kalvet, "$.[WaitTimeout]");
    Line(kalvet, nullptr, "Сервер 1");
    Line(kalvet, "$.[ServerName1]");
    Line(kalvet, "$.[ServerAddress1]", nullptr, 7);
    Line(kalvet, nullptr, "Сервер 2");
    Line(kalvet, "$.[ServerName2]");
    Line(kalvet, "$.[ServerAddress2]", nullptr, 7);
    return kalvet;
}

// The GSM/GPRS module's card; a module without heartbeat and protocol
// settings has no lines for them.
inline std::vector<TVfhLayoutColumn> VfhPanelNorvathLines(bool heartbeat)
{
    using PanelLayoutsDetail::Line;
    std::vector<TVfhLayoutColumn> norvath = VfhLayoutLines({"$.[FirmwareVersion]", "$.[Serial]", "$.[Enabled]"});
    // Both SIMs expose the same property names, so the captions carry the SIM number to tell the
    // lines apart.
    Line(norvath, "$.[Sim1].[Enabled]", "SIM1: Установлена");
    Line(norvath, "$.[Sim2].[Enabled]", "SIM2: Установлена");
    for (const char* e : {"$.[ReturningToPreviousSim]", "$.[Master].[TestPeriodGsm]", "$.[TestPeriodGprs]",
                          "$.[WaitTimeout]"})
        Line(norvath, e);
    // Leaving these three out moves up all that follows, with no gap. Nine lines precede this
    // point, so the alarm delivery heading gets row 12 with them and row 9 without.
    if (heartbeat)
        for (const char* e : {"$.[SendHeartBeatBeforeEvent]", "$.[HeartBeatSendingType]", "$.[InternetProtocol]"})
            Line(norvath, e);
    Line(norvath, nullptr, "Доставка тревожных извещений");
    // Delivery settings are reached through Master, as is the GSM test period above, while the
    // server fields below are read from the module itself.
    Line(norvath, "$.[Master].[EventsDelivery].[AlarmEventStartedWithSms]");
    Line(norvath, "$.[Master].[EventsDelivery].[AlarmProtocol]");
    Line(norvath, "$.[Master].[EventsDelivery].[AlarmEventFinishedBySms]");
    Line(norvath, nullptr, "Доставка нетревожных извещений");
    Line(norvath, "$.[Master].[EventsDelivery].[NonAlarmProtocol]");
    Line(norvath, "$.[Master].[EventsDelivery].[NonAlarmEventFinishedBySms]");
    Line(norvath, nullptr, "Сервер 1");
    Line(norvath, "$.[ServerName1]");
    Line(norvath, "$.[ServerAddress1]", nullptr, 7);
    Line(norvath, "$.[Server1Port]");
    Line(norvath, nullptr, "Сервер 2");
    Line(norvath, "$.[ServerName2]");
    Line(norvath, "$.[ServerAddress2]", nullptr, 7);
    Line(norvath, "$.[Server2Port]");
    Line(norvath, nullptr, "SIM1");
    Line(norvath, "$.[Sim1].[GprsAllowed]", "SIM1: GPRS-канал");
    Line(norvath, "$.[Sim1].[AccessPoint]", "SIM1: Точка доступа");
    Line(norvath, "$.[Sim1].[Login]", "SIM1: Пользователь");
    Line(norvath, "$.[Sim1].[Password]", "SIM1: Пароль");
    Line(norvath, nullptr, "SIM2");
    Line(norvath, "$.[Sim2].[GprsAllowed]", "SIM2: GPRS-канал");
    Line(norvath, "$.[Sim2].[AccessPoint]", "SIM2: Точка доступа");
    Line(norvath, "$.[Sim2].[Login]", "SIM2: Пользователь");
    Line(norvath, "$.[Sim2].[Password]", "SIM2: Пароль");
    return norvath;
}

// The wireless-zone receiver's card.
template <class F>
TVfhLayoutGrid VfhPanelIstrinLayoutGrid(std::int32_t id)
{
    // The generic form calls this even when the id is 0 and drops the grid afterwards, so F must
    // have ExpansionIstrin in either case.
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
    // No transaction is opened here. Three stores follow one another, and without the caller's
    // transaction a failure in a later one could leave the earlier ones in place.
    VfhPanelStoreCodeUserLayout(client, &F::User::StaticClassInfo(), ids.CodeUserBar, ids.CodeUserItem,
                                ids.CodeUserGrid, panel);
    const std::vector<TVfhLayoutColumn> kalvet = VfhPanelKalvetLines();
    // The generic form takes the heartbeat and protocol lines unconditionally. A family whose
    // module lacks them has to call the builder with false for a form of its own.
    const std::vector<TVfhLayoutColumn> norvath = VfhPanelNorvathLines(true);

    // Held in a named variable so that its grid list can still be trimmed before storing. The
    // first grid is bound to the general F::Expansion and the others to particular module classes.
    // The Jorral card gets its group, connection control and buzzer lines only if the family's
    // KeypadSettings is set; otherwise it shows just firmware version and serial.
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
    // The receiver's grid was added with id 0 and must go before the store. The test matches by
    // id, not by class, so any other grid left at 0 would be removed with it. When IstrinGrid is
    // set, nothing is filtered.
    if (ids.IstrinGrid == 0)
        std::erase_if(modules.Grids, [](const TVfhLayoutGrid& grid) { return grid.Id == 0; });
    VfhStoreLayout(client, modules, panel);

    // One item and one grid, both bound to F::Sensor, so this form needs no trimming and is passed
    // as a temporary.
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
    // Each view carries its own id, so the order of entries here does not follow the ids: outputs
    // (first + 2) come after sensors (first + 4). With first = 100, groups are 101, outputs 102,
    // key fobs 103 and zones 106. The caller must reserve all seven consecutive ids, and
    // renumbering an entry to match its position would swap the stored views. The user columns
    // come from VfhUserListColumns, so a change there also alters this list.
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
         {first + 5, &F::User::StaticClassInfo(), "Пользователи и SMS информирование", VfhUserListColumns()},
         {first + 6, &F::Zone::StaticClassInfo(), "Зоны",
          {{"$.[Id]", 10}, {"$.[Name]", 30}, {"$.[Group].[Id]", 10, "Раздел"}, {"$.[ZoneType]", 30},
           {"$.[Device]", 20, "Модуль"}}}});
}

} // namespace Vek
