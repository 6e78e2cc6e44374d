/*
 * Opens the Ambrel pane through a shared fixture and checks what a user would meet: the first
 * page, the folder tree, the unit list, the cards, the stored layouts and a saved remote
 * configuration. The fixture supplies the pane and helpers such as Select, Open and ById, and the
 * family is registered before the first test. Model changes run in a transaction of the pane's
 * client, while folder selection and opening a file run in one of the server's; the expectations
 * then read the controls or the model back. Device images are plain byte vectors, so a test can
 * carry a model from one pane into another or compare a saved file with the live pane.
 */
#include "CaAmbrel/Presentation/Pane.h"
#include "CaAmbrel/IO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Presentation/So/Actions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Ambrel/Presentation/So/Pages.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {
namespace {

// The last template argument is the device type, the same 97 that the remote configuration test
// reads back from its saved file.
class AmbrelPane
    : public PanelPaneFixture<TVfhSoCaAmbrelPane, TVfhSoCaAmbrelController, TVfhAmbrel, 97> {
protected:
    // GoogleTest runs this once, ahead of the suite's first test, so the model, pane and file
    // blocks are registered before a pane is made.
    static void SetUpTestSuite() { RegisterAmbrel(); }
};

// The expected rows are 25 lines, and the numbering has gaps: nothing stands at rows 13 to 19 or
// at row 29. A line moved into a gap fails the comparison just as a missing line does.
TEST_F(AmbrelPane, ANewPaneOpensOnTheSettingsCardWithTheUnitListHidden)
{
    // Filling a new pane with its defaults must not count as an edit, so the flag has to be clear
    // before anything is touched.
    EXPECT_FALSE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    // The size equals ImageSize in the pane's data; a change to the image layout has to change
    // both.
    EXPECT_EQ(Image(*Pane).size(), 2673u);
    const std::vector<TVfpGridField*> lines = OpeningSettingsLines(TVfhAmbrelSoFormSettings::StaticClassInfo());
    ASSERT_NE(Pane->FolderTree(), nullptr);
    EXPECT_EQ(Pane->FolderTree()->Nodes().Count(), 16u);
    std::vector<std::int32_t> rows;
    for (auto* line : lines) rows.push_back(line->RowIndex);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                               20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32}));
    // Fatal, because the next line takes the first element and an empty vector has none.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->Caption, "Пультовой номер (аккаунт)");
    ExpectEachHeadingOnce(lines, {"Доставка извещений: Настройки GSM", "Доставка тревожных извещений: Настройки GSM",
                                  "Доставка нетревожных извещений: Настройки GSM", "Настройки канала сопряжения"});
}

TEST_F(AmbrelPane, PopulateStoresTheLayoutsAndTheSevenViews)
{
    // Whole sets are compared, so a surplus layout fails as well as a lost one. For example 19872
    // is not listed between 19871 and 19873, and storing a layout under it would break the test.
    std::set<std::int32_t> ids;
    for (const auto& [id, key] : StoredLayoutKeys(Pane->Client(), 19800, 19899)) ids.insert(id);
    const std::set<std::int32_t> expected = {
        19800, 19801, 19802, 19803, 19804, 19805, 19806, 19810, 19811, 19812, 19813, 19814, 19815, 19816,
        19820, 19821, 19822, 19823, 19824, 19830, 19831, 19832, 19833, 19834, 19835, 19836, 19837, 19838,
        19840, 19841, 19842, 19843, 19844, 19845, 19846, 19850, 19851, 19852, 19853, 19854, 19860, 19861,
        19862, 19870, 19871, 19873, 19880, 19881, 19882, 19883, 19884, 19885, 19886, 19887, 19888, 19889,
        19890, 19891, 19892};
    EXPECT_EQ(ids, expected);
    // A vector keeps the order of the columns as they are returned, so two swapped columns fail
    // even though both are present.
    std::vector<std::string> zone;
    for (TVfaGridColumn* column : StoredColumns(Pane->Client(), 19892)) zone.push_back(column->ExpressionText);
    EXPECT_EQ(zone, (std::vector<std::string>{"$.[Name]", "$.[Group]", "$.[ZoneType]", "$.[Device]"}));
    // Pairing each expression with its column index also pins the position: the indexes run from 1
    // to 5 and go on at 8, so closing that gap would fail.
    std::vector<std::pair<std::int32_t, std::string>> sms;
    for (TVfaGridColumn* column : StoredColumns(Pane->Client(), 19846))
        sms.emplace_back(column->ColIndex, column->ExpressionText);
    EXPECT_EQ(sms, (std::vector<std::pair<std::int32_t, std::string>>{{1, "$.[Number]"},
                                                                       {2, "$.[AlarmCallBreak]"},
                                                                       {3, "$.[SendEventsAlarmRestore]"},
                                                                       {4, "$.[SendEventsArmDisarm]"},
                                                                       {5, "$.[SendEventsSystem]"},
                                                                       {8, "$.[SmsManagementAllowed]"},
                                                                       {9, "$.[SmsGetStateAllowed]"}}));
}

TEST_F(AmbrelPane, OnlyGroupsAndZonesAreAddedFromTheUnitList)
{
    ExpectUnitListFolders({11, 12}, {2, 15, 18}, 12);
    // The factory belongs to the folder the helper above left selected. It must create zones, and
    // its single definition must hold this device, which ties a zone added from the list to the
    // panel.
    TVfcInstanceFactory* factory = Pane->UnitList()->InstanceFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(&factory->MetaClass().InstanceClass(), &TVfhAmbrelZone::StaticClassInfo());
    ASSERT_EQ(factory->Definitions().size(), 1u);
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(factory->Definitions()[0].Value), Pane->Device());
    // Folder 14 is the user list. Having no factory there means the list has nothing to create a
    // user with.
    Select(14);
    EXPECT_EQ(Pane->UnitList()->InstanceFactory(), nullptr);
}

// The user list adds no ordinary user, and says so where its add tool
// is: only the panel's image brings one. Read from a panel, an ordinary
// user is held as he comes, his code hidden, with nothing to mend.
TEST_F(AmbrelPane, OrdinaryUsersComeOnlyWithThePanelsImageAndTheUserListSaysSo)
{
    Select(14);
    TVpsToolButton* add = Pane->UnitList()->AddButton();
    ASSERT_NE(add, nullptr);
    // Hidden or disabled both satisfy the rule; the test leaves open which of the two the list
    // uses.
    EXPECT_TRUE(add->GetHidden() || add->GetDisabled());
    EXPECT_EQ(add->Model()->Hint,
              "Обычных пользователей (1–16) здесь не добавляют: они приходят из прибора при чтении настроек "
              "(«Вычитать») или из файла конфигурации, а в новой конфигурации их нет.");

    // A panel holding user 3, as the panel's image gives him.
    std::unique_ptr<TVfhSoCaDevicePane> other = Make();
    // The user is made in a second pane so that its image holds a record this pane has never had.
    // Creating him in Pane directly would not show what reading an image does.
    VfcInTransaction(other->Client(), [&] {
        auto* user = TVfhAmbrelUser::Create(&other->Client(), other->Device(), 3, "Петров");
        user->Code = "123456";
        other->Client().UpdateInstance(user);
    });
    const std::vector<std::uint8_t> panelImage = Image(*other);
    VfcInTransaction(Pane->Client(), [&] {
        // Parse works on the panel object the pane already has, so the user appears in the open
        // configuration and not in a new one.
        TVfhCaAmbrelIOMemorymapParser::Parse(&Pane->Client(), static_cast<TVfhAmbrel*>(Pane->Device()), panelImage);
    });
    TVfhAmbrelUser* read = ById<TVfhAmbrelUser>(*Pane, 3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name, "Петров");
    // The name arrives unchanged but the code does not: 123456 was set in the other pane, and six
    // asterisks stand here.
    EXPECT_EQ(read->Code, "******");
    // The loop body runs once for each message, so a failure prints every validation text and not
    // just a count.
    for (const TVfcMetadataValidationMessage& message : Pane->ValidationMessages())
        ADD_FAILURE() << message.Text;
    // This relies on the order of the state enumeration: vfcClientPendingInvalid and whatever
    // ranks above it count as failure.
    EXPECT_LT(Pane->Client().State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
}

// Ids 20 and 21 belong to the users 17 to 21, which the remote configuration test finds present
// even when the file holds no user records.
TEST_F(AmbrelPane, SpecialUsersAndTheFirstGsmModuleKeepTheirDeleteToolHidden)
{
    ExpectSpecialUsersAndTheFirstGsmModuleStay<TVfhAmbrelUser, TVfhAmbrelExpansion, TVfhAmbrelExpansionNorvath>(
        {20, 21});
}

TEST_F(AmbrelPane, OnlyTheSerialChannelMakesAConnection)
{
    ExpectOnlySerialConnects(Server, Root(), static_cast<TVfhSoCaAmbrelPane&>(*Pane));
}

TEST_F(AmbrelPane, EachObjectOpensItsPage)
{
    TVfhAmbrel* panel = Panel();
    // The transaction hands back the lambda's result, so the three new objects are bound in one
    // step and used after it has ended. User 5 gets his code inside it, so he is not committed
    // without one.
    auto [user, fob, receiver] = VfcInTransaction(Pane->Client(), [&] {
        auto* u = TVfhAmbrelUser::Create(&Pane->Client(), panel, 5);
        u->Code = "123456";
        Pane->Client().UpdateInstance(u);
        return std::tuple(u, TVfhAmbrelRemoteControl::Create(&Pane->Client(), 1, 131, panel),
                          TVfhAmbrelExpansion::Create<TVfhAmbrelExpansionIstrin>(&Pane->Client(), panel, 1));
    });
    ExpectFormsOpened({
        {ById<TVfhAmbrelGroup>(*Pane, 1), &TVfhAmbrelSoFormGroup::StaticClassInfo(), false},
        {ById<TVfhAmbrelOutput>(*Pane, 1), &TVfhAmbrelSoFormOutput::StaticClassInfo(), false},
        {ById<TVfhAmbrelZone>(*Pane, 1), &TVfhAmbrelSoFormZone::StaticClassInfo(), true},
        {user, &TVfhAmbrelSoFormUser::StaticClassInfo(), true},
        {fob, &TVfhAmbrelSoFormRemoteControl::StaticClassInfo(), true},
        {receiver, &TVfhAmbrelSoFormIstrin::StaticClassInfo(), true},
    });
    // A fatal assertion leaves just the function it stands in. Without this check a failure inside
    // the helper would let the test carry on with pages that may not have opened.
    ASSERT_FALSE(HasFatalFailure());
    // User 5 has its two association lists.
    auto* bar = static_cast<TVpsExplorerBar*>(Open(user)->Content());
    for (std::int32_t item : {TVfhAmbrelSoFormUser::GroupsItem, TVfhAmbrelSoFormUser::OutputsItem})
        EXPECT_NE(bar->ItemControlByConfigurationId(item)->Child(), nullptr) << item;

    // The phone numbers: a new SMS row is the panel's.
    VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(15); });
    // FindOpenForm fills this pointer through a reference, and the fatal assertion keeps the lines
    // below from using it when no such page is open.
    TVpsForm* phones = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhAmbrelSoFormPhoneNumbers::StaticClassInfo(), phones));
    EXPECT_FALSE(DeleteShown(phones));
    // The dynamic cast gives null for a child that is not a tooled grid, which the assertion below
    // reports instead of a wrong cast going unnoticed.
    auto* sms = dynamic_cast<TVpsTooledGrid*>(static_cast<TVpsExplorerBar*>(phones->Content())
                                                  ->ItemControlByConfigurationId(TVfhAmbrelSoFormPhoneNumbers::SmsItem)
                                                  ->Child());
    ASSERT_NE(sms, nullptr);
    ASSERT_NE(sms->InstanceFactory(), nullptr);
    EXPECT_EQ(&sms->InstanceFactory()->MetaClass().InstanceClass(), &TVfhAmbrelPhoneNumberSms::StaticClassInfo());
    ASSERT_EQ(sms->InstanceFactory()->Definitions().size(), 1u);
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(sms->InstanceFactory()->Definitions()[0].Value), panel);
}

TEST_F(AmbrelPane, OutputLinesAndListsFollowTheReactionType)
{
    TVfhAmbrelOutput* output = ById<TVfhAmbrelOutput>(*Pane, 2);
    auto* form = dynamic_cast<TVfhAmbrelSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    // Lines are looked up by their binding expression on the open card, so the same lambda can be
    // asked again after each change of the model.
    auto visible = [&](const char* line) { return VfhCardLineVisible(*form->Card(), line); };
    auto itemShown = [&](std::int32_t id) {
        return !form->ExplorerBar()->ItemControlByConfigurationId(id)->GetHidden();
    };
    // These four lines come and go together: reaction type 5 hides them all and type 0 shows them
    // all.
    const char* timing[] = {"$.[Duration]", "$.[Inversed]", "$.[SignalType]", "$.[AllowUserEditing]"};

    // "Постановка/Снятие" listing group 1: the groups alone.
    ASSERT_EQ(output->ReactionType, 2);
    // The starting values of output 2 are asserted, not set, because the expectations that follow
    // hold for reaction type 2 with group type 1.
    ASSERT_EQ(output->ReactionGroupsType, 1);
    EXPECT_TRUE(itemShown(TVfhAmbrelSoFormOutput::GroupsItem));
    EXPECT_TRUE(visible("$.[ReactionGroupsType]"));
    EXPECT_FALSE(visible("$.[ReactionTroublesType]"));
    EXPECT_FALSE(visible("$.[ReactionZonesType]"));
    // Group type 0 removes the list but must leave the line that chooses the type, or the user
    // could not bring the list back.
    SetInt(output, "ReactionGroupsType", 0);
    EXPECT_FALSE(itemShown(TVfhAmbrelSoFormOutput::GroupsItem));
    EXPECT_TRUE(visible("$.[ReactionGroupsType]"));

    // "Индикация квитирования": no timing and no list at all.
    SetInt(output, "ReactionType", 5);
    for (const char* line : timing) EXPECT_FALSE(visible(line)) << line;
    for (const char* line : {"$.[ReactionGroupsType]", "$.[ReactionTroublesType]", "$.[ReactionZonesType]"})
        EXPECT_FALSE(visible(line)) << line;
    for (std::int32_t item : {TVfhAmbrelSoFormOutput::GroupsItem, TVfhAmbrelSoFormOutput::TroublesItem,
                              TVfhAmbrelSoFormOutput::ZonesItem})
        EXPECT_FALSE(itemShown(item)) << item;
    // "Нарушение шлейфов" may list groups and zones.
    SetInt(output, "ReactionType", 0);
    // The group type was last set to 0 above, so it has to return to 1 before the group list can
    // be expected again.
    SetInt(output, "ReactionGroupsType", 1);
    SetInt(output, "ReactionZonesType", 2);
    EXPECT_TRUE(itemShown(TVfhAmbrelSoFormOutput::GroupsItem));
    EXPECT_TRUE(itemShown(TVfhAmbrelSoFormOutput::ZonesItem));
    for (const char* line : timing) EXPECT_TRUE(visible(line)) << line;
}

TEST_F(AmbrelPane, TheRadioExpanderHidesItsRangeWhenItServesKeyFobsOnly)
{
    auto* module = VfcInTransaction(Pane->Client(), [&] {
        return TVfhAmbrelExpansion::Create<TVfhAmbrelExpansionIstrin>(&Pane->Client(), Panel(), 1);
    });
    // The option is set to 1 first so that the range line is known to be visible; its
    // disappearance later is then a real change.
    SetInt(module, "UseOption", 1);
    ASSERT_EQ(module->UseOption, 1);
    auto* form = dynamic_cast<TVfhAmbrelSoFormIstrin*>(Open(module));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(VfhCardLineVisible(*form->Report(), "$.[FirstZoneId]"));
    // The form stays open while the option goes from 1 to 0, so the card has to follow the model
    // without being reopened.
    SetInt(module, "UseOption", 0);
    EXPECT_FALSE(VfhCardLineVisible(*form->Report(), "$.[FirstZoneId]"));
    EXPECT_FALSE(VfhCardLineVisible(*form->Report(), "$.[LastZoneId]"));
}

TEST_F(AmbrelPane, TheMasterChoiceOffersTheOtherGroupUntilEitherLeadsTheOther)
{
    TVfhAmbrelGroup* g1 = ById<TVfhAmbrelGroup>(*Pane, 1);
    TVfhAmbrelGroup* g2 = ById<TVfhAmbrelGroup>(*Pane, 2);
    auto linkage = [&](TVfhAmbrelGroup* group) {
        auto* form = dynamic_cast<TVfhAmbrelSoFormGroup*>(Open(group));
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // lambda that returns a pointer.
        EXPECT_NE(form, nullptr);
        auto* bar = static_cast<TVpsExplorerBar*>(form->Content());
        return dynamic_cast<TVfhAmbrelSoFormGroup::TGroupsLinkage*>(
            bar->ItemControlByConfigurationId(TVfhAmbrelSoFormGroup::MastersItem)->Child());
    };
    // Besides collecting the ids, each call checks that the lookup is disabled exactly when it has
    // no group to offer.
    auto offered = [&](TVfhAmbrelSoFormGroup::TGroupsLinkage* list) {
        std::vector<std::int32_t> ids;
        auto* lookup = static_cast<TVpsEditorLookup*>(list->Lookup()->ServerEditor());
        for (TVpsItem* item : lookup->Items().GetItems())
            ids.push_back(static_cast<TVfhAmbrelGroup*>(item->Instance())->Id);
        EXPECT_EQ(list->Lookup()->GetDisabled(), ids.empty());
        return ids;
    };
    // With groups 1 and 2 in a new configuration, group 1 is offered 2 alone, never itself.
    TVfhAmbrelSoFormGroup::TGroupsLinkage* first = linkage(g1);
    EXPECT_EQ(offered(first), std::vector<std::int32_t>{2});
    // Master 2 added to group 1: nothing more for group 1, and group 2 may
    // not follow its own slave.
    VfcInTransaction(Pane->Client(), [&] {
        // The master comes first and the follower second, so group 2 leads group 1 from here on.
        Pane->Client().AddInstance(std::make_unique<TVfhAmbrelGroupsLinkage>(g2, g1));
    });
    // This list was obtained before the linkage existed, so it must have refreshed itself; the
    // page of group 2 is opened after it.
    EXPECT_TRUE(offered(first).empty());
    EXPECT_TRUE(offered(linkage(g2)).empty());
}

// A remote configuration carries the image without the user records; opened,
// it leaves the special users with hidden codes and no ordinary user.
TEST_F(AmbrelPane, ARemoteConfigurationCarriesNoUserRecords)
{
    auto* panel = static_cast<TVfhAmbrel*>(Pane->Device());
    VfcInTransaction(Pane->Client(), [&] {
        TVfhAmbrelZone* zone = ById<TVfhAmbrelZone>(*Pane, 2);
        zone->Name = "Коридор 2";
        Pane->Client().UpdateInstance(zone);
        auto* user = TVfhAmbrelUser::Create(&Pane->Client(), panel, 3, "Петров");
        user->Code = "123456";
        Pane->Client().UpdateInstance(user);
        panel->Account = 0x1234;
        panel->Serial = "00:0C:08:01:02:03";
        Pane->Client().UpdateInstance(panel);
    });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/ambrel.dlrc");
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 97);
    std::vector<std::uint8_t> expected = Image(*Pane);
    // Bytes 152 to 445 are cleared, since 152 + 294 = 446. Outside that range the saved image must
    // equal the pane's own byte for byte, including the renamed zone.
    std::fill_n(expected.begin() + 152, 294, std::uint8_t(0));
    EXPECT_EQ(eeprom.GetImage(), expected);

    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    // The call names no Ambrel class; the content of the file has to lead to this pane.
    ASSERT_NE(dynamic_cast<TVfhSoCaAmbrelPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhAmbrelZone>(*Opened, 2)->Name, "Коридор 2");
    // User 3 was committed before the file was saved, so his absence shows that the records were
    // left out and not that he never existed.
    EXPECT_EQ(ById<TVfhAmbrelUser>(*Opened, 3), nullptr);
    // Users 17 to 21 must exist although the records in the file are all zero, and their codes
    // must read as hidden, not as empty.
    for (std::int32_t id = 17; id <= 21; ++id) {
        ASSERT_NE(ById<TVfhAmbrelUser>(*Opened, id), nullptr) << id;
        EXPECT_EQ(ById<TVfhAmbrelUser>(*Opened, id)->Code, "******") << id;
    }
}

} // namespace
} // namespace Vek::Testing
