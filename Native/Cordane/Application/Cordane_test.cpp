#include "Native/Cordane/Application/Cordane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/CordaneFixture.h"

namespace Vek {
namespace {

using Testing::TPanelModel;

// Every rule runs through the plain client and through a caching client that
// applies at the end of each transaction, as the device pane's does.
class CordaneModel : public ::testing::TestWithParam<bool> {
public:
    CordaneModel() : M(GetParam())
    {
        Panel = M.InTransaction([&] { return TVfhCordane::Create(M.Client); });
    }

    TVfhCordaneOutput* Output(std::int32_t id) { return M.ById<TVfhCordaneOutput>(id); }
    TVfhCordaneZone* Zone(std::int32_t id) { return M.ById<TVfhCordaneZone>(id); }
    TVfhCordaneGroup* Group(std::int32_t id) { return M.ById<TVfhCordaneGroup>(id); }
    TVfhCordaneUser* User(std::int32_t id) { return M.ById<TVfhCordaneUser>(id); }

    template <class T>
    T* NewModule(std::int32_t id)
    {
        return M.InTransaction([&] { return TVfhCordaneExpansion::Create<T>(M.Client, Panel, id); });
    }
    TVfhCordaneExpansionIstrin* NewWireless(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        auto* module = NewModule<TVfhCordaneExpansionIstrin>(id);
        M.SetInt(module, "UseOption", 1);
        M.SetInt(module, "FirstZoneId", first);
        M.SetInt(module, "LastZoneId", last);
        return module;
    }
    TVfhCordaneZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay)
    {
        return M.InTransaction([&] { return TVfhCordaneZone::Create(M.Client, Group(1), id, type); });
    }
    std::vector<std::int32_t> ZoneIds()
    {
        std::vector<std::int32_t> ids;
        for (auto* zone : M.All<TVfhCordaneZone>()) ids.push_back(zone->Id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    template <class T>
    std::size_t Count()
    {
        return M.All<T>().size();
    }

    TPanelModel M;
    TVfhCordane* Panel = nullptr;
};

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
    const std::map<std::string, std::size_t> expected{
        {"panels", 1}, {"delivery", 1}, {"lines", 1}, {"schedules", 1}, {"groups", 4}, {"outputs", 6},
        {"group reactions", 5}, {"users", 5}, {"user controls", 0}, {"zones", 4}, {"keypads", 1}, {"gsm", 1},
        {"sims", 2}, {"other modules", 0}, {"sensors and fobs", 0}, {"phone numbers", 0},
        {"holidays and linkages", 0}, {"zone and trouble reactions", 0}};
    for (const auto& [name, count] : counts) EXPECT_EQ(count, expected.at(name)) << name;

    struct TOut {
        const char* Name;
        std::uint8_t Type;
        std::uint8_t GroupsKind;
        bool Group1;
    };
    const TOut outputs[] = {{"Реле", 13, 1, true},  {"ОК 1", 8, 1, true},     {"ОК 2", 7, 0, false},
                            {"ОК 3", 13, 1, true},  {"Сирена", 4, 1, true},  {"LED", 13, 1, true}};
    for (std::int32_t id = 1; id <= 6; ++id) {
        TVfhCordaneOutput* output = Output(id);
        ASSERT_TRUE(output) << id;
        const TOut& want = outputs[id - 1];
        EXPECT_EQ(output->Name, want.Name);
        EXPECT_EQ(output->ReactionType, want.Type) << id;
        EXPECT_EQ(output->ReactionGroupsType, want.GroupsKind) << id;
        EXPECT_EQ(output->ReactionZonesType, vfhListAll) << id;
        EXPECT_EQ(output->ReactionTroublesType, vfhListAll) << id;
        const auto reactions = M.All<TVfhCordaneOutputReactionGroup>();
        const bool reacts = std::any_of(reactions.begin(), reactions.end(), [&](auto* r) {
            return r->Output == output && r->Group == Group(1);
        });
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

} // namespace
} // namespace Vek
