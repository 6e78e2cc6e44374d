#include "Native/Wendal/Application/Wendal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Native/Cordane/Application/CordaneFixture.h"

namespace Vek {
namespace {

using Testing::TPanelModel;

// Every rule runs through the plain client and through a caching client that
// applies at the end of each transaction, as the device pane's does.
class WendalModel : public ::testing::TestWithParam<bool> {
public:
    WendalModel() : M((RegisterWendalModel(), GetParam()), &RegisterWendalMetadata)
    {
        Panel = M.InTransaction([&] { return TVfhWendal::Create(M.Client); });
    }

    TVfhWendalOutput* Output(std::int32_t id) { return M.ById<TVfhWendalOutput>(id); }
    TVfhWendalUser* User(std::int32_t id) { return M.ById<TVfhWendalUser>(id); }
    template <class T>
    std::size_t Count()
    {
        return M.Client->GetInstances(T::StaticClassInfo()).size();
    }
    std::vector<TVfhWendalOutputReactionTrouble*> Troubles()
    {
        return M.All<TVfhWendalOutputReactionTrouble>();
    }

    TPanelModel M;
    TVfhWendal* Panel = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Clients, WendalModel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Caching" : "Plain"; });

TEST_P(WendalModel, ANewPanelHoldsExactlyTheDefaultConfiguration)
{
    EXPECT_EQ(Panel->TypeId, 262);
    ASSERT_NE(Panel->EventsDelivery, nullptr);
    EXPECT_EQ(Panel->EventsDelivery->AlarmProtocol, 3);
    EXPECT_EQ(Panel->EventsDelivery->NonAlarmProtocol, 3);
    EXPECT_EQ(Panel->PowerCheckMode, 0);
    EXPECT_EQ(Panel->TestPeriodGsm, MakeDuration(180, TVfcDurationUnits::Minutes));

    // Exactly these objects, nothing of the Delvan model.
    EXPECT_EQ(Count<TVfhWendal>(), 1u);
    EXPECT_EQ(Count<TVfhWendalEventsDelivery>(), 1u);
    EXPECT_EQ(Count<TVfhWendalOutput>(), 3u);
    EXPECT_EQ(Count<TVfhWendalOutputReactionTrouble>(), 1u);
    EXPECT_EQ(Count<TVfhWendalOutputReactionZone>(), 0u);
    EXPECT_EQ(Count<TVfhWendalUser>(), 4u);
    EXPECT_EQ(Count<TVfhWendalZone>(), 2u);
    EXPECT_EQ(Count<TVfhWendalExpansion>(), 1u);
    EXPECT_EQ(Count<TVfhWendalExpansionNorvathSim>(), 2u);
    EXPECT_EQ(Count<TVfhWendalPhoneNumberGsm>(), 0u);

    struct TOutput {
        std::int32_t Id;
        std::string Name;
        std::uint8_t Reaction, Troubles, Zones;
        std::string Description;
    };
    const TOutput outputs[] = {
        // The list a reaction type leaves off the panel is "Нет" from the start.
        {1, "Выход 1", 1, 1, 3, "02:00, Следование"},
        {2, "Выход 2", 1, 0, 3, "02:00, Следование"},
        {3, "Выход 3", 2, 3, 3, ""},
    };
    for (const TOutput& o : outputs) {
        SCOPED_TRACE(o.Id);
        TVfhWendalOutput* output = Output(o.Id);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->Name, o.Name);
        EXPECT_EQ(output->ReactionType, o.Reaction);
        EXPECT_EQ(output->ReactionTroublesType, o.Troubles);
        EXPECT_EQ(output->ReactionZonesType, o.Zones);
        EXPECT_EQ(output->GetDescription(), o.Description);
        EXPECT_EQ(output->Device, Panel);
    }
    ASSERT_EQ(Troubles().size(), 1u);
    EXPECT_EQ(Troubles()[0]->Output, Output(1));
    EXPECT_EQ(VfhWendalTroubleTypeCaptions()[Troubles()[0]->TroubleType], "Отсутствие сети 220В");

    struct TUser {
        std::int32_t Id;
        std::string Name, Code;
    };
    for (const TUser& u : {TUser{17, "Админ.", "905162"}, TUser{18, "Админ.2", ""}, TUser{19, "Инженер", "283016"},
                           TUser{20, "Удалённый", ""}}) {
        ASSERT_NE(User(u.Id), nullptr) << u.Id;
        EXPECT_EQ(User(u.Id)->Name, u.Name);
        EXPECT_EQ(User(u.Id)->Code, u.Code);
    }
    auto* zone1 = M.ById<TVfhWendalZone>(1);
    auto* zone2 = M.ById<TVfhWendalZone>(2);
    ASSERT_TRUE(zone1 && zone2);
    EXPECT_EQ(VfhZoneTypeCaptions()[zone1->ZoneType], "Пожарная");
    EXPECT_EQ(VfhZoneTypeCaptions()[zone2->ZoneType], "Неисправность");
    EXPECT_EQ(zone1->Name, "Зона 1");

    auto* gsm = M.ById<TVfhWendalExpansionNorvath>(1);
    ASSERT_NE(gsm, nullptr);
    EXPECT_EQ(gsm->Master, Panel);
    EXPECT_EQ(gsm->Caption, "Модуль GSM/GPRS №1(Встроенный)");
    ASSERT_TRUE(gsm->Sim1 && gsm->Sim2);
    EXPECT_EQ(gsm->Sim1->Caption, "SIM1");
    EXPECT_FALSE(gsm->Sim1->Enabled);
    EXPECT_FALSE(gsm->Enabled);
    EXPECT_EQ(gsm->Server1Port, 55004);
    EXPECT_TRUE(M.Messages().empty());
}

// A name read back from an image keeps the blanks its field is padded with;
// they are no part of what the zone and output lists show.
TEST_P(WendalModel, ZonesAndOutputsReadTheirNameOnceWithoutPadding)
{
    for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{M.ById<TVfhWendalZone>(1), Output(1)}) {
        const std::string caption = item->Caption;
        M.Set(item, "Name", TVfcDataAccessorString::FromValue(caption + "   "));
        EXPECT_EQ(item->ToString(), caption);
        M.Set(item, "Name", TVfcDataAccessorString::FromValue("Склад  "));
        EXPECT_EQ(item->ToString(), "Склад (" + caption + ")");
    }
}

// A module renumbered under its default caption is captioned by its new
// number, as one read under that number is.
TEST_P(WendalModel, ARenumberedModuleTakesTheCaptionOfItsNumber)
{
    auto* gsm = M.ById<TVfhWendalExpansionNorvath>(1);
    ASSERT_NE(gsm, nullptr);
    ASSERT_EQ(gsm->Caption, "Модуль GSM/GPRS №1(Встроенный)");
    M.SetInt(gsm, "Id", 2);
    EXPECT_EQ(gsm->Caption, std::string(GetDeviceDescriptor(87).GetModelName()) + " №2");
}

TEST_P(WendalModel, TheListsOfferTheFamilysValues)
{
    auto* zone = M.ById<TVfhWendalZone>(1);
    auto types = M.Editor(zone, "ZoneType");
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(types.Get());
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->Items().NodeCount(), 11);
    auto power = M.Editor(Panel, "PowerCheckMode");
    auto* modes = dynamic_cast<TVfcEditorLookup*>(power.Get());
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->Items().NodeCount(), 2);

    // Zones 1 to 4: with four, a fifth finds no number.
    M.InTransaction([&] {
        TVfhWendalZone::Create(M.Client, 4, 3, {}, Panel);
        TVfhWendalZone::Create(M.Client, 4, 4, {}, Panel);
    });
    auto* fifth = M.InTransaction([&] { return TVfhWendalZone::Create(M.Client, 4, 5, {}, Panel); });
    EXPECT_TRUE(TPanelModel::Admitted(M.Editor(fifth, "Id").Get(), 1, 10).empty());
    // A type the list does not offer, read from a device, is held.
    M.SetInt(zone, "ZoneType", 3);
    EXPECT_EQ(zone->ZoneType, 3);
}

TEST_P(WendalModel, TheReactionTypeSetsTheListsItDoesNotUse)
{
    TVfhWendalOutput* first = Output(1);
    // Indication: both lists "Нет", the trouble reaction goes.
    M.SetInt(first, "ReactionType", 2);
    EXPECT_EQ(first->ReactionTroublesType, vfhListNone);
    EXPECT_EQ(first->ReactionZonesType, vfhListNone);
    EXPECT_TRUE(Troubles().empty());

    // Troubles to zones: the trouble list "Нет", the zone list as it was.
    TVfhWendalOutput* second = Output(2);
    M.SetInt(second, "ReactionZonesType", 1);
    M.SetInt(second, "ReactionType", 0);
    EXPECT_EQ(second->ReactionTroublesType, vfhListNone);
    EXPECT_EQ(second->ReactionZonesType, 1);

    // Each list is edited only under the reaction type that uses it.
    EXPECT_EQ(M.Editor(second, "ReactionTroublesType").Get(), nullptr);
    EXPECT_NE(M.Editor(second, "ReactionZonesType").Get(), nullptr);
    M.SetInt(second, "ReactionType", 1);
    EXPECT_NE(M.Editor(second, "ReactionTroublesType").Get(), nullptr);
    EXPECT_EQ(M.Editor(second, "ReactionZonesType").Get(), nullptr);
}

// No validation message asks a Wendal user for a code, and every code
// editor takes an empty one: the four special users may be left without a code (clearing it
// takes the access away; a new panel holds none for the administrator and
// the engineer), and an ordinary user or user 21, whom the window can give
// neither a code nor a deletion, is what the panel or a file holds (written
// without one, he is left off the panel). Only the special users' codes are
// cleared from the user list.
TEST_P(WendalModel, NoUserIsRefusedForHavingNoCode)
{
    M.InTransaction([&] {
        TVfhWendalUser::Create(M.Client, 5, {}, Panel);
        TVfhWendalUser::Create(M.Client, TVfhWendalUser::Last, {}, Panel);
    });
    for (std::int32_t id : {5, 17, 18, 19, 20, 21}) {
        SCOPED_TRACE(id);
        M.Set(User(id), "Code", TVfcDataAccessorString::FromValue(std::string()));
        EXPECT_EQ(User(id)->Code, "") << "the editor takes the empty code";
        EXPECT_EQ(M.Messages(User(id), "Code"), std::vector<std::string>{});
        EXPECT_EQ(User(id)->MayHaveNoCode(), id >= 17 && id <= 20) << "the list's code tool clears it";
        // An ordinary user's code is the keypad's: no editor offers it.
        auto editor = M.Editor(User(id), "Code");
        ASSERT_EQ(editor.Get() != nullptr, id >= 17 && id <= 20);
        if (!editor) continue;
        std::string error;
        editor->Validate(TVfcDataAccessorString::FromValue(std::string()), error);
        EXPECT_EQ(error, "");
    }
    // A user 17 given a code before its defaults keeps it.
    auto* other = M.InTransaction([&] {
        auto made = std::make_unique<TVfhWendalUser>(M.Client, Panel, 17, "");
        made->Code = "123456";
        TVfhWendalUser* user = M.Client->AddInstance(std::move(made));
        user->InitializeDefaults(M.Client);
        return user;
    });
    EXPECT_EQ(other->Code, "123456");
}

// An indication output keeps the panel's timing, and the special users
// their numbers.
TEST_P(WendalModel, IndicationOutputsAndSpecialUsersOfferNoEditorForWhatThePanelKeeps)
{
    M.ExpectTimingOnlyOutsideStatus(Output(1), vfhWendalReactionIndication, vfhWendalReactionZones,
                                    {"Duration", "Inversed", "SignalType"});
    for (std::int32_t id = 17; id <= 20; ++id) {
        ASSERT_NE(User(id), nullptr) << id;
        EXPECT_FALSE(M.Editor(User(id), "Id")) << id;
    }
}

// An ordinary user (one a read found on the panel) takes any number no other
// user holds; a name that is its number's caption follows the number, as a
// read of the new number names it.
TEST_P(WendalModel, AnOrdinaryUserTakesAFreeNumberAndItsCaptionFollows)
{
    auto* user = M.InTransaction([&] { return TVfhWendalUser::Create(M.Client, 5, {}, Panel); });
    auto* named = M.InTransaction([&] {
        auto* made = TVfhWendalUser::Create(M.Client, 6, {}, Panel);
        made->Name = "Сторож";
        M.Client->UpdateInstance(made);
        return made;
    });
    auto editor = M.Editor(user, "Id");
    ASSERT_TRUE(editor);
    std::vector<std::int32_t> free;
    for (std::int32_t n = 1; n <= 21; ++n)
        if (n != 6 && (n < 17 || n > 20)) free.push_back(n);
    EXPECT_EQ(TPanelModel::Admitted(editor.Get(), 0, 30), free);
    M.SetInt(user, "Id", 9);
    EXPECT_EQ(user->Id, 9);
    EXPECT_EQ(user->Name, "Хозорган 9");
    M.SetInt(named, "Id", 11);
    EXPECT_EQ(named->Name, "Сторож");
}

// The image keeps no user's name: a user's name is its caption, with no
// editor to type another that the panel would never give back.
TEST_P(WendalModel, AUserIsNamedByItsCaptionAlone)
{
    const char* captions[] = {"Админ.", "Админ.2", "Инженер", "Удалённый"};
    for (std::int32_t id = 17; id <= 20; ++id) {
        ASSERT_NE(User(id), nullptr) << id;
        EXPECT_EQ(User(id)->Name, captions[id - 17]);
        EXPECT_FALSE(M.Editor(User(id), "Name")) << id;
    }
    auto* ordinary = M.InTransaction([&] { return TVfhWendalUser::Create(M.Client, 5, {}, Panel); });
    EXPECT_EQ(ordinary->Name, "Хозорган 5");
    EXPECT_FALSE(M.Editor(ordinary, "Name"));
}

} // namespace
} // namespace Vek
