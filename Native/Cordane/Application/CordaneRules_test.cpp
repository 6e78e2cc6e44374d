// The Cordane model's rules for zone types, holidays, codes, lookups, groups,
// phone numbers and registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/CordaneModel_test.h"

namespace Vek {
namespace {

using Testing::CordaneModel;
using Testing::TPanelModel;

TEST_P(CordaneModel, ZoneTypesSwapTheirAttributes)
{
    TVfhCordaneZone* zone = Zone(3);
    // Zone 3 starts with the common attributes. Its address is kept because type 15 uses the same
    // attribute class, so the change below has to leave the object in place.
    TVfhCordaneZoneAttributes* ordinary = zone->Attributes;
    M.SetInt(zone, "ZoneType", 15);
    EXPECT_EQ(zone->Attributes, ordinary);
    // AllowForcedArm is set when type 15 makes new attributes, not when a zone arrives with its
    // old object. Here it stays false, while the way back from type 11 below builds a new object
    // and finds it true.
    EXPECT_FALSE(static_cast<TVfhCordaneZoneAttributesCommon*>(zone->Attributes)->AllowForcedArm);

    // Type 11 needs attributes of another class, so the zone gets a new object. From here on the
    // pointer in ordinary is stale and must not be read.
    M.SetInt(zone, "ZoneType", 11);
    EXPECT_TRUE(zone->Attributes->InheritsFrom(TVfhCordaneZoneAttributesArm::StaticClassInfo()));
    EXPECT_EQ(Count<TVfhCordaneZoneAttributesCommon>(), 3u);  // the replaced object is gone
    M.SetInt(zone, "ZoneType", 15);
    auto* common = dynamic_cast<TVfhCordaneZoneAttributesCommon*>(zone->Attributes);
    ASSERT_TRUE(common);
    EXPECT_TRUE(common->AllowForcedArm);
    EXPECT_EQ(Count<TVfhCordaneZoneAttributesArm>(), 0u);

    EXPECT_EQ(zone->ToString(), "Зона 3");
    M.Set(zone, "Name", TVfcDataAccessorString::FromValue("Склад"));
    EXPECT_EQ(zone->ToString(), "Склад (Зона 3)");
    M.SetInt(zone, "Id", 4);  // taken: only validation says so
    // The caption follows the number at once, from 3 to 4, although two zones now share it; the
    // test goes on through its pointer, not through the number.
    EXPECT_EQ(zone->Caption, "Зона 4");
}

TEST_P(CordaneModel, HolidaysKeepTheirDayWithinTheMonth)
{
    // Builds a holiday in one transaction: the client takes over the object, the day is written
    // straight into its field, the month goes through its setter, and UpdateInstance follows once
    // both are in place.
    auto holiday = [&](std::int32_t id, std::uint8_t day, std::uint8_t month) {
        return M.InTransaction([&] {
            auto* made = M.Client->AddInstance(std::make_unique<TVfhCordaneScheduleHoliday>(id, Panel->Schedule));
            made->Day = day;
            made->SetMonth(M.Client, month);
            M.Client->UpdateInstance(made);
            return made;
        });
    };
    auto* first = holiday(1, 31, 3);
    M.SetInt(first, "Month", 4);
    EXPECT_EQ(first->Day, 30);
    M.SetInt(first, "Month", 3);
    // The day is put back to 31 by hand, so that February is seen to cut it from there to 29. A
    // holiday's date key holds a month and a day, no year.
    first->Day = 31;
    M.SetInt(first, "Month", 2);
    EXPECT_EQ(first->Day, 29);

    // A holiday prepared as a new object takes the current month.
    {
        auto* saved = TVfhCordaneScheduleHoliday::CurrentMonth;
        // CurrentMonth is a static function pointer, so the lambda may capture nothing or it would
        // not convert. The saved function is put back before the check, so that later tests see
        // the usual one.
        TVfhCordaneScheduleHoliday::CurrentMonth = [] { return std::uint8_t(11); };
        TVfhCordaneScheduleHoliday prepared(5, Panel->Schedule);
        M.Client->Catalogue().GetMetadata(&prepared)->InitializeInstance(M.Client, &prepared, false);
        TVfhCordaneScheduleHoliday::CurrentMonth = saved;
        EXPECT_EQ(prepared.Month, 11);
    }
    // Holidays are numbered 1 to 16.
    const auto ids = TPanelModel::Admitted(M.Editor(first, "Id").Get(), 0, 20);
    // The probe runs from 0 to 20, wider than the range on both sides, so 1 and 16 are the
    // editor's own limits and not the ends of the probe.
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 16);
    holiday(2, 1, 5);
    auto* victory = holiday(3, 9, 5);
    // The key is the month times 100 plus the day: 9 May gives 5 * 100 + 9 = 509. The next check
    // reads the same value through the metadata attribute.
    EXPECT_EQ(victory->GetDateKey(), 509);
    EXPECT_EQ(M.Attribute(victory, "DateKey")->ReadFor(M.Client, victory).ToInteger(), 509);
    auto* third = holiday(4, 2, 5);
    // Moving this holiday from 9 to 8 May frees one day and takes another. Holiday 4, on 2 May,
    // may then have 2 to 7 and 9 to 31: its own day stays open, 1 May belongs to holiday 2, and
    // the holiday in February blocks nothing.
    M.SetInt(victory, "Day", 8);
    std::vector<std::int32_t> expected{2, 3, 4, 5, 6, 7};
    for (std::int32_t d = 9; d <= 31; ++d) expected.push_back(d);
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(third, "Day").Get()), expected);
}

TEST_P(CordaneModel, TheSmsUsersCodeTakesSixHexadecimalDigits)
{
    // A code the panel cannot hold is kept and reported, never refused whole.
    for (const char* bad : {"12ab!", "1234567", "12 34"}) {
        M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue(bad));
        // One message is expected even where a value breaks two rules, as "12ab!" does with its
        // five characters and a sign that is no digit.
        EXPECT_EQ(M.Messages(Panel, "SmsUsersCode").size(), 1u) << bad;
    }
    M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue("654321"));
    EXPECT_EQ(Panel->SmsUsersCode, "654321");

    // A value stored past the editor (an old file) is reported, not lost.
    M.InTransaction([&] {
        Panel->SmsUsersCode = "1a";
        M.Client->UpdateInstance(Panel);
    });
    EXPECT_EQ(M.Messages(Panel), std::vector<std::string>{"Значение поля выходит за границы"});
    EXPECT_EQ(Panel->SmsUsersCode, "1a");

    auto smsEditor = M.Editor(Panel, "SmsUsersCode");
    auto* masked = dynamic_cast<TVfcEditorStringMasked*>(smsEditor.Get());
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->MatchesMask("012345"));
    EXPECT_FALSE(masked->MatchesMask("12ab!"));

    // Durations outside their ranges are reported.
    const std::vector<std::string> outOfBounds{"Значение поля выходит за границы"};
    // The time-out is tried on both sides of its range: 9 seconds is too short, 255 is the last
    // value accepted, and 256 no longer fits a byte.
    M.Set(Panel, "TestAlarmTimeout", TVfcDataAccessorDuration::FromValue(MakeDuration(9, TVfcDurationUnits::Seconds)));
    EXPECT_EQ(M.Messages(Panel, "TestAlarmTimeout"), outOfBounds);
    // The panel keeps the time-out in a byte of seconds.
    M.Set(Panel, "TestAlarmTimeout",
          TVfcDataAccessorDuration::FromValue(MakeDuration(255, TVfcDurationUnits::Seconds)));
    EXPECT_EQ(M.Messages(Panel, "TestAlarmTimeout"), std::vector<std::string>{});
    M.Set(Panel, "TestAlarmTimeout",
          TVfcDataAccessorDuration::FromValue(MakeDuration(256, TVfcDurationUnits::Seconds)));
    EXPECT_EQ(M.Messages(Panel, "TestAlarmTimeout"), outOfBounds);
    M.Set(Panel, "TestPeriodGsm", TVfcDataAccessorDuration::FromValue(MakeDuration(6000, TVfcDurationUnits::Minutes)));
    EXPECT_EQ(M.Messages(Panel, "TestPeriodGsm"), outOfBounds);
}

// The values a lookup offers, as the objects or numbers they stand for.
template <class T>
std::vector<std::int32_t> OfferedIds(TVfcEditorLookup* lookup)
{
    std::vector<std::int32_t> ids;
    for (auto e = lookup->Items().GetEnumerator(); e->MoveNext();) {
        auto* item = static_cast<TVfcEditorLookupItem*>(e->Current());
        // Key 0 stands for a choice without an object, such as "<Глобальный>"; without this line a
        // null pointer would be read for its Id.
        if (item->Value == 0) continue;
        // The key is the address of the object as a TObject, so it goes back through TObject
        // before T; a direct cast could give a wrong address. T must be the class the lookup
        // really offers, as static_cast checks nothing.
        ids.push_back(static_cast<T*>(reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(item->Value)))->Id);
    }
    // Sorted because the tests compare which objects are offered, not their order. Duplicates
    // stay, so an object offered twice fails the comparison.
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_P(CordaneModel, AssociationEditorsOfferThePanelsOwnObjects)
{
    // The panel has outputs 1 to 6, so relay module 1 brings 7 to 10. The wired module has to
    // exist before NewZone(5), since it supplies the zone numbers 5 to 12.
    auto* relay = NewModule<TVfhCordaneExpansionPardel>(1);
    NewModule<TVfhCordaneExpansionLormand>(1);
    NewZone(5);
    TVfhCordaneOutput* relayOutput = Output(7);
    ASSERT_EQ(relayOutput->Device, relay);

    // Another panel's objects are never offered.
    TVfhCordane* other = M.InTransaction([&] { return TVfhCordane::Create(M.Client); });
    // The second panel numbers its groups and outputs from 1 as well; if they leaked into a
    // lookup, OfferedIds would return repeated numbers.
    ASSERT_NE(other, Panel);

    // The association editors' base works on the plain client only.
    if (!GetParam()) {
        TVfcAutoRef<TVfcEditorLookup> zones(
            TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneOutputReactionZone>(M.Client,
                                                                                                          relayOutput));
        EXPECT_EQ(OfferedIds<TVfhCordaneZone>(zones.Get()), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
        TVfcAutoRef<TVfcEditorLookup> groups(
            TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneOutputReactionGroup>(
                M.Client, relayOutput));
        EXPECT_EQ(OfferedIds<TVfhCordaneGroup>(groups.Get()), (std::vector<std::int32_t>{1, 2, 3, 4}));

        // A linked target leaves the choices.
        M.InTransaction(
            [&] { M.Client->AddInstance(std::make_unique<TVfhCordaneOutputReactionZone>(relayOutput, Zone(5))); });
        // The same editor, made before the link, is asked again: it has to work out its items from
        // the store's present state.
        EXPECT_EQ(OfferedIds<TVfhCordaneZone>(zones.Get()), (std::vector<std::int32_t>{1, 2, 3, 4}));

        TVfcAutoRef<TVfcEditorLookup> outputs(
            TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneUserOutputControl>(M.Client,
                                                                                                         User(62)));
        EXPECT_EQ(OfferedIds<TVfhCordaneOutput>(outputs.Get()),
                  (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        TVfcAutoRef<TVfcEditorLookup> userGroups(
            TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneUserGroupControl>(M.Client,
                                                                                                        User(62)));
        EXPECT_EQ(OfferedIds<TVfhCordaneGroup>(userGroups.Get()), (std::vector<std::int32_t>{1, 2, 3, 4}));

        TVfcAutoRef<TVfcEditorLookup> troubles(
            TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupCordaneOutputReactionTroubleItem>(M.Client,
                                                                                                      Output(3)));
        // Troubles are plain numbers, not objects, so they are counted and looked up by key;
        // OfferedIds would take the numbers for addresses.
        EXPECT_EQ(troubles->Items().NodeCount(), 13);
        EXPECT_EQ(troubles->FindItem(12)->Text, "Неисправность батареи датчика");
    }

    // The keypad's group: the panel's groups and "<Глобальный>".
    auto* keypad = M.All<TVfhCordaneExpansionJorral>().front();
    auto keypadGroups = M.Editor(keypad, "Group");
    auto* keypadLookup = dynamic_cast<TVfcEditorLookup*>(keypadGroups.Get());
    ASSERT_TRUE(keypadLookup);
    // Key 0 is the null group. A keypad may be left without a group of its own but a zone may not,
    // so the zone's lookup below lacks this item.
    EXPECT_EQ(keypadLookup->FindItem(0)->Text, "<Глобальный>");
    EXPECT_EQ(OfferedIds<TVfhCordaneGroup>(keypadLookup), (std::vector<std::int32_t>{1, 2, 3, 4}));
    auto zoneGroups = M.Editor(Zone(1), "Group");
    auto* zoneLookup = dynamic_cast<TVfcEditorLookup*>(zoneGroups.Get());
    ASSERT_TRUE(zoneLookup);
    EXPECT_EQ(zoneLookup->FindItem(0), nullptr);
    EXPECT_EQ(OfferedIds<TVfhCordaneGroup>(zoneLookup), (std::vector<std::int32_t>{1, 2, 3, 4}));

    // Keys offer outputs only while they drive one.
    auto* fob = M.InTransaction([&] { return TVfhCordaneRemoteControl::Create(M.Client, 1, 131, Panel); });
    // Creating the fob creates its keys too, which are then found by walking the store; matching
    // the device as well as the number keeps out the keys of other fobs.
    TVfhCordaneRemoteControlKey* key = nullptr;
    for (auto* k : M.All<TVfhCordaneRemoteControlKey>())
        if (k->Device == fob && k->Id == 1) key = k;
    ASSERT_TRUE(key);
    auto sources = M.Editor(key, "ActionSource");
    auto* sourceLookup = dynamic_cast<TVfcEditorLookup*>(sources.Get());
    ASSERT_TRUE(sourceLookup);
    EXPECT_EQ(OfferedIds<TVfhCordaneOutput>(sourceLookup), std::vector<std::int32_t>{});
    // The lookup made while the action was 0 is used again: it follows the key's present action,
    // so the outputs appear without a new editor.
    M.SetInt(key, "Action", 6);
    EXPECT_EQ(OfferedIds<TVfhCordaneOutput>(sourceLookup), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    auto actions = M.Editor(key, "Action");
    auto* actionLookup = dynamic_cast<TVfcEditorLookup*>(actions.Get());
    ASSERT_TRUE(actionLookup);
    EXPECT_EQ(actionLookup->FindItem(8), nullptr);
    EXPECT_EQ(actionLookup->FindItem(11)->Text, "Постановка ухожу");
}

TEST_P(CordaneModel, GroupsAndTheWirelessUseOption)
{
    TVfhCordaneGroup* group = Group(1);
    EXPECT_EQ(group->Name, "Раздел 1");
    EXPECT_EQ(group->ToString(), "Раздел 1");
    // Read back from an image, the name keeps its field's padding.
    M.Set(group, "Name", TVfcDataAccessorString::FromValue("Раздел 1   "));
    // Trailing spaces are ignored when the name is compared with the caption; otherwise the text
    // would show the name followed by the same words in brackets.
    EXPECT_EQ(group->ToString(), "Раздел 1");
    M.Set(group, "Name", TVfcDataAccessorString::FromValue("Склад"));
    EXPECT_EQ(group->ToString(), "Склад (Раздел 1)");
    EXPECT_EQ(M.Attribute(group, "ZonesCount")->ReadFor(M.Client, group).ToInteger(), 4);
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(Group(2), "Id").Get()), std::vector<std::int32_t>{2});
    M.Set(group, "Name", TVfcDataAccessorString::FromValue("Тринадцать букв"));
    // The text has 15 characters against a limit of 12. The limit counts characters, not bytes: in
    // UTF-8 the default "Раздел 1" takes 14 bytes and is still accepted.
    EXPECT_EQ(M.Messages(group, "Name"), std::vector<std::string>{"Длина значения поля не может превышать 12"});

    // "Зоны и брелоки" is offered while any zone number is free.
    auto* wireless = NewModule<TVfhCordaneExpansionIstrin>(1);
    auto useOption = M.Editor(wireless, "UseOption");
    auto* options = dynamic_cast<TVfcEditorLookup*>(useOption.Get());
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->FindItem(1));
    // The second module takes 5 to 64, the last numbers a zone could have, so option 1 goes while
    // option 0 stays. The lookup was made earlier and still gives the new answer.
    NewWireless(2, 5, 64);
    EXPECT_FALSE(options->FindItem(1));
    EXPECT_TRUE(options->FindItem(0));
}

TEST_P(CordaneModel, PhoneNumbersRenumberAndKeepTheirMasks)
{
    std::vector<TVfhCordanePhoneNumberGsm*> numbers;
    M.InTransaction([&] {
        for (std::int32_t id = 1; id <= 3; ++id) {
            auto* made = M.Client->AddInstance(std::make_unique<TVfhCordanePhoneNumberGsm>(M.Client, id, Panel));
            made->InitializeDefaults(M.Client);
            numbers.push_back(made);
        }
    });
    EXPECT_EQ(numbers[2]->Caption, "GSM номер 3");
    auto mask = M.Editor(numbers[0], "Number");
    auto* masked = dynamic_cast<TVfcEditorStringMasked*>(mask.Get());
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->MatchesMask("+79161234567"));
    EXPECT_TRUE(masked->MatchesMask(""));
    EXPECT_FALSE(masked->MatchesMask("12345"));
    // The editor admits the number's own 1 and the free ones up to 8; 2 and 3 are taken.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(numbers[0], "Id").Get()), (std::vector<std::int32_t>{1, 4, 5, 6, 7, 8}));

    // Deleting number 2 closes the gap: the third moves from 3 to 2 and its caption with it. The
    // entry numbers[1] is stale afterwards.
    M.InTransaction([&] { M.Client->DeleteInstance(numbers[1]); });
    EXPECT_EQ(numbers[2]->Id, 2);
    EXPECT_EQ(numbers[2]->Caption, "GSM номер 2");
}

// What the panel keeps in fixed slots, or only under some reaction types,
// offers no editor where it is not kept.
TEST_P(CordaneModel, FixedSlotsAndStatusOutputsOfferNoEditor)
{
    M.ExpectTimingOnlyOutsideStatus(Output(1), TVfhPanelTables<TVfhCordaneTraits>::StatusReaction, 0,
                                    {"Duration", "Inversed", "SignalType", "AllowUserEditing"});

    // The special users 61 to 65 keep their numbers and an ordinary user
    // takes none of them; the admin and the engineer keep their rights.
    for (std::int32_t id = 61; id <= 65; ++id) EXPECT_FALSE(M.Editor(User(id), "Id")) << id;
    auto* user = M.InTransaction([&] { return TVfhCordaneUser::Create(M.Client, Panel, 7); });
    // Probed up to 80, past the special users, so 60 is the editor's own end.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(user, "Id").Get(), 0, 80).back(), 60);
    EXPECT_EQ(M.Offered(User(61), {"AllowArm", "AllowRCArm"}), std::vector<std::string>{});
    EXPECT_EQ(M.Offered(user, {"AllowArm", "AllowRCArm"}), (std::vector<std::string>{"AllowArm", "AllowRCArm"}));

    // The built-in GSM module keeps number 1; another one takes the rest.
    auto* builtIn = M.All<TVfhCordaneExpansionNorvath>().front();
    ASSERT_EQ(builtIn->Id, 1);
    EXPECT_FALSE(M.Editor(builtIn, "Id"));
    auto* second = NewModule<TVfhCordaneExpansionNorvath>(2);
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(second, "Id").Get(), 0, 10), std::vector<std::int32_t>{2});
    EXPECT_EQ(M.Messages(builtIn, "Id"), std::vector<std::string>{});
}

TEST_P(CordaneModel, DefaultsOfObjectsMadeByAReaderKeepWhatTheReaderGaveThem)
{
    // A zone that comes with arm-zone attributes keeps them and its type.
    auto* zone = M.InTransaction([&] {
        auto made = std::make_unique<TVfhCordaneZone>(M.Client, Panel, 4, std::string());
        // Type, group and attributes are set before InitializeDefaults runs, as a reader would
        // leave them; the defaults may fill gaps but must not overwrite these.
        made->ZoneType = VfhZoneTypeArm;
        made->Group = Group(1);
        made->Attributes = M.Client->AddInstance(std::make_unique<TVfhCordaneZoneAttributesArm>());
        auto* added = M.Client->AddInstance(std::move(made));
        added->InitializeDefaults(M.Client);
        return added;
    });
    EXPECT_EQ(zone->ZoneType, VfhZoneTypeArm);
    EXPECT_TRUE(zone->Attributes->InheritsFrom(TVfhCordaneZoneAttributesArm::StaticClassInfo()));
    // Still the four objects of the panel's own zones: no common attributes were made for the new
    // zone and left behind.
    EXPECT_EQ(Count<TVfhCordaneZoneAttributesCommon>(), 4u);

    // An ordinary user's group control names group 1 of its own panel.
    TVfhCordane* second = M.InTransaction([&] { return TVfhCordane::Create(M.Client); });
    auto* user = M.InTransaction([&] { return TVfhCordaneUser::Create(M.Client, second, 1); });
    const auto controls = M.All<TVfhCordaneUserGroupControl>();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls.front()->User, user);
    // Both panels have a group 1; taking it by number alone could link the user to the other
    // panel's group.
    EXPECT_EQ(controls.front()->Group->Device, second);
}

TEST(CordaneRegistration, EveryClassHasItsIconAndCatalogueEntry)
{
    // A plain TEST does not run the fixture, so the model is registered here before anything is
    // looked up.
    RegisterCordaneModel();
    const struct {
        const ClassInfo& Class;
        const char* Word;
    } icons[] = {{TVfhCordane::StaticClassInfo(), "Settings"},
                 {TVfhCordaneExpansionJorral::StaticClassInfo(), "ModuleKeyboards"},
                 {TVfhCordaneExpansionNorvathSim::StaticClassInfo(), ""},
                 {TVfhCordaneZoneAttributesArm::StaticClassInfo(), "Zones"},
                 {TVfhCordaneScheduleHoliday::StaticClassInfo(), "ScheduleHoliday"},
                 {TVfhZeltanEventsDelivery::StaticClassInfo(), ""},
                 {TVfhZeltanExpansionIstrin::StaticClassInfo(), "ModuleWirelessZones"},
                 {TVfhMorvidEventsDelivery::StaticClassInfo(), "Bell"}};
    for (const auto& icon : icons) {
        std::string id;
        const bool found = TVfaClassIconIds::FindIconId(icon.Class, id);
        // id starts empty in each pass. Where Word is empty the class may still have an icon of
        // its own; what fails is a name with the common prefix.
        if (icon.Word[0])
            EXPECT_EQ(id, std::string("Vek.Hardware.Presentation.Common.") + icon.Word);
        else
            EXPECT_FALSE(found && id.starts_with("Vek.Hardware.Presentation.Common.")) << icon.Class.Name() << id;
    }

    Testing::TDeviceModelStore model(false, &RegisterCordaneMetadata);
    TVfcMetadataClass* panel = model.Store.Catalogue().GetMetadataByInstanceClass(&TVfhCordane::StaticClassInfo());
    EXPECT_EQ(panel->Caption, "Настройки устройства " + std::string(GetDeviceDescriptor(85).GetModelName()));
    EXPECT_EQ(panel->GetAttributeByName("Ac220LossTimeout")->Caption, "Таймаут отсутствия сети 220В");
    TVfcMetadataClass* keypad =
        model.Store.Catalogue().GetMetadataByInstanceClass(&TVfhCordaneExpansionJorral::StaticClassInfo());
    EXPECT_EQ(keypad->Parent()->InstanceClass().Name(), std::string("TVfhCordaneExpansion"));
    EXPECT_EQ(keypad->Caption, std::string(GetDeviceDescriptor(47).GetModelName()));
}

} // namespace
} // namespace Vek
