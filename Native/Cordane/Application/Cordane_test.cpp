/*
 * Checks what a freshly created panel contains and how changing one value alters the objects
 * linked to it. The tests set values through the fixture's M, then count or read the stored
 * objects again and ask the editors and the validation what a user would be offered or told. A
 * value an editor refuses can still be stored, so storing, offering and reporting are checked
 * apart. Several editors are kept across changes to show that they answer from the store's present
 * state.
 */
#include "Native/Cordane/Application/Cordane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/CordaneModel_test.h"

namespace Vek {
namespace {

using Testing::TPanelModel;
using Testing::CordaneModel;

// One instantiation serves the whole CordaneModel suite, including its tests in other source files
// linked into the same program. A second one under the same prefix would repeat the test names.
// Tests read the parameter through GetParam().
INSTANTIATE_TEST_SUITE_P(Clients, CordaneModel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Caching" : "Plain"; });

TEST_P(CordaneModel, ANewPanelHoldsExactlyTheDefaultConfiguration)
{
    EXPECT_TRUE(Panel->Default);
    EXPECT_EQ(Panel->TypeId, 85);
    EXPECT_EQ(Panel->SmsUsersCode, "213046");
    ASSERT_TRUE(Panel->EventsDelivery && Panel->Line && Panel->Schedule);
    EXPECT_EQ(Panel->EventsDelivery->AlarmProtocol, 3);
    EXPECT_EQ(Panel->Line->AlarmProtocol, 1);
    EXPECT_EQ(Panel->Line->TestPeriod, MakeDuration(24, TVfcDurationUnits::Hours));
    EXPECT_TRUE(Panel->Schedule->Friday);
    EXPECT_FALSE(Panel->Schedule->Saturday);

    // Rows that add up several classes are expected to be 0, and a sum of unsigned counts is 0
    // just when each count is. In a nonzero sum two errors could cancel out.
    const std::map<const char*, std::size_t> counts{
        {"panels", Count<TVfhCordane>()},
        {"delivery", Count<TVfhCordaneEventsDelivery>()},
        {"lines", Count<TVfhCordaneLine>()},
        {"schedules", Count<TVfhCordaneSchedule>()},
        {"groups", Count<TVfhCordaneGroup>()},
        {"outputs", Count<TVfhCordaneOutput>()},
        {"group reactions", Count<TVfhCordaneOutputReactionGroup>()},
        {"users", Count<TVfhCordaneUser>()},
        {"user controls", Count<TVfhCordaneUserGroupControl>() + Count<TVfhCordaneUserOutputControl>()},
        {"zones", Count<TVfhCordaneZone>()},
        {"keypads", Count<TVfhCordaneExpansionJorral>()},
        {"gsm", Count<TVfhCordaneExpansionNorvath>()},
        {"sims", Count<TVfhCordaneExpansionNorvathSim>()},
        {"other modules", Count<TVfhCordaneExpansionLormand>() + Count<TVfhCordaneExpansionIstrin>() +
                              Count<TVfhCordaneExpansionMirvane>() + Count<TVfhCordaneExpansionPardel>() +
                              Count<TVfhCordaneExpansionKalvet>()},
        {"sensors and fobs", Count<TVfhCordaneSensor>() + Count<TVfhCordaneRemoteControl>()},
        {"phone numbers", Count<TVfhCordanePhoneNumberCallback>() + Count<TVfhCordanePhoneNumberGsm>() +
                              Count<TVfhCordanePhoneNumberSms>() + Count<TVfhCordanePhoneNumberLine>()},
        {"holidays and linkages", Count<TVfhCordaneScheduleHoliday>() + Count<TVfhCordaneGroupsLinkage>()},
        {"zone and trouble reactions",
         Count<TVfhCordaneOutputReactionZone>() + Count<TVfhCordaneOutputReactionTrouble>()},
    };
    // Keyed by std::string so that at() compares text; the names in counts are char pointers,
    // which compare by address. A row added there without its partner here makes at() throw.
    const std::map<std::string, std::size_t> expected{{"panels", 1},
                                                      {"delivery", 1},
                                                      {"lines", 1},
                                                      {"schedules", 1},
                                                      {"groups", 4},
                                                      {"outputs", 6},
                                                      {"group reactions", 5},
                                                      {"users", 5},
                                                      {"user controls", 0},
                                                      {"zones", 4},
                                                      {"keypads", 1},
                                                      {"gsm", 1},
                                                      {"sims", 2},
                                                      {"other modules", 0},
                                                      {"sensors and fobs", 0},
                                                      {"phone numbers", 0},
                                                      {"holidays and linkages", 0},
                                                      {"zone and trouble reactions", 0}};
    for (const auto& [name, count] : counts) EXPECT_EQ(count, expected.at(name)) << name;

    struct TOut {
        const char* Name;
        std::uint8_t Type;
        std::uint8_t GroupsKind;
        bool Group1;
        // The lists a reaction type leaves off the panel are "Исключить все".
        std::uint8_t ZonesKind = vfhListNone, TroublesKind = vfhListNone;
    };
    // The rows stand in output order, as row id - 1 describes output id. Output 3 is the one
    // without a group reaction, which is why six outputs have five of them.
    const TOut outputs[] = {{"Реле", 13, 1, true},
                            {"ОК 1", 8, 1, true},
                            {"ОК 2", 7, vfhListNone, false, vfhListNone, vfhListAll},
                            {"ОК 3", 13, 1, true},
                            {"Сирена", 4, 1, true, vfhListAll},
                            {"LED", 13, 1, true}};
    for (std::int32_t id = 1; id <= 6; ++id) {
        TVfhCordaneOutput* output = Output(id);
        ASSERT_TRUE(output) << id;
        const TOut& want = outputs[id - 1];
        EXPECT_EQ(output->Name, want.Name);
        EXPECT_EQ(output->ReactionType, want.Type) << id;
        EXPECT_EQ(output->ReactionGroupsType, want.GroupsKind) << id;
        EXPECT_EQ(output->ReactionZonesType, want.ZonesKind) << id;
        EXPECT_EQ(output->ReactionTroublesType, want.TroublesKind) << id;
        const auto reactions = M.All<TVfhCordaneOutputReactionGroup>();
        const bool reacts = std::any_of(reactions.begin(), reactions.end(),
                                        [&](auto* r) { return r->Output == output && r->Group == Group(1); });
        EXPECT_EQ(reacts, want.Group1) << id;
    }
    EXPECT_EQ(Output(2)->SignalType, 1);
    EXPECT_EQ(Output(2)->Duration, MakeDuration(120, TVfcDurationUnits::Seconds));

    EXPECT_EQ(User(61)->Name, "Админ.");
    EXPECT_EQ(User(61)->Code, "905162");
    EXPECT_TRUE(User(61)->AllowZonesBypass);
    EXPECT_EQ(User(62)->Code, "");
    EXPECT_EQ(User(63)->Name, "Инженер");
    EXPECT_EQ(User(63)->Code, "519364");
    EXPECT_EQ(User(63)->GroupsControlType, vfhListNone);
    EXPECT_EQ(User(65)->Name, "Система");

    const std::uint8_t zoneTypes[] = {10, 15, 12, 4};
    for (std::int32_t id = 1; id <= 4; ++id) {
        TVfhCordaneZone* zone = Zone(id);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->ZoneType, zoneTypes[id - 1]);
        EXPECT_EQ(zone->Group, Group(1));
        EXPECT_EQ(zone->Device, Panel);
        auto* attributes = dynamic_cast<TVfhCordaneZoneAttributesCommon*>(zone->Attributes);
        ASSERT_TRUE(attributes);
        // Zone 2 alone has type 15, whose newly made attributes permit forced arming.
        EXPECT_EQ(attributes->AllowForcedArm, id == 2) << id;
        EXPECT_TRUE(attributes->AllowAlarmsOverflowCounter);
    }

    auto* keypad = M.All<TVfhCordaneExpansionJorral>().front();
    EXPECT_TRUE(keypad->AlarmBuzzerEnabled && keypad->ConnectionControlEnabled && keypad->ExitBuzzerEnabled);
    EXPECT_EQ(keypad->Group, nullptr);
    EXPECT_EQ(keypad->Master, Panel);
    auto* gsm = M.All<TVfhCordaneExpansionNorvath>().front();
    EXPECT_EQ(gsm->Caption, "Модуль GSM/GPRS №1(Встроенный)");
    ASSERT_TRUE(gsm->Sim1 && gsm->Sim2);
    EXPECT_TRUE(gsm->Sim1->Enabled);
    EXPECT_FALSE(gsm->Sim2->Enabled);
    EXPECT_EQ(gsm->Sim2->Caption, "SIM2");

    // The factory configuration is a valid one.
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
}

// Counts the changes of one class the client reports.
struct TChangeCounter {
    explicit TChangeCounter(TVfcStorageAbstractClient* client, const ClassInfo& cls)
    {
        // The handler keeps the address of this object, so a counter must stay where it was made:
        // no copying or moving while the monitor runs.
        Monitor.Init(client, &cls, 3);
        Monitor.SetOnChanged(TVfcInstanceMonitor::TChangedHandler::Bind<&TChangeCounter::OnChanged>(this));
    }
    // Ends the monitoring while the counter still exists, because the handler points to it; the
    // client has to outlive the counter.
    ~TChangeCounter() { Monitor.Finalize(); }
    void OnChanged(TObject*, TObject*) { ++Changes; }
    TVfcInstanceMonitor Monitor;
    int Changes = 0;
};

TEST_P(CordaneModel, AReactionTypeResetsTheListsItsClassDoesNotUse)
{
    TVfhCordaneOutput* siren = Output(5);
    M.SetInt(siren, "ReactionType", 2);  // "Охранная тревога", groups and zones
    // Both a zone and a trouble are linked, so that the next change of type has one list to drop
    // and one to keep. The client takes over the new objects.
    M.InTransaction([&] {
        M.Client->AddInstance(std::make_unique<TVfhCordaneOutputReactionZone>(siren, Zone(1)));
        M.Client->AddInstance(std::make_unique<TVfhCordaneOutputReactionTrouble>(siren, std::uint8_t(3)));
    });
    M.SetInt(siren, "ReactionZonesType", vfhListOnlyListed);
    ASSERT_EQ(Count<TVfhCordaneOutputReactionGroup>(), 5u);

    M.SetInt(siren, "ReactionType", 7);  // "Неисправность", troubles only
    EXPECT_EQ(siren->ReactionZonesType, vfhListNone);
    EXPECT_EQ(siren->ReactionGroupsType, vfhListNone);
    EXPECT_EQ(Count<TVfhCordaneOutputReactionZone>(), 0u);
    EXPECT_EQ(Count<TVfhCordaneOutputReactionGroup>(), 4u);  // the other outputs keep theirs
    EXPECT_EQ(Count<TVfhCordaneOutputReactionTrouble>(), 1u);

    {
        // The counter lives in its own block so that it sees just the repeated assignment: setting
        // the type the output already has must report no change.
        TChangeCounter counter(M.Client, TVfhCordaneOutput::StaticClassInfo());
        M.SetInt(siren, "ReactionType", 7);
        EXPECT_EQ(counter.Changes, 0);
    }

    // "Кроме тех, что в списке" keeps the list, "Все" empties it.
    M.SetInt(siren, "ReactionTroublesType", vfhListAllButListed);
    EXPECT_EQ(Count<TVfhCordaneOutputReactionTrouble>(), 1u);
    // The kind decides whether the links mean anything. With "all but listed" the link to trouble
    // 3 still counts; with "all" it would be dead data, so it is deleted.
    M.SetInt(siren, "ReactionTroublesType", vfhListAll);
    EXPECT_EQ(Count<TVfhCordaneOutputReactionTrouble>(), 0u);

    // A list the reaction class does not use has no editor.
    EXPECT_TRUE(M.Editor(siren, "ReactionTroublesType"));
    EXPECT_FALSE(M.Editor(siren, "ReactionZonesType"));
    EXPECT_FALSE(M.Editor(siren, "ReactionGroupsType"));
}

TEST_P(CordaneModel, OutputDescriptionsAndPanels)
{
    EXPECT_EQ(Output(5)->GetDescription(), "02:00, Импульсный");
    EXPECT_EQ(Output(1)->GetDescription(), "");
    EXPECT_EQ(Output(2)->GetDescription(), "02:00, Следование");
    // The flags are written straight into the fields, with no transaction: GetDescription builds
    // its text when called and adds both flags after the signal type.
    Output(3)->Inversed = true;
    Output(3)->AllowUserEditing = true;
    EXPECT_EQ(Output(3)->GetDescription(), "02:00, Следование, Инверсия, Управление пользователем");
    EXPECT_EQ(M.Attribute(Output(5), "Description")->ReadFor(M.Client, Output(5)).ToText(vfcTextDisplay),
              "02:00, Импульсный");

    auto* transistor = NewModule<TVfhCordaneExpansionMirvane>(3);
    auto* relay = NewModule<TVfhCordaneExpansionPardel>(2);
    std::vector<std::int32_t> transistorOutputs, relayOutputs;
    // Device is the module that carries the output and tells the modules' outputs apart;
    // GetManagedBy is the panel for all of them, including the ones on modules.
    for (auto* output : M.All<TVfhCordaneOutput>()) {
        if (output->Device == transistor) transistorOutputs.push_back(output->Id);
        if (output->Device == relay) relayOutputs.push_back(output->Id);
        EXPECT_EQ(output->GetManagedBy(), Panel);
    }
    std::sort(transistorOutputs.begin(), transistorOutputs.end());
    std::sort(relayOutputs.begin(), relayOutputs.end());
    // The module's number sets its block of outputs: relay module 1 starts at 7 and number 2 at
    // 11, four outputs each, while transistor module 3 has the eight from 31.
    EXPECT_EQ(transistorOutputs, (std::vector<std::int32_t>{31, 32, 33, 34, 35, 36, 37, 38}));
    EXPECT_EQ(relayOutputs, (std::vector<std::int32_t>{11, 12, 13, 14}));
    EXPECT_EQ(Output(31)->Name, "Выход 31");
    EXPECT_EQ(Output(31)->ReactionType, 2);

    auto* gsm2 = NewModule<TVfhCordaneExpansionNorvath>(2);
    EXPECT_EQ(gsm2->Caption, std::string(GetDeviceDescriptor(87).GetModelName()) + " №2");
    // One Ethernet module at most.
    auto* ethernet = NewModule<TVfhCordaneExpansionKalvet>(1);
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(ethernet, "Id").Get()), std::vector<std::int32_t>{1});
    EXPECT_EQ(ethernet->Port, 30001);
}

TEST_P(CordaneModel, TheWirelessZoneRangeKeepsItsZones)
{
    // The module comes first, since a zone above 4 needs a device that covers its number; zones 10
    // to 20 then fill the range completely.
    auto* wireless = NewWireless(1, 10, 20);
    for (std::int32_t id = 10; id <= 20; ++id) NewZone(id);
    EXPECT_EQ(Zone(15)->Device, wireless);
    EXPECT_EQ(Zone(15)->GetManagedBy(), Panel);

    // Raising the start from 10 to 14 deletes zones 10 to 13. Lowering it to 12 afterwards brings
    // none back: the panel's 4 zones and 14 to 20 make 11.
    M.SetInt(wireless, "FirstZoneId", 14);
    EXPECT_EQ(ZoneIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 14, 15, 16, 17, 18, 19, 20}));
    M.SetInt(wireless, "FirstZoneId", 12);
    EXPECT_EQ(ZoneIds().size(), 11u);
    M.SetInt(wireless, "LastZoneId", 16);
    EXPECT_EQ(ZoneIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 14, 15, 16}));

    // Remote controls only: no zone number is left, so the range becomes
    // "no zones" and the module's zones go.
    M.SetInt(wireless, "UseOption", 0);
    EXPECT_EQ(wireless->FirstZoneId, 256);
    EXPECT_EQ(wireless->LastZoneId, 256);
    EXPECT_EQ(ZoneIds(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // 256 lies outside the numbers the range editors admit, yet it must pass validation as the
    // mark of an empty range.
    EXPECT_EQ(M.Messages(wireless), std::vector<std::string>{});
}

TEST_P(CordaneModel, ModuleAndZoneNumbersFollowTheirNeighbours)
{
    // Without modules a zone may take only the free numbers among 1 to 4.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(Zone(1), "Id").Get()), std::vector<std::int32_t>{1});
    M.InTransaction([&] { M.Client->DeleteInstance(Zone(3)); });
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(Zone(1), "Id").Get()), (std::vector<std::int32_t>{1, 3}));

    // Wired modules supply eight zone numbers each, after the panel's four: module n begins at 5 +
    // 8 * (n - 1), so number 2 covers 13 to 20 and number 3 covers 21 to 28.
    auto* wired = NewModule<TVfhCordaneExpansionLormand>(2);
    auto idEditor = M.Editor(wired, "Id");
    EXPECT_EQ(TPanelModel::Admitted(idEditor.Get()), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // Zone 13 is the first of module 2's block. Once it exists, a new module number would move the
    // block away from under it, so the same editor goes from four choices to one.
    TVfhCordaneZone* zone = NewZone(13);
    EXPECT_EQ(zone->Device, wired);
    // The editor follows the store: a module with zones keeps its number.
    EXPECT_EQ(TPanelModel::Admitted(idEditor.Get()), std::vector<std::int32_t>{2});

    // A wireless range over 21..28 blocks wired module 3 and takes the wired
    // block 13..20 out of its own free range.
    auto* wireless = NewWireless(1, 21, 28);
    // Probed to 70, the editor stops at 64. The module's own present range stays among the
    // choices, while 1 to 4 belong to the panel and 13 to 20 to the wired module.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(wireless, "FirstZoneId").Get(), 1, 70),
              (std::vector<std::int32_t>{5,  6,  7,  8,  9,  10, 11, 12, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                         31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                         49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64}));
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(wireless, "LastZoneId").Get(), 1, 70).front(), 21);
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(wireless, "LastZoneId").Get(), 1, 70).back(), 64);
    M.InTransaction([&] { M.Client->DeleteInstance(zone); });
    EXPECT_EQ(TPanelModel::Admitted(idEditor.Get()), (std::vector<std::int32_t>{1, 2, 4}));

    // Zone 13: the wired module manages it, unless a wireless range covers it.
    TVfhNativeDevice* device = nullptr;
    EXPECT_TRUE(TVfhCordaneZone::FindManagingDevice(M.Client, Panel, 13, device));
    EXPECT_EQ(device, wired);
    // The editor would refuse 13, as listed above, but SetInt stores it. Now both modules cover
    // the number, 13 to 20 wired and 13 to 28 wireless, and the wireless one wins.
    M.SetInt(wireless, "FirstZoneId", 13);
    EXPECT_TRUE(TVfhCordaneZone::FindManagingDevice(M.Client, Panel, 13, device));
    EXPECT_EQ(device, wireless);
    // No module covers 40. HasManagingDevice answers false, while GetManagingDevice throws, so a
    // caller unsure of a number has to ask first.
    EXPECT_FALSE(TVfhCordaneZone::HasManagingDevice(M.Client, Panel, 40));
    EXPECT_THROW(TVfhCordaneZone::GetManagingDevice(M.Client, Panel, 40), EAssertionFailed);
}

TEST_P(CordaneModel, AZoneNumberIsCheckedAgainstThePanelsOtherZones)
{
    // Zones renumbered together are checked in one pass, so that the editor
    // made for one answers for the others.
    auto renumber = [&](std::initializer_list<std::pair<TVfhCordaneZone*, std::int32_t>> ids) {
        // Changes made in one transaction are judged together, so a number one zone gives up can
        // go to another in the same step, whatever their order in the list.
        M.InTransaction([&] {
            for (auto [zone, id] : ids) {
                zone->Id = id;
                M.Client->UpdateInstance(zone);
            }
        });
    };
    TVfhCordaneZone* first = Zone(1);
    TVfhCordaneZone* second = Zone(2);
    TVfhCordaneZone* third = Zone(3);
    TVfhCordaneZone* fourth = Zone(4);
    // 1 where the number editor refuses the zone's number (a repeated number
    // also has the device item's own message after it).
    auto flagged = [&] {
        std::vector<std::int32_t> flags;
        for (TVfhCordaneZone* zone : {first, second, third, fourth}) {
            const std::vector<std::string> messages = M.Messages(zone, "Id");
            // 0 means no message and 1 a refused number; -1 marks some other message in first
            // place, which no expectation contains, so it fails the test.
            flags.push_back(messages.empty() ? 0 : messages[0].starts_with("Значение поля выходит за границы") ? 1 : -1);
        }
        return flags;
    };
    // Three zones hold 1 now. The one that had it before stays clean and the two that moved onto
    // it are refused.
    renumber({{second, 1}, {third, 1}});
    EXPECT_EQ(flagged(), (std::vector<std::int32_t>{0, 1, 1, 0}));
    renumber({{second, 2}, {third, 3}});
    EXPECT_EQ(flagged(), (std::vector<std::int32_t>{0, 0, 0, 0}));
    // Past the panel's own numbers while no module gives more.
    renumber({{fourth, 9}, {third, 4}});
    // The third zone may have 4 because the fourth left it in the same transaction; 9 is refused
    // as no module supplies it.
    EXPECT_EQ(flagged(), (std::vector<std::int32_t>{0, 0, 0, 1}));
    NewModule<TVfhCordaneExpansionLormand>(1);  // zones 5..12
    renumber({{fourth, 10}, {third, 3}});
    EXPECT_EQ(flagged(), (std::vector<std::int32_t>{0, 0, 0, 0}));
    renumber({{third, 10}, {first, 12}});
    // Again the newcomer is refused: the fourth zone already had 10 and the third moved there. 12
    // is the last number of the module's block and is accepted.
    EXPECT_EQ(flagged(), (std::vector<std::int32_t>{0, 0, 1, 0}));
}

TEST_P(CordaneModel, SensorsTakeTheLowestFreePositionOfTheirZone)
{
    NewWireless(1, 9, 9);
    TVfhCordaneZone* zone9 = NewZone(9);
    std::vector<TVfhCordaneSensor*> sensors;
    for (std::int32_t id = 1; id <= 5; ++id)
        sensors.push_back(M.InTransaction([&] { return TVfhCordaneSensor::Create(M.Client, id, 120, Panel); }));
    // Giving a sensor a zone also gives it a position: 1, 2 and 3 in turn. Moving the third sensor
    // to 4 then leaves a gap at 3, which the fourth sensor fills below.
    for (int i = 0; i < 3; ++i) M.Set(sensors[i], "Zone", TVfcDataAccessorInstance::FromValue(zone9));
    M.SetInt(sensors[2], "InZoneId", 4);
    EXPECT_EQ(sensors[0]->InZoneId, 1);
    EXPECT_EQ(sensors[1]->InZoneId, 2);

    // The fifth sensor's choices follow the store.
    auto choices = M.Editor(sensors[4], "Zone");
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(choices.Get());
    ASSERT_TRUE(lookup);
    const auto zoneKey = reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(zone9));
    EXPECT_TRUE(lookup->FindItem(zoneKey));

    M.Set(sensors[3], "Zone", TVfcDataAccessorInstance::FromValue(zone9));
    EXPECT_EQ(sensors[3]->InZoneId, 3);
    // Full now: the zone leaves the choices of the other sensors.
    EXPECT_FALSE(lookup->FindItem(zoneKey));
    M.Set(sensors[4], "Zone", TVfcDataAccessorInstance::FromValue(zone9));
    // A zone holds four sensors. The fifth can still be set to it but gets position 0, which
    // validation reports as out of range.
    EXPECT_EQ(sensors[4]->InZoneId, 0);
    EXPECT_EQ(M.Messages(sensors[4], "InZoneId"), std::vector<std::string>{"Значение поля выходит за границы"});

    M.SetInt(sensors[4], "InZoneId", 2);
    EXPECT_EQ(M.Messages(sensors[4], "InZoneId"),
              std::vector<std::string>{"Значение поля должно быть уникальным в пределах выбранной зоны"});
    // Moving one of the four away offers the zone again.
    M.Set(sensors[0], "Zone", TVfcDataAccessorInstance::FromValue(nullptr));
    EXPECT_TRUE(lookup->FindItem(zoneKey));
    EXPECT_EQ(sensors[0]->InZoneId, 0);
    // The 69th sensor cannot be numbered.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(sensors[0], "Id").Get(), 60, 80),
              (std::vector<std::int32_t>{60, 61, 62, 63, 64, 65, 66, 67, 68}));
}

TEST_P(CordaneModel, KeyFobKeysDriveThePanelsOutputs)
{
    auto* fob = M.InTransaction([&] { return TVfhCordaneRemoteControl::Create(M.Client, 1, 131, Panel); });
    std::vector<TVfhCordaneRemoteControlKey*> keys;
    for (auto* key : M.All<TVfhCordaneRemoteControlKey>())
        if (key->Device == fob) keys.push_back(key);
    ASSERT_EQ(keys.size(), 4u);
    TVfhCordaneRemoteControlKey* key = keys.front();
    EXPECT_EQ(key->Action, 0);
    EXPECT_EQ(key->ActionSource, nullptr);

    // The actions alternate between those with an output, 4 and 6, and those without, 5 and 3.
    // Setting one fills in or clears ActionSource, so the key does not keep an output its action
    // has no use for.
    M.SetInt(key, "Action", 4);
    ASSERT_TRUE(key->ActionSource);
    EXPECT_TRUE(key->ActionSource->InheritsFrom(TVfhCordaneOutput::StaticClassInfo()));
    M.SetInt(key, "Action", 5);
    EXPECT_EQ(key->ActionSource, nullptr);
    M.SetInt(key, "Action", 6);
    EXPECT_TRUE(key->ActionSource);
    M.SetInt(key, "Action", 3);
    EXPECT_EQ(key->ActionSource, nullptr);
    EXPECT_EQ(M.Messages(fob), std::vector<std::string>{});

    M.Set(fob, "TypeId", TVfcDataAccessorOrdinal16U::FromValue(130));
    EXPECT_EQ(M.Messages(fob), std::vector<std::string>{"Неизвестный тип брелка"});
}

TEST_P(CordaneModel, UserCodesKeepApartFromTheirDuressCodes)
{
    auto* user = M.InTransaction([&] { return TVfhCordaneUser::Create(M.Client, Panel, 7); });
    EXPECT_EQ(user->Name, "Хозорган 7");
    EXPECT_TRUE(user->AllowArm && user->AllowDisarm && user->AllowBurglaryAlarmCancel && user->AllowFireAlarmCancel);
    EXPECT_FALSE(user->AllowCommandMode);
    EXPECT_EQ(user->GroupsControlType, vfhListOnlyListed);
    EXPECT_EQ(user->OutputsControlType, vfhListNone);
    // An ordinary user starts with groups "only listed" and one link, to group 1; the special
    // users have no links, so the count covers the new user alone.
    ASSERT_EQ(Count<TVfhCordaneUserGroupControl>(), 1u);
    EXPECT_EQ(M.All<TVfhCordaneUserGroupControl>().front()->Group, Group(1));
    // A number no panel has is an ordinary user still, without overflow.
    auto* far = M.InTransaction([&] { return TVfhCordaneUser::Create(M.Client, Panel, -2147483625); });
    // The number lies 23 above the smallest 32-bit integer. Subtracting a bound such as 61 from it
    // would overflow, so a range test must not work that way.
    EXPECT_FALSE(far->AllowCommandMode);
    EXPECT_EQ(far->OutputsControlType, vfhListNone);
    M.InTransaction([&] { M.Client->DeleteInstance(far); });

    // A duress code is the user's code plus one. If the administrator's code is N, then N is
    // refused as used, N + 1 as the administrator's duress code, and N - 1 because its own duress
    // code would be N. An empty Message stands for a code that passes.
    const struct {
        const char* Code;
        const char* Message;
    } cases[] = {
        {"12345", "Введите 6 символов"},
        {"905162", "Пользователь с указанным кодом уже существует"},
        {"905163", "Указанный код уже используется в качестве кода \"под принуждением\" другого пользователя"},
        {"905161", "Для указанного кода невозможно сгенерировать код \"под принуждением\""},
        {"******", ""},
        {"123456", ""},
    };
    // The user's whole list of messages is compared, so a code has to give its one message and no
    // more. The last row is valid and leaves the user clean.
    for (const auto& c : cases) {
        M.Set(user, "Code", TVfcDataAccessorString::FromValue(c.Code));
        const auto messages = M.Messages(user);
        EXPECT_EQ(messages, c.Message[0] ? std::vector<std::string>{c.Message} : std::vector<std::string>{}) << c.Code;
    }

    // An empty code: taken by every user's editor, so that clearing the field
    // never puts the old code back unsaid; named for an ordinary user, whom
    // the panel keeps only with a code (deleting the user is how its access
    // is revoked), accepted for every special user (the administrator's too:
    // clearing it revokes it).
    M.Set(user, "Code", TVfcDataAccessorString::FromValue(""));
    EXPECT_EQ(user->Code, "");
    EXPECT_EQ(M.Messages(user), std::vector<std::string>{SVfhUserCodeMissing});
    EXPECT_EQ(M.Messages(User(62)), std::vector<std::string>{});
    M.Set(User(61), "Code", TVfcDataAccessorString::FromValue(""));
    EXPECT_EQ(M.Messages(User(61)), std::vector<std::string>{});
    for (TObject* u : {static_cast<TObject*>(user), static_cast<TObject*>(User(61))}) {
        std::string error;
        // The editor's check is called directly, apart from the messages: it accepts an empty code
        // even for the ordinary user, whom validation reports.
        M.Editor(u, "Code")->Validate(TVfcDataAccessorString::FromValue(std::string()), error);
        EXPECT_EQ(error, "");
    }

    // The administrator's and the engineer's rights cannot be edited.
    EXPECT_FALSE(M.Editor(User(61), "AllowArm"));
    EXPECT_TRUE(M.Editor(User(62), "AllowArm"));
    // This attribute does have an editor, but with a single choice, so the administrator cannot be
    // limited to some groups.
    auto adminEditor = M.Editor(User(61), "GroupsControlType");
    auto* adminKinds = dynamic_cast<TVfcEditorLookup*>(adminEditor.Get());
    ASSERT_TRUE(adminKinds);
    EXPECT_EQ(adminKinds->GetItemsText(), "Все");

    // "All" makes the list pointless, so the user's link to group 1 is deleted with the change.
    M.SetInt(user, "GroupsControlType", vfhListAll);
    EXPECT_EQ(Count<TVfhCordaneUserGroupControl>(), 0u);
}

} // namespace
} // namespace Vek
