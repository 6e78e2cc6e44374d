/*
 * Checks the panel's domain model through the same metadata the program uses: attributes, editors,
 * visualizers and validation messages. Each fixture test starts from a panel newly created in its
 * own store, so no test sees another's changes. Values are tried in two ways: an editor is asked
 * whether it would accept a value, or the value is written to the object and the validation
 * messages are read afterwards. Changes made directly to the model's objects run inside a store
 * transaction. The last test uses no fixture and does its own registration.
 */
#include "Native/Quendral/Application/Quendral.h"

#include <gtest/gtest.h>

#include "Native/Quendral/Application/QuendralFixture.h"

namespace Vek {
namespace {

// Inherits the model as well as the test base, so tests reach Panel, M, Zone and User as their own
// members. GoogleTest builds a new fixture object for each test, and with it a new store and
// panel.
class QuendralModel : public ::testing::Test, public Testing::TQuendralModel {
public:
    // Asks for the caching client. The base constructor registers the model unit before it builds
    // the store and creates the panel.
    QuendralModel() : TQuendralModel(true) {}

    void SetDuration(TObject* o, const char* attribute, TVfcDuration value)
    {
        M.Set(o, attribute, TVfcDataAccessorDuration::FromValue(value));
    }
    // The error the attribute's editor gives a value (empty: accepted).
    std::string EditorError(TObject* o, const char* attribute, const TVfcDataContainer& value)
    {
        // Only the editor is asked here; nothing is written with M.Set. The error text starts
        // empty, so it stays empty when the editor has no objection.
        auto editor = M.Editor(o, attribute);
        std::string error;
        editor->Validate(value, error);
        return error;
    }
};

// Expected values are written out as literals instead of being read from the model, so changing a
// default in Quendral.h fails here until both places agree.
TEST_F(QuendralModel, ANewPanelHasTheFactorySettingsEightNoDelayZonesAndNoUsersOrNumbers)
{
    EXPECT_EQ(Panel->TypeId, 265);
    EXPECT_EQ(Panel->Ac220LossTimeout, MakeDuration(15, TVfcDurationUnits::Minutes));
    EXPECT_EQ(Panel->AlarmEventCounterResetTime, MakeDuration(5, TVfcDurationUnits::Minutes));
    EXPECT_EQ(Panel->ArmConfirmationType, 1);
    EXPECT_FALSE(Panel->ButtonFireEnabled);
    EXPECT_FALSE(Panel->ButtonPanicEnabled);
    EXPECT_EQ(Panel->EventOverflowCounter, 6);
    EXPECT_TRUE(Panel->FullExitTimeout);
    EXPECT_EQ(Panel->InputSensivity, 0);
    EXPECT_EQ(Panel->KeyboardAlarmSoundDuration, MakeDuration(0, TVfcDurationUnits::Seconds));
    EXPECT_EQ(Panel->PowerCheckMode, 1);
    EXPECT_EQ(Panel->SensorTroublesSendDelay, MakeDuration(5, TVfcDurationUnits::Minutes));
    EXPECT_EQ(Panel->SmsLanguage, 2);
    EXPECT_EQ(Panel->SmsUsersCode, "213046");
    EXPECT_TRUE(Panel->SystemEventCounterEnabled);
    EXPECT_EQ(Panel->SystemEventCounterResetTime, MakeDuration(3, TVfcDurationUnits::Hours));
    EXPECT_EQ(Panel->TestAlarmTimeout, MakeDuration(30, TVfcDurationUnits::Seconds));
    EXPECT_EQ(Panel->TestPeriodGsm, MakeDuration(180, TVfcDurationUnits::Minutes));

    auto* gsm = Panel->CommunicatorGsm;
    // Stops the test before the pointers below are followed. The order matters too: the SIM
    // pointers are read only once gsm is known not to be null.
    ASSERT_TRUE(gsm && gsm->Sim1 && gsm->Sim2);
    EXPECT_EQ(gsm->Id, 1);
    EXPECT_EQ(gsm->Device, Panel);
    EXPECT_TRUE(gsm->Enabled);
    EXPECT_EQ(gsm->TestPeriodGprs, MakeDuration(90, TVfcDurationUnits::Seconds));
    EXPECT_EQ(gsm->WaitTimeout, MakeDuration(10, TVfcDurationUnits::Seconds));
    EXPECT_EQ(gsm->Sim1->Caption, "SIM1");
    EXPECT_EQ(gsm->Sim2->Caption, "SIM2");
    // A new panel works with one card: the second is set up with the same ports and GPRS
    // permission but starts disabled.
    EXPECT_TRUE(gsm->Sim1->Enabled);
    EXPECT_FALSE(gsm->Sim2->Enabled);
    for (auto* sim : {gsm->Sim1, gsm->Sim2}) {
        EXPECT_TRUE(sim->GprsAllowed);
        EXPECT_EQ(sim->Server1Port, 30001);
        EXPECT_EQ(sim->Server2Port, 30001);
    }
    ASSERT_TRUE(Panel->EventsDelivery && Panel->Bridge);
    // Both fields are inherited from the shared events-delivery base, as the Quendral class adds
    // no members of its own.
    EXPECT_EQ(Panel->EventsDelivery->AlarmProtocol, 3);
    EXPECT_EQ(Panel->EventsDelivery->NonAlarmProtocol, 3);
    EXPECT_EQ(Panel->Bridge->Protocol, 1);
    EXPECT_EQ(Panel->Bridge->Handshake, MakeDuration(10, TVfcDurationUnits::Seconds));

    // Comparing whole vectors checks the order in which the store returns the zones, along with
    // their count and numbers.
    EXPECT_EQ(Ids<TVfhQuendralZone>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (auto* zone : M.All<TVfhQuendralZone>()) {
        EXPECT_EQ(zone->ZoneType, VfhZoneTypeNoDelay);
        EXPECT_EQ(zone->Name, "Зона " + std::to_string(zone->Id));
        EXPECT_EQ(zone->Device, Panel);
        // The type is checked before the static_cast below, which would not notice arm attributes
        // in place of common ones.
        ASSERT_TRUE(zone->Attributes && zone->Attributes->Is<TVfhQuendralZoneAttributesCommon>());
        auto* common = static_cast<TVfhQuendralZoneAttributesCommon*>(zone->Attributes);
        EXPECT_TRUE(common->AllowAlarmsOverflowCounter);
        EXPECT_FALSE(common->AllowForcedArm);
    }
    EXPECT_TRUE(M.All<TVfhQuendralUser>().empty());
    EXPECT_TRUE(M.All<TVfhQuendralPhoneNumberGsm>().empty());
    EXPECT_TRUE(M.All<TVfhQuendralPhoneNumberCallback>().empty());
    // The default configuration has to validate without any message, so a default outside its own
    // attribute's limits would show up here.
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
}

TEST_F(QuendralModel, EditorsKeepValuesTheImageCanHold)
{
    const std::string outOfBounds = "Значение поля выходит за границы";
    auto text = [](const char* t) { return TVfcDataAccessorString::FromValue(t); };
    // Seven characters break the length limit, which has its own message; the next value has six
    // and fails only for its letter G.
    EXPECT_EQ(EditorError(Panel, "SmsUsersCode", text("1234567")), "Длина значения поля не может превышать 6");
    // Packed as hexadecimal digits: other characters could not be written.
    EXPECT_EQ(EditorError(Panel, "SmsUsersCode", text("12345G")), outOfBounds);
    // Hexadecimal digits are accepted in either case, even mixed within one code.
    EXPECT_EQ(EditorError(Panel, "SmsUsersCode", text("ab12CD")), "");
    // A stored code the panel could not hold (from a file) is kept and named
    // by a validation message, as the other panels' codes are.
    M.Set(Panel, "SmsUsersCode", text("12 456"));
    // The stored code has six characters, so its length fits; the space is what the message is
    // about.
    EXPECT_EQ(M.Messages(Panel, "SmsUsersCode"), std::vector<std::string>{outOfBounds});
    M.Set(Panel, "SmsUsersCode", text("213046"));
    // The message goes away once the value is valid again.
    EXPECT_EQ(M.Messages(Panel, "SmsUsersCode"), std::vector<std::string>{});

    auto* sim = Panel->CommunicatorGsm->Sim1;
    // The lower limit lies between 1024, refused, and 1025, accepted. The upper value, 65535, is
    // the largest the 16-bit port field can hold.
    for (auto [port, error] : {std::pair{1024, outOfBounds}, {1025, std::string()}, {65535, std::string()}}) {
        M.SetInt(sim, "Server1Port", port);
        EXPECT_EQ(M.Messages(sim, "Server1Port"), error.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{error})
            << port;
    }
    M.SetInt(sim, "Server1Port", 30001);

    // The limits apply to the length of time, not to the number typed. 255 seconds is accepted for
    // TestAlarmTimeout and 256 is not. For TestPeriodGprs 65535 seconds is accepted, while 1093
    // minutes is refused because it makes 65580 seconds, although 1093 by itself would be a small
    // number.
    const struct {
        TObject* Object;
        const char* Attribute;
        TVfcDuration Value;
        bool Accepted;
    } durations[] = {
        {Panel, "TestAlarmTimeout", MakeDuration(5, TVfcDurationUnits::Seconds), false},
        {Panel, "TestAlarmTimeout", MakeDuration(10, TVfcDurationUnits::Seconds), true},
        {Panel, "TestAlarmTimeout", MakeDuration(255, TVfcDurationUnits::Seconds), true},
        {Panel, "TestAlarmTimeout", MakeDuration(256, TVfcDurationUnits::Seconds), false},
        {Panel->CommunicatorGsm, "TestPeriodGprs", MakeDuration(65535, TVfcDurationUnits::Seconds), true},
        {Panel->CommunicatorGsm, "TestPeriodGprs", MakeDuration(1093, TVfcDurationUnits::Minutes), false},
        {Panel->CommunicatorGsm, "TestPeriodGprs", MakeDuration(9, TVfcDurationUnits::Seconds), false},
    };
    for (const auto& d : durations)
        EXPECT_EQ(EditorError(d.Object, d.Attribute, TVfcDataAccessorDuration::FromValue(d.Value)),
                  d.Accepted ? "" : outOfBounds)
            << d.Attribute;
}

// A server address typed with padded parts is the decimal address it reads
// as; digits and dots that make no address are refused where they are
// typed, never sent to the panel as a host name.
TEST_F(QuendralModel, AServerAddressIsReadAsDecimalAndAMistypedOneIsRefused)
{
    // Said to be mistyped, not out of bounds: an address has no bounds to name.
    const std::string malformed = "Неверный формат адреса";
    // This card is disabled by default, so the cases also show that its address is checked whether
    // or not the card is in use.
    auto* sim = Panel->CommunicatorGsm->Sim2;
    const struct {
        const char* Typed;
        const char* Kept;  // nullptr: refused
    } cases[] = {
        {"192.168.001.010", "192.168.1.10"},
        {"010.000.000.009", "10.0.0.9"},
        {"10.5", "10.0.0.5"},
        {"0x7f.1", "127.0.0.1"},
        {"monitor.example", "monitor.example"},
        {"1.2.3.256", nullptr},
        {"256.1.1.1", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1..2", nullptr},
    };
    for (const auto& c : cases) {
        M.Set(sim, "Server2Address", TVfcDataAccessorString::FromValue(c.Typed));
        // A refused address still stays in the field exactly as typed; it is the message that
        // marks it as wrong.
        EXPECT_EQ(sim->Server2Address, c.Kept ? c.Kept : c.Typed) << c.Typed;
        EXPECT_EQ(M.Messages(sim, "Server2Address"),
                  c.Kept ? std::vector<std::string>{} : std::vector<std::string>{malformed})
            << c.Typed;
    }
}

TEST_F(QuendralModel, TheBridgeOffersOnlyItsPairingProtocol)
{
    auto editor = M.Editor(Panel->Bridge, "Protocol");
    // The cast gives null if the attribute's editor is not a list, and the assertion then ends the
    // test before the items are read.
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->Items().NodeCount(), 1);
    ASSERT_TRUE(lookup->FindItem(1));
    EXPECT_EQ(lookup->FindItem(1)->Text, "Тормин");

    // Code 0 is not in the list, so it is set on the field directly, as if read from a panel, and
    // UpdateInstance tells the store of the change.
    M.InTransaction([&] {
        Panel->Bridge->Protocol = 0;
        M.Client->UpdateInstance(Panel->Bridge);
    });
    auto* attribute = M.Attribute(Panel->Bridge, "Protocol");
    TVfcDataContainer shown = attribute->Read(Panel->Bridge);
    // The visualizer changes the container in place, so the caption can be read only after this
    // call.
    attribute->Visualizer().Visualize(shown);
    EXPECT_EQ(shown.ToText(vfcTextDisplay), "Режим ППК");
    // A panel read so is written back so: the value is no error.
    EXPECT_EQ(M.Messages(Panel->Bridge, "Protocol"), std::vector<std::string>{});
    // Unlike 0, code 2 has no meaning for a bridge. The error lists the captions on offer, here
    // just one.
    EXPECT_EQ(EditorError(Panel->Bridge, "Protocol", TVfcDataAccessorOrdinal8U::FromValue(2)),
              "Значение поля необходимо выбрать из списка: Тормин");
}

TEST_F(QuendralModel, AZoneTypeTakesTheAttributesItsKindNeeds)
{
    auto* zone = Zone(1);
    // Kept so that the test can tell later whether the zone still has the same attributes object
    // or was given another.
    TObject* common = zone->Attributes;
    M.InTransaction([&] { zone->SetZoneType(M.Client, VfhZoneTypeArm); });
    ASSERT_TRUE(zone->Attributes->Is<TVfhQuendralZoneAttributesArm>());
    // The replaced object must not stay behind in the store. Only its pointer is passed here; its
    // fields should not be read after the change of type.
    EXPECT_FALSE(M.Client->ContainsInstance(common));
    auto* arm = static_cast<TVfhQuendralZoneAttributesArm*>(zone->Attributes);
    EXPECT_FALSE(arm->AllowArm);
    EXPECT_EQ(arm->ArmSignalType, 0);

    // Going back from the arm type gives the zone common attributes again, with the overflow
    // counter allowed as on a new panel.
    M.InTransaction([&] { zone->SetZoneType(M.Client, VfhZoneTypeNoDelay); });
    ASSERT_TRUE(zone->Attributes->Is<TVfhQuendralZoneAttributesCommon>());
    EXPECT_TRUE(static_cast<TVfhQuendralZoneAttributesCommon*>(zone->Attributes)->AllowAlarmsOverflowCounter);

    common = zone->Attributes;
    M.InTransaction([&] { zone->SetZoneType(M.Client, VfhZoneTypeCorridor); });
    // Both types use common attributes, so the object is kept, and the settings in it survive the
    // change.
    EXPECT_EQ(zone->Attributes, common);
    EXPECT_FALSE(static_cast<TVfhQuendralZoneAttributesCommon*>(common)->AllowForcedArm);
}

TEST_F(QuendralModel, AZoneShowsItsNameWithTheCaptionWhenTheyDiffer)
{
    auto* zone = Zone(1);
    // Name and caption are equal on a new zone, so the text appears once, without brackets.
    EXPECT_EQ(zone->ToString(), "Зона 1");
    M.Set(zone, "Name", TVfcDataAccessorString::FromValue("Кухня"));
    EXPECT_EQ(zone->ToString(), "Кухня (Зона 1)");
    EXPECT_EQ(zone->GetManagedBy(), Panel);
    // No groups, and the list offers "Пожарная" to "Неисправность".
    EXPECT_THROW(M.Attribute(zone, "Group"), Exception);
    auto types = M.Editor(zone, "ZoneType");
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(types.Get());
    ASSERT_TRUE(lookup);
    // The trait is a count, so with 21 types on offer the last code is 20 and a search for 21
    // finds nothing.
    EXPECT_EQ(lookup->Items().NodeCount(), 21);
    ASSERT_TRUE(lookup->FindItem(16) && lookup->FindItem(20));
    EXPECT_EQ(lookup->FindItem(16)->Text, "Отключена");
    EXPECT_EQ(lookup->FindItem(20)->Text, "Неисправность");
    EXPECT_FALSE(lookup->FindItem(21));
}

TEST_F(QuendralModel, NewItemsTakeTheLowestFreeNumber)
{
    // With users 1 and 3 present, user 3 may keep 3 or move to 2 or 4. Number 1 is taken, and 0
    // and anything above 4 fall outside the panel's four users.
    M.InTransaction([&] {
        TVfhQuendralUser::Create(M.Client, 1, "", Panel);
        TVfhQuendralUser::Create(M.Client, 3, "", Panel);
    });
    // The lowest number no other user holds is what a new one takes.
    EXPECT_EQ(Testing::TPanelModel::Admitted(M.Editor(User(3), "Id").Get(), 0, 10), (std::vector<std::int32_t>{2, 3, 4}));
    M.InTransaction([&] { TVfhQuendralUser::Create(M.Client, 2, "", Panel); });
    M.InTransaction([&] { TVfhQuendralUser::Create(M.Client, 4, "", Panel); });
    // All four numbers are now held, so a user can only keep its own.
    EXPECT_EQ(Testing::TPanelModel::Admitted(M.Editor(User(1), "Id").Get(), 0, 10), std::vector<std::int32_t>{1});

    M.InTransaction([&] { M.Client->DeleteInstance(Zone(5)); });
    // Deleting zone 5 frees its number, so zone 8 may move there or stay; the other numbers are
    // still held.
    EXPECT_EQ(Testing::TPanelModel::Admitted(M.Editor(Zone(8), "Id").Get(), 0, 10), (std::vector<std::int32_t>{5, 8}));
}

TEST_F(QuendralModel, AUsersPhoneAllowsTheRemoteQueryAloneAndNumbersKeepTheirForm)
{
    auto* user = M.InTransaction([&] { return TVfhQuendralUser::Create(M.Client, 1, "", Panel); });
    EXPECT_EQ(user->Name, "Хозорган 1");
    ASSERT_TRUE(user->PhoneNumber);
    const auto* phone = user->PhoneNumber;
    EXPECT_TRUE(phone->SmsGetStateAllowed);
    EXPECT_FALSE(phone->SmsArmAllowed || phone->SmsDisarmAllowed || phone->SmsManagementAllowed ||
                 phone->AlarmCallBreak || phone->SendEventsAlarmRestore || phone->SendEventsArmDisarm ||
                 phone->SendEventsSystem);
    EXPECT_EQ(phone->Number, "");

    // A user's Create stores the new object itself, but the general Create used here does not, so
    // the number is added to the store with AddInstance.
    auto* callback = M.InTransaction([&] {
        return M.Client->AddInstance(
            TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberCallback>(M.Client, 1, Panel));
    });
    auto* gsm = M.InTransaction([&] {
        return M.Client->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberGsm>(M.Client, 1, Panel));
    });
    // A number counts as accepted only if it passes both the editor's validation and its input
    // mask.
    auto accepts = [&](TObject* o, const char* number) {
        return EditorError(o, "Number", TVfcDataAccessorString::FromValue(number)).empty() &&
               dynamic_cast<TVfcEditorStringMasked*>(M.Editor(o, "Number").Get())->MatchesMask(number);
    };
    // The panel keeps the digits only: a '+' would not come back.
    EXPECT_TRUE(accepts(callback, "0123456789"));
    EXPECT_FALSE(accepts(callback, "+0123456789"));
    EXPECT_FALSE(accepts(callback, "01234567890"));
    // Fourteen digits pass and five do not, so a GSM number has a minimum length as well; a
    // call-back number takes ten digits but not eleven.
    EXPECT_TRUE(accepts(gsm, "01234567890123"));
    EXPECT_FALSE(accepts(gsm, "+01234567890123"));
    EXPECT_FALSE(accepts(gsm, "01234"));
    // The user's number is optional: it starts empty, and the editor accepts it that way.
    EXPECT_TRUE(accepts(user->PhoneNumber, ""));
    EXPECT_FALSE(accepts(user->PhoneNumber, "+79001234567"));
}

TEST(QuendralRegistration, ThePanelAndItsClassesCarryTheirCaptionsAndIcons)
{
    // Without the fixture nothing has registered the icon ids yet, and the lookups below need
    // them. Repeating the call after other tests is harmless.
    RegisterQuendralModel();
    Testing::TDeviceModelStore model(false, &RegisterQuendralMetadata);
    TVfcMetadataClass* panel = model.Store.Catalogue().GetMetadataByInstanceClass(&TVfhQuendral::StaticClassInfo());
    ASSERT_TRUE(panel);
    // The model name comes from the device descriptor for type 265, so the caption follows it if
    // the name changes.
    EXPECT_EQ(panel->Caption, "Настройки устройства " + std::string(GetDeviceDescriptor(265).GetModelName()));
    std::string icon;
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TVfhQuendralUserPhoneNumber::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.PhoneNumbers");
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TVfhQuendralCommunicatorGsm::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.ModuleGsmGprs");
}

} // namespace
} // namespace Vek
