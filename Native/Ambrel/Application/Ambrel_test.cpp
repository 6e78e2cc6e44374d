/*
 * Builds a panel in an in-memory model, edits it the way the editors would, and checks the stored
 * values, the validation messages and the choices offered. The fixture creates the panel in its
 * constructor. The tests then add modules, zones, users, key fobs and sensors, set attributes
 * through M, and read the effects back from the same objects. Many checks depend on side effects
 * of an earlier set, so the order of statements within a test matters. Objects are held as raw
 * pointers, and a pointer must not be used once its instance has been deleted through the client.
 */
#include "Native/Ambrel/Application/Ambrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Ambrel/Application/AmbrelFixture.h"

namespace Vek {
namespace {

using Testing::TPanelModel;

// Every rule runs through the plain client and through a caching client that
// applies at the end of each transaction, as the device pane's does.
class AmbrelModel : public ::testing::TestWithParam<bool> {
public:
    // The comma expression makes RegisterAmbrelModel run before M is constructed, and only then
    // passes on the test parameter as the caching flag. Moving the call into the constructor body
    // would run it after M already exists.
    AmbrelModel() : M((RegisterAmbrelModel(), GetParam()), &RegisterAmbrelMetadata)
    {
        // Creation goes through a transaction because the caching client applies its changes when
        // one ends, and the lookups by id in the tests come after that.
        Panel = M.InTransaction([&] { return TVfhAmbrel::Create(M.Client); });
    }

    // These four look an object up by its number. The tests mostly dereference the result without
    // checking it, so ask only for numbers that exist at that point.
    TVfhAmbrelOutput* Output(std::int32_t id) { return M.ById<TVfhAmbrelOutput>(id); }
    TVfhAmbrelZone* Zone(std::int32_t id) { return M.ById<TVfhAmbrelZone>(id); }
    TVfhAmbrelGroup* Group(std::int32_t id) { return M.ById<TVfhAmbrelGroup>(id); }
    TVfhAmbrelUser* User(std::int32_t id) { return M.ById<TVfhAmbrelUser>(id); }

    // T cannot be deduced from the arguments, so callers name the module class. The module joins
    // the fixture's panel under the given number.
    template <class T>
    T* NewModule(std::int32_t id)
    {
        return Testing::NewAmbrelModule<T>(M, Panel, id);
    }
    // Puts the zone in group 1 and names no device. That lets tests read Device afterwards to see
    // which module took the number.
    TVfhAmbrelZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay)
    {
        return Testing::NewAmbrelZone(M, Group(1), id, type);
    }
    template <class T>
    std::size_t Count()
    {
        return M.All<T>().size();
    }
    // The search runs from 1 to high, so a result says nothing about numbers above high. Choose a
    // bound past the last expected number: 20 is enough to show that 3 to 10 ends at 10.
    std::vector<std::int32_t> Admitted(TObject* instance, const char* attribute, std::int32_t high = 300)
    {
        return TPanelModel::Admitted(M.Editor(instance, attribute).Get(), 1, high);
    }
    std::string Offered(TObject* instance, const char* attribute)
    {
        auto editor = M.Editor(instance, attribute);
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup ? lookup->GetItemsText() : "<none>";
    }

    // Declared before Panel, so M is ready before the constructor body creates the panel in it.
    TPanelModel M;
    TVfhAmbrel* Panel = nullptr;
};

// The second argument turns the flag into a readable test name suffix, so a failure shows which
// client it came from.
INSTANTIATE_TEST_SUITE_P(Clients, AmbrelModel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Caching" : "Plain"; });

TEST_P(AmbrelModel, ANewPanelHoldsExactlyTheDefaultConfiguration)
{
    EXPECT_EQ(Panel->TypeId, 97);
    // An assertion that stops the test, because the next lines dereference Bridge.
    ASSERT_TRUE(Panel->EventsDelivery && Panel->Bridge);
    EXPECT_EQ(Panel->Bridge->Protocol, 1);
    EXPECT_EQ(Panel->Bridge->Handshake, MakeDuration(10, TVfcDurationUnits::Seconds));
    EXPECT_FALSE(Panel->ButtonFireEnabled || Panel->ButtonPanicEnabled || Panel->SystemAccountOnly);
    EXPECT_TRUE(Panel->SystemEventCounterEnabled);
    EXPECT_EQ(Panel->InputSensivity, 0);
    EXPECT_EQ(Panel->PowerCheckMode, 1);
    EXPECT_EQ(Panel->KeyboardAlarmSoundDuration.ToInt64(TVfcDurationUnits::Seconds), 0);

    // The counts are compared as one map, so a failure prints them together. The "other" entry
    // adds up the classes a new panel must not contain; sizes cannot be negative, so a sum of 0
    // means that each of them is absent.
    const std::map<std::string, std::size_t> counts{
        {"groups", Count<TVfhAmbrelGroup>()},
        {"outputs", Count<TVfhAmbrelOutput>()},
        {"group reactions", Count<TVfhAmbrelOutputReactionGroup>()},
        {"users", Count<TVfhAmbrelUser>()},
        {"zones", Count<TVfhAmbrelZone>()},
        {"bridges", Count<TVfhAmbrelBridge>()},
        {"gsm", Count<TVfhAmbrelExpansionNorvath>()},
        {"other", Count<TVfhAmbrelExpansionJorral>() + Count<TVfhAmbrelExpansionLormand>() +
                      Count<TVfhAmbrelExpansionIstrin>() + Count<TVfhAmbrelExpansionMirvane>() +
                      Count<TVfhAmbrelExpansionPardel>() + Count<TVfhAmbrelExpansionKalvet>() +
                      Count<TVfhAmbrelSensor>() + Count<TVfhAmbrelRemoteControl>() +
                      Count<TVfhAmbrelPhoneNumberCallback>() + Count<TVfhAmbrelPhoneNumberGsm>() +
                      Count<TVfhAmbrelPhoneNumberSms>() + Count<TVfhAmbrelGroupsLinkage>() +
                      Count<TVfhAmbrelOutputReactionZone>() + Count<TVfhAmbrelOutputReactionTrouble>() +
                      Count<TVfhAmbrelUserGroupControl>() + Count<TVfhAmbrelUserOutputControl>()},
    };
    EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"groups", 2},
                                                           {"outputs", 2},
                                                           {"group reactions", 2},
                                                           {"users", 5},
                                                           {"zones", 2},
                                                           {"bridges", 1},
                                                           {"gsm", 1},
                                                           {"other", 0}}));

    // A flat copy of the user fields under test. The defaulted equality is what lets two vectors
    // of it be compared in a single check.
    struct TUser {
        std::string Name, Code;
        bool Rights;
        int Lists;
        bool operator==(const TUser&) const = default;
    };
    std::vector<TUser> users;
    // Rights is true only when both permissions are set. Lists packs two list kinds into one
    // number, groups in the tens and outputs in the units, so 33 for user 19 means that both are
    // 3.
    for (std::int32_t id = 17; id <= 21; ++id)
        users.push_back({User(id)->Name, User(id)->Code, User(id)->AllowArm && User(id)->AllowRCOutputManagement,
                         User(id)->GroupsControlType * 10 + User(id)->OutputsControlType});
    EXPECT_EQ(users, (std::vector<TUser>{{"Админ.", "905162", true, 0},
                                         {"Админ.2", "", true, 0},
                                         {"Инженер", "316284", false, 33},
                                         {"Удалённый", "", false, 0},
                                         {"Система", "", false, 0}}));

    // The zone type decides the class of the attributes object: type 11 comes with the arm
    // attributes, type 12 with the common ones. The casts check that pairing.
    EXPECT_EQ(Zone(1)->ZoneType, 11);
    EXPECT_TRUE(dynamic_cast<TVfhAmbrelZoneAttributesArm*>(Zone(1)->Attributes));
    EXPECT_EQ(Zone(2)->ZoneType, 12);
    auto* common = dynamic_cast<TVfhAmbrelZoneAttributesCommon*>(Zone(2)->Attributes);
    ASSERT_TRUE(common);
    EXPECT_FALSE(common->AllowForcedArm);
    EXPECT_EQ(Zone(2)->Group, Group(1));

    for (std::int32_t id : {1, 2}) {
        TVfhAmbrelOutput* output = Output(id);
        // The two outputs differ only in reaction type, 0 for the first and 2 for the second; the
        // checks below expect the same of both.
        EXPECT_EQ(output->ReactionType, id == 1 ? 0 : 2);
        EXPECT_EQ(output->GetDescription(), "02:00, Следование");
        EXPECT_EQ(output->ReactionGroupsType, vfhListOnlyListed);
        EXPECT_EQ(output->Device, Panel);
    }
    for (auto* reaction : M.All<TVfhAmbrelOutputReactionGroup>()) EXPECT_EQ(reaction->Group, Group(1));

    // front() needs a non-empty list; the default configuration has one such module, already
    // counted above under "gsm".
    auto* gsm = M.All<TVfhAmbrelExpansionNorvath>().front();
    EXPECT_EQ(gsm->Caption, "Модуль GSM/GPRS №1(Встроенный)");
    EXPECT_EQ(gsm->Id, 1);
    EXPECT_EQ(gsm->Server1Port, 55004);
    ASSERT_TRUE(gsm->Sim1 && gsm->Sim2);
    EXPECT_FALSE(gsm->Enabled || gsm->Sim1->Enabled || gsm->Sim1->GprsAllowed);

    // The panel's settings offer only what the family has.
    TVfcMetadataClass* meta = M.Client->Catalogue().GetMetadata(Panel);
    // Only receives the attribute found; the test looks at the returned flag alone.
    TVfcMetadataAttribute* attribute = nullptr;
    for (const char* absent : {"BellControl", "Line", "Schedule", "CommunicatorMode"})
        EXPECT_FALSE(meta->TryGetAttributeByName(absent, attribute)) << absent;
    for (const char* present : {"SystemAccountOnly", "Bridge"})
        EXPECT_TRUE(meta->TryGetAttributeByName(present, attribute)) << present;
}

// The bounds and rules the editors and validations keep, one row each.
TEST_P(AmbrelModel, EditorsAndValidationsKeepTheRules)
{
    // The table rows below hold references to these two vectors, so both must be declared first
    // and outlive the loop.
    const std::vector<std::string> none, outOfBounds{"Значение поля выходит за границы"};
    auto* gsm = M.All<TVfhAmbrelExpansionNorvath>().front();
    // Rows sit close to the limits: 10 seconds passes and 9 does not, 5999 minutes passes and 6000
    // does not. For TestPeriodGprs zero is accepted although 5 seconds is too short, so zero
    // stands apart from the normal range.
    const struct {
        TObject* Instance;
        const char* Attribute;
        TVfcDuration Value;
        const std::vector<std::string>& Messages;
    } durations[] = {
        {Panel, "TestAlarmTimeout", MakeDuration(10, TVfcDurationUnits::Seconds), none},
        {Panel, "TestAlarmTimeout", MakeDuration(9, TVfcDurationUnits::Seconds), outOfBounds},
        {Panel, "TestPeriodGsm", MakeDuration(5999, TVfcDurationUnits::Minutes), none},
        {Panel, "TestPeriodGsm", MakeDuration(6000, TVfcDurationUnits::Minutes), outOfBounds},
        {Panel, "SensorTroublesSendDelay", MakeDuration(11, TVfcDurationUnits::Minutes), outOfBounds},
        {gsm, "TestPeriodGprs", MakeDuration(0, TVfcDurationUnits::Seconds), none},
        {gsm, "TestPeriodGprs", MakeDuration(5, TVfcDurationUnits::Seconds), outOfBounds},
        {gsm, "TestPeriodGprs", MakeDuration(10, TVfcDurationUnits::Seconds), none},
        {Panel->Bridge, "Handshake", MakeDuration(21, TVfcDurationUnits::Seconds), outOfBounds},
    };
    for (const auto& d : durations) {
        M.Set(d.Instance, d.Attribute, TVfcDataAccessorDuration::FromValue(d.Value));
        // Messages are asked for one attribute at a time, so an out-of-range value left behind by
        // an earlier row does not disturb the later ones.
        EXPECT_EQ(M.Messages(d.Instance, d.Attribute), d.Messages)
            << d.Attribute << " " << d.Value.ToInt64(TVfcDurationUnits::Seconds);
    }

    // The SMS users code is six hexadecimal digits, as the panel packs them,
    // kept upper-cased; a shorter one is a message.
    M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue("12a456"));
    EXPECT_EQ(Panel->SmsUsersCode, "12A456");
    EXPECT_EQ(M.Messages(Panel, "SmsUsersCode"), none);
    M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue("2954"));
    EXPECT_EQ(M.Messages(Panel, "SmsUsersCode").size(), 1u);

    // Lookups offer what the panel stores.
    auto* fob = M.InTransaction([&] { return TVfhAmbrelRemoteControl::Create(M.Client, 1, 131, Panel); });
    // Creating the fob also creates its keys, so there is one to take here without adding it
    // separately.
    auto* key = M.All<TVfhAmbrelRemoteControlKey>().front();
    EXPECT_EQ(Offered(key, "Action"),
              "Отключена, Тревога, Включить выход, Выключить выход, Включить/выключить выход");
    // The search goes to 40, so the list ends at 16 because of the editor and not the search
    // bound. The fob's own number, 1, stays among the admitted ones.
    EXPECT_EQ(Admitted(fob, "Id", 40), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                                  16}));
    const std::string zoneTypes = Offered(Zone(2), "ZoneType");
    for (const char* hidden : {"Отключена", "Тест КТС", "Пожарная автоматическая"})
        EXPECT_EQ(zoneTypes.find(hidden), std::string::npos) << hidden;
    EXPECT_NE(zoneTypes.find("Прибытие наряда"), std::string::npos);
    EXPECT_EQ(Offered(Output(1), "ReactionType"),
              "Нарушение шлейфов, Неисправность, Постановка/Снятие, Подтверждение постановки, Пользовательский, "
              "Индикация квитирования");

    // User codes against each other and their duress codes.
    auto* user = M.InTransaction([&] { return TVfhAmbrelUser::Create(M.Client, Panel, 1); });
    EXPECT_FALSE(user->AllowArm || user->AllowRCArm);
    EXPECT_EQ(user->Name, "Хозорган 1");
    // 905162 is the default code of user 17. The rows fit a duress code one above the user's own:
    // 905163 is already the duress code of user 17, and 905161 would need 905162, which is taken.
    // A null message means that the code must be accepted.
    const std::pair<const char*, const char*> codes[] = {
        {"12345", "Введите 6 символов"},
        {"905162", "Пользователь с указанным кодом уже существует"},
        {"905163", "Указанный код уже используется в качестве кода \"под принуждением\" другого пользователя"},
        {"905161", "Для указанного кода невозможно сгенерировать код \"под принуждением\""},
        {"******", nullptr},
    };
    for (const auto& [code, message] : codes) {
        // Each row overwrites the code of the same user, so messages do not pile up from row to
        // row.
        M.Set(user, "Code", TVfcDataAccessorString::FromValue(code));
        EXPECT_EQ(M.Messages(user), message ? std::vector<std::string>{message} : std::vector<std::string>{}) << code;
    }
    // User 19 starts with list kind 3 for groups, and its editor offers a single choice.
    EXPECT_EQ(Offered(User(19), "GroupsControlType"), "Исключить все");
}

// A key's output follows it between the output actions; leaving them drops it.
TEST_P(AmbrelModel, AKeyKeepsItsOutputWhileItsActionStaysAnOutputAction)
{
    // The module supplies outputs 3 to 6, so Output(5) exists to be picked below.
    NewModule<TVfhAmbrelExpansionPardel>(1);
    M.InTransaction([&] { TVfhAmbrelRemoteControl::Create(M.Client, 1, 131, Panel); });
    auto* key = M.All<TVfhAmbrelRemoteControlKey>().front();
    ASSERT_EQ(key->ActionSource, nullptr);
    // Moving to an output action fills in a source by itself; the later steps show that the choice
    // is output 1.
    M.SetInt(key, "Action", 4);
    ASSERT_NE(key->ActionSource, nullptr);
    // The user picks another output, then changes what the key does to it.
    M.Set(key, "ActionSource", TVfcDataAccessorInstance::FromValue(Output(5)));
    ASSERT_EQ(key->ActionSource, Output(5));
    // Each row starts from the state the previous one left, so the order matters. Actions 5, 6 and
    // 4 keep output 5, and action 3 clears it. The next 5 then gets output 1, which shows that the
    // earlier pick is not remembered.
    const struct {
        std::uint8_t Action;
        TObject* Source;
    } steps[] = {{5, Output(5)}, {6, Output(5)}, {4, Output(5)}, {3, nullptr}, {5, Output(1)}, {0, nullptr}};
    for (const auto& step : steps) {
        M.SetInt(key, "Action", step.Action);
        EXPECT_EQ(key->ActionSource, step.Source) << int(step.Action);
    }
    EXPECT_EQ(M.Messages(key), std::vector<std::string>{});
}

// Outputs are numbered on from the panel's own 1 and 2 in the order the modules are added: four on
// the first give 3 to 6, eight on the second give 7 to 14. Zone numbers depend on which modules
// are present together.
TEST_P(AmbrelModel, ModulesNumberTheirOutputsAndZones)
{
    auto* relay = NewModule<TVfhAmbrelExpansionPardel>(1);
    auto* transistor = NewModule<TVfhAmbrelExpansionMirvane>(1);
    std::map<TVfhNativeDevice*, std::vector<std::int32_t>> outputs;
    for (auto* output : M.All<TVfhAmbrelOutput>()) {
        outputs[output->Device].push_back(output->Id);
        // An output on a module is still managed by the panel; only Device tells where it sits.
        EXPECT_EQ(output->GetManagedBy(), Panel);
        // The panel's own outputs are left out because output 2 has reaction type 2 by default.
        if (output->Device != Panel) {
            EXPECT_EQ(output->ReactionType, 0) << output->Id;
        }
    }
    EXPECT_EQ(outputs[relay], (std::vector<std::int32_t>{3, 4, 5, 6}));
    EXPECT_EQ(outputs[transistor], (std::vector<std::int32_t>{7, 8, 9, 10, 11, 12, 13, 14}));

    // Beside a wired-zone module a radio expander serves key fobs only, and
    // zones 3 to 10 belong to the module.
    auto* wired = NewModule<TVfhAmbrelExpansionLormand>(1);
    auto* radio = NewModule<TVfhAmbrelExpansionIstrin>(1);
    EXPECT_EQ(Offered(radio, "UseOption"), "Только брелоки");
    // The one admitted value is 256, so this check relies on the default search bound of 300.
    EXPECT_EQ(Admitted(radio, "FirstZoneId"), std::vector<std::int32_t>{256});
    // Creates zone 7, which the next line looks up by number, so the two must stay in this order.
    EXPECT_EQ(NewZone(7)->Device, wired);
    EXPECT_EQ(Admitted(Zone(7), "Id", 20), (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8, 9, 10}));

    // Without it the expander takes zones 3 to 10; raising its first number
    // deletes the zones it gives up, and the wired-zone module has no number.
    M.InTransaction([&] { M.Client->DeleteInstance(wired); });
    EXPECT_EQ(Offered(radio, "UseOption"), "Только брелоки, Зоны и брелоки");
    // Switching to zones and fobs moves the first number to 3 by itself. The last number is then
    // set by hand to make room for the zones added below.
    M.SetInt(radio, "UseOption", 1);
    EXPECT_EQ(radio->FirstZoneId, 3);
    M.SetInt(radio, "LastZoneId", 10);
    for (std::int32_t id : {3, 4, 5}) EXPECT_EQ(NewZone(id)->Device, radio);
    // With zones 3, 4 and 5 on the expander, a first number of 5 gives up 3 and 4 and keeps 5.
    // Zone 7, made earlier on the wired-zone module, must be gone as well, although it lies within
    // 5 to 10.
    M.SetInt(radio, "FirstZoneId", 5);
    std::vector<std::int32_t> ids;
    for (auto* zone : M.All<TVfhAmbrelZone>()) ids.push_back(zone->Id);
    // Sorted so that the comparison does not depend on the order in which the store returns zones.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 5}));
    auto* blocked = NewModule<TVfhAmbrelExpansionLormand>(1);
    EXPECT_EQ(Admitted(blocked, "Id", 10), std::vector<std::int32_t>{});
}

// A reaction type resets the lists its class does not use; a list kind of
// "all" or "none" drops the list's members.
TEST_P(AmbrelModel, ReactionTypesResetTheListsTheyDoNotUse)
{
    // Each row gives a reaction type, the three list kinds expected after switching to it, and how
    // many group reactions the output should keep. Type 4 uses none of the lists, so all three end
    // as "none".
    const struct {
        std::uint8_t Type;
        std::uint8_t Groups, Troubles, Zones;
        std::size_t GroupReactions;
    } rows[] = {
        {2, vfhListOnlyListed, vfhListNone, vfhListNone, 1},
        {1, vfhListNone, vfhListAll, vfhListNone, 0},
        {0, vfhListOnlyListed, vfhListNone, vfhListAll, 1},
        {4, vfhListNone, vfhListNone, vfhListNone, 0},
    };
    TVfhAmbrelOutput* output = Output(1);
    for (const auto& row : rows) {
        // Every list back to its default before the change.
        M.InTransaction([&] {
            // Type 5 appears in none of the rows, so the SetInt that follows is always a real
            // change of type. The fields are written directly and handed over by one
            // UpdateInstance at the end.
            output->ReactionType = 5;
            output->ReactionGroupsType = vfhListOnlyListed;
            output->ReactionTroublesType = vfhListAll;
            output->ReactionZonesType = vfhListAll;
            // The defaults hold two group reactions, one per output, so fewer than two means this
            // output has lost its own. That happens after type 1: its row leaves one, and the
            // reaction is added again before the row for type 0.
            if (M.All<TVfhAmbrelOutputReactionGroup>().size() < 2)
                M.Client->AddInstance(std::make_unique<TVfhAmbrelOutputReactionGroup>(output, Group(1)));
            M.Client->UpdateInstance(output);
        });
        M.SetInt(output, "ReactionType", row.Type);
        EXPECT_EQ(output->ReactionGroupsType, row.Groups) << int(row.Type);
        EXPECT_EQ(output->ReactionTroublesType, row.Troubles) << int(row.Type);
        EXPECT_EQ(output->ReactionZonesType, row.Zones) << int(row.Type);
        std::size_t mine = 0;
        // Adds 1 for each reaction that belongs to this output; the one on output 2 must not be
        // counted.
        for (auto* r : M.All<TVfhAmbrelOutputReactionGroup>()) mine += r->Output == output;
        EXPECT_EQ(mine, row.GroupReactions) << int(row.Type);
    }
    // Type 5 has an empty description, and the troubles list has no lookup editor at all, as
    // opposed to one with no items.
    M.SetInt(output, "ReactionType", 5);
    EXPECT_EQ(output->GetDescription(), "");
    EXPECT_EQ(Offered(output, "ReactionTroublesType"), "<none>");
}

// A sensor gets its place as a side effect of being bound to a zone. The expected numbers follow
// from the order of the binds, so a step cannot be moved without changing those after it.
TEST_P(AmbrelModel, SensorsTakeTheLowestFreePlaceOfARadioZone)
{
    auto* radio = Testing::NewAmbrelWireless(M, Panel, 1, 3, 4);
    TVfhAmbrelZone* zone3 = NewZone(3);
    TVfhAmbrelZone* zone4 = NewZone(4);
    ASSERT_EQ(zone3->Device, radio);
    std::vector<TVfhAmbrelSensor*> sensors;
    // Sets the zone and returns the place the sensor ended up with, where 0 means none.
    auto bind = [&](TVfhAmbrelSensor* sensor, TVfhAmbrelZone* zone) {
        M.Set(sensor, "Zone", TVfcDataAccessorInstance::FromValue(zone));
        return sensor->InZoneId;
    };
    std::vector<std::int32_t> places;
    for (std::int32_t id = 1; id <= 3; ++id) {
        sensors.push_back(M.InTransaction([&] { return TVfhAmbrelSensor::Create(M.Client, id, 128, Panel); }));
        places.push_back(bind(sensors.back(), zone3));
    }
    EXPECT_EQ(places, (std::vector<std::int32_t>{1, 2, 3}));
    // Moving the second sensor to zone 4 gives it place 1 there and frees place 2 in zone 3.
    EXPECT_EQ(bind(sensors[1], zone4), 1);
    auto* fourth = M.InTransaction([&] { return TVfhAmbrelSensor::Create(M.Client, 4, 128, Panel); });
    // The freed place 2 is taken before the unused 4, which goes to the fifth sensor. That fills
    // zone 3, so the sixth gets 0 and an out-of-bounds message.
    EXPECT_EQ(bind(fourth, zone3), 2);
    auto* fifth = M.InTransaction([&] { return TVfhAmbrelSensor::Create(M.Client, 5, 128, Panel); });
    EXPECT_EQ(bind(fifth, zone3), 4);
    auto* sixth = M.InTransaction([&] { return TVfhAmbrelSensor::Create(M.Client, 6, 128, Panel); });
    EXPECT_EQ(bind(sixth, zone3), 0);
    EXPECT_EQ(M.Messages(sixth, "InZoneId"), std::vector<std::string>{"Значение поля выходит за границы"});
    // The panel's own zones have no places for radio sensors.
    EXPECT_EQ(bind(sixth, Zone(1)), 0);
}

// Does not use the fixture, so it registers the model and makes its own store. It checks captions
// and icons found by class, with no panel created.
TEST(AmbrelRegistration, TheCatalogueFollowsTheFamilyTable)
{
    RegisterAmbrelModel();
    Testing::TDeviceModelStore model(false, &RegisterAmbrelMetadata);
    TVfcMetadataClass* panel = model.Store.Catalogue().GetMetadataByInstanceClass(&TVfhAmbrel::StaticClassInfo());
    ASSERT_TRUE(panel);
    // The caption is built from the descriptor of device 97, the same number a new panel has as
    // its TypeId.
    EXPECT_EQ(panel->Caption, "Настройки устройства " + std::string(GetDeviceDescriptor(97).GetModelName()));
    TVfcMetadataClass* bridge =
        model.Store.Catalogue().GetMetadataByInstanceClass(&TVfhAmbrelBridge::StaticClassInfo());
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->Caption, "Настройки канала сопряжения");
    std::string icon;
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TVfhAmbrelExpansionNorvath::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.ModuleGsmGprs");
    // A class with no icon of its own must report failure; the text left in icon from the lookup
    // above is not looked at again.
    EXPECT_FALSE(TVfaClassIconIds::FindIconId(TVfhAmbrelEventsDelivery::StaticClassInfo(), icon));
}

// A status output keeps the panel's timing: no editor offers it.
TEST_P(AmbrelModel, AStatusOutputOffersNoTiming)
{
    // Output 2 is used because it already has reaction type 2 in the default configuration. The
    // status value comes from the family's table, so the test follows the table if it changes.
    M.ExpectTimingOnlyOutsideStatus(Output(2), TVfhPanelTables<TVfhAmbrelTraits>::StatusReaction, 0,
                                    {"Duration", "Inversed", "SignalType", "AllowUserEditing"});
}

} // namespace
} // namespace Vek
