/*
 * Opens Fennik objects in a test domain and checks which form class comes up, which stored card it
 * shows, and which lines, pages and buttons are visible. A typical test creates or fetches an
 * object, opens it, changes an attribute and reads the same form again, so it relies on an open
 * form following its object. Card ids are written out as numbers, while page ids come from the
 * presentation's own table. The icon test works on class registration alone and uses no fixture.
 */
#include "Native/Fennik/Presentation/So/Forms.h"

#include <gtest/gtest.h>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Fennik/Presentation/So/FennikUiFixture_test.h"

namespace Vek {
namespace {

// The same table that the forms take their layout ids from, so a renumbered page needs no change
// in the tests.
constexpr const TVfhRadioFormIds& Ids = TVfhFennikPresentation::Ids;

class FennikForms : public Testing::FennikUiFixture {
protected:
    // Expects an item that is on the bar: a page that does not apply stays there hidden, and this
    // tells a hidden page from a shown one.
    static bool Shown(TVpsExplorerBar* bar, std::int32_t item)
    {
        return !bar->ItemControlByConfigurationId(item)->GetHidden();
    }
    // The stored id of the card's grid definition (0: none).
    static std::int32_t CardId(TVpsGridReport* card)
    {
        // A missing card gives 0, so a comparison with the expected id fails instead of reading
        // through null.
        if (!card) return 0;
        // Works backwards from definition to id: the card belongs to the stored key whose Instance
        // is the very object the card was built from, compared by address.
        for (const auto& [id, key] : Testing::StoredLayoutKeys(*card->Application()->DomainClient()))
            if (key->Instance == card->Definition()) return id;
        return 0;
    }
    // Both the number and the device must match, as the number alone does not say whose output it
    // is. Gives null when none fits, which the caller asserts on.
    TVfhFennikOutput* OutputOf(TObject* device, std::int32_t id)
    {
        for (TObject* o : Domain.GetInstances(TVfhFennikOutput::StaticClassInfo())) {
            auto* output = static_cast<TVfhFennikOutput*>(o);
            if (output->Id == id && output->Device == device) return output;
        }
        return nullptr;
    }
};

TEST_F(FennikForms, TheGroupFormShowsItsGeneralPageAlone)
{
    // The cast is part of the check: a form of another class gives null and the assertion stops
    // the test.
    auto* form = dynamic_cast<TVfhFennikSoFormGroup*>(Open(ById<TVfhFennikGroup>(1)));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(DeleteShown(form));
    auto* bar = dynamic_cast<TVpsExplorerBar*>(form->Content());
    ASSERT_NE(bar, nullptr);
    // No page for master groups or zones, though the links table is stored.
    EXPECT_EQ(bar->Items().Count(), 1u);
    auto* card = dynamic_cast<TVpsGridReport*>(bar->ItemControlByConfigurationId(Ids.Group.GeneralItem)->Child());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(CardId(card), 20423);
    for (const char* line : {"$.[Name]", "$.[EnterTimeout]", "$.[ExitTimeout]", "$.[FireDelayedZoneTimeout]"})
        EXPECT_TRUE(VfhCardLineVisible(*card, line)) << line;
    // Stored card 20423 has no Account column, so a line that is absent counts as not visible
    // here.
    EXPECT_FALSE(VfhCardLineVisible(*card, "$.[Account]"));
}

TEST_F(FennikForms, TheOutputFormFollowsTheReactionTypeWithoutGroupReactions)
{
    auto* valve = NewExpansion<TVfhFennikExpansionSensorPentwick>(1, std::uint16_t(140));
    ASSERT_NE(valve, nullptr);
    // The test creates the sensor alone; its output 2 has to come into being with it.
    TVfhFennikOutput* output = OutputOf(valve, 2);
    ASSERT_NE(output, nullptr);
    auto* form = dynamic_cast<TVfhFennikSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(DeleteShown(form));
    TVpsExplorerBar* bar = form->ExplorerBar();
    // The troubles and zones pages are never expected together in the cases below, so a count of
    // three takes in hidden pages as well.
    EXPECT_EQ(bar->Items().Count(), 3u);
    // A radio sensor's output has no signal type of its own.
    EXPECT_FALSE(VfhCardLineVisible(*form->Card(), "$.[SignalType]"));

    // What the card must show for one reaction type. Type 7 shows the duration and the troubles
    // line, type 13 the zones line without a duration, and type 14 none of the three.
    struct TCase {
        std::uint8_t Type;
        bool Duration, Troubles, Zones;
    };
    // One open form goes through all the types in turn, so each step also checks that lines of the
    // type before disappear: going from 7 to 8 must hide the troubles line and keep the duration.
    for (const TCase c : {TCase{7, true, true, false}, TCase{8, true, false, false}, TCase{9, true, false, false},
                          TCase{1, true, false, true}, TCase{13, false, false, true}, TCase{14, false, false, false},
                          TCase{0, true, false, false}}) {
        SCOPED_TRACE(int(c.Type));
        // Written to the output while its form is open; the card is read straight afterwards
        // without opening it again.
        SetInt(output, "ReactionType", c.Type);
        EXPECT_EQ(VfhCardLineVisible(*form->Card(), "$.[Duration]"), c.Duration);
        EXPECT_EQ(VfhCardLineVisible(*form->Card(), "$.[ReactionTroublesType]"), c.Troubles);
        EXPECT_EQ(VfhCardLineVisible(*form->Card(), "$.[ReactionZonesType]"), c.Zones);
        EXPECT_FALSE(VfhCardLineVisible(*form->Card(), "$.[SignalType]"));
        // A list page shows while its kind lists, and only for its category.
        for (std::int32_t kind : {1, 2, 0}) {
            SCOPED_TRACE(kind);
            if (c.Troubles) SetInt(output, "ReactionTroublesType", kind);
            if (c.Zones) SetInt(output, "ReactionZonesType", kind);
            EXPECT_EQ(Shown(bar, Ids.Output.TroublesItem), c.Troubles && kind != 0);
            EXPECT_EQ(Shown(bar, Ids.Output.ZonesItem), c.Zones && kind != 0);
        }
    }
}

TEST_F(FennikForms, KeypadsAndRepeatersOpenTheGenericPageWithTheirCard)
{
    struct TCase {
        TObject* Device;
        std::int32_t Card;
    };
    // The devices are created while the table is being filled, in the order written, so all three
    // exist before the first form opens.
    const TCase cases[] = {
        {NewExpansion<TVfhFennikExpansionKeyboardCorvand>(1), 20417},
        {NewExpansion<TVfhFennikExpansionKeyboardMildrew>(2), 20413},
        {NewExpansion<TVfhFennikExpansionTavrik>(1), 20416},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Card);
        auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(c.Device));
        ASSERT_NE(form, nullptr);
        // The cast above would also accept a class derived from the generic form, such as the
        // sensor's. Comparing the class info by address pins the exact class.
        EXPECT_EQ(&form->GetClassInfo(), &TVfhNativeSoForm::StaticClassInfo());
        EXPECT_EQ(CardId(form->Report()), c.Card);
        EXPECT_EQ(form->ExplorerBar()->Items().Count(), 1u);
        EXPECT_NE(form->ExplorerBar()->ItemControlByConfigurationId(Ids.Expansion.Item), nullptr);
    }
}

TEST_F(FennikForms, TheSensorFormUnbindsTheSensorFromItsZone)
{
    auto* sensor = NewExpansion<TVfhFennikExpansionSensorGeneric>(3, std::uint16_t(58));
    ASSERT_NE(sensor, nullptr);
    // Unbinds the sensor before the form opens, whatever zone its creation may have given it, so
    // the button has to start disabled.
    Model.InTransaction([&] { sensor->SetZone(&Domain, nullptr); });
    auto* form = dynamic_cast<TVfhFennikSoFormSensor*>(Open(sensor));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(CardId(form->Report()), 20460);
    TVpsToolButton* clear = form->ClearZoneButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->Button()->Caption, "Отменить зону");
    EXPECT_EQ(clear->Button()->Hint, "Отменить привязку датчика к зоне");
    EXPECT_TRUE(clear->GetDisabled());

    // Binds zone 2 from outside the form. The button must become enabled on the form that is
    // already open.
    Model.InTransaction([&] { sensor->SetZone(&Domain, ById<TVfhFennikZone>(2)); });
    EXPECT_FALSE(clear->GetDisabled());
    // Calls the click handler directly with the button as its sender, inside a presentation
    // transaction. The click has to change the model and the button's own state, and both are
    // checked below.
    InPresentation([&] { clear->OnClick(clear); });
    EXPECT_EQ(sensor->Zone, nullptr);
    EXPECT_TRUE(clear->GetDisabled());
}

TEST_F(FennikForms, UsersOpenTheirCardByNumber)
{
    // Creation decides whether a user has a phone number: user 1 gets one and user 5 does not. The
    // two assertions below make sure of this, since the expected cards, 20490 and 20483, differ by
    // it.
    auto* first = Model.InTransaction([&] { return TVfhFennikUser::Create(&Domain, Panel, 1); });
    auto* fifth = Model.InTransaction([&] { return TVfhFennikUser::Create(&Domain, Panel, 5); });
    ASSERT_NE(first->PhoneNumber, nullptr);
    ASSERT_EQ(fifth->PhoneNumber, nullptr);

    auto* withPhone = dynamic_cast<TVfhFennikSoFormUser*>(Open(first));
    ASSERT_NE(withPhone, nullptr);
    EXPECT_EQ(CardId(withPhone->Card()), 20490);
    EXPECT_TRUE(VfhCardLineVisible(*withPhone->Card(), "$.[PhoneNumber].[Number]"));
    auto* plain = dynamic_cast<TVfhFennikSoFormUser*>(Open(fifth));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CardId(plain->Card()), 20483);
    EXPECT_TRUE(DeleteShown(plain));

    // These users are fetched, not created: they are already in the domain beside the panel. They
    // get the form with a code alone, and no delete button.
    for (std::int32_t id : {17, 18, 19}) {
        SCOPED_TRACE(id);
        auto* form = dynamic_cast<TVfhFennikSoFormUserCodeOnly*>(Open(ById<TVfhFennikUser>(id)));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(CardId(form->Report()), 20482);
        EXPECT_FALSE(DeleteShown(form));
    }
    // Users 20 and 21 have no form to open, so null is the expected result here.
    for (std::int32_t id : {20, 21}) EXPECT_EQ(Open(ById<TVfhFennikUser>(id)), nullptr) << id;
}

TEST_F(FennikForms, KeyFobsAndZonesOpenTheirForms)
{
    auto* fob = NewExpansion<TVfhFennikExpansionPendant>(1, std::uint16_t(63));
    auto* remote = dynamic_cast<TVfhFennikSoFormRemoteControl*>(Open(fob));
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(DeleteShown(remote));

    TVfhFennikZone* zone = ById<TVfhFennikZone>(1);
    auto* form = dynamic_cast<TVfhFennikSoFormZone*>(Open(zone));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->AttributesCard(), nullptr);
    // The expected card is worked out from the type the zone starts with, so the test does not
    // depend on that default: 11 means card 20504, any other type 20505.
    const std::int32_t expected = zone->ZoneType == 11 ? 20504 : 20505;
    EXPECT_EQ(CardId(form->AttributesCard()), expected);
    // The card is asked for again after the change, not kept from before, because a new type can
    // bring another card. A zone that began on 20505 must now show 20504.
    SetInt(zone, "ZoneType", 11);
    ASSERT_NE(form->AttributesCard(), nullptr);
    EXPECT_EQ(CardId(form->AttributesCard()), 20504);
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

// Looks up the icon of each listed class and compares the full id. The check of the lookup's
// result stands apart from the check of the id, so a class with no icon is told from one with the
// wrong icon.
TEST(FennikIcons, PagesAndTabsTakeTheIconsOfTheirClasses)
{
    // There is no fixture to register the model, so this has to run before the first lookup.
    RegisterFennikModel();
    const struct {
        const ClassInfo& Class;
        const char* Word;
    } icons[] = {{TVfhFennik::StaticClassInfo(), "Settings"},
                 {TVfhFennikExpansion::StaticClassInfo(), "Modules"},
                 {TVfhFennikExpansionWireless::StaticClassInfo(), "Wifi"},
                 {TVfhFennikExpansionTavrik::StaticClassInfo(), "Wifi"},
                 {TVfhFennikExpansionPendant::StaticClassInfo(), "RemoteControls"},
                 {TVfhFennikExpansionPendantButton::StaticClassInfo(), "RemoteControlKey"},
                 {TVfhFennikExpansionSensorPentwick::StaticClassInfo(), "Sensors"},
                 {TVfhFennikExpansionKeyboardMildrew::StaticClassInfo(), "ModuleKeyboards"},
                 {TVfhFennikExpansionKeyboardCorvand::StaticClassInfo(), "ModuleKeyboards"},
                 {TVfhFennikCommunicatorGsm::StaticClassInfo(), "ModuleGsmGprs"},
                 {TVfhFennikGroupsLinkage::StaticClassInfo(), "Groups"},
                 {TVfhFennikUserGroupControl::StaticClassInfo(), "Groups"},
                 {TVfhFennikOutputReactionTrouble::StaticClassInfo(), "Outputs"},
                 {TVfhFennikUserOutputControl::StaticClassInfo(), "Outputs"},
                 {TVfhFennikZoneAttributesArm::StaticClassInfo(), "Zones"},
                 {TVfhFennikOutputReactionZone::StaticClassInfo(), "Zones"},
                 {TVfhFennikUserPhoneNumber::StaticClassInfo(), "PhoneNumbers"},
                 {TVfhFennikPhoneNumberCallback::StaticClassInfo(), "PhoneNumbers"},
                 {TVfhFennikUser::StaticClassInfo(), "Users"}};
    for (const auto& icon : icons) {
        std::string id;
        EXPECT_TRUE(TVfaClassIconIds::FindIconId(icon.Class, id)) << icon.Class.Name();
        // The table holds only the last part of the id: "Wifi" stands for
        // "Vek.Hardware.Presentation.Common.Wifi".
        EXPECT_EQ(id, std::string("Vek.Hardware.Presentation.Common.") + icon.Word) << icon.Class.Name();
    }
}

// A user renumbered past the first four with a phone number (as a
// configuration made before may hold one) keeps it in the file alone: the
// card's phone lines take no edit, not even as free text.
TEST_F(FennikForms, ThePhoneLinesOfAUserPastTheFirstFourTakeNoEdit)
{
    // User 1 is created with a phone number, which the test needs before it moves the user to
    // another number.
    auto* stored = Model.InTransaction([&] { return TVfhFennikUser::Create(&Domain, Panel, 1); });
    auto* form = dynamic_cast<TVfhFennikSoFormUser*>(Open(stored));
    ASSERT_NE(form, nullptr);
    // The form edits its own copy, as the user does.
    auto* user = static_cast<TVfhFennikUser*>(form->Instance());
    TVfcStorageAbstractClient& client = *form->Card()->Application()->DomainClient();
    ASSERT_NE(user->PhoneNumber, nullptr);
    // Finds the card's column by its expression and tells whether it has an editor class. A column
    // that is not on the card is reported as a failure of its own, so its false cannot pass for a
    // line that refuses edits.
    auto takes = [&](const char* expression) {
        for (TVpsItem* item : form->Card()->Columns()->GetItems())
            if (auto* column = dynamic_cast<TVpsGridColumnReport*>(item);
                column && column->Definition()->ExpressionText == expression)
                return column->Column()->EditorClass != nullptr;
        ADD_FAILURE() << expression;
        return false;
    };
    const TVfcMetadataAttribute* number =
        client.Catalogue().GetMetadata(user->PhoneNumber)->GetAttributeByName("Number");
    // The second way to an editor: asks the server for one for the attribute itself, without going
    // through a column. Null means that none is offered.
    auto editor = [&] {
        return InPresentation([&] { return CreateServerEditorForAttribute(*form->Card(), user->PhoneNumber, *number); });
    };
    // The state before the change: both ways give an editor for user 1, so the refusals further
    // down come from the new number.
    EXPECT_TRUE(takes("$.[PhoneNumber].[Number]"));
    EXPECT_NE(editor(), nullptr);
    // Renumbers the form's copy from 1 to 5 through the form's own client, in one transaction, and
    // leaves the phone number object attached.
    VfcInTransaction(client, [&] {
        user->PhoneNumber->Number = "79001112233";
        client.UpdateInstance(user->PhoneNumber);
        client.Catalogue().GetMetadata(user)->GetAttributeByName("Id")->SetValue(
            &client, user, TVfcDataAccessorOrdinal32S::FromValue(5));
    });
    // Both conditions matter: the new number has taken hold and the phone number is still there.
    // Without the second, a missing editor could simply mean there was nothing to edit.
    ASSERT_EQ(user->Id, 5);
    ASSERT_NE(user->PhoneNumber, nullptr);
    for (const char* line : {"$.[PhoneNumber].[Number]", "$.[PhoneNumber].[AlarmCallBreak]"})
        EXPECT_FALSE(takes(line)) << line;
    EXPECT_EQ(editor(), nullptr);
}

} // namespace
} // namespace Vek
