// The Gravet model: the default configuration, the rules of its items and
// radio devices, the messages of its checks, and the routing of live
// announcements.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Native/Gravet/Application/GravetFixture.h"

namespace Vek::Testing {
namespace {

// Narrows the model's id listing to one device. The ids are compared with literal vectors, order
// included, so the expectations hold only while they come in ascending order, as in 1 2 3 for a
// sensor's outputs.
template <class T>
std::vector<std::int32_t> Ids(TGravetModel& m, const TVfhNativeDevice* device)
{
    return m.Ids<T>(device);
}

TVfcDataContainer Text(const std::string& text) { return WirelessText(text); }
// A null instance is a value of its own here: the cases pass nullptr to take a zone away from a
// sensor.
TVfcDataContainer Object(TObject* instance) { return TVfcDataAccessorInstance::FromValue(instance); }

bool Has(const std::vector<std::string>& messages, const std::string& text) { return HasMessage(messages, text); }

std::int64_t Seconds(const TVfcDuration& d) { return d.ToInt64(TVfcDurationUnits::Seconds); }

// An attribute's value as a form shows it.
std::string Shown(TGravetModel& m, TObject* instance, const char* name)
{
    // Gives what a user would read, not what is stored: the raw value is read first, the
    // attribute's visualizer then reworks the container in place, and only after that is the text
    // taken. A stored protocol 2 comes out as "Bell 110" this way, and a card code of six F as
    // asterisks.
    TVfcMetadataAttribute* attribute = m.Attribute(instance, name);
    TVfcDataContainer value = attribute->ReadFor(m.Client, instance);
    attribute->Visualizer().Visualize(value);
    return value.ToText(vfcTextDisplay);
}

// The choices of a lookup, by their order numbers (then values).
std::string Choices(const TVfcEditorLookup& lookup)
{
    std::vector<const TVfcEditorLookupItem*> items;
    // The items sit in a tree, so they are first copied as plain pointers into a vector that can
    // be sorted by another key. The pointers are good only while the lookup lives.
    TVfcAvlTreeEnumerationClass walk(lookup.Items());
    while (walk.MoveNext()) items.push_back(static_cast<const TVfcEditorLookupItem*>(walk.Current()));
    // The sort has to be stable: items with the same Order keep the sequence of the tree's walk,
    // which makes the joined text repeatable.
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    std::string text;
    for (auto* item : items) text += (text.empty() ? "" : ", ") + item->Text;
    return text;
}

// The choices of an attribute's lookup editor ("" when there is no lookup).
std::string Offered(TGravetModel& m, TObject* instance, const char* attribute)
{
    // The editor stays in a local so that it is held while Choices walks the items through the
    // bare pointer. An attribute with no editor passes through the cast as null and gives the
    // empty text, just as an editor of another kind does.
    auto editor = m.Editor(instance, attribute);
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
    return lookup ? Choices(*lookup) : std::string();
}

// The through-number, the names and the reaction of every output.
std::vector<std::string> OutputTexts(TGravetModel& m)
{
    std::vector<std::string> texts;
    for (auto* output : m.All<TVfhGravetOutput>())
        texts.push_back(std::to_string(output->GetLogicalId()) + " " + output->Caption + " " + output->Name + " " +
                        std::to_string(output->ReactionType));
    // Sorted so that the result does not depend on the order in which the store hands out its
    // outputs. The order is that of texts, not numbers: "10 ..." would come before "9 ...".
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Pins the defaults value by value, both those named in TVfhGravetTraits and those the shared
// shapes bring. A changed default has to be changed here too, and a further user, group, zone or
// output fails the test because whole lists are compared.
TEST(GravetModel, ANewPanelHoldsExactlyTheDefaultConfiguration)
{
    TGravetModel m;
    TVfhGravet* p = m.Panel;
    ExpectOwnPanelItems(p);
    std::vector<std::string> users;
    // Each text holds the id, name, code, then the groups and outputs control kinds as two digits
    // run together, then the marks for the arming right and a phone. A user without a code leaves
    // two spaces in a row, as in "18 Админ.2  00 rights".
    for (auto* user : m.All<TVfhGravetUser>())
        users.push_back(std::to_string(user->Id) + " " + user->Name + " " + user->Code + " " +
                        std::to_string(user->GroupsControlType) + std::to_string(user->OutputsControlType) +
                        (user->AllowArm ? " rights" : "") + (user->PhoneNumber ? " phone" : ""));
    // The 33 of user 19 is kind 3 for both groups and outputs, while the others start with 0. No
    // special user has a phone.
    EXPECT_EQ(users, (std::vector<std::string>{"17 Админ. 905162 00 rights", "18 Админ.2  00 rights",
                                               "19 Инженер 640259 33", "20 Удалённый  00", "21 Система  00"}));

    // An ASSERT rather than an EXPECT, because group 1 is dereferenced right below.
    ASSERT_EQ(Ids<TVfhGravetGroup>(m, p), std::vector<std::int32_t>{1});
    TVfhGravetGroup* group = m.Group(1);
    EXPECT_EQ(group->Name, "Раздел 1");
    EXPECT_EQ(Seconds(group->EnterTimeout), 30);
    EXPECT_EQ(Seconds(group->ExitTimeout), 30);
    EXPECT_EQ(Seconds(group->FireDelayedZoneTimeout), 10);
    EXPECT_EQ(group->Account, 0);

    // Types are gathered in the order in which the store lists the zones, and the comparison below
    // takes that to be zone 1 to zone 16.
    std::vector<int> zoneTypes;
    for (auto* zone : m.All<TVfhGravetZone>()) {
        zoneTypes.push_back(zone->ZoneType);
        EXPECT_EQ(zone->Device, p);
        EXPECT_EQ(zone->Group, group);
        EXPECT_EQ(zone->Name, "Зона " + std::to_string(zone->Id));
        // Attributes is an object whose class follows the zone's type. All the default types, 10,
        // 15 and 12, use the common class, so the cast must succeed for each zone.
        auto* common = dynamic_cast<TVfhGravetZoneAttributesCommon*>(zone->Attributes);
        ASSERT_NE(common, nullptr);
        // Forced arming starts on for zone 2 alone, the one that gets the corridor type.
        EXPECT_EQ(common->AllowForcedArm, zone->Id == 2) << zone->Id;
        EXPECT_TRUE(common->AllowAlarmsOverflowCounter);
    }
    // DefaultZoneTypes names the first two zones only: 10 for zone 1 and the corridor type, 15,
    // for zone 2. The fourteen zones after them fall back to 12.
    EXPECT_EQ(zoneTypes, (std::vector<int>{10, 15, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}));

    // The panel's own LED output is its one output.
    EXPECT_EQ(OutputTexts(m), std::vector<std::string>{"48 LED LED 9"});
    ASSERT_NE(p->Output, nullptr);
    EXPECT_EQ(p->Output->Device, p);
    EXPECT_EQ(Seconds(p->Output->Duration), 10);
    // A full caption is the owner's caption, the output's caption and its name. The LED's caption
    // and name are the same word, hence the doubled LED.
    EXPECT_EQ(p->Output->GetFullCaption(), p->Caption + " / LED / LED");
    EXPECT_EQ(p->Output->GetManagedBy(), p);

    auto* gsm = p->CommunicatorGsm;
    EXPECT_TRUE(gsm->Enabled);
    EXPECT_EQ(gsm->Sim1->Caption, "SIM1");
    EXPECT_TRUE(gsm->Sim1->Enabled);
    EXPECT_TRUE(gsm->Sim1->GprsAllowed);
    EXPECT_EQ(gsm->Sim2->Caption, "SIM2");
    EXPECT_FALSE(gsm->Sim2->Enabled);
    // Comes from Sim2GprsAllowed in the traits. It is separate from Enabled, which is also off for
    // the second card.
    EXPECT_FALSE(gsm->Sim2->GprsAllowed);
    EXPECT_EQ(gsm->Server1Port, 30001);
    EXPECT_EQ(gsm->Server2Port, 30001);
    EXPECT_EQ(gsm->CloudServerPort, 32001);
    EXPECT_EQ(Seconds(gsm->TestPeriodGprs), 90);
    EXPECT_EQ(Seconds(gsm->WaitTimeout), 10);

    // Both kinds of events start with DefaultProtocol, 2. The number is what is stored, and the
    // name appears only through the visualizer, so both are checked.
    EXPECT_EQ(p->EventsDelivery->AlarmProtocol, 2);
    EXPECT_EQ(p->EventsDelivery->NonAlarmProtocol, 2);
    EXPECT_EQ(Shown(m, p->EventsDelivery, "AlarmProtocol"), "Bell 110");
    EXPECT_EQ(Shown(m, p->EventsDelivery, "NonAlarmProtocol"), "Bell 110");

    EXPECT_EQ(p->CodePage, 1);
    EXPECT_EQ(p->RemoteUserCode, "213046");
    EXPECT_EQ(p->FirmwareUpdateUrl, "ftp://");
    EXPECT_EQ(p->TestPeriodGsm.ToInt64(TVfcDurationUnits::Minutes), 180);
    EXPECT_EQ(p->SystemEventCounterResetTime.ToInt64(TVfcDurationUnits::Hours), 3);
    EXPECT_EQ(p->Ac220LossTimeout.ToInt64(TVfcDurationUnits::Minutes), 15);
    EXPECT_EQ(p->ArmConfirmationOutput, nullptr);
    EXPECT_EQ(p->ArmGroupByCall, nullptr);
    // This panel has no firmware download period.
    EXPECT_ANY_THROW(m.Attribute(p, "FirmwareUpdateCheckPeriod"));
    EXPECT_TRUE(VfhWirelessExpansionsOf<TVfhGravetTraits>(m.Client, p).empty());
}

TEST(GravetModel, SettingsOutsideWhatTheDeviceHoldsFailValidation)
{
    TGravetModel m;
    ExpectPanelTextMessages(m, {
        {"FirmwareUpdateUrl", "", "Неизвестный формат ftp-адреса"},
        {"FirmwareUpdateUrl", "FTP://", ""},
        {"FirmwareUpdateUrl", "ftp://update.example/fw.bin", ""},
        {"Serial", "FF:FF:FF:FF:FF:FF", "Неправильное значение серийного номера"},
        {"Serial", "ff-ff-ff-ff-ff-ff", "Неправильное значение серийного номера"},
        {"Serial", "00:08:8B:01:02:03", ""},
        {"Serial", "00:08:8B", "Неправильное значение серийного номера"},
        // Six packed digits on the device: "1234" would come back "123400".
        {"RemoteUserCode", "1234", "Введите 6 символов"},
        {"RemoteUserCode", "123456", ""},
    });

    // The device keeps the test-alarm wait in one byte of seconds and the
    // GPRS test period in 16 bits of seconds: longer values would wrap.
    auto check = [&](TObject* instance, TVfcDuration& field, const char* attribute, TVfcDuration value, bool valid) {
        // The field and the attribute's name travel together and must mean the same duration: one
        // is where the value is put, the other is where the message is looked for.
        ExpectDurationValid(m, instance, field, attribute, value, valid);
    };
    auto s = [](std::int64_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); };
    auto* gsm = m.Panel->CommunicatorGsm;
    // There is a lower limit too: 9 s is already too short.
    check(m.Panel, m.Panel->TestAlarmTimeout, "TestAlarmTimeout", s(9), false);
    check(m.Panel, m.Panel->TestAlarmTimeout, "TestAlarmTimeout", s(255), true);
    // One past the largest byte: 256 s would be stored as 0.
    check(m.Panel, m.Panel->TestAlarmTimeout, "TestAlarmTimeout", s(256), false);
    // 250 would fit a byte as a bare number, but 250 minutes are 15000 s, which would wrap to 152.
    // The limit therefore has to be applied to the seconds, whatever unit the value was given in.
    check(m.Panel, m.Panel->TestAlarmTimeout, "TestAlarmTimeout", MakeDuration(250, TVfcDurationUnits::Minutes),
          false);
    check(gsm, gsm->TestPeriodGprs, "TestPeriodGprs", s(65535), true);
    check(gsm, gsm->TestPeriodGprs, "TestPeriodGprs", s(65536), false);
    // The same trap in 16 bits: 5999 fits, but 5999 minutes are 359940 s and would wrap to 32260.
    check(gsm, gsm->TestPeriodGprs, "TestPeriodGprs", MakeDuration(5999, TVfcDurationUnits::Minutes), false);

    // Ports below 1025 are refused by their editor.
    auto ports = TPanelModel::Admitted(m.Editor(gsm, "Server1Port").Get(), 1000, 1030);
    // Admitted returns those values of the probed range that the editor takes, lowest first, so
    // front is the lower limit. The range has to start below the limit for this to prove anything.
    EXPECT_EQ(ports.front(), 1025);

    // A new group's unset account 0 ties its alarms to no site at the
    // station: it is named until the technician gives one, from 1 to the top
    // of the device's range.
    EXPECT_FALSE(m.Messages(m.Group(1), "Account").empty());
    // 0x04D2 is 1234, an ordinary number inside the range. It shows that the message goes away as
    // soon as an account is given.
    m.SetInt(m.Group(1), "Account", 0x04D2);
    EXPECT_TRUE(m.Messages(m.Group(1), "Account").empty());
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(m.Group(1), "Account").Get(), 0, 2).front(), 1);
    // The top account is 65534, which is FFFE, the upper end that GroupAccountUnset tells the
    // technician. 65535 is refused.
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(m.Group(1), "Account").Get(), 65530, 65535).back(), 65534);
}

TEST(GravetModel, RadioAddressesNameTheirDeviceClass)
{
    // Each row is an address, the class it must give and the type code it must give. The third
    // byte is the type, so 0x8B is 139. An unknown type, such as 0x39, still reports its code 57
    // but no class, while a wrong first or second byte gives neither: code 0 and null.
    const TRadioAddressCase cases[] = {
        {{0, 8, 0x8B, 1, 2, 3}, &TVfhGravetExpansionTavrik::StaticClassInfo(), 139},
        {{0, 8, 0x8F, 1, 2, 3}, &TVfhGravetExpansionKeyboardMildrew::StaticClassInfo(), 143},
        {{0, 8, 0x92, 1, 2, 3}, &TVfhGravetExpansionKeyboardCorvand::StaticClassInfo(), 146},
        {{0, 8, 0x3F, 1, 2, 3}, &TVfhGravetExpansionPendant::StaticClassInfo(), 63},
        {{0, 8, 0x40, 1, 2, 3}, &TVfhGravetExpansionPendant::StaticClassInfo(), 64},
        {{0, 8, 0x83, 1, 2, 3}, &TVfhGravetExpansionPendant::StaticClassInfo(), 131},
        {{0, 8, 0x96, 1, 2, 3}, &TVfhGravetExpansionVesprin::StaticClassInfo(), 150},
        {{0, 8, 0x8C, 1, 2, 3}, &TVfhGravetExpansionSensorPentwick::StaticClassInfo(), 140},
        {{0, 8, 0x91, 1, 2, 3}, &TVfhGravetExpansionSensorRundell::StaticClassInfo(), 145},
        {{0, 8, 0x3A, 1, 2, 3}, &TVfhGravetExpansionSensorGeneric::StaticClassInfo(), 58},
        {{0, 8, 0x99, 1, 2, 3}, &TVfhGravetExpansionSensorGeneric::StaticClassInfo(), 153},
        {{0, 8, 0x39, 1, 2, 3}, nullptr, 57},
        {{0, 8, 0x9A, 1, 2, 3}, nullptr, 154},  // no Wi-Fi modules on this panel
        {{0, 9, 0x8B, 1, 2, 3}, nullptr, 0},
        {{1, 8, 0x8B, 1, 2, 3}, nullptr, 0},
    };
    // The shared check expects a type code of one byte, but this panel's lookup gives 16 bits, so
    // the lambda stands between them.
    ExpectRadioAddressClasses(
        [](const std::array<std::uint8_t, 6>& address, std::uint8_t& type, const ClassInfo*& cls) {
            // Both results start from values that no row expects: a code above a byte and a class
            // that is not null. A lookup that returned without writing them would be caught
            // instead of passing by luck.
            std::uint16_t wide = 0xEEEE;
            cls = &TVfhGravet::StaticClassInfo();
            const bool found = TVfhGravet::ExpansionClassByAddress(address, wide, cls);
            // The code is a radio address byte, whatever the answer.
            EXPECT_LE(wide, 0xFF);
            // Narrowing drops the high byte, so the check above has to come first: an untouched
            // 0xEEEE would otherwise turn into a believable 0xEE.
            type = std::uint8_t(wide);
            return found;
        },
        cases);
}

// The edge cases of the radio devices, groups, zones, outputs, users and
// editors, each on a new panel: what the case does gives a text compared
// with the expected one.
struct TEdgeCase {
    // Printed when the case fails, so it states the rule and not the steps.
    const char* What;
    // Gets a model made for this case alone, so it may leave the panel in any state. All it
    // observes is packed into one returned text.
    std::function<std::string(TGravetModel&)> Run;
    std::string Expected;
};

// Joins the steps of a case with bars. The overload for numbers uses spaces, so a list of ids can
// sit inside one step without being mixed up with the next.
std::string Join(const std::vector<std::string>& texts)
{
    std::string text;
    for (const auto& t : texts) text += (text.empty() ? "" : "|") + t;
    return text;
}
// An empty list gives an empty text, which is why a step without zones reads " k3", beginning with
// the space.
std::string Join(const std::vector<std::int32_t>& values)
{
    std::string text;
    for (auto v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}
// The three digits are the groups, zones and troubles kinds, in this order. In "331" only the
// troubles are listed and the other two are excluded.
std::string Kinds(const TVfhGravetOutput* o)
{
    return std::to_string(o->ReactionGroupsType) + std::to_string(o->ReactionZonesType) +
           std::to_string(o->ReactionTroublesType);
}
// Counts over the whole model and not for one owner, so a link object left behind by a dropped
// list shows up in the number.
template <class T>
std::size_t Count(TGravetModel& m)
{
    return m.All<T>().size();
}

// Built before the tests run, but nothing touches a model then: the lambdas capture nothing and
// are called only from the test below.
const TEdgeCase EdgeCases[] = {
    {"renumbering a repeater moves a default caption, keeps one the user gave",
     [](TGravetModel& m) {
         auto* repeater = m.NewExpansion<TVfhGravetExpansionTavrik>(1);
         std::string text = repeater->Caption;
         m.SetInt(repeater, "Id", 2);
         text += "|" + repeater->Caption;
         m.Set(repeater, "Caption", Text("Чердак"));
         // By default the caption follows the number and would now be "Tavrik №3". Because the
         // user's text differs from the default one, it stays.
         m.SetInt(repeater, "Id", 3);
         return text + "|" + repeater->Caption;
     },
     "Tavrik №1|Tavrik №2|Чердак"},
    {"a new fob's buttons arm and disarm group 1, the others do nothing",
     [](TGravetModel& m) {
         // A pendant has three type codes, 63, 64 and 131, so the class alone does not settle the
         // type and the code is passed with the number.
         auto* fob = m.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
         std::vector<std::string> buttons;
         for (std::int32_t id = 1; id <= 4; ++id) {
             auto* b = m.Item<TVfhGravetExpansionPendantButton>(fob, id);
             // A source that is neither group 1 nor null would leave the bare action number, which
             // no expected entry matches.
             buttons.push_back(std::to_string(b->Action) + (b->ActionSource == m.Group(1) ? " g1" : "") +
                               (b->ActionSource == nullptr ? " -" : ""));
         }
         return Join(buttons);
     },
     "1 g1|2 g1|0 -|0 -"},
    {"a button action keeps a fitting source, takes an output or a group, or clears it",
     [](TGravetModel& m) {
         auto* fob = m.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
         auto* b = m.Item<TVfhGravetExpansionPendantButton>(fob, 1);
         auto source = [&] {
             // Compares by identity. The caption branch is there for an unexpected source, so that
             // a failure shows which object was taken.
             return b->ActionSource == m.Group(1)      ? std::string("g1")
                    : b->ActionSource == m.Panel->Output ? std::string("led")
                    : b->ActionSource                   ? b->ActionSource->Caption
                                                        : std::string("-");
         };
         std::vector<std::string> steps;
         // The order of the actions matters, since each one starts from the source the previous
         // one left. The button begins with group 1: 7 keeps it, 4 swaps it for the LED output, 6
         // keeps that, 3 clears it, 11 takes group 1 again, 9 clears it and 2 takes it once more.
         for (int action : {7, 4, 6, 3, 11, 9, 2})
         {
             m.SetInt(b, "Action", action);
             steps.push_back(std::to_string(action) + " " + source());
         }
         return Join(steps);
     },
     "7 g1|4 led|6 led|3 -|11 g1|9 -|2 g1"},
    {"the source of action 9 is a group or nothing",
     [](TGravetModel& m) {
         auto* fob = m.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
         auto* b = m.Item<TVfhGravetExpansionPendantButton>(fob, 3);
         m.SetInt(b, "Action", 9);
         // The choices depend on the action set at this moment, so the editor is asked for anew
         // after every change. Action 9 adds the empty choice, while action 1 offers the group
         // only.
         std::string text = Offered(m, b, "ActionSource");
         m.SetInt(b, "Action", 1);
         return text + "|" + Offered(m, b, "ActionSource") + "|" + Offered(m, b, "Action");
     },
     "<Не определено>, Раздел 1|Раздел 1|Отключена, Постановка на охрану, Снятие с охраны, Тревога, "
     "Включить выход, Выключить выход, Включить/выключить выход, Состояние раздела, Прибытие наряда, "
     "Отмена тревоги, Постановка остаюсь, Постановка ухожу"},
    {"pressing button 2 after button 1 makes it the last pressed, button 1 off",
     [](TGravetModel& m) {
         auto* fob = m.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
         auto* b1 = m.Item<TVfhGravetExpansionPendantButton>(fob, 1);
         auto* b2 = m.Item<TVfhGravetExpansionPendantButton>(fob, 2);
         auto press = [&](TVfhGravetExpansionPendantButton* b) {
             // States change inside a transaction, as every other change to the store here does.
             m.InTransaction([&] { b->ChangeStates(m.Client, 0, VfhStateMask({vfhStateButtonPressed})); });
         };
         press(b1);
         press(b2);
         // The digits say that the fob points at button 2, that button 1 is no longer pressed, and
         // that button 1 is turned off. No release of button 1 is sent: pressing button 2 has to
         // do all of it.
         return std::to_string(fob->PressedButton == b2) + std::to_string(b1->HasState(vfhStateButtonPressed)) +
                std::to_string(b1->HasState(vfhStateTurnedOff));
     },
     "101"},
    {"fob numbers 1, 2 and 5 leave 3, 4, 6 to 16; another panel's fob takes none",
     [](TGravetModel& m) {
         TVfhGravet* other = m.InTransaction([&] { return TVfhGravet::Create(m.Client); });
         for (std::int32_t id : {1, 2, 5}) m.NewExpansion<TVfhGravetExpansionPendant>(id, 131);
         // The other panel lives in the same store, so its fob 3 would block number 3 if the
         // editor looked at all fobs instead of those of one panel.
         m.InTransaction(
             [&] { TVfhGravetExpansion::Create<TVfhGravetExpansionPendant>(m.Client, 3, other, std::uint16_t(131)); });
         auto* fob = m.NewExpansion<TVfhGravetExpansionPendant>(6, 131);
         // The fob keeps its own number 6 among the choices. Probing from 0 to 20 goes past both
         // ends and shows that the numbers run from 1 to 16.
         return Join(TPanelModel::Admitted(m.Editor(fob, "Id").Get(), 0, 20));
     },
     "3 4 6 7 8 9 10 11 12 13 14 15 16"},
    {"a Corvand keypad 1 takes number 1 from a Mildrew keypad of the panel",
     [](TGravetModel& m) {
         m.NewExpansion<TVfhGravetExpansionKeyboardCorvand>(1);
         auto* mildrew = m.NewExpansion<TVfhGravetExpansionKeyboardMildrew>(2);
         // Both keypad classes draw on one set of numbers. Number 1 is gone, 2 is the keypad's
         // own, and 3 to 5 are refused because the numbers end at 2.
         return Join(TPanelModel::Admitted(m.Editor(mildrew, "Id").Get(), 0, 5));
     },
     "2"},
    {"the module has the numbers 1 and the repeaters 1 to 3",
     [](TGravetModel& m) {
         // The module and the repeater can both be number 1, as each kind counts on its own.
         auto* module = m.NewExpansion<TVfhGravetExpansionVesprin>(1);
         auto* repeater = m.NewExpansion<TVfhGravetExpansionTavrik>(1);
         return Join(TPanelModel::Admitted(m.Editor(module, "Id").Get(), 0, 5)) + "|" +
                Join(TPanelModel::Admitted(m.Editor(repeater, "Id").Get(), 0, 5)) + "|" +
                std::to_string(module->Power && module->Tamper && module->Battery && module->Communicator);
     },
     "1|1 2 3|1"},
    {"Pentwick sensor 5 has outputs 1 to 3, sensor 16 only 1 and 2",
     [](TGravetModel& m) {
         auto* fifth = m.NewExpansion<TVfhGravetExpansionSensorPentwick>(5, 140);
         // A sensor owns three through-numbers, 3 * (sensor - 1) + output. For sensor 16 the third
         // would be 48, which is PanelOutputId, the panel's LED, so this sensor goes without a
         // valve output.
         auto* last = m.NewExpansion<TVfhGravetExpansionSensorPentwick>(16, 140);
         return Join(Ids<TVfhGravetOutput>(m, fifth)) + "|" + Join(Ids<TVfhGravetOutput>(m, last));
     },
     "1 2 3|1 2"},
    {"renumbering Pentwick sensor 16 to 15 makes the valve output, back to 16 removes it",
     [](TGravetModel& m) {
         auto* sensor = m.NewExpansion<TVfhGravetExpansionSensorPentwick>(16, 140);
         m.SetInt(sensor, "Id", 15);
         // Can be fetched only after the renumbering, which is what creates the output.
         auto* valve = m.Item<TVfhGravetOutput>(sensor, 3);
         // Read in order: the output ids, the name, reaction 14, 10 s, zones kind 3, and
         // through-number 45, which is 3 * 14 + 3.
         std::string text = Join(Ids<TVfhGravetOutput>(m, sensor)) + " " + valve->Name + " " +
                            std::to_string(valve->ReactionType) + " " + std::to_string(Seconds(valve->Duration)) +
                            " " + std::to_string(valve->ReactionZonesType) + " " +
                            std::to_string(valve->GetLogicalId());
         // The step back deletes the valve output, so everything wanted from it must already be in
         // the text.
         m.SetInt(sensor, "Id", 16);
         return text + "|" + Join(Ids<TVfhGravetOutput>(m, sensor));
     },
     "1 2 3 Клапан 14 10 3 45|1 2"},
    {"output 2 of Pentwick sensor 4 is through-number 11, relay 2, pulses only",
     [](TGravetModel& m) {
         auto* sensor = m.NewExpansion<TVfhGravetExpansionSensorPentwick>(4, 140);
         auto* output = m.Item<TVfhGravetOutput>(sensor, 2);
         // Through-number 11 is 3 * 3 + 2. A relay of the sensor offers the pulse signal only,
         // while the panel's LED can also follow its source.
         return std::to_string(output->GetLogicalId()) + " " + output->Name + " " +
                Offered(m, output, "SignalType") + "|" + Offered(m, m.Panel->Output, "SignalType");
     },
     "11 Реле 2 Импульсный|Импульсный, Следование"},
    {"binding a Pentwick sensor lists its zone on its first output only under a reaction that keeps zones",
     [](TGravetModel& m) {
         auto* sensor = m.NewExpansion<TVfhGravetExpansionSensorPentwick>(1, 140);
         auto* first = m.Item<TVfhGravetOutput>(sensor, 1);
         // Zone links of all outputs come from one list, so they are filtered by the output. The
         // digit after k is the output's zones kind.
         auto reactions = [&] {
             std::vector<std::int32_t> zones;
             for (auto* r : m.All<TVfhGravetOutputReactionZone>())
                 if (r->Output == first) zones.push_back(r->Zone->Id);
             return Join(zones) + " k" + std::to_string(first->ReactionZonesType);
         };
         std::vector<std::string> steps;
         // "Отключен", a new output's reaction, keeps no zones on the panel.
         m.Set(sensor, "Zone", Object(m.Zone(2)));
         steps.push_back(reactions());
         m.Set(sensor, "Zone", Object(nullptr));
         // Set while the sensor has no zone, so that the links counted below come from binding a
         // zone and not from the change of reaction.
         m.SetInt(first, "ReactionType", 1);
         // 0 stands for no zone. Binding zone 6 replaces the link to zone 4 instead of adding a
         // second one, and unbinding removes the link but leaves the zones kind at 1.
         for (std::int32_t zone : {4, 6, 0}) {
             m.Set(sensor, "Zone", Object(zone ? m.Zone(zone) : nullptr));
             steps.push_back(reactions());
         }
         return Join(steps);
     },
     " k3|4 k1|6 k1| k1"},
    {"zone 7 of sensor 2 is not offered to sensor 3 until sensor 2 lets it go",
     [](TGravetModel& m) {
         auto* second = m.NewExpansion<TVfhGravetExpansionSensorGeneric>(2, 58);
         auto* third = m.NewExpansion<TVfhGravetExpansionSensorGeneric>(3, 59);
         m.Set(second, "Zone", Object(m.Zone(7)));
         // The comma closes the name, so only the whole "Зона 7" matches. It is there because zone
         // 7 is not the last choice of the list.
         auto offered = [&] { return std::to_string(Offered(m, third, "Zone").find("Зона 7,") != std::string::npos); };
         // The holder still finds zone 7 in its own list. Without that its editor could not show
         // the value it already has.
         std::string text = offered() + std::to_string(Offered(m, second, "Zone").find("Зона 7,") != std::string::npos);
         m.Set(second, "Zone", Object(nullptr));
         return text + offered();
     },
     "011"},
    {"keypad group links live only while the keypad serves listed groups",
     [](TGravetModel& m) {
         auto* keypad = m.NewExpansion<TVfhGravetExpansionKeyboardMildrew>(1);
         // A new panel has group 1 only, so the second group has to be made before a link can
         // point at it.
         m.InTransaction([&] { TVfhGravetGroup::Create(m.Client, m.Panel, 2); });
         // Kind 1 is the listed groups. It is set before the links are added, because under
         // another kind the keypad has no list for them to belong to.
         m.SetInt(keypad, "GroupsAssignmentType", 1);
         m.InTransaction([&] {
             m.Client->AddInstance(std::make_unique<TVfhGravetExpansionKeyboardGroup>(keypad, m.Group(1)));
             m.Client->AddInstance(std::make_unique<TVfhGravetExpansionKeyboardGroup>(keypad, m.Group(2)));
         });
         std::string text = std::to_string(Count<TVfhGravetExpansionKeyboardGroup>(m));
         m.SetInt(keypad, "GroupsAssignmentType", 3);
         text += std::to_string(Count<TVfhGravetExpansionKeyboardGroup>(m));
         // Going back to the list does not bring the dropped links back: the list starts empty,
         // hence the last 0 of "200".
         m.SetInt(keypad, "GroupsAssignmentType", 1);
         return text + std::to_string(Count<TVfhGravetExpansionKeyboardGroup>(m)) + "|" +
                Offered(m, keypad, "GroupsAssignmentType");
     },
     "200|Все, Исключить все, Только те, что в списке"},
    {"a Rundell sensor's output confirms arming, lasting 1 to 20 s",
     [](TGravetModel& m) {
         auto* sensor = m.NewExpansion<TVfhGravetExpansionSensorRundell>(2, 145);
         auto* output = m.Item<TVfhGravetOutput>(sensor, 1);
         std::string text = std::to_string(output->GetLogicalId()) + " " + output->Name + " " +
                            std::to_string(output->ReactionType) + " " + Offered(m, output, "ReactionType");
         for (int secs : {0, 1, 20, 21}) {
             // The duration is written straight into the field, past its editor, so that
             // validation itself is tried just inside and just outside both limits.
             m.InTransaction([&] {
                 output->Duration = MakeDuration(secs, TVfcDurationUnits::Seconds);
                 m.Client->UpdateInstance(output);
             });
             text += " " + std::to_string(m.Messages(output, "Duration").empty());
         }
         // The text opens with through-number 4, the first output of sensor 2: 3 * 1 + 1. The 0 1
         // 1 0 are the four durations, and the last 1 is the power item.
         return text + " " + std::to_string(sensor->Power != nullptr);
     },
     "4 LED 9 Отключен, Подтверждение постановки 0 1 1 0 1"},
    {"a new Rundell sensor's output lasts the least its editor admits and passes validation",
     [](TGravetModel& m) {
         auto* sensor = m.NewExpansion<TVfhGravetExpansionSensorRundell>(1, 145);
         auto* output = m.Item<TVfhGravetOutput>(sensor, 1);
         // The default here is 1 s and not the 10 s of the LED or a valve. It is the lowest value
         // validation accepts for this output, so a sensor nobody has edited does not start with
         // an error.
         return std::to_string(output->Duration.ToInt64(TVfcDurationUnits::Seconds)) + " " +
                std::to_string(m.Messages(output).size());
     },
     "1 0"},
    {"a SIM login and password hold 32 characters",
     [](TGravetModel& m) {
         auto* sim = m.Panel->CommunicatorGsm->Sim2;
         std::string text;
         for (const char* name : {"Login", "Password"})
             for (std::size_t length : {32u, 33u}) {
                 // 32 and 33 characters lie on either side of the limit, so each attribute
                 // contributes "10": the first length accepted, the second refused.
                 m.Set(sim, name, TVfcDataAccessorString::FromValue(std::string(length, 'x')));
                 text += std::to_string(m.Messages(sim, name).empty());
             }
         return text;
     },
     "1010"},
    {"the valve reaction is offered on the valve output alone",
     [](TGravetModel& m) {
         auto* sensor = m.NewExpansion<TVfhGravetExpansionSensorPentwick>(1, 140);
         const std::string relay = Offered(m, m.Item<TVfhGravetOutput>(sensor, 1), "ReactionType");
         const std::string led = Offered(m, m.Panel->Output, "ReactionType");
         // The relay's list and the LED's list must be equal and free of the valve reaction. Only
         // the last choice of the LED's list is printed, and the + 2 steps over the comma and
         // space before it.
         return Offered(m, m.Item<TVfhGravetOutput>(sensor, 3), "ReactionType") + "|" +
                std::to_string(relay == led) + std::to_string(led.find("Клапан") == std::string::npos) + "|" +
                led.substr(led.rfind(", ") + 2);
     },
     "Отключен, Клапан|11|Статус"},
    {"reaction 7 excludes the group and zone lists, 14 all three, the same type nothing; the troubles list "
     "of a status output is excluded from the start",
     [](TGravetModel& m) {
         auto* output = m.Panel->Output;
         m.SetInt(output, "ReactionGroupsType", 1);
         m.InTransaction([&] {
             m.Client->AddInstance(std::make_unique<TVfhGravetOutputReactionGroup>(output, m.Group(1)));
         });
         // The list of groups is dropped along with its link. The troubles digit is 3 as well,
         // though reaction 7 does not exclude troubles: it was 3 already, from the LED's first
         // reaction.
         m.SetInt(output, "ReactionType", 7);
         std::string text = Kinds(output) + " " + std::to_string(Count<TVfhGravetOutputReactionGroup>(m));
         m.SetInt(output, "ReactionTroublesType", 1);
         m.InTransaction([&] {
             m.Client->AddInstance(std::make_unique<TVfhGravetOutputReactionTrouble>(output, std::uint8_t(6)));
         });
         // Setting the type that is already there must not run the change again, so the troubles
         // list just made survives: "331 1".
         m.SetInt(output, "ReactionType", 7);
         text += " " + Kinds(output) + " " + std::to_string(Count<TVfhGravetOutputReactionTrouble>(m));
         // Reaction 14 has no use for any of the lists, so the trouble link goes too. The quotes
         // around the description make it visible that it is empty.
         m.SetInt(output, "ReactionType", 14);
         return text + " " + Kinds(output) + " " + std::to_string(Count<TVfhGravetOutputReactionTrouble>(m)) + " '" +
                output->GetDescription() + "'";
     },
     "333 0 331 1 333 0 ''"},
    {"a group list from 1 to 2 keeps its links, from 1 to 0 drops them",
     [](TGravetModel& m) {
         auto* output = m.Panel->Output;
         m.SetInt(output, "ReactionGroupsType", 1);
         m.InTransaction([&] {
             m.Client->AddInstance(std::make_unique<TVfhGravetOutputReactionGroup>(output, m.Group(1)));
         });
         // Kinds 1 and 2 both work with the list of links, so moving between them leaves the links
         // alone. Kind 0 needs no list.
         m.SetInt(output, "ReactionGroupsType", 2);
         std::string text = std::to_string(Count<TVfhGravetOutputReactionGroup>(m));
         m.SetInt(output, "ReactionGroupsType", 0);
         return text + std::to_string(Count<TVfhGravetOutputReactionGroup>(m));
     },
     "10"},
    {"an output's description: time, signal, inversion, user control",
     [](TGravetModel& m) {
         auto* output = m.Panel->Output;
         m.InTransaction([&] {
             output->Duration = MakeDuration(75, TVfcDurationUnits::Seconds);
             output->SignalType = 1;
             output->Inversed = true;
             output->AllowUserEditing = true;
             m.Client->UpdateInstance(output);
         });
         // 75 s are shown as minutes and seconds, 01:15, and each further setting adds its word
         // after a comma.
         return output->GetDescription();
     },
     "01:15, Следование, Инверсия, Управление пользователем"},
    {"the arm-confirmation output is the LED or a sensor output that neither is a valve nor confirms",
     [](TGravetModel& m) {
         auto* pentwick = m.NewExpansion<TVfhGravetExpansionSensorPentwick>(2, 140);
         m.NewExpansion<TVfhGravetExpansionSensorRundell>(1, 145);
         // Output 1 keeps the reaction of a new output and is missing from the choices. Output 2
         // gets one that lets it in. Output 3 gets a reaction of another kind below and is still
         // left out, because it drives the valve.
         m.SetInt(m.Item<TVfhGravetOutput>(pentwick, 2), "ReactionType", 2);
         m.SetInt(m.Item<TVfhGravetOutput>(pentwick, 3), "ReactionType", 13);
         std::string text = Offered(m, m.Panel, "ArmConfirmationOutput");
         const std::string sensor = pentwick->Caption + " / ";
         // The sensor's caption is cut to "S2" so that the expected text does not hang on the
         // default captions. The loop ends because the replacement does not contain the text it
         // looks for.
         for (std::size_t at; (at = text.find(sensor)) != std::string::npos;) text.replace(at, sensor.size(), "S2 / ");
         return text;
     },
     "<Пусто>, S2 / Реле 2 / Реле 2, Gravet / LED / LED"},
    {"zone type 12 to 11 takes new arm attributes, back to 12 new common ones",
     [](TGravetModel& m) {
         auto* zone = m.Zone(3);
         TObject* common = zone->Attributes;
         m.SetInt(zone, "ZoneType", 11);
         // The count after the first digit is 15: the other fifteen zones keep their common
         // attributes and this zone's are gone, not left behind in the store.
         std::string text = std::to_string(dynamic_cast<TVfhGravetZoneAttributesArm*>(zone->Attributes) != nullptr) +
                            std::to_string(Count<TVfhGravetZoneAttributesCommon>(m));
         m.SetInt(zone, "ZoneType", 12);
         auto* again = dynamic_cast<TVfhGravetZoneAttributesCommon*>(zone->Attributes);
         return text + std::to_string(again && again != common && again->AllowAlarmsOverflowCounter) +
                std::to_string(Count<TVfhGravetZoneAttributesArm>(m));
     },
     "11510"},
    {"zone type 12 to 6 keeps the overflow counter; new common attributes for type 6 have it off",
     [](TGravetModel& m) {
         // The first digit is the overflow counter, the second is forced arming.
         auto flags = [](TVfhGravetZone* z) {
             auto* common = static_cast<TVfhGravetZoneAttributesCommon*>(z->Attributes);
             return std::to_string(common->AllowAlarmsOverflowCounter) + std::to_string(common->AllowForcedArm);
         };
         // Types 12 and 6 share the common attributes, so zone 4 keeps its object and the counter
         // that was on. Zones 5 and 6 go through type 11 first, which replaces the object, so
         // their flags are the defaults of the type they end with.
         m.SetInt(m.Zone(4), "ZoneType", 6);
         m.SetInt(m.Zone(5), "ZoneType", 11);
         m.SetInt(m.Zone(5), "ZoneType", 6);
         m.SetInt(m.Zone(6), "ZoneType", 11);
         m.SetInt(m.Zone(6), "ZoneType", 15);
         return flags(m.Zone(4)) + " " + flags(m.Zone(5)) + " " + flags(m.Zone(6));
     },
     "10 00 11"},
    {"the zone type list offers 20 types: 0 to 15 and 17 to 20",
     [](TGravetModel& m) {
         auto editor = m.Editor(m.Zone(1), "ZoneType");
         auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
         std::vector<std::int32_t> values;
         // Probes past 20 so that the upper end is shown as well as the gap at 16.
         for (std::int32_t v = 0; v <= 23; ++v)
             if (lookup && lookup->FindItem(std::uint64_t(v))) values.push_back(v);
         return std::to_string(values.size()) + "|" + Join(values);
     },
     "20|0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 17 18 19 20"},
    {"renumbering zone 5 to 9 frees 5 and takes 9 for the other zones",
     [](TGravetModel& m) {
         // All sixteen numbers are taken on a new panel, so one zone has to go before there is
         // anything to move to.
         m.InTransaction([&] { m.Client->DeleteInstance(m.Zone(9)); });
         // The same editor is asked before and after the renumbering. It must work out the taken
         // numbers at each question, since numbers remembered from its creation would give "1 9"
         // twice.
         auto editor = m.Editor(m.Zone(1), "Id");
         std::string text = Join(TPanelModel::Admitted(editor.Get(), 0, 17));
         m.SetInt(m.Zone(5), "Id", 9);
         return text + "|" + Join(TPanelModel::Admitted(editor.Get(), 0, 17));
     },
     "1 9|1 5"},
    {"a group shows its name, and its caption once the name differs",
     [](TGravetModel& m) {
         auto* group = m.Group(1);
         std::string text = group->ToString();
         m.Set(group, "Name", Text("Склад"));
         return text + "|" + group->ToString();
     },
     "Раздел 1|Склад (Раздел 1)"},
    {"user controls: 1 to 3 drops the output links, 1 to 2 keeps them",
     [](TGravetModel& m) {
         auto* user = m.InTransaction([&] { return TVfhGravetUser::Create(m.Client, m.Panel, 1); });
         auto link = [&] {
             m.InTransaction([&] {
                 m.Client->AddInstance(std::make_unique<TVfhGravetUserOutputControl>(user, m.Panel->Output));
             });
         };
         m.SetInt(user, "OutputsControlType", 1);
         link();
         m.SetInt(user, "OutputsControlType", 2);
         std::string text = std::to_string(Count<TVfhGravetUserOutputControl>(m));
         // Back to 1 first, so that the next line makes exactly the change from 1 to 3 and the
         // loss of the links can be blamed on it alone.
         m.SetInt(user, "OutputsControlType", 1);
         m.SetInt(user, "OutputsControlType", 3);
         return text + std::to_string(Count<TVfhGravetUserOutputControl>(m));
     },
     "10"},
    {"users 1 to 4 have a phone number, 5 none; user 1 takes the ordinary rights",
     [](TGravetModel& m) {
         std::string text;
         // 4 and 5 are the two sides of the limit: the last user with a phone number and the first
         // without.
         for (std::int32_t id : {1, 4, 5}) {
             auto* user = m.InTransaction([&] { return TVfhGravetUser::Create(m.Client, m.Panel, id); });
             text += std::to_string(user->PhoneNumber != nullptr);
         }
         auto* first = m.User(1);
         // The four digits are output management on, zone bypass off, groups kind 0 and outputs
         // kind 3, so a new user starts with no outputs to control.
         return text + " " + std::to_string(first->AllowRCOutputManagement) + std::to_string(first->AllowZonesBypass) +
                std::to_string(first->GroupsControlType) + std::to_string(first->OutputsControlType) + " " +
                first->Name;
     },
     "110 1003 Хозорган 1"},
    {"the rights of users 17 to 19 are fixed; their control kinds narrow",
     [](TGravetModel& m) {
         std::string text;
         // A missing editor is how a fixed value shows itself: users 17 to 19 have none for this
         // right, 20 and 21 do.
         for (std::int32_t id : {17, 18, 19, 20, 21}) text += std::to_string(m.Editor(m.User(id), "AllowArm").Get() != nullptr);
         return text + "|" + Offered(m, m.User(17), "GroupsControlType") + "|" +
                Offered(m, m.User(19), "OutputsControlType") + "|" + Offered(m, m.User(20), "GroupsControlType");
     },
     "00011|Все|Исключить все|Все, Исключить все, Только те, что в списке"},
    {"a card code of six F shows as asterisks, five F and a digit as it is",
     [](TGravetModel& m) {
         auto* user = m.User(18);
         auto shown = [&](const char* code) {
             m.Set(user, "CardCode", Text(code));
             return Shown(m, user, "CardCode");
         };
         // The mask needs every character to be F, in either case. An empty code stays empty
         // instead of counting as made of F only.
         return shown("FFFFFF") + "|" + shown("ffffff") + "|" + shown("FFFFF1") + "|" + shown("");
     },
     "******|******|FFFFF1|"},
    {"the trouble lookup offers the eleven trouble kinds by value",
     [](TGravetModel& m) {
         m.SetInt(m.Panel->Output, "ReactionType", 7);
         // Opens the troubles list, which is excluded from the start, so that the output is one
         // whose troubles are picked from a list.
         m.SetInt(m.Panel->Output, "ReactionTroublesType", 1);
         auto* lookup = TVfaEditorLookupAssociationItem::Create<TVfhLookupGravetOutputReactionTroubleItem>(
             static_cast<TObject*>(m.Client), m.Panel->Output);
         // Holds the lookup until the end of the case, while the bare pointer is used to read it.
         TVfcAutoRef<TVfcEditor> held(lookup);
         const std::string text = Choices(*lookup);
         // Counts the separators and adds one, which works because none of the offered texts has a
         // comma of its own. Only the first choice is spelled out.
         return std::to_string(std::count(text.begin(), text.end(), ',') + 1) + "|" + text.substr(0, text.find(','));
     },
     "11|Вскрытие бокса ППК"},
    {"the keypad group lookup offers the groups of the keypad's panel",
     [](TGravetModel& m) {
         auto* keypad = m.NewExpansion<TVfhGravetExpansionKeyboardCorvand>(1);
         // The second panel brings its own group 1 into the same store. Were the lookup not
         // limited to the keypad's panel, that group would appear in the list too.
         TVfhGravet* other = m.InTransaction([&] { return TVfhGravet::Create(m.Client); });
         m.InTransaction([&] { TVfhGravetGroup::Create(m.Client, m.Panel, 2, "Гараж"); });
         auto* lookup = TVfaEditorLookupAssociationItem::Create<TVfhLookupGravetExpansionKeyboardGroupControl>(
             static_cast<TObject*>(m.Client), keypad);
         TVfcAutoRef<TVfcEditor> held(lookup);
         (void)other;
         return Choices(*lookup);
     },
     "Раздел 1, Гараж (Раздел 2)"},
};

TEST(GravetModel, EdgeCasesOfDevicesItemsAndEditors)
{
    for (const TEdgeCase& c : EdgeCases) {
        // Declared inside the loop: every case gets a new store and panel, so the order of the
        // cases does not matter and a failed one does not spoil the next.
        TGravetModel m;
        EXPECT_EQ(c.Run(m), c.Expected) << c.What;
    }
}

TEST(GravetModel, UserCodesAreSixDigitsAndUniqueCardCodesUnique)
{
    TGravetModel m;
    auto* first = m.InTransaction([&] { return TVfhGravetUser::Create(m.Client, m.Panel, 1); });
    auto* fifth = m.InTransaction([&] { return TVfhGravetUser::Create(m.Client, m.Panel, 5); });
    // The special users' own codes raise nothing.
    for (std::int32_t id : {17, 18, 19, 20, 21}) EXPECT_TRUE(m.Messages(m.User(id), "Code").empty()) << id;

    struct TCase {
        // An empty Message means that the check must stay silent.
        TVfhGravetUser* User;
        const char* Code;
        const char* CardCode;
        const char* Message;
    };
    // An empty code is refused on its own but accepted once there is a card code. 905162 is the
    // code user 17 is created with, so giving it to user 1 makes a duplicate.
    const TCase cases[] = {
        {fifth, "1234", "", "Введите 6 символов"},
        {fifth, "", "", "Введите 6 символов"},
        {fifth, "", "00A1B2C3", ""},
        {fifth, "123456", "", ""},
        {first, "905162", "", "Код пользователя должен быть уникальным"},
    };
    for (const TCase& c : cases) {
        m.Set(c.User, "Code", Text(c.Code));
        // Both fields are set before the messages are read, because whether an empty code is
        // allowed depends on the card code. It also clears what the previous row left in the same
        // user.
        m.Set(c.User, "CardCode", Text(c.CardCode));
        const auto messages = m.Messages(c.User, "Code");
        if (*c.Message) {
            EXPECT_TRUE(Has(messages, c.Message)) << c.User->Id << " '" << c.Code << "'";
        } else {
            EXPECT_TRUE(messages.empty()) << c.User->Id << " '" << c.Code << "'";
        }
    }
    // The administrator's check runs the same query.
    m.Set(first, "Code", Text("111111"));
    // User 1 has just taken 111111, so this makes the pair from the administrator's side.
    m.Set(m.User(17), "Code", Text("111111"));
    EXPECT_TRUE(Has(m.Messages(m.User(17), "Code"), "Код пользователя должен быть уникальным"));
    // Users 18, 20 and 21 are not checked.
    m.Set(m.User(18), "Code", Text("905162"));
    EXPECT_TRUE(m.Messages(m.User(18), "Code").empty());

    // Two users with one card code both hear of it, whatever its case.
    m.Set(fifth, "CardCode", Text("00A1B2C3"));
    EXPECT_TRUE(m.Messages(fifth, "CardCode").empty());
    m.Set(first, "CardCode", Text("00a1b2c3"));
    m.Set(fifth, "CardCode", Text(""));
    m.Set(fifth, "CardCode", Text("00A1B2C3"));
    for (auto* user : {first, fifth})
        EXPECT_TRUE(Has(m.Messages(user, "CardCode"), "Пользователь с указанным кодом карточки уже существует"))
            << user->Id;
    // A difference in the last character is enough to end the clash.
    m.Set(first, "CardCode", Text("00A1B2C4"));
    EXPECT_TRUE(m.Messages(first, "CardCode").empty());
}

TEST(GravetModel, ClassesShowTheirOwnIconOrTheirBaseClasses)
{
    // The icon ids are put in place by this call, so it has to come before the lookups. Repeating
    // it in one process does no harm.
    RegisterGravetModel();
    auto icon = [](const ClassInfo& cls) {
        std::string id;
        // Keeps the part after the last dot. An id without a dot comes back whole, because npos +
        // 1 wraps round to 0. The dash means that no icon was found for the class or its bases.
        return TVfaClassIconIds::FindIconId(cls, id) ? id.substr(id.rfind('.') + 1) : std::string("-");
    };
    EXPECT_EQ(icon(TVfhGravetExpansionTavrik::StaticClassInfo()), "Wifi");
    EXPECT_EQ(icon(TVfhGravetExpansionVesprin::StaticClassInfo()), "Ethernet");
    EXPECT_EQ(icon(TVfhGravetExpansionKeyboardMildrew::StaticClassInfo()), "ModuleKeyboards");
    EXPECT_EQ(icon(TVfhGravetExpansionSensorPentwick::StaticClassInfo()), "Sensors");
    EXPECT_EQ(icon(TVfhGravetCommunicatorGsm::StaticClassInfo()), "ModuleGsmGprs");
    EXPECT_EQ(icon(TVfhGravetUserPhoneNumber::StaticClassInfo()), "PhoneNumbers");
    EXPECT_EQ(icon(TVfhGravetZoneAttributesArm::StaticClassInfo()), "Zones");
    EXPECT_EQ(icon(TVfhGravetEventsDelivery::StaticClassInfo()), "-");
}

TEST(GravetModel, ResettingThePanelResetsOnlyItsOwnRadioDevices)
{
    TGravetModel m;
    // A second store with a fob of the same number and type, so a reset that reached beyond its
    // own panel would be seen.
    TGravetModel other;
    auto* fob = m.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
    auto* foreign = other.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
    // Takes the model as a parameter, since the button has to be changed in a transaction of the
    // store it lives in.
    auto press = [](TGravetModel& model, TVfhGravetExpansionPendant* pendant) {
        model.InTransaction([&] {
            model.Item<TVfhGravetExpansionPendantButton>(pendant, 3)
                ->ChangeStates(model.Client, 0, VfhStateMask({vfhStateButtonPressed}));
        });
    };
    press(m, fob);
    press(other, foreign);
    m.InTransaction([&] { m.Panel->ResetStates(m.Client); });
    EXPECT_EQ(fob->PressedButton, nullptr);
    EXPECT_FALSE(m.Item<TVfhGravetExpansionPendantButton>(fob, 3)->HasState(vfhStateButtonPressed));
    // Also proves that the press took effect at all, without which the null checked above would
    // mean nothing.
    EXPECT_NE(foreign->PressedButton, nullptr);
}

using GravetAnnouncements = TWirelessModelTest<TGravetModel>;

TEST_F(GravetAnnouncements, AValveSensorsFirstOutputListsItsZoneWhenAReactionThatKeepsZonesComesAfterIt)
{
    // The counterpart of the edge case on binding: there the reaction is set first and the zone
    // bound after it, here the zone comes first.
    ExpectValveOutputListsTheZoneBoundBeforeItsReaction(M);
}

TEST_F(GravetAnnouncements, ARegisteringPanelMakesTheAnnouncedRepeaterOnce)
{
    // The type is known, so only the missing registration mode keeps the device from being made.
    M.Announce({0, 8, 0x8B, 1, 2, 3});
    EXPECT_EQ(M.Expansions(), 0u);

    M.Registering(true);
    M.Announce({0, 8, 0x8B, 1, 2, 3});
    // The same address as before now makes the repeater, with the first free number, the announced
    // address as its serial and the third byte, 0x8B, as its type 139.
    ASSERT_EQ(M.Expansions(), 1u);
    auto* repeater = M.ById<TVfhGravetExpansionTavrik>(1);
    ASSERT_NE(repeater, nullptr);
    EXPECT_EQ(repeater->Master, M.Panel);
    EXPECT_EQ(repeater->Serial, "00:08:8B:01:02:03");
    EXPECT_EQ(repeater->TypeId, 139);

    // Announced again, it only takes the states.
    M.Announce({0, 8, 0x8B, 1, 2, 3}, {M.Tamper()});
    EXPECT_EQ(M.Expansions(), 1u);
    EXPECT_TRUE(repeater->Tamper->HasState(vfhStateTamperViolated));

    // Known devices take their states after registration too; strangers
    // make nothing then.
    M.Registering(false);
    M.Announce({0, 8, 0x8B, 1, 2, 3}, {M.Tamper()});
    // An address not seen before but of a type the panel knows: once registration is over, that is
    // not enough to make a device.
    M.Announce({0, 8, 0x8C, 9, 9, 9});
    EXPECT_EQ(M.Expansions(), 1u);
}

TEST_F(GravetAnnouncements, OnlyAddressesOfKnownTypesMakeDevices)
{
    M.Registering(true);
    // One announcement has a wrong second byte, the next an unlisted type. The last byte goes up
    // with each announcement in this test, so that each is a different device.
    M.Announce({0, 9, 0x8B, 1, 2, 4});
    M.Announce({0, 8, 0x39, 1, 2, 5});
    EXPECT_EQ(M.Expansions(), 0u);

    // A fob of an old type is made, and its type then fails validation.
    M.Announce({0, 8, 0x40, 1, 2, 6});
    auto* fob = M.ById<TVfhGravetExpansionPendant>(1);
    ASSERT_NE(fob, nullptr);
    EXPECT_TRUE(Has(M.Messages(fob, "TypeId"), "Неизвестный тип брелка"));
    // The buttons are made even for a type that validation refuses, so the refusal leaves a
    // complete fob.
    EXPECT_EQ(Ids<TVfhGravetExpansionPendantButton>(M, fob), (std::vector<std::int32_t>{1, 2, 3, 4}));

    // The module and sensors come with their items and the lowest free
    // number of their kind.
    M.NewExpansion<TVfhGravetExpansionSensorGeneric>(1, 58);
    M.Announce({0, 8, 0x96, 1, 2, 7});
    // The generic sensor already holds number 1, and the sensor classes share their numbers, so
    // this one becomes 2. The module counts separately and gets 1.
    M.Announce({0, 8, 0x8C, 1, 2, 8});
    auto* module = M.ById<TVfhGravetExpansionVesprin>(1);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module->Power, nullptr);
    auto* pentwick = M.ById<TVfhGravetExpansionSensorPentwick>(2);
    ASSERT_NE(pentwick, nullptr);
    EXPECT_EQ(Ids<TVfhGravetOutput>(M, pentwick), (std::vector<std::int32_t>{1, 2, 3}));

    // The last free sensor number leaves no room for a valve output: its
    // through-number is the panel's LED output.
    for (std::int32_t id = 3; id <= 15; ++id) M.NewExpansion<TVfhGravetExpansionSensorGeneric>(id, 58);
    // With 1 to 15 in use, 16 is the one number left.
    M.Announce({0, 8, 0x8C, 1, 2, 9});
    auto* last = M.ById<TVfhGravetExpansionSensorPentwick>(16);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Ids<TVfhGravetOutput>(M, last), (std::vector<std::int32_t>{1, 2}));
    // Every sensor number is taken now: a further sensor is not made.
    M.Announce({0, 8, 0x8C, 1, 2, 10});
    // The two are sensors 2 and 16. The announcement is dropped without a device, since
    // SensorsWireless allows sixteen in all.
    EXPECT_EQ(M.All<TVfhGravetExpansionSensorPentwick>().size(), 2u);
}

TEST_F(GravetAnnouncements, ReportsReachTheFobsButtonsAndTheSensor)
{
    auto* fob = M.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
    // An announcement finds its device by the serial, so this must spell the same six bytes as the
    // address announced below. 0x83 is type 131, the type the fob was made with.
    fob->Serial = "00:08:83:00:00:01";
    auto* sensor = M.NewExpansion<TVfhGravetExpansionSensorGeneric>(1, 58);
    sensor->Serial = "00:08:3A:00:00:02";
    M.Announce({0, 8, 0x83, 0, 0, 1}, {M.Report(15, 1, M.PressedBit)});
    // The fob's report ends up at its button 2, and the fob remembers that button. The sensor's
    // report further down is taken by the sensor itself.
    EXPECT_EQ(fob->PressedButton, M.Item<TVfhGravetExpansionPendantButton>(fob, 2));
    M.Announce({0, 8, 0x3A, 0, 0, 2}, {M.Report(1, 1, M.TamperBit)});
    EXPECT_TRUE(sensor->HasState(vfhStateTamperViolated));
}

TEST(GravetModel, RenumberedUsersHoldThePhoneThePanelHolds)
{
    TGravetModel m;
    ExpectRenumberedUsersHoldThePhoneThePanelHolds(m);
}

// Group 1 is always on the panel: it keeps its number and is not deleted.
TEST(GravetModel, WhatThePanelDoesNotKeepOffersNoEditor)
{
    TGravetModel m;
    ExpectRadioPanelFixedValues(m, m.NewExpansion<TVfhGravetExpansionPendant>(1, 131));

    auto* second = m.InTransaction([&] { return TVfhGravetGroup::Create(m.Client, m.Panel, 2); });
    // No editor at all, unlike the second group, which gets one even though it has a single number
    // to offer.
    EXPECT_FALSE(m.Editor(m.Group(1), "Id"));
    // Bit 8 is the right to delete the instance: withheld from group 1 and granted to the second
    // group.
    EXPECT_EQ(m.Client->GetInstanceRights(m.Group(1)) & 8u, 0u);
    EXPECT_NE(m.Client->GetInstanceRights(second) & 8u, 0u);
    // Number 1 is taken for good and the traits' Groups ends the range at 2, so the group's own
    // number is all that is left.
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(second, "Id").Get(), 0, 10), std::vector<std::int32_t>{2});
}

// A blank panel's read leaves every special user without a code.
TEST(GravetModel, SpecialUsersMayHaveNoCode)
{
    TGravetModel m;
    ExpectSpecialUsersMayHaveNoCode(m);
}

} // namespace
} // namespace Vek::Testing
