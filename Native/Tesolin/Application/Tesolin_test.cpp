// The Tesolin model: the default configuration, the rules of its items and
// radio devices, and the routing of live announcements.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Unicode.h"
#include "Native/Conventional/Application/WirelessImpl.h"
#include "Native/Tesolin/Application/TesolinFixture.h"

namespace Vek::Testing {
namespace {

TEST(TesolinModel, ANewPanelHoldsExactlyTheDefaultConfiguration)
{
    TTesolinModel m;
    TVfhTesolin* p = m.Panel;
    ExpectOwnPanelItems(p);
    EXPECT_EQ(m.Ids<TVfhNativeDeviceItemInput>(p), (std::vector<std::int32_t>{1, 2, 3, 4}));
    std::vector<std::string> relays;
    for (auto* relay : m.All<TVfhNativeDeviceItemRelay>()) relays.push_back(relay->Caption);
    EXPECT_EQ(relays, (std::vector<std::string>{"LED", "BL+ (Сирена)", "COM (Реле)"}));
    std::vector<std::string> users;
    for (auto* user : m.All<TVfhTesolinUser>()) users.push_back(std::to_string(user->Id) + " " + user->Name + " " + user->Code);
    EXPECT_EQ(users, (std::vector<std::string>{"100 Админ. 905162", "101 Админ.2 ", "102 Инженер 719352",
                                               "103 Удалённый ", "104 Система "}));
    EXPECT_EQ(m.Ids<TVfhTesolinGroup>(p), std::vector<std::int32_t>{1});
    std::vector<int> zoneTypes;
    for (auto* zone : m.All<TVfhTesolinZone>()) zoneTypes.push_back(zone->ZoneType);
    EXPECT_EQ(zoneTypes, (std::vector<int>{10, 15, 12, 12}));
    auto* corridor = static_cast<TVfhTesolinZoneAttributesCommon*>(m.Zone(2)->Attributes);
    EXPECT_TRUE(corridor->AllowForcedArm);
    EXPECT_EQ(m.Zone(3)->Input, m.Item<TVfhNativeDeviceItemInput>(p, 3));
    std::vector<int> outputTypes;
    for (auto* output : m.All<TVfhTesolinOutput>()) outputTypes.push_back(output->ReactionType);
    EXPECT_EQ(outputTypes, (std::vector<int>{5, 1, 14}));
    EXPECT_EQ(m.Output(2)->Relay, m.Item<TVfhNativeDeviceItemRelay>(p, 2));
    EXPECT_EQ(p->ArmConfirmationOutput, m.Output(1));
    EXPECT_TRUE(p->CommunicatorGsm->Sim1->Enabled);
    EXPECT_FALSE(p->CommunicatorGsm->Sim2->Enabled);
    EXPECT_EQ(p->EventsDelivery->AlarmProtocol, 2);
    EXPECT_TRUE(m.All<TVfhTesolinExpansion>().empty());
    EXPECT_EQ(m.Messages(), std::vector<std::string>{});
}

TEST(TesolinModel, AReactionTypeKeepsOnlyTheListsItUses)
{
    struct TCase {
        std::uint8_t Type;
        bool Groups, Zones, Troubles;
    };
    for (const TCase c : {TCase{8, true, false, false}, TCase{11, true, true, false}, TCase{7, false, false, true},
                          TCase{14, false, false, false}}) {
        TTesolinModel m;
        auto* output = m.Output(2);
        m.InTransaction([&] {
            auto* client = m.Client;
            output->ReactionGroupsType = output->ReactionZonesType = output->ReactionTroublesType = 1;
            client->AddInstance(std::make_unique<TVfhTesolinOutputReactionGroup>(output, m.Group(1)));
            client->AddInstance(std::make_unique<TVfhTesolinOutputReactionZone>(output, m.Zone(1)));
            client->AddInstance(std::make_unique<TVfhTesolinOutputReactionTrouble>(output, std::uint8_t(3)));
            client->UpdateInstance(output);
        });
        m.SetInt(output, "ReactionType", c.Type);
        EXPECT_EQ(m.All<TVfhTesolinOutputReactionGroup>().size(), c.Groups ? 1u : 0u) << int(c.Type);
        EXPECT_EQ(m.All<TVfhTesolinOutputReactionZone>().size(), c.Zones ? 1u : 0u) << int(c.Type);
        EXPECT_EQ(m.All<TVfhTesolinOutputReactionTrouble>().size(), c.Troubles ? 1u : 0u) << int(c.Type);
    }
}

TEST(TesolinModel, ASensorRelayGivesItsOutputTheRelaysFunction)
{
    struct TCase {
        std::uint16_t Sensor;
        std::int32_t Relay;
        std::uint8_t TypeBefore;
        std::uint16_t SecondsBefore;
        std::uint8_t TypeAfter;
        std::uint16_t SecondsAfter;
    };
    for (const TCase c : {TCase{145, 1, 2, 0, 9, 10}, TCase{145, 1, 2, 15, 9, 15}, TCase{145, 1, 2, 30, 9, 10},
                          TCase{140, 3, 2, 5, 13, 5}, TCase{140, 3, 14, 5, 14, 5}, TCase{140, 1, 2, 5, 2, 5}}) {
        TTesolinModel m;
        auto* sensor = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(1, c.Sensor);
        auto* output = m.InTransaction([&] {
            auto* o = TVfhTesolinOutput::Create(m.Client, m.Panel, 4, {}, c.TypeBefore);
            o->Duration = MakeDuration(c.SecondsBefore, TVfcDurationUnits::Seconds);
            return o;
        });
        m.Set(output, "Relay", TVfcDataAccessorInstance::FromValue(m.Item<TVfhNativeDeviceItemRelay>(sensor, c.Relay)));
        EXPECT_EQ(output->ReactionType, c.TypeAfter) << c.Sensor << "/" << c.Relay;
        EXPECT_EQ(output->Duration.ToInt64(TVfcDurationUnits::Seconds), c.SecondsAfter) << c.Sensor << "/" << c.Relay;
    }
}

// A name read back from an image keeps the blanks its field is padded with:
// an output named as its caption reads once, not "Выход 1    (Выход 1)"; one
// with no name reads as its caption, not " (Выход 1)".
TEST(TesolinModel, AnOutputReadsItsNameOnceWithoutPaddingAndItsCaptionWithoutAName)
{
    TTesolinModel m;
    auto* output = m.Output(1);
    const std::string caption = output->Caption;
    for (const auto& [name, shown] : {std::pair<std::string, std::string>{caption + "   ", caption},
                                      {"", caption},
                                      {"Сирена  ", "Сирена (" + caption + ")"}}) {
        m.Set(output, "Name", TVfcDataAccessorString::FromValue(name));
        EXPECT_EQ(output->ToString(), shown) << "'" << name << "'";
    }
}

TEST(TesolinModel, UserCodesFollowTheCodeRules)
{
    TTesolinModel m;
    auto* user = m.InTransaction([&] { return TVfhTesolinUser::Create(m.Client, m.Panel, 5); });
    EXPECT_EQ(user->Name, "Хозорган 5");
    EXPECT_EQ(user->OutputsControlType, vfhListNone);
    EXPECT_EQ(user->PhoneNumber, nullptr);
    EXPECT_TRUE(HasMessage(m.Messages(user, "Code"), "Введите 6 символов"));  // neither code nor card
    m.Set(user, "Code", WirelessText("1234"));
    EXPECT_TRUE(HasMessage(m.Messages(user, "Code"), "Введите 6 символов"));
    m.Set(user, "Code", WirelessText("905162"));
    EXPECT_TRUE(HasMessage(m.Messages(user, "Code"), "Код пользователя должен быть уникальным"));
    m.Set(user, "Code", WirelessText(""));
    m.Set(user, "CardCode", WirelessText("00ab12"));
    EXPECT_TRUE(m.Messages(user, "Code").empty());
    auto* other = m.InTransaction([&] { return TVfhTesolinUser::Create(m.Client, m.Panel, 3); });
    EXPECT_NE(other->PhoneNumber, nullptr);
    m.Set(other, "CardCode", WirelessText("00AB12"));
    EXPECT_TRUE(HasMessage(m.Messages(other, "CardCode"), "Пользователь с указанным кодом карточки уже существует"));
    // The second administrator needs no code; the device's codes are six digits.
    EXPECT_TRUE(m.Messages(m.User(101)).empty());
}

TEST(TesolinModel, SettingsTheDeviceCannotHoldFailValidation)
{
    TTesolinModel m;
    auto seconds = [](std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); };
    auto minutes = [](std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Minutes); };
    m.Set(m.Panel, "RemoteUserCode", WirelessText("1234"));
    EXPECT_TRUE(HasMessage(m.Messages(m.Panel, "RemoteUserCode"), "Введите 6 символов"));
    m.Set(m.Panel, "RemoteUserCode", WirelessText("123456"));
    EXPECT_TRUE(m.Messages(m.Panel, "RemoteUserCode").empty());
    struct TCase {
        const char* Attribute;
        TVfcDuration Value;
        bool Valid;
    };
    for (const TCase& c : {TCase{"TestAlarmTimeout", seconds(255), true}, TCase{"TestAlarmTimeout", minutes(5), false},
                           TCase{"TestPeriodGsm", minutes(5999), true}}) {
        m.InTransaction([&] {
            m.Panel->TestAlarmTimeout = seconds(30);
            if (std::string(c.Attribute) == "TestAlarmTimeout") m.Panel->TestAlarmTimeout = c.Value;
            else m.Panel->TestPeriodGsm = c.Value;
            m.Client->UpdateInstance(m.Panel);
        });
        EXPECT_EQ(m.Messages(m.Panel, c.Attribute).empty(), c.Valid) << c.Attribute;
    }
    auto* gsm = m.Panel->CommunicatorGsm;
    for (const auto& [value, valid] : {std::pair{seconds(65535), true}, std::pair{minutes(5999), false}}) {
        m.InTransaction([&, &value = value] {
            gsm->TestPeriodGprs = value;
            m.Client->UpdateInstance(gsm);
        });
        EXPECT_EQ(m.Messages(gsm, "TestPeriodGprs").empty(), valid);
    }
}

TEST(TesolinModel, RadioAddressesNameTheirDeviceClass)
{
    const TRadioAddressCase cases[] = {
        {{0, 8, 0x92, 1, 2, 3}, &TVfhTesolinExpansionKeyboardCorvand::StaticClassInfo(), 146},
        {{0, 8, 0x8F, 1, 2, 3}, &TVfhTesolinExpansionKeyboardMildrew::StaticClassInfo(), 143},
        {{0, 8, 0x8C, 1, 2, 3}, &TVfhTesolinExpansionSensorWireless::StaticClassInfo(), 140},
        {{0, 8, 0x3F, 1, 2, 3}, &TVfhTesolinExpansionPendant::StaticClassInfo(), 63},
        {{0, 8, 0x9A, 1, 2, 3}, &TVfhTesolinExpansionQuilmet::StaticClassInfo(), 154},
        {{0, 8, 0x01, 1, 2, 3}, nullptr, 1},
        {{0, 9, 0x92, 1, 2, 3}, nullptr, 0},
    };
    ExpectRadioAddressClasses(&GetTesolinExpansionClass, cases);
}

using TesolinAnnouncements = TWirelessModelTest<TTesolinModel>;

TEST_F(TesolinAnnouncements, OnlyARegisteringPanelMakesTheAnnouncedDevice)
{
    M.Announce({0, 8, 0x8B, 1, 2, 3}, {M.Tamper()});
    EXPECT_TRUE(M.All<TVfhTesolinExpansion>().empty());

    M.Registering(true);
    M.NewExpansion<TVfhTesolinExpansionTransmitterTavrik>(1);
    M.Announce({0, 8, 0x8B, 1, 2, 3}, {M.Tamper()});
    auto* made = M.ById<TVfhTesolinExpansionTransmitterTavrik>(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Master, M.Panel);
    EXPECT_EQ(made->Serial, "00:08:8B:01:02:03");
    EXPECT_EQ(made->TypeId, 139);
    EXPECT_EQ(made->Caption, "Tavrik №2");
    EXPECT_TRUE(made->Tamper->HasState(vfhStateTamperViolated));

    // A known serial gets its states only, registering or not.
    M.Registering(false);
    M.InTransaction([&] { made->Tamper->ResetStates(M.Client); });
    M.Announce({0, 8, 0x8B, 1, 2, 3}, {M.Tamper()});
    EXPECT_EQ(M.All<TVfhTesolinExpansionTransmitterTavrik>().size(), 2u);
    EXPECT_TRUE(made->Tamper->HasState(vfhStateTamperViolated));

    // Other addresses and kinds with every number taken make nothing.
    M.Registering(true);
    M.Announce({0, 9, 0x8B, 1, 2, 4});
    for (std::int32_t id = 3; id <= 8; ++id) M.NewExpansion<TVfhTesolinExpansionTransmitterTavrik>(id);
    M.Announce({0, 8, 0x8B, 1, 2, 5});
    EXPECT_EQ(M.All<TVfhTesolinExpansionTransmitterTavrik>().size(), 8u);
}

TEST_F(TesolinAnnouncements, ANewSensorBindsItsInputToAFreeZone)
{
    struct TCase {
        std::vector<std::int32_t> Zones;  // besides 1 to 4, bound elsewhere
        std::vector<std::int32_t> Free;
        std::int32_t Bound;
    };
    for (const TCase& c : {TCase{{5, 6}, {1, 2, 3, 4, 6}, 6}, TCase{{}, {2, 3}, 3}, TCase{{}, {}, 0}}) {
        TTesolinModel m;
        m.InTransaction([&] {
            for (std::int32_t id : c.Zones) TVfhTesolinZone::Create(m.Client, m.Group(1), id, 12);
            for (auto* zone : m.All<TVfhTesolinZone>()) {
                const bool free = std::find(c.Free.begin(), c.Free.end(), zone->Id) != c.Free.end();
                zone->Input = free ? nullptr : m.Item<TVfhNativeDeviceItemInput>(m.Panel, 1);
            }
        });
        m.Registering(true);
        m.Announce({0, 8, 0x8C, 4, 5, 6});
        auto* sensor = m.ById<TVfhTesolinExpansionSensorWireless>(1);
        ASSERT_NE(sensor, nullptr);
        std::vector<std::string> relays;
        for (auto* relay : m.All<TVfhNativeDeviceItemRelay>())
            if (relay->Device == sensor) relays.push_back(relay->Caption);
        EXPECT_EQ(relays, (std::vector<std::string>{"Реле 1", "Реле 2", "Клапан"}));
        EXPECT_EQ(m.Ids<TVfhNativeDeviceItemInput>(sensor), std::vector<std::int32_t>{1});
        EXPECT_EQ(sensor->Serial, "00:08:8C:04:05:06");
        std::int32_t bound = 0;
        for (auto* zone : m.All<TVfhTesolinZone>())
            if (zone->Input && zone->Input->Device == sensor) bound = zone->Id;
        EXPECT_EQ(bound, c.Bound);
    }
}

TEST_F(TesolinAnnouncements, AnAnnouncedSensorKeepsItsTypeAndAddressWithOneInputAndItsTypesRelays)
{
    M.Registering(true);
    std::uint8_t last = 0;
    for (const TVfhWirelessTypeCode& code : TVfhTesolinTraits::TypeCodes) {
        if (code.Kind != TVfhWirelessKind::Sensor) continue;
        M.Announce({0, 8, std::uint8_t(code.Code), 7, 7, ++last});
        auto* sensor = M.ById<TVfhTesolinExpansionSensorWireless>(last);
        ASSERT_NE(sensor, nullptr) << code.Code;
        // The device keeps the type and address it announced, which its
        // type editor offers: nothing asks the technician to change it.
        EXPECT_EQ(sensor->TypeId, code.Code);
        char serial[32];
        std::snprintf(serial, sizeof serial, "00:08:%02X:07:07:%02X", unsigned(code.Code), unsigned(last));
        EXPECT_EQ(sensor->Serial, serial);
        EXPECT_EQ(M.Messages(sensor, "TypeId"), std::vector<std::string>{}) << code.Code;
        EXPECT_EQ(M.Ids<TVfhNativeDeviceItemInput>(sensor), std::vector<std::int32_t>{1}) << code.Code;
        std::size_t relays = 0;
        for (auto* relay : M.All<TVfhNativeDeviceItemRelay>()) relays += relay->Device == sensor;
        EXPECT_EQ(relays, code.Code == 140 ? 3u : code.Code == 145 ? 1u : 0u) << code.Code;
    }
}

TEST(TesolinModel, KeyFobButtonsFollowTheirActionAndThePressedOne)
{
    TTesolinModel m;
    auto* fob = m.NewExpansion<TVfhTesolinExpansionPendant>(1, 131);
    auto* first = m.Item<TVfhTesolinExpansionPendantButton>(fob, 1);
    auto* second = m.Item<TVfhTesolinExpansionPendantButton>(fob, 2);
    EXPECT_EQ(first->ActionSource, m.Group(1));
    EXPECT_EQ(m.Item<TVfhTesolinExpansionPendantButton>(fob, 3)->Action, 0);
    struct TCase {
        std::uint8_t Action;
        TVfhNativeDeviceItem* Source;
    };
    for (const TCase c : {TCase{4, m.Output(1)}, TCase{3, nullptr}, TCase{1, m.Group(1)}, TCase{2, m.Group(1)},
                          TCase{9, nullptr}}) {
        m.SetInt(first, "Action", c.Action);
        EXPECT_EQ(first->ActionSource, c.Source) << int(c.Action);
    }

    auto press = [&](TVfhTesolinExpansionPendantButton* button) {
        TVfhNativeMcSourceState state;
        state.Init(15, std::uint32_t(button->Id - 1));
        state.Flags |= TVfhNativeMcSourceState::HasStates;
        state.SetState(30, true);  // the report's pressed bit
        m.InTransaction([&] { fob->ApplySourceState(m.Client, state); });
    };
    press(first);
    EXPECT_EQ(fob->PressedButton, first);
    press(second);
    EXPECT_EQ(fob->PressedButton, second);
    EXPECT_TRUE(first->HasState(vfhStateTurnedOff));
    EXPECT_FALSE(first->HasState(vfhStateButtonPressed));
    m.InTransaction([&] { m.Panel->ResetStates(m.Client); });
    EXPECT_EQ(fob->PressedButton, nullptr);
    // Only type 131 is a fob the panel knows.
    auto* unknown = m.NewExpansion<TVfhTesolinExpansionPendant>(2, 63);
    EXPECT_TRUE(HasMessage(m.Messages(unknown, "TypeId"), "Неизвестный тип брелка"));
    EXPECT_TRUE(m.Messages(fob, "TypeId").empty());
}

// The pane's client validates at every apply what changed and what a rule
// ties to it: the classes a configuration holds many of are asked again only
// when they, or what their rules look at, changed.
int Validated = 0;
void CountValidation(TObject*, TObject*, std::string&) { ++Validated; }

TEST(TesolinModel, AnEditValidatesWhatItTouchesAndEveryInstanceItsRulesTieToIt)
{
    TTesolinModel m(true);
    static_cast<TVfcStorageCachingClient*>(m.Client)->ValidateAll = true;
    auto count = [&](const ClassInfo& cls) {
        TVfcMetadataClass* c = m.Client->Catalogue().GetMetadataByInstanceClass(&cls);
        TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Caption"), *c,
                                                TVfcAttributeValidationEvent::FromFunction<&CountValidation>());
    };
    for (const ClassInfo* cls : {&TVfhTesolinZone::StaticClassInfo(), &TVfhTesolinUser::StaticClassInfo(),
                                 &TVfhTesolinExpansionPendant::StaticClassInfo(), &TVfhTesolinGroup::StaticClassInfo()})
        count(*cls);
    auto zone = [&](std::int32_t id) {
        return m.InTransaction([&] { return TVfhTesolinZone::Create(m.Client, m.Group(1), id, 10, "Зона"); });
    };
    auto user = [&](std::int32_t id, const char* code) {
        auto* made = m.InTransaction([&] { return TVfhTesolinUser::Create(m.Client, m.Panel, id); });
        m.Set(made, "Code", WirelessText(code));
        return made;
    };
    TVfhTesolinZone* zones[] = {zone(20), zone(21), zone(22)};
    TVfhTesolinUser* users[] = {user(5, "271828"), user(6, "314159"), user(7, "161803")};
    auto* sensor = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(5, 132);
    auto* input = m.Item<TVfhNativeDeviceItemInput>(sensor, 1);
    ASSERT_NE(input, nullptr);
    m.InTransaction([&] {
        for (TVfhTesolinZone* z : zones)
            if (z->Input == input) z->SetInput(m.Client, nullptr);
        zones[0]->SetInput(m.Client, input);
    });
    TVfhTesolinExpansionPendant* fobs[] = {m.NewExpansion<TVfhTesolinExpansionPendant>(1, 131),
                                           m.NewExpansion<TVfhTesolinExpansionPendant>(2, 131)};
    TVfhTesolinGroup* groups[] = {
        m.InTransaction([&] { return TVfhTesolinGroup::Create(m.Client, m.Panel, 2, "Подвал"); }),
        m.InTransaction([&] { return TVfhTesolinGroup::Create(m.Client, m.Panel, 3, "Чердак"); })};

    // A caption typed into one of many is validated for that one alone (a
    // radio device's would ask the zones again: their rules read the devices).
    for (TObject* edited : {static_cast<TObject*>(zones[1]), static_cast<TObject*>(users[1])}) {
        Validated = 0;
        m.Set(edited, "Caption", WirelessText("Прихожая"));
        EXPECT_EQ(Validated, 1) << edited->ClassName();
    }
    // A name no other rule of a zone's or a user's reads asks none of those
    // again; the panel's code-page rule, which reads every name, follows it.
    for (TObject* edited : {static_cast<TObject*>(zones[1]), static_cast<TObject*>(users[1])}) {
        Validated = 0;
        m.Set(edited, "Name", WirelessText("Café"));
        EXPECT_EQ(Validated, 0) << edited->ClassName();
        const auto messages = m.Messages(m.Panel, "CodePage");
        ASSERT_EQ(messages.size(), 1u) << edited->ClassName();
        EXPECT_NE(messages[0].find("\"Café\""), std::string::npos) << messages[0];
        m.Set(edited, "Name", WirelessText("Кафе"));
        EXPECT_TRUE(m.Messages(m.Panel, "CodePage").empty()) << edited->ClassName();
    }

    // Each kind of rule that looks at other instances: the second instance
    // takes what the first holds, and both are told; the first lets go of
    // it, and the second's message goes with the first's change alone.
    struct TCase {
        const char* Rule;
        TObject* First;
        TObject* Second;
        const char* Attribute;
        std::function<void()> Take;
        std::function<void()> LetGo;
    };
    const TCase cases[] = {
        {"a zone's number", zones[0], zones[1], "Id", [&] { m.SetInt(zones[1], "Id", 20); },
         [&] { m.SetInt(zones[0], "Id", 23); }},
        // The renamed holder's own change asks its name's rule alone; what
        // the other takes or leaves in the same edit asks it whole.
        {"a zone's number taken and left while its holder is renamed", zones[0], zones[1], "Id",
         [&] {
             m.InTransaction([&] {
                 m.Set(zones[0], "Name", WirelessText("Тамбур"));
                 m.SetInt(zones[1], "Id", 23);
             });
             m.Set(zones[0], "Name", WirelessText("Холл"));
         },
         [&] {
             m.InTransaction([&] {
                 m.Set(zones[0], "Name", WirelessText("Вход"));
                 m.SetInt(zones[1], "Id", 21);
             });
         }},
        {"the input a zone takes", zones[0], zones[2], "Input",
         [&] { m.InTransaction([&] { zones[2]->SetInput(m.Client, input); }); },
         [&] { m.InTransaction([&] { zones[0]->SetInput(m.Client, nullptr); }); }},
        {"a user's code", users[0], users[1], "Code", [&] { m.Set(users[1], "Code", WirelessText("271828")); },
         [&] { m.Set(users[0], "Code", WirelessText("141421")); }},
        {"a user's card", users[0], users[2], "CardCode",
         [&] {
             m.Set(users[0], "CardCode", WirelessText("00AB12CD34"));
             m.Set(users[2], "CardCode", WirelessText("00AB12CD34"));
         },
         [&] { m.Set(users[0], "CardCode", WirelessText("")); }},
        {"a radio device's number of its kind", fobs[0], fobs[1], "Id", [&] { m.SetInt(fobs[1], "Id", 1); },
         [&] { m.SetInt(fobs[0], "Id", 3); }},
        {"a group's number", groups[0], groups[1], "Id", [&] { m.SetInt(groups[1], "Id", 2); },
         [&] { m.SetInt(groups[0], "Id", 4); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Rule);
        ASSERT_TRUE(m.Messages(c.First, c.Attribute).empty());
        ASSERT_TRUE(m.Messages(c.Second, c.Attribute).empty());
        c.Take();
        EXPECT_FALSE(m.Messages(c.First, c.Attribute).empty());
        EXPECT_FALSE(m.Messages(c.Second, c.Attribute).empty());
        c.LetGo();
        EXPECT_TRUE(m.Messages(c.Second, c.Attribute).empty());
        EXPECT_TRUE(m.Messages(c.First, c.Attribute).empty());
    }
}

// The code-page rule looks each name's characters up among the page's: it
// answers as the page's encoding does, for every character up to past the
// last any page holds (U+2122) and for bytes that are no UTF-8.
TEST(TesolinModel, TheCodePageRuleHoldsANameAsThePageEncodesIt)
{
    const char* odd[] = {"\x80", "\xC3", "Zon\xD0", "\xE2\x82", "\xC0\xAE", "\xE0\x80\xAE",
                         "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\x1F", "\x7F", "Zo\xD0 e", "Зона \xD0"};
    for (int page : {1250, 1251, 1252, 866}) {
        SCOPED_TRACE(page);
        std::size_t held = 0;
        for (char32_t point = 1; point < 0x2200; ++point) {
            std::string name = "Zone ";
            AppendUtf8(name, point);
            name += "1";
            const bool expected = TVfhEditorCodePageText::NotHeld(name, page).empty();
            ASSERT_EQ(VfhWireless::PageHolds(name, page), expected) << "U+" << std::hex << std::uint32_t(point);
            held += expected;
        }
        EXPECT_GT(held, 200u) << "printable ASCII and the page's upper half";
        for (const char* text : odd)
            EXPECT_EQ(VfhWireless::PageHolds(text, page), TVfhEditorCodePageText::NotHeld(text, page).empty()) << text;
    }
}

TEST(TesolinModel, DevicesAreNumberedPerKindAndPanel)
{
    TTesolinModel m;
    auto* corvand = m.NewExpansion<TVfhTesolinExpansionKeyboardCorvand>(1);
    auto* mildrew = m.NewExpansion<TVfhTesolinExpansionKeyboardMildrew>(2);
    auto admitted = TPanelModel::Admitted(m.Editor(mildrew, "Id").Get(), 0, 20);
    EXPECT_EQ(admitted.front(), 2);
    EXPECT_EQ(std::count(admitted.begin(), admitted.end(), 1), 0);
    EXPECT_EQ(admitted.back(), 16);
    // Outputs 1-3 stay with the panel's relays; the others take the numbers after them.
    EXPECT_FALSE(m.Editor(m.Output(3), "Id"));
    auto* fourth = m.InTransaction([&] { return TVfhTesolinOutput::Create(m.Client, m.Panel, 4, {}, 2); });
    auto outputs = TPanelModel::Admitted(m.Editor(fourth, "Id").Get(), 0, 40);
    EXPECT_EQ(outputs.size(), 32u);
    EXPECT_EQ(outputs.front(), 4);
    EXPECT_EQ(outputs.back(), 35);
    // Renumbering follows a default caption and keeps one the user gave.
    m.SetInt(corvand, "Id", 3);
    EXPECT_EQ(corvand->Caption, "Corvand №3");
    m.Set(mildrew, "Caption", WirelessText("Прихожая"));
    m.SetInt(mildrew, "Id", 4);
    EXPECT_EQ(mildrew->Caption, "Прихожая");
    // Keypad groups go with "Все" and "Исключить все" only.
    m.InTransaction([&] {
        corvand->SetGroupsAssignmentType(m.Client, vfhListOnlyListed);
        m.Client->AddInstance(std::make_unique<TVfhTesolinExpansionKeyboardGroup>(corvand, m.Group(1)));
    });
    m.SetInt(corvand, "GroupsAssignmentType", vfhListAllButListed);
    EXPECT_EQ(m.All<TVfhTesolinExpansionKeyboardGroup>().size(), 1u);
    m.SetInt(corvand, "GroupsAssignmentType", vfhListAll);
    EXPECT_TRUE(m.All<TVfhTesolinExpansionKeyboardGroup>().empty());
    // A sensor of another type gets that type's items.
    auto* sensor = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(1, 140);
    m.InTransaction([&] { sensor->SetTypeId(m.Client, 141); });
    EXPECT_EQ(m.Ids<TVfhNativeDeviceItemRelay>(sensor), std::vector<std::int32_t>{});
    EXPECT_EQ(m.Ids<TVfhNativeDeviceItemInput>(sensor), std::vector<std::int32_t>{1});
}

TEST(TesolinModel, RenumberedUsersHoldThePhoneThePanelHolds)
{
    TTesolinModel m;
    ExpectRenumberedUsersHoldThePhoneThePanelHolds(m);
}

// The image ties outputs 1-3 to the panel's relays 1-3 and zones 1-4 to its
// inputs 1-4: those keep their numbers, no other output or zone takes their
// numbers, relays or inputs, and the special users 100-104 keep theirs.
TEST(TesolinModel, TheSlotsTiedToThePanelStayPut)
{
    TTesolinModel m;
    ExpectRadioPanelFixedValues(m, m.NewExpansion<TVfhTesolinExpansionSensorWireless>(1, 140));

    TVfhTesolin* p = m.Panel;
    auto* fourth = m.InTransaction([&] { return TVfhTesolinOutput::Create(m.Client, p, 4, {}, 2); });
    for (std::int32_t id = 1; id <= 3; ++id) EXPECT_FALSE(m.Editor(m.Output(id), "Id")) << id;
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(fourth, "Id").Get(), 0, 10).front(), 4);
    auto* relay1 = m.Item<TVfhNativeDeviceItemRelay>(p, 1);
    m.Set(m.Output(1), "Relay", TVfcDataAccessorInstance::FromValue(static_cast<TObject*>(nullptr)));
    auto accepts = [&](TObject* owner, const char* attribute, TObject* item) {
        auto editor = m.Editor(owner, attribute);
        auto* lookup = dynamic_cast<TVfcEditorLookupInstanceMonitored*>(editor.Get());
        return lookup && lookup->AcceptInstance(item);
    };
    // Output 4 switched off would read back as none: it is deleted instead.
    auto offers = [&](TObject* output, std::uint64_t type) {
        auto editor = m.Editor(output, "ReactionType");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup && lookup->FindItem(type) != nullptr;
    };
    EXPECT_TRUE(offers(m.Output(3), 14));
    EXPECT_FALSE(offers(fourth, 14));
    EXPECT_TRUE(offers(fourth, 2));
    auto* valve = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(2, 140);
    m.Set(fourth, "Relay", TVfcDataAccessorInstance::FromValue(m.Item<TVfhNativeDeviceItemRelay>(valve, 3)));
    EXPECT_FALSE(offers(fourth, 14));
    EXPECT_TRUE(offers(fourth, 13));
    m.Set(fourth, "Relay", TVfcDataAccessorInstance::FromValue(static_cast<TObject*>(nullptr)));
    EXPECT_FALSE(accepts(fourth, "Relay", relay1)) << "the siren's relay is output 1's";
    EXPECT_FALSE(accepts(m.Output(2), "Relay", relay1));
    EXPECT_TRUE(accepts(m.Output(1), "Relay", relay1));

    for (std::int32_t id = 1; id <= 4; ++id) EXPECT_FALSE(m.Editor(m.Zone(id), "Id")) << id;
    auto* input1 = m.Item<TVfhNativeDeviceItemInput>(p, 1);
    m.Set(m.Zone(1), "Input", TVfcDataAccessorInstance::FromValue(static_cast<TObject*>(nullptr)));
    EXPECT_FALSE(accepts(m.Zone(2), "Input", input1));
    EXPECT_TRUE(accepts(m.Zone(1), "Input", input1));
    // Zones 1-4 have their input or a radio sensor's (the panel reads its
    // own back where none was written); another zone may have none. Their
    // numbers go to no other zone, even once deleted.
    auto emptyText = [&](TObject* zone) {
        auto editor = m.Editor(zone, "Input");
        auto* lookup = dynamic_cast<TVfcEditorLookupInstanceMonitored*>(editor.Get());
        return lookup ? lookup->EmptyText() : std::string("no lookup");
    };
    auto* fifth = m.InTransaction([&] { return TVfhTesolinZone::Create(m.Client, m.Group(1), 5, 12); });
    for (std::int32_t id = 1; id <= 4; ++id) EXPECT_EQ(emptyText(m.Zone(id)), "") << id;
    EXPECT_EQ(emptyText(fifth), "<Пусто>");
    m.InTransaction([&] { m.Client->DeleteInstance(m.Zone(2)); });
    const auto numbers = TPanelModel::Admitted(m.Editor(fifth, "Id").Get(), 0, 10);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 5);
}

// A zone of the panel's inputs bound to a radio sensor has the panel's
// input again when the sensor goes or takes another type (whose input is a
// new one): the panel ties that input to the zone whatever the model says.
TEST(TesolinModel, AZoneOfThePanelsInputsLeftByItsSensorHasThePanelsInputAgain)
{
    TTesolinModel m;
    auto* first = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(1, 132);
    auto* second = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(2, 132);
    auto* seventh = m.InTransaction([&] { return TVfhTesolinZone::Create(m.Client, m.Group(1), 7, 12); });
    m.InTransaction([&] {
        m.Zone(2)->SetInput(m.Client, m.Item<TVfhNativeDeviceItemInput>(first, 1));
        m.Zone(3)->SetInput(m.Client, m.Item<TVfhNativeDeviceItemInput>(second, 1));
        seventh->SetInput(m.Client, nullptr);
    });
    m.InTransaction([&] { m.Client->DeleteInstance(first); });
    EXPECT_EQ(m.Zone(2)->Input, m.Item<TVfhNativeDeviceItemInput>(m.Panel, 2));
    m.InTransaction([&] { second->SetTypeId(m.Client, 133); });
    EXPECT_EQ(m.Zone(3)->Input, m.Item<TVfhNativeDeviceItemInput>(m.Panel, 3));
    // Another zone may be without an input.
    EXPECT_EQ(seventh->Input, nullptr);
}

// A radio sensor's zone is tied to its sensor through the sensor's own byte,
// which names any zone: it takes a free number of the panel's inputs as any
// other, and keeps no fixed one there; a zone of no sensor takes none of
// them.
TEST(TesolinModel, ARadioSensorsZoneTakesAFreeNumberOfThePanelsInputs)
{
    TTesolinModel m;
    auto* sensor = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(1, 132);
    auto* seventh = m.InTransaction([&] { return TVfhTesolinZone::Create(m.Client, m.Group(1), 7, 12); });
    auto* eighth = m.InTransaction([&] { return TVfhTesolinZone::Create(m.Client, m.Group(1), 8, 12); });
    m.InTransaction([&] {
        seventh->SetInput(m.Client, m.Item<TVfhNativeDeviceItemInput>(sensor, 1));
        m.Client->DeleteInstance(m.Zone(2));
    });
    const auto numbers = TPanelModel::Admitted(m.Editor(seventh, "Id").Get(), 0, 10);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 2);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3), 0) << "zone 3 holds it";
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(eighth, "Id").Get(), 0, 10).front(), 5) << "no sensor: none of 1-4";

    m.Set(seventh, "Id", TVfcDataAccessorOrdinal32S::FromValue(2));
    ASSERT_EQ(seventh->Id, 2);
    EXPECT_EQ(seventh->Input, m.Item<TVfhNativeDeviceItemInput>(sensor, 1));
    // Bound to the sensor, zone 2 moves again; zone 3 of the panel's input
    // keeps its number.
    EXPECT_TRUE(m.Editor(seventh, "Id"));
    EXPECT_FALSE(m.Editor(m.Zone(3), "Id"));
}

// A blank panel's read leaves every special user without a code.
TEST(TesolinModel, SpecialUsersMayHaveNoCode)
{
    TTesolinModel m;
    ExpectSpecialUsersMayHaveNoCode(m);
}

} // namespace
} // namespace Vek::Testing
