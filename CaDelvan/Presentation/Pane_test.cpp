/*
 * Drives a live Delvan pane the way a user would and checks what its tree, unit list, forms and
 * saved files then hold. Tests take objects of the pane's model by number, open their forms,
 * change properties and look at the visible lines and items again, often without reopening the
 * form. Model edits run in transactions of the pane's client, while folder selection and file
 * opening run in transactions of Server. Several expected numbers repeat the tables of Pane.cpp
 * and must change together with them.
 */
#include "CaDelvan/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "CaDelvan/Presentation/Controller.h"

#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms/Group.h"
#include "Native/Delvan/Presentation/So/Forms/Istrin.h"
#include "Native/Delvan/Presentation/So/Forms/Output.h"
#include "Native/Delvan/Presentation/So/Forms/PhoneNumbers.h"
#include "Native/Delvan/Presentation/So/Forms/RemoteControl.h"
#include "Native/Delvan/Presentation/So/Forms/User.h"
#include "Native/Delvan/Presentation/So/Forms/Zone.h"

namespace Vek::Testing {
namespace {

// The last template argument is the device type; the saved remote file is checked against the same
// 84.
class DelvanPane
    : public PanelPaneFixture<TVfhSoCaDelvanPane, TVfhSoCaDelvanController, TVfhDelvan, 84> {
protected:
    // Registers the whole family, not the pane alone, because the saved-file tests need the file
    // blocks too. DelvanPaneSaved inherits this and runs it again for its own suite, which is
    // harmless since later calls do nothing.
    static void SetUpTestSuite() { RegisterDelvan(); }
};

// Pins the state before any edit: not modified, a full-size image and a fixed set of settings
// lines.
TEST_F(DelvanPane, ANewPaneOpensOnTheSettingsCardWithTheUnitListHidden)
{
    EXPECT_FALSE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    EXPECT_EQ(Image(*Pane).size(), 2728u);
    const std::vector<TVfpGridField*> lines = OpeningSettingsLines(TVfhNativeSoForm::StaticClassInfo());
    // Fatal on purpose: lines[0] below needs a filled list, and none_of at the end would pass on
    // an empty one.
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0]->Caption, "Пультовой номер (аккаунт)");
    ExpectEachHeadingOnce(lines, {"Счетчики событий", "Доставка извещений: Настройки GSM",
                                  "Доставка тревожных извещений: Настройки GSM",
                                  "Доставка нетревожных извещений: Настройки GSM"});
    // No settings line may sit at row index 29, so adding a line there fails this test even if the
    // total is kept.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](auto* l) { return l->RowIndex == 29; }));
}

TEST_F(DelvanPane, PopulateStoresTheGenericLayoutsAndTheSevenViews)
{
    // Collects only ids from 19000 to 19099, so configurations stored with other numbers play no
    // part in the check.
    std::set<std::int32_t> ids;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        const std::int32_t id = static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId;
        if (id >= 19000 && id <= 19099) ids.insert(id);
    }
    // Each listed id is looked up on its own and printed on failure, so one run names all the
    // missing layouts.
    for (std::int32_t id : {19000, 19001, 19002, 19003, 19004, 19005, 19006, 19010, 19011, 19012, 19013, 19014,
                            19016, 19060, 19061, 19062, 19070, 19071, 19072, 19081, 19082, 19087})
        EXPECT_TRUE(ids.count(id)) << id;
}

// The first two lists mirror Pane.cpp: the kinds flagged true in kFolders, and kHidden.
TEST_F(DelvanPane, OnlyGroupsZonesAndUsersAreAddedFromTheUnitList)
{
    ExpectUnitListFolders({11, 12, 14}, {2, 15, 18}, 12);
}

// The module class named last is the one behind folder kind 10; its first instance is the module
// that must stay.
TEST_F(DelvanPane, SpecialUsersAndTheFirstGsmModuleKeepTheirDeleteToolHidden)
{
    ExpectSpecialUsersAndTheFirstGsmModuleStay<TVfhDelvanUser, TVfhDelvanExpansion, TVfhDelvanExpansionNorvath>(
        {20, 21});
}

// Checks both ways to a form: by the class of an object, and by tree kind for the phone numbers,
// which have no object of their own to open.
TEST_F(DelvanPane, EachObjectOpensTheFormOfItsClass)
{
    TVfhDelvan* panel = Panel();
    // Only these three are created, as a new pane already has group, output and zone number 1. The
    // order in which the tuple's arguments are evaluated is not fixed, so none of the three may
    // depend on another.
    auto [user, fob, receiver] = VfcInTransaction(Pane->Client(), [&] {
        return std::tuple(TVfhDelvanUser::Create(&Pane->Client(), panel, 1),
                          TVfhDelvanRemoteControl::Create(&Pane->Client(), 1, 131, panel),
                          TVfhDelvanExpansion::Create<TVfhDelvanExpansionIstrin>(&Pane->Client(), panel, 1));
    });
    ExpectFormsOpened({
        {ById<TVfhDelvanGroup>(*Pane, 1), &TVfhDelvanSoFormGroup::StaticClassInfo(), false},
        {ById<TVfhDelvanOutput>(*Pane, 1), &TVfhDelvanSoFormOutput::StaticClassInfo(), false},
        {ById<TVfhDelvanZone>(*Pane, 1), &TVfhDelvanSoFormZone::StaticClassInfo(), true},
        {user, &TVfhDelvanSoFormUser::StaticClassInfo(), true},
        {fob, &TVfhDelvanSoFormRemoteControl::StaticClassInfo(), true},
        {receiver, &TVfhDelvanSoFormIstrin::StaticClassInfo(), true},
    });
    // A fatal failure inside a helper returns only from that helper; this line ends the test as
    // well.
    ASSERT_FALSE(HasFatalFailure());

    // The phone numbers are the panel's: the folder opens them, three kinds.
    VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(15); });
    // Selecting kind 15 returns no form, so the open one is looked up by its class.
    TVpsForm* phones = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhDelvanSoFormPhoneNumbers::StaticClassInfo(), phones));
    EXPECT_FALSE(DeleteShown(phones));
    auto* bar = static_cast<TVpsExplorerBar*>(phones->Content());
    // An item whose Child() is null would be a heading with nothing under it; each of the three
    // kinds must have its control.
    for (std::int32_t item : {TVfhDelvanSoFormPhoneNumbers::GsmItem, TVfhDelvanSoFormPhoneNumbers::CallbackItem,
                              TVfhDelvanSoFormPhoneNumbers::SmsItem})
        EXPECT_NE(bar->ItemControlByConfigurationId(item)->Child(), nullptr) << item;
}

// The form is opened once and kept, so each property change has to reach the form while it is
// open.
TEST_F(DelvanPane, OutputLinesAndListsFollowTheReactionType)
{
    TVfhDelvanOutput* output = ById<TVfhDelvanOutput>(*Pane, 2);
    auto* form = dynamic_cast<TVfhDelvanSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    // Two different things are probed: lines inside the output's card, and whole explorer bar
    // items that hold the lists.
    auto visible = [&](const char* line) { return VfhCardLineVisible(*form->Card(), line); };
    auto itemShown = [&](std::int32_t id) {
        return !form->ExplorerBar()->ItemControlByConfigurationId(id)->GetHidden();
    };
    const char* timing[] = {"$.[Duration]", "$.[Inversed]", "$.[SignalType]", "$.[AllowUserEditing]"};

    // Troubles: of the list types only the troubles'; its list once it lists.
    SetInt(output, "ReactionType", 7);
    EXPECT_TRUE(visible("$.[ReactionTroublesType]"));
    EXPECT_FALSE(visible("$.[ReactionGroupsType]"));
    EXPECT_FALSE(visible("$.[ReactionZonesType]"));
    for (const char* line : timing) EXPECT_TRUE(visible(line)) << line;
    // The troubles list is hidden at 0 and shown at 1 and 2, while the group and zone lists stay
    // hidden throughout.
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        SetInt(output, "ReactionTroublesType", kind);
        EXPECT_EQ(itemShown(TVfhDelvanSoFormOutput::TroublesItem), kind != 0) << int(kind);
        EXPECT_FALSE(itemShown(TVfhDelvanSoFormOutput::GroupsItem));
        EXPECT_FALSE(itemShown(TVfhDelvanSoFormOutput::ZonesItem));
    }

    // "Статус": no timing lines, no user editing, the group list type only.
    SetInt(output, "ReactionType", 13);
    // The same four lines were visible under reaction type 7, so this shows that they follow the
    // type.
    for (const char* line : timing) EXPECT_FALSE(visible(line)) << line;
    EXPECT_TRUE(visible("$.[ReactionGroupsType]"));
    EXPECT_FALSE(visible("$.[ReactionTroublesType]"));
    // The loop above ended with ReactionTroublesType set to 2, which showed this list under type
    // 7; type 13 must hide it all the same.
    EXPECT_FALSE(itemShown(TVfhDelvanSoFormOutput::TroublesItem));
    // Guards against a card that passes the checks above merely by hiding every line.
    EXPECT_TRUE(visible("$.[Name]"));
}

TEST_F(DelvanPane, TheReceiverHidesItsZoneRangeAtOnceWhenItServesKeyFobsOnly)
{
    auto* module = VfcInTransaction(Pane->Client(), [&] {
        return TVfhDelvanExpansion::Create<TVfhDelvanExpansionIstrin>(&Pane->Client(), Panel(), 1);
    });
    SetInt(module, "UseOption", 1);
    // Confirms that the option really took the value 1; otherwise the visible range lines below
    // would prove nothing about it.
    ASSERT_EQ(module->UseOption, 1);
    auto* form = dynamic_cast<TVfhDelvanSoFormIstrin*>(Open(module));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(VfhCardLineVisible(*form->Report(), "$.[FirstZoneId]"));
    EXPECT_TRUE(VfhCardLineVisible(*form->Report(), "$.[LastZoneId]"));
    SetInt(module, "UseOption", 0);
    // The form is not reopened after the change to 0, so the open report itself must drop the two
    // lines.
    EXPECT_FALSE(VfhCardLineVisible(*form->Report(), "$.[FirstZoneId]"));
    EXPECT_FALSE(VfhCardLineVisible(*form->Report(), "$.[LastZoneId]"));
    // The option's own line has to stay, or the user could not switch the range back on.
    EXPECT_TRUE(VfhCardLineVisible(*form->Report(), "$.[UseOption]"));
}

// Walks one zone through types 1, 11 and 2, with its form open from the start.
TEST_F(DelvanPane, AnArmingZoneShowsTheArmAttributesAndOthersTheCommonOnes)
{
    TVfhDelvanZone* zone = ById<TVfhDelvanZone>(*Pane, 1);
    SetInt(zone, "ZoneType", 1);
    auto* form = dynamic_cast<TVfhDelvanSoFormZone*>(Open(zone));
    ASSERT_NE(form, nullptr);
    // Asks the form for its card on each call instead of keeping a pointer, since a type change
    // may replace the card. It uses EXPECT because the fatal ASSERT macros cannot be used in a
    // function that returns a value. Null means that no card is shown.
    auto shownGrid = [&] {
        EXPECT_FALSE(
            form->ExplorerBar()->ItemControlByConfigurationId(TVfhDelvanSoFormZone::AttributesItem)->GetHidden());
        return form->AttributesCard() ? form->AttributesCard()->Definition()->InstanceClass : nullptr;
    };
    EXPECT_EQ(shownGrid(), &TVfhDelvanZoneAttributesCommon::StaticClassInfo());
    SetInt(zone, "ZoneType", 11);
    EXPECT_EQ(shownGrid(), &TVfhDelvanZoneAttributesArm::StaticClassInfo());
    SetInt(zone, "ZoneType", 2);
    // Going from 11 back to an ordinary type shows that the switch works in both directions.
    EXPECT_EQ(shownGrid(), &TVfhDelvanZoneAttributesCommon::StaticClassInfo());
}

// Group 1 is watched throughout: the choice holds group 2, is empty while group 1 leads it, holds
// it again after the link is deleted, and empties once group 2 becomes the master.
TEST_F(DelvanPane, TheMasterChoiceOffersTheOtherGroupUntilEitherLeadsTheOther)
{
    TVfhDelvanGroup* g1 = ById<TVfhDelvanGroup>(*Pane, 1);
    TVfhDelvanGroup* g2 = ById<TVfhDelvanGroup>(*Pane, 2);
    // The linkage list of group 1's form, opened afresh (opening group 2's
    // form first closes it) or as it is.
    auto linkage = [&](bool afresh) {
        if (afresh) Open(g2);
        auto* form = dynamic_cast<TVfhDelvanSoFormGroup*>(Open(g1));
        EXPECT_NE(form, nullptr);
        auto* bar = static_cast<TVpsExplorerBar*>(form->Content());
        return dynamic_cast<TVfhDelvanSoFormGroup::TGroupsLinkage*>(
            bar->ItemControlByConfigurationId(TVfhDelvanSoFormGroup::MastersItem)->Child());
    };
    // Returns the ids in the lookup and checks on the way that the lookup is disabled exactly when
    // it has nothing to offer.
    auto offered = [&](TVfhDelvanSoFormGroup::TGroupsLinkage* list) {
        std::vector<std::int32_t> ids;
        auto* lookup = static_cast<TVpsEditorLookup*>(list->Lookup()->ServerEditor());
        for (TVpsItem* item : lookup->Items().GetItems())
            ids.push_back(static_cast<TVfhDelvanGroup*>(item->Instance())->Id);
        EXPECT_EQ(list->Lookup()->GetDisabled(), ids.empty());
        return ids;
    };
    // Group 1 is missing from its own choice: a group cannot be its own master.
    EXPECT_EQ(offered(linkage(true)), std::vector<std::int32_t>{2});

    // Group 1 leads group 2: group 2 may no longer lead group 1.
    auto* link = VfcInTransaction(Pane->Client(), [&] {
        // The first constructor argument leads the second. The client takes ownership through the
        // unique_ptr, and the returned pointer serves only to delete the link later.
        return Pane->Client().AddInstance(std::make_unique<TVfhDelvanGroupsLinkage>(g1, g2));
    });
    EXPECT_TRUE(offered(linkage(true)).empty());
    VfcInTransaction(Pane->Client(), [&] { Pane->Client().DeleteInstance(link); });
    // Kept for the last part, where this same list must follow a change made behind it.
    TVfhDelvanSoFormGroup::TGroupsLinkage* open = linkage(true);
    EXPECT_EQ(offered(open), std::vector<std::int32_t>{2});
    // Group 2 made group 1's master while the form is open: listed, and the
    // choice is empty at once.
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Client().AddInstance(std::make_unique<TVfhDelvanGroupsLinkage>(g2, g1));
    });
    // Getting the same pointer back shows that the form was not rebuilt, so the row and the empty
    // choice below come from a live update.
    EXPECT_EQ(linkage(false), open);
    // The one row is the new link with group 2 as master.
    EXPECT_EQ(open->Grid()->Rows()->Count(), 1u);
    EXPECT_TRUE(offered(open).empty());
}

// Follows adding from the button to the model, the opened form and the validation messages.
TEST_F(DelvanPane, AUserAddedFromTheListIsTheFirstHolderAndWantsACode)
{
    VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(14); });
    ASSERT_NE(Pane->UnitList()->AddButton(), nullptr);
    // Checked before the click, so that a disabled button is reported here and not as a missing
    // user further down.
    ASSERT_FALSE(Pane->UnitList()->AddButton()->GetDisabled());
    ClickAdd();
    // The first user added gets number 1, which also ends its default name.
    TVfhDelvanUser* user = ById<TVfhDelvanUser>(*Pane, 1);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Name, "Хозорган 1");
    EXPECT_EQ(user->Device, Panel());
    TVpsForm* form = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhDelvanSoFormUser::StaticClassInfo(), form));
    EXPECT_EQ(form->Instance(), user);
    std::vector<std::string> messages;
    // Other objects of the pane may have messages of their own, so only this user's are compared.
    for (const TVfcMetadataValidationMessage& m : Pane->ValidationMessages())
        if (m.Instance == user) messages.push_back(m.Text);
    // Comparing the whole vector demands exactly one message: a second complaint about the new
    // user would fail too.
    EXPECT_EQ(messages, std::vector<std::string>{SVfhUserCodeMissing});
    const auto shown = Pane->ShownMessages();
    // A message must also be among those the pane shows, not just among the validation results.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const auto& m) { return m.Instance == user; }));
}

// The parameter picks the file format: true for a remote configuration, false for a configuration
// file.
class DelvanPaneSaved : public DelvanPane, public ::testing::WithParamInterface<bool> {};

// Through the pane's save and the workbench's open, with validation on.
TEST_P(DelvanPaneSaved, OpensAsTheSameModel)
{
    const bool remote = GetParam();
    VfcInTransaction(Pane->Client(), [&] {
        TVfhDelvanZone* zone = ById<TVfhDelvanZone>(*Pane, 2);
        zone->Name = "Коридор 2";
        Pane->Client().UpdateInstance(zone);
        // A remote configuration names the panel by account and serial.
        Pane->Device()->Account = 0x1234;
        Pane->Device()->Serial = "00:0C:08:01:02:03";
        Pane->Client().UpdateInstance(Pane->Device());
    });
    // The filter and the file extension go in pairs, and the name given to OpenByContent below
    // must carry the matching extension.
    const std::vector<std::uint8_t> file =
        remote ? Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/delvan.dlrc")
               : Saved(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/delvan.dlc");
    if (remote) {
        // The image part is the whole generated image.
        TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
        EXPECT_EQ(eeprom.GetDeviceType(), 84);
        // Compared with the image of the pane that was saved, so the edits made above are
        // included.
        EXPECT_EQ(eeprom.GetImage(), Image(*Pane));
    }
    Opened = VfcInTransaction(
        Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, remote ? "r.dlrc" : "c.dlc", false); });
    // Fatal, because the lines below use Opened; the cast gives null both for a failed opening and
    // for a pane of another family.
    ASSERT_NE(dynamic_cast<TVfhSoCaDelvanPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhDelvanZone>(*Opened, 2)->Name, "Коридор 2");
    EXPECT_EQ(Opened->Device()->Account, 0x1234);
    // The parser leaves the engineer's and administrator's codes of a new
    // pane as they are; a configuration file carries the whole model.
    if (!remote) {
        EXPECT_EQ(Image(*Opened), Image(*Pane));
    }
}

// The generator names the cases, so a single format can be run as
// Files/DelvanPaneSaved.OpensAsTheSameModel/Remote.
INSTANTIATE_TEST_SUITE_P(Files, DelvanPaneSaved, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Remote" : "Configuration"; });

} // namespace
} // namespace Vek::Testing
