// The Elvost model: a new panel's configuration, the rules of modules, zones,
// outputs, users and key fobs, the zone numbering editors and the bounds of
// the channel settings.
#include "Native/Elvost/Application/Elvost.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Frameworks/Core/Containers/Editors.h"
#include "Native/Elvost/Application/ElvostFixture.h"

namespace Vek {
namespace {

using Testing::TElvostModel;
using Testing::TPanelModel;

std::int64_t SecondsOf(const TVfcDuration& d) { return d.ToInt64(TVfcDurationUnits::Seconds); }

class ElvostModel : public ::testing::Test, public TElvostModel {};

TEST_F(ElvostModel, ANewPanelHoldsTheFactoryConfiguration)
{
    struct TOutput {
        std::int32_t Id;
        const char* Caption;
        std::uint8_t Reaction;
    };
    const TOutput outputs[] = {{1, "Сирена", 4}, {2, "LED", 9}, {3, "Реле 1", 7}, {4, "Реле 2", 13}};
    ASSERT_EQ(Ids<TVfhElvostOutput>(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    for (const TOutput& o : outputs) {
        EXPECT_EQ(Output(o.Id)->Caption, o.Caption);
        EXPECT_EQ(Output(o.Id)->ReactionType, o.Reaction);
        EXPECT_EQ(Output(o.Id)->Device, Panel);
    }

    ASSERT_EQ(Ids<TVfhElvostUser>(), (std::vector<std::int32_t>{63, 64}));
    EXPECT_EQ(User(63)->Caption, "Админ.");
    EXPECT_EQ(User(63)->Code, "905162");
    EXPECT_EQ(User(64)->Caption, "Инженер");
    EXPECT_EQ(User(64)->Code, "470531");
    EXPECT_TRUE(User(63)->AllowCommandMode && User(63)->AllowRCArm && User(63)->AllowArm);
    EXPECT_EQ(User(63)->GroupsControlType, vfhListAll);
    EXPECT_EQ(User(63)->OutputsControlType, vfhListAll);
    EXPECT_FALSE(User(64)->AllowArm || User(64)->AllowCommandMode);
    EXPECT_EQ(User(64)->GroupsControlType, vfhListNone);
    EXPECT_EQ(User(64)->OutputsControlType, vfhListNone);

    std::vector<std::int32_t> groups;
    for (std::int32_t id = 1; id <= 16; ++id) groups.push_back(id);
    EXPECT_EQ(Ids<TVfhElvostGroup>(), groups);
    EXPECT_EQ(SecondsOf(Group(5)->EnterTimeout), 30);
    EXPECT_EQ(SecondsOf(Group(5)->FireDelayedZoneTimeout), 10);

    const std::uint8_t zoneTypes[] = {10, 15, 12, 12, 12, 12, 12, 4};
    ASSERT_EQ(Ids<TVfhElvostZone>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (std::int32_t id = 1; id <= 8; ++id) {
        EXPECT_EQ(Zone(id)->ZoneType, zoneTypes[id - 1]) << id;
        EXPECT_EQ(Zone(id)->Group, Group(1));
        EXPECT_EQ(Zone(id)->Device, Panel);
        ASSERT_TRUE(Zone(id)->Attributes->Is<TVfhElvostZoneAttributesCommon>());
    }
    // The corridor keeps the set made for its first type.
    EXPECT_FALSE(static_cast<TVfhElvostZoneAttributesCommon*>(Zone(2)->Attributes)->AllowForcedArm);

    ASSERT_EQ(M.All<TVfhElvostExpansionJorral>().size(), 1u);
    EXPECT_EQ(M.All<TVfhElvostExpansionJorral>().front()->Id, 1);
    EXPECT_EQ(M.All<TVfhElvostExpansion>().size(), 0u);  // no module of the generic class

    ASSERT_TRUE(Panel->Ethernet && Panel->Gsm && Panel->Gprs && Panel->Line);
    EXPECT_TRUE(Panel->Ethernet->Enabled && Panel->Gsm->Enabled && Panel->Gprs->Enabled && Panel->Line->Enabled);
    EXPECT_EQ(SecondsOf(Panel->Gsm->TestPeriod), 0);
    EXPECT_EQ(SecondsOf(Panel->Line->TestPeriod), 0);
    EXPECT_EQ(SecondsOf(Panel->Ethernet->WaitTimeout), 10);
    EXPECT_EQ(Panel->SystemEventCounterResetTime.ToInt64(TVfcDurationUnits::Minutes), 180);
    EXPECT_TRUE(M.All<TVfhElvostPhoneNumberGsm>().empty() && M.All<TVfhElvostSensor>().empty());
}

// Module outputs follow the module's kind and number.
TEST_F(ElvostModel, ModuleOutputsFollowTheModulesKindAndNumber)
{
    auto* relay1 = NewModule(vfhElvostRelay, 1);
    NewModule(vfhElvostRelay, 4);
    auto* transistor = NewModule(vfhElvostTransistor, 1);
    NewModule(vfhElvostKeypad, 2);
    auto idsOf = [&](TVfhNativeDevice* m) {
        std::vector<std::int32_t> ids;
        for (auto* o : Where<TVfhElvostOutput>([&](auto* o) { return o->Device == m; })) ids.push_back(o->Id);
        return ids;
    };
    EXPECT_EQ(idsOf(relay1), (std::vector<std::int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(Output(17)->Device->Is<TVfhElvostExpansion>(), true);
    EXPECT_EQ(idsOf(transistor), (std::vector<std::int32_t>{21, 22, 23, 24, 25, 26, 27, 28}));
    EXPECT_EQ(Output(21)->ReactionType, 2);
    EXPECT_EQ(Output(21)->GetManagedBy(), Panel);
    // Renumbering takes the outputs along, default captions too.
    M.SetInt(transistor, "Id", 3);
    EXPECT_EQ(idsOf(transistor), (std::vector<std::int32_t>{37, 38, 39, 40, 41, 42, 43, 44}));
    EXPECT_EQ(Output(37)->Caption, "Выход 37");
    EXPECT_EQ(NewModule(vfhElvostRelay, 0)->Id, 0);
    EXPECT_EQ(Ids<TVfhElvostOutput>().size(), 4u + 4 + 4 + 8);
}

// A renumbered output module fills its range and drops what lies beyond.
TEST_F(ElvostModel, ARenumberedOutputModuleFillsItsRangeAndDropsWhatLiesBeyond)
{
    auto* relay = NewModule(vfhElvostRelay, 1);
    M.InTransaction([&] {
        M.Client->DeleteInstance(Output(6));
        TVfhElvostOutput::Create(M.Client, relay, 30, 2);
        TVfhElvostOutput::Create(M.Client, relay, 31, 2);
    });
    M.SetInt(relay, "Id", 2);
    std::vector<std::int32_t> ids;
    for (auto* o : Where<TVfhElvostOutput>([&](auto* o) { return o->Device == relay; })) ids.push_back(o->Id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{9, 10, 11, 12}));
}

// A module renumbered under its default caption is captioned by its new
// number, as one read under that number is; a caption of its own stays.
TEST_F(ElvostModel, ARenumberedModuleTakesTheCaptionOfItsNumber)
{
    auto* keypad = NewModule<TVfhElvostExpansionJorral>(vfhElvostKeypad, 1);
    auto* relay = NewModule(vfhElvostRelay, 1);
    const std::string model(GetDeviceDescriptor(vfhElvostKeypad).GetModelName());
    ASSERT_EQ(keypad->Caption, model + " №1");
    M.SetInt(keypad, "Id", 2);
    EXPECT_EQ(keypad->Caption, model + " №2");
    M.InTransaction([&] {
        relay->Caption = "Ворота";
        M.Client->UpdateInstance(relay);
    });
    M.SetInt(relay, "Id", 2);
    EXPECT_EQ(relay->Caption, "Ворота");
}

// A zone belongs to the owner of its number.
TEST_F(ElvostModel, AZoneBelongsToTheOwnerOfItsNumber)
{
    auto* wired1 = NewModule(vfhElvostWiredZones, 1);
    auto* wired2 = NewModule(vfhElvostWiredZones, 2);
    auto* wired15 = NewModule(vfhElvostWiredZones, 15);
    EXPECT_EQ(NewZone(9)->Device, wired1);
    EXPECT_EQ(NewZone(16)->Device, wired1);
    EXPECT_EQ(NewZone(17)->Device, wired2);
    EXPECT_EQ(NewZone(128)->Device, wired15);
    auto* expander = NewExpander(1, 20, 40);
    EXPECT_EQ(NewZone(20)->Device, expander);
    EXPECT_EQ(NewZone(20 + 4)->Device, expander);
    EXPECT_EQ(NewZone(20 + 4)->GetManagedBy(), Panel);
    EXPECT_FALSE(TVfhElvostZone::HasOwner(M.Client, Panel, 60));
    // A renumbered zone follows the owner of its new number.
    M.SetInt(Zone(3), "Id", 12);
    EXPECT_EQ(Zone(12)->Device, wired1);
}

// A zone's type decides its attribute set.
TEST_F(ElvostModel, AZonesTypeDecidesItsAttributeSet)
{
    TVfhElvostZone* zone = Zone(3);
    TVfhElvostZoneAttributes* common = zone->Attributes;
    M.SetInt(zone, "ZoneType", 11);
    ASSERT_TRUE(zone->Attributes->Is<TVfhElvostZoneAttributesArm>());
    EXPECT_FALSE(M.Client->ContainsInstance(common));
    auto* arm = static_cast<TVfhElvostZoneAttributesArm*>(zone->Attributes);
    EXPECT_FALSE(arm->AllowArm || arm->AllowDisarm);
    M.SetInt(zone, "ZoneType", 15);
    auto* fresh = static_cast<TVfhElvostZoneAttributesCommon*>(zone->Attributes);
    EXPECT_TRUE(fresh->AllowForcedArm && fresh->AllowAlarmsOverflowCounter);
    M.SetInt(zone, "ZoneType", 6);  // a common set stays as it is
    EXPECT_EQ(zone->Attributes, fresh);
    EXPECT_TRUE(fresh->AllowAlarmsOverflowCounter);
}

// An output's reaction keeps only the lists it uses.
TEST_F(ElvostModel, AnOutputsReactionKeepsOnlyTheListsItUses)
{
    TVfhElvostOutput* output = Output(1);
    M.InTransaction([&] {
        output->SetReactionType(M.Client, 2);
        output->SetReactionGroupsType(M.Client, vfhListOnlyListed);
        output->SetReactionZonesType(M.Client, vfhListOnlyListed);
        M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionGroup>(output, Group(1)));
        M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionZone>(output, Zone(1)));
    });
    M.SetInt(output, "ReactionType", 8);
    EXPECT_EQ(output->ReactionZonesType, vfhListNone);
    EXPECT_EQ(output->ReactionTroublesType, vfhListNone);
    EXPECT_EQ(output->ReactionGroupsType, vfhListOnlyListed);
    EXPECT_TRUE(M.All<TVfhElvostOutputReactionZone>().empty());
    EXPECT_EQ(M.All<TVfhElvostOutputReactionGroup>().size(), 1u);
    M.SetInt(output, "ReactionGroupsType", vfhListAllButListed);
    EXPECT_EQ(M.All<TVfhElvostOutputReactionGroup>().size(), 1u);
    M.SetInt(output, "ReactionGroupsType", vfhListAll);
    EXPECT_TRUE(M.All<TVfhElvostOutputReactionGroup>().empty());
    M.SetInt(output, "ReactionType", 0);
    EXPECT_EQ(output->ReactionGroupsType, vfhListNone);
    M.InTransaction([&] {
        output->SignalType = 1;
        output->Inversed = true;
        output->Duration = MakeDuration(90, TVfcDurationUnits::Seconds);
    });
    EXPECT_EQ(output->GetDescription(), "01:30, Следование, Инверсия");
    EXPECT_EQ(Output(4)->GetDescription(), "");
    EXPECT_EQ(VfhElvostReactionTypeCaptions()[11], "Пропуск зоны");
    EXPECT_EQ(VfhElvostReactionTypeCaptions()[13], "Маяк");
}

// Users get their rights and their codes are checked against the others.
TEST_F(ElvostModel, UsersGetTheirRightsAndCodesAreCheckedAgainstTheOthers)
{
    TVfhElvostUser* user = M.InTransaction([&] { return TVfhElvostUser::Create(M.Client, Panel, 5); });
    EXPECT_EQ(user->Caption, "Хозорган 5");
    EXPECT_TRUE(user->AllowArm && user->AllowDisarm && user->AllowFireAlarmCancel);
    EXPECT_FALSE(user->AllowCommandMode || user->AllowZonesBypass);
    EXPECT_EQ(user->GroupsControlType, vfhListAll);
    EXPECT_EQ(user->OutputsControlType, vfhListNone);
    const struct {
        const char* Code;
        const char* Message;
    } codes[] = {{"12345", "Введите 6 символов"},
                  {"", SVfhUserCodeMissing},
                  {"******", ""},
                  {"905162", SVfhUserCodeExists},
                  {"905163", SVfhUserCodeIsDuress},
                  {"905161", SVfhUserCodeNoDuress},
                  {"470532", SVfhUserCodeIsDuress},
                  {"123456", ""}};
    for (const auto& c : codes) {
        M.InTransaction([&] { user->Code = c.Code; });
        EXPECT_EQ(user->CheckCode(M.Client), c.Message) << c.Code;
    }
    M.InTransaction([&] {
        user->SetOutputsControlType(M.Client, vfhListOnlyListed);
        M.Client->AddInstance(std::make_unique<TVfhElvostUserOutputControl>(user, Output(1)));
    });
    M.SetInt(user, "OutputsControlType", vfhListNone);
    EXPECT_TRUE(M.All<TVfhElvostUserOutputControl>().empty());
    // Users 63 and 64 keep their rights: no editor, fixed list kinds.
    EXPECT_EQ(M.Editor(User(63), "AllowArm").Get(), nullptr);
    EXPECT_NE(M.Editor(user, "AllowArm").Get(), nullptr);
}

// What the image keeps in some contexts only offers no editor in the others:
// an output's timing under the status reaction; of users 63 and 64 (whose
// records give nothing but the code) their numbers, rights and lists; zone
// types 13, 14 and 20 before firmware 1057, which writes them as disabled.
TEST_F(ElvostModel, WhatThePanelDoesNotKeepIsNotOffered)
{
    M.ExpectTimingOnlyOutsideStatus(Output(1), 13, 4, {"Duration", "Inversed", "SignalType", "AllowUserEditing"});

    const std::initializer_list<const char*> kept = {"Id", "AllowArm", "AllowRCArm", "GroupsControlType",
                                                     "OutputsControlType"};
    TVfhElvostUser* user = M.InTransaction([&] { return TVfhElvostUser::Create(M.Client, Panel, 5); });
    EXPECT_EQ(M.Offered(user, kept).size(), kept.size());
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(user, "Id").Get(), 0, 70).back(), 62);
    for (std::int32_t id : {63, 64}) EXPECT_EQ(M.Offered(User(id), kept), std::vector<std::string>{}) << id;

    auto offered = [&](std::uint8_t type) {
        auto editor = M.Editor(Zone(3), "ZoneType");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup && lookup->FindItem(type) != nullptr;
    };
    // Offline (firmware 0) the panel's firmware is not known: every type is
    // offered, and the firmware a connection reports decides.
    const std::pair<std::uint16_t, bool> firmwares[] = {{0, true}, {0x0102, false}, {0x0138, false},
                                                        {0x0139, true}, {0x0201, true}};
    for (const auto& [version, late] : firmwares) {
        M.InTransaction([&, version = version] {
            Panel->FirmwareVersion = version;
            M.Client->UpdateInstance(Panel);
        });
        for (std::uint8_t type : {13, 14, 20}) EXPECT_EQ(offered(type), late) << version << " " << int(type);
        EXPECT_TRUE(offered(12)) << version;
    }
}

// A zone type chosen offline that the connected panel's firmware has no code
// for is named, on that zone alone, until the firmware or the type changes.
TEST_F(ElvostModel, AZoneTypeThePanelsFirmwareLacksIsNamed)
{
    // The device pane validates every instance on each change: a fresh
    // validation of each zone stands for it. The type list names the types
    // the panel has; the zone's message says why its own is not among them.
    auto messages = [&](std::int32_t zone) {
        std::vector<std::string> texts = Testing::ValidationTexts(M.Client, Zone(zone));
        for (std::string& text : texts) text = text.substr(text.find('\r') + 1);
        return texts;
    };
    const std::vector<std::string> lacks{"Прошивка прибора не поддерживает этот тип зоны"};
    const std::vector<std::string> none;
    M.SetInt(Zone(3), "ZoneType", 13);
    M.SetInt(Zone(4), "ZoneType", 20);
    EXPECT_EQ(messages(3), none);
    EXPECT_EQ(messages(4), none);
    auto firmware = [&](std::uint16_t version) {
        M.InTransaction([&] {
            Panel->FirmwareVersion = version;
            M.Client->UpdateInstance(Panel);
        });
    };
    firmware(0x0102);
    EXPECT_EQ(messages(3), lacks);
    EXPECT_EQ(messages(4), lacks);
    EXPECT_EQ(messages(5), none);
    M.SetInt(Zone(4), "ZoneType", 12);
    EXPECT_EQ(messages(4), none);
    firmware(0x0139);
    EXPECT_EQ(messages(3), none);
}

// A module's record always holds a serial: an empty one is refused, and a new
// panel's keypad 1 has the serial its factory record gives. Radio devices,
// which keep none in a module record, may stay without one.
TEST_F(ElvostModel, AModulesSerialIsNeverEmpty)
{
    auto* keypad = M.All<TVfhElvostExpansionJorral>().front();
    EXPECT_EQ(keypad->Serial, TVfhElvostTraits::FactoryKeypadSerial);
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
    const std::vector<std::string> empty{"Значение поля не может быть пустым"};
    M.Set(keypad, "Serial", TVfcDataAccessorString::FromValue(std::string()));
    EXPECT_EQ(M.Messages(keypad, "Serial"), empty);
    M.Set(keypad, "Serial", TVfcDataAccessorString::FromValue("00:12:34:56:78:9A"));
    EXPECT_EQ(M.Messages(keypad), std::vector<std::string>{});
    for (const std::uint16_t type : {vfhElvostRelay, vfhElvostWiredZones, vfhElvostGsmModule, vfhElvostEthernetModule})
        EXPECT_EQ(M.Messages(NewModuleWithoutSerial(type, 1), "Serial"), empty) << type;
    EXPECT_EQ(M.Messages(NewFob(1, 131, std::string()), "Serial"), std::vector<std::string>{});
}

// An ordinary user needs a PIN: the panel gets no usable code from an empty
// one, and the message says what settles it. The administrator and the
// engineer may be left without one, as the other panels' special users.
TEST_F(ElvostModel, AUserWithoutAPinIsRefused)
{
    TVfhElvostUser* user = M.InTransaction([&] { return TVfhElvostUser::Create(M.Client, Panel, 5); });
    EXPECT_EQ(M.Messages(user, "Code"), std::vector<std::string>{SVfhUserCodeMissing});
    M.Set(user, "Code", TVfcDataAccessorString::FromValue("123456"));
    EXPECT_EQ(M.Messages(user), std::vector<std::string>{});
    M.Set(user, "Code", TVfcDataAccessorString::FromValue(""));
    EXPECT_EQ(user->Code, "") << "the editor takes the empty code";
    EXPECT_EQ(M.Messages(user, "Code"), std::vector<std::string>{SVfhUserCodeMissing});
    // A code read from the panel shows hidden and is valid.
    M.Set(user, "Code", TVfcDataAccessorString::FromValue("******"));
    EXPECT_EQ(M.Messages(user), std::vector<std::string>{});
    for (std::int32_t id : {TVfhElvostTraits::Admin, TVfhElvostTraits::Engineer}) {
        M.Set(User(id), "Code", TVfcDataAccessorString::FromValue(""));
        EXPECT_EQ(User(id)->Code, "") << id;
        EXPECT_EQ(M.Messages(User(id)), std::vector<std::string>{}) << id;
    }
}

// The panel keeps five bytes of a module's serial, and a record whose first
// one is FF holds none to the reader: a serial "00:FF:…" would come back
// empty and the read configuration could not be written. The editor does not
// take one and the validation names one a file brings.
TEST_F(ElvostModel, AModuleSerialTheReaderWouldGiveBackEmptyIsRefused)
{
    auto* keypad = M.All<TVfhElvostExpansionJorral>().front();
    auto editor = M.Editor(keypad, "Serial");
    auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor.Get());
    ASSERT_NE(masked, nullptr);
    const struct {
        const char* Serial;
        bool Kept;
    } cases[] = {
        {"00:FF:01:02:03:04", false}, {"00:FF:FF:FF:FF:FF", false}, {"00:FE:01:02:03:04", true},
        {"00:0F:FF:FF:FF:FF", true},  {"00:F0:00:00:00:00", true},  {"00:12:34:56:78:9A", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Serial);
        EXPECT_EQ(masked->MatchesMask(c.Serial), c.Kept);
        M.Set(keypad, "Serial", TVfcDataAccessorString::FromValue(c.Serial));
        EXPECT_EQ(M.Messages(keypad, "Serial"),
                  c.Kept ? std::vector<std::string>{} : std::vector<std::string>{SVfhElvostSerialUnkept});
    }
}

// A button's output action picks the panel's first output and a change clears it.
TEST_F(ElvostModel, AButtonsOutputActionPicksTheFirstOutputAndAChangeClearsIt)
{
    auto* fob = NewFob(1, 131);
    auto* small = NewFob(2, 63, "00:00:3F:01:01:01");
    auto keysOf = [&](TVfhNativeDevice* f) {
        return Where<TVfhElvostRemoteControlKey>([&](auto* k) { return k->Device == f; });
    };
    ASSERT_EQ(keysOf(fob).size(), 4u);
    EXPECT_EQ(keysOf(small).size(), 1u);
    TVfhElvostRemoteControlKey* key = keysOf(fob).front();
    M.SetInt(key, "Action", 5);
    ASSERT_NE(key->ActionSource, nullptr);
    EXPECT_TRUE(key->ActionSource->Is<TVfhElvostOutput>());
    M.SetInt(key, "Action", 6);
    EXPECT_EQ(key->ActionSource, nullptr);
    M.SetInt(key, "Action", 1);
    EXPECT_EQ(key->ActionSource, nullptr);
}


// ---------------------------------------------------------------- editors

std::vector<std::int32_t> Admitted(TElvostModel& t, TObject* instance, const char* attribute)
{
    return TPanelModel::Admitted(t.M.Editor(instance, attribute).Get());
}

std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to, std::vector<std::int32_t> without = {})
{
    std::vector<std::int32_t> values;
    for (std::int32_t v = from; v <= to; ++v)
        if (std::find(without.begin(), without.end(), v) == without.end()) values.push_back(v);
    return values;
}

TEST_F(ElvostModel, AWiredModuleWithZonesKeepsItsNumberAndExpandersBarTheirBlocks)
{
    auto* wired = NewModule(vfhElvostWiredZones, 1);
    auto* other = NewModule(vfhElvostWiredZones, 6);
    EXPECT_EQ(Admitted(*this, wired, "Id"), Range(1, 15, {6}));
    NewZone(12);
    EXPECT_EQ(Admitted(*this, wired, "Id"), std::vector<std::int32_t>{1});
    NewExpander(1, 17, 40);
    EXPECT_EQ(Admitted(*this, other, "Id"), Range(5, 15));
}

TEST_F(ElvostModel, AnExpandersRangeIsOneFreeStretchHoldingItsZones)
{
    NewExpander(1, 9, 60);
    auto* expander = NewExpander(2, 256, 256);
    M.InTransaction([&] { expander->UseOption = 1; });
    NewModule(vfhElvostWiredZones, 10);  // zones 81..88
    M.InTransaction([&] { expander->FirstZoneId = 61; });
    EXPECT_EQ(Admitted(*this, expander, "FirstZoneId"), (Range(61, 127, Range(81, 88))));
    EXPECT_EQ(Admitted(*this, expander, "LastZoneId"), Range(61, 80));
    M.InTransaction([&] { expander->LastZoneId = 80; });
    NewZone(65);
    NewZone(70);
    EXPECT_EQ(Admitted(*this, expander, "FirstZoneId"), Range(61, 65));
    EXPECT_EQ(Admitted(*this, expander, "LastZoneId"), Range(70, 80));
    // Key fobs only: both ends go to 256.
    auto* fobsOnly = NewModule<TVfhElvostExpansionIstrin>(vfhElvostRadioExpander, 3);
    M.SetInt(fobsOnly, "UseOption", 0);
    EXPECT_EQ(fobsOnly->FirstZoneId, 256);
    EXPECT_EQ(fobsOnly->LastZoneId, 256);
    M.SetInt(fobsOnly, "UseOption", 1);
    EXPECT_EQ(fobsOnly->FirstZoneId, 89);
    EXPECT_EQ(fobsOnly->LastZoneId, 89);
}

TEST_F(ElvostModel, ZonesAndKeyFobsIsNotOfferedOnceEveryZoneNumberIsTaken)
{
    auto* expander = NewModule<TVfhElvostExpansionIstrin>(vfhElvostRadioExpander, 1);
    auto offersZones = [&] {
        const auto editor = M.Editor(expander, "UseOption");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup && lookup->FindItem(1) != nullptr;
    };
    EXPECT_TRUE(offersZones());
    for (std::int32_t id = 1; id <= 14; ++id) NewModule(vfhElvostWiredZones, id);
    EXPECT_TRUE(offersZones());  // 121..127 still free
    NewModule(vfhElvostWiredZones, 15);
    EXPECT_FALSE(offersZones());
}

TEST_F(ElvostModel, AZoneIsOfferedTheNumbersItsPanelsModulesGiveButNever128)
{
    NewModule(vfhElvostWiredZones, 2);
    NewModule(vfhElvostWiredZones, 15);
    TVfhElvostZone* zone = Zone(3);
    std::vector<std::int32_t> expected{3};
    for (std::int32_t v : Range(17, 24)) expected.push_back(v);
    for (std::int32_t v : Range(121, 127)) expected.push_back(v);
    EXPECT_EQ(Admitted(*this, zone, "Id"), expected);
    NewZone(18);
    const std::vector<std::int32_t> later = Admitted(*this, zone, "Id");
    EXPECT_EQ(std::count(later.begin(), later.end(), 18), 0);
    // A fobs-only expander's 256 is no zone number either.
    NewExpander(1, 256, 256);
    EXPECT_EQ(Admitted(*this, zone, "Id").back(), 127);
}

TEST_F(ElvostModel, SensorsNumbersInAZoneAreTheirOwn)
{
    auto* a = NewSensor(1, Zone(1), 1);
    auto* b = NewSensor(2, Zone(1), 3);
    EXPECT_EQ(Admitted(*this, a, "InZoneId"), (std::vector<std::int32_t>{1, 2, 4}));
    M.InTransaction([&] { b->Zone = Zone(2); });
    EXPECT_EQ(Admitted(*this, a, "InZoneId"), Range(1, 4));
}

// ---------------------------------------------------------------- bounds

TEST_F(ElvostModel, ChannelAndPanelBoundsAreTheImagesBounds)
{
    auto validates = [&](TObject* instance, const char* name, TVfcDuration value) {
        std::string error;
        M.Editor(instance, name)->Validate(TVfcDataAccessorDuration::FromValue(value), error);
        return error.empty();
    };
    const struct {
        TObject* Instance;
        const char* Name;
        TVfcDuration Value;
        bool Valid;
    } cases[] = {
        {Panel, "TestAlarmTimeout", MakeDuration(5, TVfcDurationUnits::Seconds), false},
        {Panel, "TestAlarmTimeout", MakeDuration(10, TVfcDurationUnits::Seconds), true},
        {Panel, "TestAlarmTimeout", MakeDuration(250, TVfcDurationUnits::Seconds), true},
        {Panel, "TestAlarmTimeout", MakeDuration(251, TVfcDurationUnits::Seconds), false},
        {Panel, "SensorTroublesSendDelay", MakeDuration(11, TVfcDurationUnits::Minutes), false},
        {Panel->Gprs, "WaitTimeout", MakeDuration(30, TVfcDurationUnits::Seconds), true},
        {Panel->Gprs, "WaitTimeout", MakeDuration(31, TVfcDurationUnits::Seconds), false},
        {Panel->Ethernet, "WaitTimeout", MakeDuration(250, TVfcDurationUnits::Seconds), true},
        {Group(1), "FireDelayedZoneTimeout", MakeDuration(9, TVfcDurationUnits::Seconds), false},
        {Group(1), "FireDelayedZoneTimeout", MakeDuration(91, TVfcDurationUnits::Seconds), false},
        // The panel keeps these test periods as whole hours in a byte.
        {Panel->Gsm, "TestPeriod", MakeDuration(24, TVfcDurationUnits::Hours), true},
        {Panel->Gsm, "TestPeriod", MakeDuration(255 * 60 + 59, TVfcDurationUnits::Minutes), true},
        {Panel->Gsm, "TestPeriod", MakeDuration(256, TVfcDurationUnits::Hours), false},
        {Panel->Line, "TestPeriod", MakeDuration(256, TVfcDurationUnits::Hours), false},
    };
    for (const auto& c : cases) EXPECT_EQ(validates(c.Instance, c.Name, c.Value), c.Valid) << c.Name;

    // A GSM number is kept to 16 digits by the panel.
    auto* gsm = M.InTransaction([&] {
        auto* n = M.Client->AddInstance(std::make_unique<TVfhElvostPhoneNumberGsm>(M.Client, 1, Panel));
        n->InitializeDefaults(M.Client);
        return n;
    });
    const auto editor = M.Editor(gsm, "Number");
    auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor.Get());
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->MatchesMask("+7916123456789012"));
    EXPECT_FALSE(masked->MatchesMask("79161234567890123"));
    EXPECT_TRUE(masked->MatchesMask(""));
}

TEST_F(ElvostModel, ChannelDefaultsAreSetOnceWhenThePanelIsMade)
{
    // An edit committed through the caching client stays: the channel's
    // defaults do not run again when the store takes its copy.
    M.InTransaction([&] {
        Panel->Gprs->Enabled = false;
        Panel->Gprs->TestPeriod = MakeDuration(99, TVfcDurationUnits::Seconds);
        M.Client->UpdateInstance(Panel->Gprs);
    });
    M.InTransaction([&] { M.Client->UpdateInstance(Panel); });
    EXPECT_FALSE(Panel->Gprs->Enabled);
    EXPECT_EQ(SecondsOf(Panel->Gprs->TestPeriod), 99);
}

} // namespace
} // namespace Vek
