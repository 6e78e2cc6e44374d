// The Fennik model: the default configuration, the rules of its items and
// radio devices, and the routing of live announcements.
#include <algorithm>
#include <string>
#include <vector>

#include "Native/Fennik/Application/FennikFixture.h"

namespace Vek::Testing {
namespace {

// Checks the Fennik model by building a new store with one panel, changing it in transactions and
// comparing what items, editors, lists and validation messages then give. The plain tests build
// their own TFennikModel, while those on the announcement fixture use its member M. Devices are
// made first, because their outputs and buttons come with them and are then looked up by parent
// and number. Values from one step often set up the next, so the order of the statements within a
// test matters. Several tests hand the model to a shared Expect helper and add just the Fennik
// values.
TEST(FennikModel, ANewPanelHoldsExactlyTheDefaultConfiguration)
{
    TFennikModel m;
    TVfhFennik* p = m.Panel;
    ExpectOwnPanelItems(p);
    EXPECT_TRUE(m.All<TVfhNativeDeviceItemInput>().empty());
    EXPECT_TRUE(m.All<TVfhNativeDeviceItemRelay>().empty());
    // Each user becomes one string of number, name and code, with " phone" added when a phone
    // object exists. A user without a code leaves a trailing space, as in "18 Админ.2 ", so the
    // expected texts must keep it. None of the five default users has a phone.
    std::vector<std::string> users;
    for (auto* user : m.All<TVfhFennikUser>())
        users.push_back(std::to_string(user->Id) + " " + user->Name + " " + user->Code +
                        (user->PhoneNumber ? " phone" : ""));
    EXPECT_EQ(users, (std::vector<std::string>{"17 Админ. 905162", "18 Админ.2 ", "19 Инженер 640259",
                                               "20 Удалённый ", "21 Система "}));
    EXPECT_TRUE(m.User(17)->AllowRCOutputManagement);
    EXPECT_FALSE(m.User(19)->AllowArm);
    EXPECT_EQ(m.User(19)->GroupsControlType, vfhListNone);
    EXPECT_EQ(m.Ids<TVfhFennikGroup>(p), std::vector<std::int32_t>{1});
    std::vector<int> zoneTypes;
    // The loop checks what the zones share and collects their types, which differ. The list
    // compared afterwards thus fixes the number of zones, eight, as well as the type of each in
    // the store's order.
    for (auto* zone : m.All<TVfhFennikZone>()) {
        zoneTypes.push_back(zone->ZoneType);
        EXPECT_EQ(zone->Device, p);
        EXPECT_EQ(zone->Group, m.Group(1));
        EXPECT_EQ(zone->Name, "Зона " + std::to_string(zone->Id));
        auto* common = dynamic_cast<TVfhFennikZoneAttributesCommon*>(zone->Attributes);
        // The assertion ends the test here if the attributes are of another class, since the next
        // lines dereference the pointer.
        ASSERT_NE(common, nullptr);
        // Zone 2 alone allows forced arming; for the other seven zones the comparison yields
        // false.
        EXPECT_EQ(common->AllowForcedArm, zone->Id == 2);
        EXPECT_TRUE(common->AllowAlarmsOverflowCounter);
    }
    EXPECT_EQ(zoneTypes, (std::vector<int>{10, 15, 12, 12, 12, 12, 12, 4}));
    EXPECT_TRUE(m.All<TVfhFennikOutput>().empty());
    EXPECT_TRUE(p->CommunicatorGsm->Sim1->Enabled);
    EXPECT_FALSE(p->CommunicatorGsm->Sim2->Enabled);
    EXPECT_TRUE(p->CommunicatorGsm->Sim2->GprsAllowed);
    EXPECT_EQ(p->EventsDelivery->AlarmProtocol, 3);
    EXPECT_EQ(p->EventsDelivery->NonAlarmProtocol, 3);
    // 120 hours is 432000 seconds, more than 16 bits hold, but as 7200 minutes it fits; the next
    // test checks this field's limit in minutes.
    EXPECT_EQ(p->FirmwareUpdateCheckPeriod.ToInt64(TVfcDurationUnits::Hours), 120);
    EXPECT_EQ(p->RemoteUserCode, "213046");
    EXPECT_TRUE(VfhWirelessExpansionsOf<TVfhFennikTraits>(m.Client, p).empty());
    // An empty list for the whole store means that the defaults above pass validation together,
    // including the users without a code.
    EXPECT_EQ(m.Messages(), std::vector<std::string>{});
}

TEST(FennikModel, SettingsOutsideWhatTheDeviceHoldsFailValidation)
{
    TFennikModel m;
    ExpectPanelTextMessages(m, {
        {"FirmwareUpdateUrl", "", "Неизвестный формат ftp-адреса"},
        {"FirmwareUpdateUrl", "FTP://", ""},
        {"FirmwareUpdateUrl", "ftp://update.example:21/fw", ""},
        {"FirmwareUpdateUrl", "ftp://:21", "Неизвестный формат ftp-адреса"},
        {"Serial", "ff-ff-ff-ff-ff-ff", "Неправильное значение серийного номера"},
        {"Serial", "FFFFFFFFFFFF", "Неправильное значение серийного номера"},
        {"Serial", "00:08:90:01:02:03", ""},
        {"Serial", "", ""},
        {"RemoteUserCode", "1234", "Введите 6 символов"},
        {"RemoteUserCode", "123456", ""},
    });
    // The device keeps these in one byte and in 16 bits of seconds.
    auto seconds = [](std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); };
    // The field reference and the attribute name are passed separately, so a call must give the
    // two for the same property, and the instance must be the object that holds it.
    auto check = [&](TObject* instance, TVfcDuration& field, const char* attribute, TVfcDuration value, bool valid) {
        ExpectDurationValid(m, instance, field, attribute, value, valid);
    };
    // 255 is the largest value of one byte, so 300 seconds cannot be held. The 9 seconds below
    // fail at the other end: this timeout has a lower limit too.
    check(m.Panel, m.Panel->TestAlarmTimeout, "TestAlarmTimeout", seconds(255), true);
    check(m.Panel, m.Panel->TestAlarmTimeout, "TestAlarmTimeout", seconds(300), false);
    check(m.Panel, m.Panel->TestAlarmTimeout, "TestAlarmTimeout", seconds(9), false);
    auto* gsm = m.Panel->CommunicatorGsm;
    check(gsm, gsm->TestPeriodGprs, "TestPeriodGprs", seconds(65535), true);
    // 1093 minutes is 65580 seconds, 45 more than the 65535 that passes on the line above.
    check(gsm, gsm->TestPeriodGprs, "TestPeriodGprs", MakeDuration(1093, TVfcDurationUnits::Minutes), false);
    auto& period = m.Panel->FirmwareUpdateCheckPeriod;
    // This period is limited to 16 bits of minutes, not seconds: 65535 minutes pass, while 1093
    // hours make 65580 minutes and fail.
    check(m.Panel, period, "FirmwareUpdateCheckPeriod", MakeDuration(65535, TVfcDurationUnits::Minutes), true);
    check(m.Panel, period, "FirmwareUpdateCheckPeriod", MakeDuration(1093, TVfcDurationUnits::Hours), false);
}

TEST(FennikModel, UserCodesAreEmptyOrSixCharacters)
{
    TFennikModel m;
    // The user's number matters here: user 1 comes with a phone object, while user 5 at the end of
    // the test comes without one.
    auto* user = m.InTransaction([&] { return TVfhFennikUser::Create(m.Client, m.Panel, 1); });
    EXPECT_NE(user->PhoneNumber, nullptr);
    EXPECT_TRUE(user->AllowRCOutputManagement);
    EXPECT_FALSE(user->AllowZonesBypass);
    EXPECT_EQ(user->OutputsControlType, vfhListNone);
    // Length alone decides in these cases: five characters fail, six pass even when they are
    // asterisks, and an empty text stands for no code.
    for (const auto& [code, valid] : {std::pair{"", true}, std::pair{"12345", false}, std::pair{"123456", true},
                                      std::pair{"******", true}}) {
        // The same user is reused, so each pass replaces the code of the one before and the
        // messages read next belong to the new code.
        m.Set(user, "Code", WirelessText(code));
        EXPECT_EQ(m.Messages(user, "Code").empty(), valid) << code;
        if (!valid) {
            EXPECT_TRUE(HasMessage(m.Messages(user, "Code"), "Введите 6 символов"));
        }
    }
    auto* fifth = m.InTransaction([&] { return TVfhFennikUser::Create(m.Client, m.Panel, 5); });
    EXPECT_EQ(fifth->PhoneNumber, nullptr);
}

TEST(FennikModel, SpecialUsersKeepTheirControlKindsAndRights)
{
    TFennikModel m;
    // Returns the choices of the user's group control list as one text, or an empty text when the
    // editor is missing or is not a lookup. The editor stays in a local variable because the
    // lookup pointer refers to the same object.
    auto kinds = [&](std::int32_t id) {
        auto editor = m.Editor(m.User(id), "GroupsControlType");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup ? lookup->GetItemsText() : std::string();
    };
    // Users 17 and 19 have a single choice each, which fixes their kind, while user 20 may take
    // any of the three.
    EXPECT_EQ(kinds(17), "Все");
    EXPECT_EQ(kinds(19), "Исключить все");
    EXPECT_EQ(kinds(20), "Все, Только те, что в списке, Исключить все");
    // A right that may not be changed has no editor at all, so the test looks for a null pointer
    // rather than for a disabled editor. Users 17 to 19 are fixed in this way; 20 and 21 are not.
    for (const auto& [id, editable] : {std::pair{17, false}, std::pair{18, false}, std::pair{19, false},
                                       std::pair{20, true}, std::pair{21, true}})
        EXPECT_EQ(m.Editor(m.User(id), "AllowArm").Get() != nullptr, editable) << id;
}

TEST(FennikModel, RadioAddressesNameTheirDeviceClass)
{
    // Each case holds an address, the class expected for it and the type number read from it. The
    // third byte gives the number, so 0x8C becomes 140. A number may be read although no class
    // belongs to it, as with 0x41, which gives 65 and null. When the second byte is 9 instead of
    // 8, the number is 0 as well.
    const TRadioAddressCase cases[] = {
        {{0, 8, 0x8C, 1, 2, 3}, &TVfhFennikExpansionSensorPentwick::StaticClassInfo(), 140},
        {{0, 8, 0x91, 1, 2, 3}, &TVfhFennikExpansionSensorRundell::StaticClassInfo(), 145},
        {{0, 8, 0x3A, 1, 2, 3}, &TVfhFennikExpansionSensorGeneric::StaticClassInfo(), 58},
        {{0, 8, 0x92, 1, 2, 3}, &TVfhFennikExpansionKeyboardCorvand::StaticClassInfo(), 146},
        {{0, 8, 0x8F, 1, 2, 3}, &TVfhFennikExpansionKeyboardMildrew::StaticClassInfo(), 143},
        {{0, 8, 0x8B, 1, 2, 3}, &TVfhFennikExpansionTavrik::StaticClassInfo(), 139},
        {{0, 8, 0x40, 1, 2, 3}, &TVfhFennikExpansionPendant::StaticClassInfo(), 64},
        {{0, 8, 0x41, 1, 2, 3}, nullptr, 65},
        {{0, 8, 0x9A, 1, 2, 3}, nullptr, 154},  // no Wi-Fi modules on this panel
        {{0, 9, 0x8C, 1, 2, 3}, nullptr, 0},
    };
    ExpectRadioAddressClasses(&GetFennikExpansionClass, cases);
}

TEST(FennikModel, SensorsCarryTheirOwnOutputs)
{
    TFennikModel m;
    // Making a sensor also makes its outputs: three for the Pentwick and one for the Rundell. The
    // device numbers 2 and 3 determine the logical numbers checked below.
    auto* pentwick = m.NewExpansion<TVfhFennikExpansionSensorPentwick>(2, 140);
    auto* rundell = m.NewExpansion<TVfhFennikExpansionSensorRundell>(3, 145);
    std::vector<std::string> outputs;
    for (auto* output : m.All<TVfhFennikOutput>())
        outputs.push_back(std::to_string(output->GetLogicalId()) + " " + output->Name + " " +
                          std::to_string(output->ReactionType) + " " + output->GetFullCaption());
    // Sorting makes the comparison independent of the store's order. The texts begin with the
    // logical number, and sorting them as text matches numeric order as long as these numbers have
    // one digit. The expected 4, 5, 6 and 7 fit (device number - 1) * 3 + output number: device 2
    // gives 4 to 6, and device 3 starts at 7.
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, (std::vector<std::string>{
                           "4 Реле 1 14 " + pentwick->Caption + " / Реле 1 / Реле 1",
                           "5 Реле 2 14 " + pentwick->Caption + " / Реле 2 / Реле 2",
                           "6 Клапан 14 " + pentwick->Caption + " / Клапан / Клапан",
                           "7 LED 9 " + rundell->Caption + " / LED / LED",
                       }));
    auto* valve = m.Item<TVfhFennikOutput>(pentwick, 3);
    EXPECT_EQ(valve->Duration.ToInt64(TVfcDurationUnits::Seconds), 10);
    EXPECT_EQ(valve->ReactionZonesType, vfhListNone);
    // The output belongs to the sensor, yet the panel is what manages it.
    EXPECT_EQ(valve->GetManagedBy(), m.Panel);
    EXPECT_NE(rundell->Power, nullptr);
    EXPECT_NE(pentwick->Tamper, nullptr);

    // The reaction types each output offers, and the Rundell output's duration.
    auto offered = [&](TVfhFennikOutput* output) {
        // Gives the offered reaction types as text together with their count. A missing editor or
        // one of another kind gives an empty text and 0, which fails the comparisons below.
        auto editor = m.Editor(output, "ReactionType");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup ? std::pair{lookup->GetItemsText(), lookup->Items().NodeCount()} : std::pair{std::string(), 0};
    };
    EXPECT_EQ(offered(valve).first, "Клапан, Отключен");
    EXPECT_EQ(offered(m.Item<TVfhFennikOutput>(rundell, 1)).first, "Подтверждение постановки, Отключен");
    // For a relay the count is compared instead of the text, since its list is much longer than
    // the two entries of the valve and the LED.
    EXPECT_EQ(offered(m.Item<TVfhFennikOutput>(pentwick, 1)).second, 15);
    auto* led = m.Item<TVfhFennikOutput>(rundell, 1);
    // The tested durations bracket the limits: 0 is too short, 20 is the longest that passes and
    // 21 is too long.
    for (const auto& [secs, valid] : {std::pair{0, false}, std::pair{20, true}, std::pair{21, false}}) {
        // The init capture turns secs into an ordinary variable of the lambda, because a
        // structured binding could not be captured before C++20.
        m.InTransaction([&, secs = secs] {
            led->Duration = MakeDuration(secs, TVfcDurationUnits::Seconds);
            // The field is assigned directly rather than through Set, so UpdateInstance follows
            // within the same transaction to pass the change to the client.
            m.Client->UpdateInstance(led);
        });
        EXPECT_EQ(m.Messages(led, "Duration").empty(), valid) << secs;
    }

    // Output description and the reaction type's lists.
    m.InTransaction([&] {
        valve->Duration = MakeDuration(75, TVfcDurationUnits::Seconds);
        valve->SignalType = 1;
        valve->Inversed = true;
        valve->ReactionType = 2;
        m.Client->UpdateInstance(valve);
    });
    // The 75 seconds appear as one minute and fifteen seconds, followed by the other parts,
    // separated by commas. With reaction type 13, set next, the description is empty.
    EXPECT_EQ(valve->GetDescription(), "01:15, Следование, Инверсия");
    m.SetInt(valve, "ReactionType", 13);
    EXPECT_EQ(valve->GetDescription(), "");
}

TEST(FennikModel, APentwickSensorsFirstOutputFollowsItsZone)
{
    TFennikModel m;
    auto* sensor = m.NewExpansion<TVfhFennikExpansionSensorPentwick>(1, 140);
    auto* first = m.Item<TVfhFennikOutput>(sensor, 1);
    // The store lists the reaction zones of every output together, so the lambda keeps those of
    // the first output and returns their zone numbers.
    auto reactions = [&] {
        std::vector<std::int32_t> zones;
        for (auto* r : m.All<TVfhFennikOutputReactionZone>())
            if (r->Output == first) zones.push_back(r->Zone->Id);
        return zones;
    };
    // "Отключен", a new output's reaction, keeps no zones on the panel: a
    // listed zone would show what a read of the panel does not give.
    m.Set(sensor, "Zone", TVfcDataAccessorInstance::FromValue(m.Zone(4)));
    // The binding itself succeeds: the sensor holds zone 4 although its output lists no zone.
    EXPECT_EQ(sensor->Zone, m.Zone(4));
    EXPECT_TRUE(reactions().empty());
    EXPECT_EQ(first->ReactionZonesType, vfhListNone);
    // The zone is cleared before the reaction changes, so that the reaction starts without a bound
    // zone and the list below comes from the later bindings alone.
    m.Set(sensor, "Zone", TVfcDataAccessorInstance::FromValue(nullptr));
    m.SetInt(first, "ReactionType", 1);
    m.Set(sensor, "Zone", TVfcDataAccessorInstance::FromValue(m.Zone(5)));
    // Zone 5 is replaced by zone 6 without being cleared in between. The old link must go with it,
    // so the list is {6} and not {5, 6}.
    m.Set(sensor, "Zone", TVfcDataAccessorInstance::FromValue(m.Zone(6)));
    EXPECT_EQ(sensor->Zone, m.Zone(6));
    EXPECT_EQ(reactions(), std::vector<std::int32_t>{6});
    EXPECT_EQ(first->ReactionZonesType, vfhListOnlyListed);
    m.Set(sensor, "Zone", TVfcDataAccessorInstance::FromValue(nullptr));
    EXPECT_EQ(sensor->Zone, nullptr);
    EXPECT_TRUE(reactions().empty());
    // Removing the zone removes its link but leaves the list kind at "only listed", now with
    // nothing listed. It does not fall back to the "none" seen earlier in the test.
    EXPECT_EQ(first->ReactionZonesType, vfhListOnlyListed);
}

TEST(FennikModel, KeypadsFobsAndButtons)
{
    TFennikModel m;
    auto* keypad = m.NewExpansion<TVfhFennikExpansionKeyboardCorvand>(1);
    EXPECT_EQ(keypad->Group, m.Group(1));
    EXPECT_TRUE(keypad->ButtonPanicEnabled);
    EXPECT_EQ(keypad->IndicationTimeout.ToInt64(TVfcDurationUnits::Seconds), 10);
    auto* mildrew = m.NewExpansion<TVfhFennikExpansionKeyboardMildrew>(2);
    // Tries the numbers 0 to 5 on the keypad's Id editor. The Corvand keypad holds 1, so the
    // Mildrew keypad may keep its own 2 and nothing else: keypads of both classes share the
    // numbers 1 and 2.
    auto admitted = TPanelModel::Admitted(m.Editor(mildrew, "Id").Get(), 0, 5);
    EXPECT_EQ(admitted, std::vector<std::int32_t>{2});

    auto* fob = m.NewExpansion<TVfhFennikExpansionPendant>(1, 64);
    // Type 64 is enough to choose the fob class by address, but validation still reports it as an
    // unknown fob type.
    EXPECT_TRUE(HasMessage(m.Messages(fob, "TypeId"), "Неизвестный тип брелка"));
    auto* button = m.Item<TVfhFennikExpansionPendantButton>(fob, 1);
    EXPECT_EQ(button->Action, 1);
    EXPECT_EQ(button->ActionSource, m.Group(1));
    EXPECT_EQ(m.Item<TVfhFennikExpansionPendantButton>(fob, 3)->Action, 0);
    // An output action takes the panel's first output, on whichever sensor.
    auto* sensor = m.NewExpansion<TVfhFennikExpansionSensorPentwick>(4, 140);
    // Changing the action replaces the source with one that suits it: an output for 4, nothing for
    // 3 and the group again for 2. The sensor must exist before this line, or there would be no
    // output to take.
    m.SetInt(button, "Action", 4);
    EXPECT_EQ(button->ActionSource, m.Item<TVfhFennikOutput>(sensor, 1));
    m.SetInt(button, "Action", 3);
    EXPECT_EQ(button->ActionSource, nullptr);
    m.SetInt(button, "Action", 2);
    EXPECT_EQ(button->ActionSource, m.Group(1));

    auto* repeater = m.NewExpansion<TVfhFennikExpansionTavrik>(3);
    // The repeater is offered 1 and 2 although keypads and a fob already hold those numbers, so
    // repeaters are numbered apart from them, from 1 to 3.
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(repeater, "Id").Get(), 0, 5), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(FennikModel, AnAlarmCancelKeyNamesNoGroup)
{
    TFennikModel m;
    auto* fob = m.NewExpansion<TVfhFennikExpansionPendant>(1, 131);
    auto* button = m.Item<TVfhFennikExpansionPendantButton>(fob, 3);
    auto offered = [&] {
        auto editor = m.Editor(button, "ActionSource");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup ? lookup->GetItemsText() : std::string("<none>");
    };
    // Groups only for arming, disarming, the group's state and the two
    // stay/away arms, without "<Не определено>": the panel would act on its
    // group all the same. A button that names none is named by validation.
    for (std::int32_t action : {1, 2, 7, 10, 11}) {
        m.SetInt(button, "Action", action);
        EXPECT_EQ(offered().find(SVfhUndefined), std::string::npos) << action << ": " << offered();
        EXPECT_NE(offered().find(m.Group(1)->ToString()), std::string::npos) << action << ": " << offered();
        EXPECT_EQ(button->ActionSource, m.Group(1)) << action;
    }
    // The action is still 11 from the loop's last pass, which needs a group, so the null source
    // has to be reported.
    m.Set(button, "ActionSource", TVfcDataAccessorInstance::FromValue(static_cast<TObject*>(nullptr)));
    EXPECT_FALSE(m.Messages(button, "ActionSource").empty());
    // Action 9 has no source: the editor disappears and the same null that was reported above is
    // now valid.
    m.SetInt(button, "Action", 9);
    EXPECT_EQ(offered(), "<none>");
    EXPECT_EQ(button->ActionSource, nullptr);
    EXPECT_TRUE(m.Messages(button, "ActionSource").empty());
}

TEST(FennikModel, NewSensorsAndSimCardsPassValidationAsMade)
{
    TFennikModel m;
    // A Rundell sensor's output takes the least duration its editor admits.
    auto* rundell = m.NewExpansion<TVfhFennikExpansionSensorRundell>(1, 145);
    auto* led = m.Item<TVfhFennikOutput>(rundell, 1);
    ASSERT_NE(led, nullptr);
    // One second is the shortest valid whole number of seconds, since the earlier test shows that
    // 0 is refused.
    EXPECT_EQ(led->Duration.ToInt64(TVfcDurationUnits::Seconds), 1);
    EXPECT_EQ(m.Messages(), std::vector<std::string>{});

    // The panel keeps 32 characters of a SIM login and password.
    auto* sim = m.Panel->CommunicatorGsm->Sim1;
    // Both texts are tried at the limit and one character above it, so 32 passes and 33 is
    // reported.
    for (const char* name : {"Login", "Password"}) {
        m.Set(sim, name, WirelessText(std::string(32, 'a')));
        EXPECT_TRUE(m.Messages(sim, name).empty()) << name;
        m.Set(sim, name, WirelessText(std::string(33, 'a')));
        EXPECT_FALSE(m.Messages(sim, name).empty()) << name;
    }
}

TEST(FennikModel, AZoneTakenByOneSensorIsNotOfferedToAnother)
{
    TFennikModel m;
    auto* first = m.NewExpansion<TVfhFennikExpansionSensorGeneric>(1, 58);
    auto* second = m.NewExpansion<TVfhFennikExpansionSensorGeneric>(2, 59);
    m.Set(first, "Zone", TVfcDataAccessorInstance::FromValue(m.Zone(3)));
    // The editor is made anew on each call, so the list reflects the zones taken at that moment.
    // An editor kept from before could not show that zone 3 became free.
    auto offered = [&] {
        auto editor = m.Editor(second, "Zone");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup ? lookup->GetItemsText() : std::string();
    };
    // With eight zones the name "Зона 3" cannot be part of a longer zone name, so a plain text
    // search is enough.
    EXPECT_EQ(offered().find("Зона 3"), std::string::npos);
    EXPECT_NE(offered().find("Зона 4"), std::string::npos);
    m.Set(first, "Zone", TVfcDataAccessorInstance::FromValue(nullptr));
    EXPECT_NE(offered().find("Зона 3"), std::string::npos);
    // Sensors share one range of eight numbers, whatever their class.
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(second, "Id").Get(), 0, 10), (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7, 8}));
}

TEST(FennikModel, ResettingThePanelResetsOnlyItsOwnRadioDevices)
{
    TFennikModel m;
    // The second store holds a fob with the same number and type, to show that a reset of the
    // first panel does not reach it.
    TFennikModel other;
    auto* fob = m.NewExpansion<TVfhFennikExpansionPendant>(1, 131);
    auto* foreign = other.NewExpansion<TVfhFennikExpansionPendant>(1, 131);
    // The press runs in a transaction of the store that owns the fob, which is why the model is
    // passed along with it.
    auto press = [](TFennikModel& model, TVfhFennikExpansionPendant* pendant) {
        model.InTransaction([&] {
            model.Item<TVfhFennikExpansionPendantButton>(pendant, 3)
                ->ChangeStates(model.Client, 0, VfhStateMask({vfhStateButtonPressed}));
        });
    };
    press(m, fob);
    press(other, foreign);
    // A press on button 3 is visible on the fob itself, which points to the pressed button, while
    // button 1 is in the turned-off state.
    EXPECT_EQ(fob->PressedButton, m.Item<TVfhFennikExpansionPendantButton>(fob, 3));
    EXPECT_TRUE(m.Item<TVfhFennikExpansionPendantButton>(fob, 1)->HasState(vfhStateTurnedOff));
    m.InTransaction([&] { m.Panel->ResetStates(m.Client); });
    EXPECT_EQ(fob->PressedButton, nullptr);
    EXPECT_NE(foreign->PressedButton, nullptr);
}

using FennikAnnouncements = TWirelessModelTest<TFennikModel>;

TEST_F(FennikAnnouncements, AValveSensorsFirstOutputListsItsZoneWhenAReactionThatKeepsZonesComesAfterIt)
{
    ExpectValveOutputListsTheZoneBoundBeforeItsReaction(M);
}

TEST_F(FennikAnnouncements, ARegisteringPanelMakesTheAnnouncedDeviceWithTheLowestFreeNumber)
{
    // The panel is not registering yet, so this announcement must leave the list of devices empty.
    M.Announce({0, 8, 0x8B, 1, 2, 3});
    EXPECT_TRUE(VfhWirelessExpansionsOf<TVfhFennikTraits>(M.Client, M.Panel).empty());
    M.Registering(true);
    // Number 1 is taken by hand, so the lowest free number for the announced repeater is 2.
    M.NewExpansion<TVfhFennikExpansionTavrik>(1);
    M.Announce({0, 8, 0x8B, 1, 2, 3});
    auto* made = M.ById<TVfhFennikExpansionTavrik>(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Master, M.Panel);
    EXPECT_EQ(made->Serial, "00:08:8B:01:02:03");
    // The sensor gets number 1 although repeaters hold 1 and 2, since sensors are numbered on
    // their own. It also comes with its three outputs, as one made by hand does.
    M.Announce({0, 8, 0x8C, 1, 2, 4});
    auto* sensor = M.ById<TVfhFennikExpansionSensorPentwick>(1);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(M.Ids<TVfhFennikOutput>(sensor), (std::vector<std::int32_t>{1, 2, 3}));

    // A known serial gets its records whether the panel registers or not;
    // other addresses make nothing.
    M.Registering(false);
    // Registration is off, but the serial matches the repeater made above, so the tamper record
    // reaches that device instead of being dropped.
    M.Announce({0, 8, 0x8B, 1, 2, 3}, {M.Tamper()});
    EXPECT_TRUE(made->Tamper->HasState(vfhStateTamperViolated));
    M.Registering(true);
    M.Announce({0, 9, 0x8B, 1, 2, 9});
    M.Announce({0, 8, 0x41, 1, 2, 9});
    // The three are the repeater made by hand, the announced repeater and the sensor. The second
    // announcement of the known serial and the two refused addresses added nothing.
    EXPECT_EQ(VfhWirelessExpansionsOf<TVfhFennikTraits>(M.Client, M.Panel).size(), 3u);
}

TEST(FennikModel, RenumberedUsersHoldThePhoneThePanelHolds)
{
    TFennikModel m;
    ExpectRenumberedUsersHoldThePhoneThePanelHolds(m);
}

TEST(FennikModel, WhatThePanelDoesNotKeepOffersNoEditor)
{
    TFennikModel m;
    // The sensor is made while the arguments are evaluated, so the store already holds it when the
    // check begins.
    ExpectRadioPanelFixedValues(m, m.NewExpansion<TVfhFennikExpansionSensorPentwick>(2, 140));
}

// A blank panel's read leaves every special user without a code.
TEST(FennikModel, SpecialUsersMayHaveNoCode)
{
    TFennikModel m;
    ExpectSpecialUsersMayHaveNoCode(m);
}

} // namespace
} // namespace Vek::Testing
