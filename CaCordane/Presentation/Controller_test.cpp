/*
 * Drives the Cordane pane as a user would and checks what it shows and what reaches the panel's
 * store. Panel data is changed in Domain transactions, the controller is worked in Server
 * transactions, and clicks are written by Renderer as event instances in the presentation store.
 * CordaneController builds a started controller for each test, and CordaneDeviceForms adds helpers
 * for the forms that edit the panel itself. Edits inside an open form go through that form's own
 * client and instance, so the form's rules react to them.
 */
#include "CaCordane/Presentation/Controller.h"

#include <gtest/gtest.h>

#include "CaCordane/Presentation/CordaneUiFixture_test.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Presentation/So/Forms/Group.h"
#include "Native/Cordane/Presentation/So/Forms/Istrin.h"
#include "Native/Cordane/Presentation/So/Forms/Output.h"
#include "Native/Cordane/Presentation/So/Forms/PhoneNumbers.h"
#include "Native/Cordane/Presentation/So/Forms/Schedule.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Native/Cordane/Presentation/So/Forms/Settings.h"
#include "Native/Cordane/Presentation/So/Forms/User.h"
#include "Native/Cordane/Presentation/So/Forms/Zone.h"

namespace Vek {
namespace {

// Holds one started controller over the fixture's panel. The controller works on Parts, and Parts
// are built on the main form's application, which fixes the order of both setup and teardown.
class CordaneController : public Testing::CordaneUiFixture {
protected:
    void SetUp() override
    {
        // The main form gets the Domain client, so forms opened under its application work on the
        // same store that the tests inspect.
        MainForm = InPresentation([&] { return std::make_unique<TVpsMainForm>(Server, &Domain); });
        Controller = InPresentation([&] {
            // Create and Start run in one transaction. By the time SetUp returns, the settings
            // folder is selected and its form is open.
            auto controller = TVfhSoCaCordaneController::Create(*MainForm, 3, Panel, Parts);
            controller->Start();
            return controller;
        });
    }
    void TearDown() override
    {
        // Releases in reverse order of creation: the controller before the parts it uses, and the
        // parts before the main form whose application they were made on. Left to the destructors,
        // this would happen outside a presentation transaction.
        InPresentation([&] {
            Controller.reset();
            Parts.DetailPane.reset();
            Parts.UnitList.reset();
            Parts.Tree.reset();
            MainForm.reset();
        });
    }

    // Goes through the tree, as a user does, so the unit list and the open form change as a
    // consequence of the selection.
    void Select(std::uint8_t kind)
    {
        InPresentation([&] { Controller->FolderTree().SelectKind(kind); });
    }
    // Asks the form manager directly, without changing the selected folder. The result is nullptr
    // when the object has no form, as for users 64 and 65.
    TVpsForm* Open(TObject* instance)
    {
        return InPresentation([&] { return Controller->Forms().OpenFormFor(instance); });
    }
    // Returns a snapshot by value, so it has to be called again after anything that opens or
    // closes a form.
    std::vector<TVpsForm*> OpenForms() { return Controller->Forms().Forms(); }
    // False both when the form has no delete button and when the button is hidden, so a false
    // result does not tell the two apart.
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }

    std::unique_ptr<TVpsMainForm> MainForm;
    TVfhSoCaCordaneController::TParts Parts;
    std::unique_ptr<TVfhSoCaCordaneController> Controller;
};

TEST_F(CordaneController, StartsOnTheSettingsCardWithTheUnitListHidden)
{
    EXPECT_EQ(Controller->FolderTree().GetSelectedKind(), 18);
    EXPECT_TRUE(Parts.UnitList->GetHidden());
    ASSERT_EQ(OpenForms().size(), 1u);
    auto* settings = dynamic_cast<TVfhCordaneSoFormSettings*>(OpenForms()[0]);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(DeleteShown(settings));

    // Each column of the card stands for one line of the settings, so the grid fields are
    // collected from the columns, not from the rows.
    std::vector<TVfpGridField*> lines;
    for (TVpsItem* item : settings->Card()->Columns()->GetItems())
        lines.push_back(static_cast<TVpsGridColumn*>(item)->Column());
    // Sorting by RowIndex makes lines[0] the top line whatever order the columns are stored in.
    std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->RowIndex < b->RowIndex; });
    // The count includes the 6 section headings checked below, which leaves 42 other lines. A line
    // added to or removed from the settings card changes this number.
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines[0]->Caption, "Пультовой номер (аккаунт)");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto* l) { return l->IsSection; }), 6);
    for (TVfpGridField* line : lines) EXPECT_FALSE(line->Caption.empty()) << line->RowIndex;
    // The card has a single row because it shows one object, the panel.
    ASSERT_EQ(settings->Card()->Rows()->Count(), 1u);
}

TEST_F(CordaneController, EachFolderShowsItsListAndOnlyGroupsZonesAndUsersAreAdded)
{
    struct TCase {
        std::uint8_t Kind;
        bool Hidden;
        const ClassInfo* Class;
        bool CanAdd;
    };
    // Kinds 4 to 8 are left out here; the test of module folders covers their add tool. Kind 18
    // comes last, so the list has to hide again after a folder that shows it.
    const TCase cases[] = {
        {2, true, nullptr, false},
        {3, false, &TVfhCordaneExpansionLormand::StaticClassInfo(), false},
        {10, false, &TVfhCordaneExpansionNorvath::StaticClassInfo(), false},
        {11, false, &TVfhCordaneGroup::StaticClassInfo(), true},
        {12, false, &TVfhCordaneZone::StaticClassInfo(), true},
        {13, false, &TVfhCordaneOutput::StaticClassInfo(), false},
        {14, false, &TVfhCordaneUser::StaticClassInfo(), true},
        {15, true, nullptr, false},
        {19, true, nullptr, false},
        {21, false, &TVfhCordaneSensor::StaticClassInfo(), false},
        {22, false, &TVfhCordaneRemoteControl::StaticClassInfo(), false},
        {18, true, nullptr, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Select(c.Kind);
        TVpsSoUnitList& list = *Parts.UnitList;
        EXPECT_EQ(list.GetHidden(), c.Hidden);
        // Hidden folders expect a null class. Kind 15 follows 14, so this also proves that the
        // user class does not linger from the folder before.
        EXPECT_EQ(list.InstanceClass(), c.Class);
        // Having a factory is separate from having an enabled button: groups and zones have one
        // here although their tool is disabled while no number is free.
        EXPECT_EQ(list.InstanceFactory() != nullptr, c.CanAdd);
        // Only the folders that add have the tool; it is enabled while a
        // number is free (the default panel uses every group and panel zone).
        EXPECT_EQ(list.AddButton() && !list.AddButton()->GetHidden() && !list.AddButton()->GetDisabled(),
                  c.Kind == 14);
    }

    // The wired-zone folder lists wired-zone expanders only, through the modules view.
    InPresentation([&] {});
    // Two modules of different classes that share the modules view. Only the class given by folder
    // 3 can keep the second one out of the list.
    VfcInTransaction(Domain, [&] {
        TVfhCordaneExpansion::Create<TVfhCordaneExpansionLormand>(&Domain, Panel, 1);
        TVfhCordaneExpansion::Create<TVfhCordaneExpansionPardel>(&Domain, Panel, 1);
    });
    Select(3);
    ASSERT_NE(Parts.UnitList->SelectedView(), nullptr);
    EXPECT_EQ(Parts.UnitList->SelectedView()->Caption, "Модули расширения");
    ASSERT_NE(Parts.UnitList->Grid(), nullptr);
    // One row out of the two modules just created.
    ASSERT_EQ(Parts.UnitList->Grid()->Rows()->Count(), 1u);
    EXPECT_TRUE(Parts.UnitList->Grid()->Rows()->GetItems()[0]->Instance()->Is<TVfhCordaneExpansionLormand>());
}

TEST_F(CordaneController, AZoneAddedFromTheListBelongsToThePanelAndOpensItsForm)
{
    // Every number of the panel's own zones is taken: free the last one.
    VfcInTransaction(Domain, [&] { Domain.DeleteInstance(ById<TVfhCordaneZone>(4)); });
    // Selected after the zone is deleted, so the add tool is judged with number 4 free.
    Select(12);
    ASSERT_FALSE(Parts.UnitList->AddButton()->GetDisabled());
    const std::size_t zones = All<TVfhCordaneZone>().size();
    // A click is an event instance added through Renderer. The Server client reacts to it, so the
    // zone and its form exist once this call returns.
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(
            Parts.UnitList->AddButton()->Button(), Parts.UnitList->AddButton()->Button(), nullptr));
    });
    // Exactly one form: the settings form from the start has given way to the zone's.
    ASSERT_EQ(OpenForms().size(), 1u);
    auto* form = dynamic_cast<TVfhCordaneSoFormZone*>(OpenForms()[0]);
    ASSERT_NE(form, nullptr);
    // Every change is applied at once: the new zone is in the store already.
    ASSERT_EQ(All<TVfhCordaneZone>().size(), zones + 1);
    // The form edits its own instance, and WatchedOriginal names the one in the store. Searching
    // the store for that pointer proves that the zone is really there, not just on the page.
    TVfhCordaneZone* made = nullptr;
    for (TVfhCordaneZone* zone : All<TVfhCordaneZone>())
        if (zone == form->WatchedOriginal()) made = zone;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Device, Panel);
}

TEST_F(CordaneController, SpecialUsersAndTheFirstGsmModuleKeepTheirDeleteToolHidden)
{
    // These two users get no form at all, unlike users 61 to 63 below, whose forms open without a
    // delete tool.
    EXPECT_EQ(Open(ById<TVfhCordaneUser>(64)), nullptr);
    EXPECT_EQ(Open(ById<TVfhCordaneUser>(65)), nullptr);
    for (std::int32_t id : {61, 62, 63}) {
        TVpsForm* form = Open(ById<TVfhCordaneUser>(id));
        ASSERT_NE(form, nullptr) << id;
        auto* generic = dynamic_cast<TVfhNativeSoForm*>(form);
        ASSERT_NE(generic, nullptr) << id;
        EXPECT_EQ(generic->Report()->Definition()->PredicateText, "");
        EXPECT_FALSE(DeleteShown(form)) << id;
    }
    // The counterpart to the special users: a user with number 1 gets the user form with its
    // delete tool shown.
    TVfhCordaneUser* ordinary =
        VfcInTransaction(Domain, [&] { return TVfhCordaneUser::Create(&Domain, Panel, 1); });
    TVpsForm* user = Open(ordinary);
    EXPECT_NE(dynamic_cast<TVfhCordaneSoFormUser*>(user), nullptr);
    EXPECT_TRUE(DeleteShown(user));

    // Same class as the built-in module, but number 2. The differing results below therefore come
    // from the number, and having a second module does not make the first one deletable.
    auto* second = VfcInTransaction(
        Domain, [&] { return TVfhCordaneExpansion::Create<TVfhCordaneExpansionNorvath>(&Domain, Panel, 2); });
    TVpsForm* first = Open(ById<TVfhCordaneExpansionNorvath>(1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(DeleteShown(first));
    TVpsForm* other = Open(second);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(DeleteShown(other));
}

// The modules' folders say what the pane offers for them: a read, never the
// registration a Cordane pane does not have. Keypad 1, which every new panel
// has, goes with a delete or a new number and comes back through its
// folder's add tool as a new panel has it, with the other edits kept; the
// built-in GSM/GPRS module the same.
TEST_F(CordaneController, AModuleEveryPanelHasComesBackThroughItsFolder)
{
    // Both hints are compared whole, so a change to the wording shown to the user has to be made
    // here too.
    const std::string readOnly =
        "Модули и датчики не добавляются вручную: подключите их к прибору и вычитайте настройки («Вычитать»).";
    const std::string putBack = "Вернуть модуль №1: он есть у каждого нового прибора";
    TVpsSoUnitList& list = *Parts.UnitList;
    // True when the tool exists, is shown and is enabled; a hidden tool and a disabled one both
    // count as not addable.
    const auto addable = [&] { return list.AddButton() && !list.AddButton()->GetHidden() && !list.AddButton()->GetDisabled(); };
    const auto hint = [&] { return list.AddButton() ? list.AddButton()->Model()->Hint : std::string(); };
    const auto add = [&] {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(
                std::make_unique<TVfpToolButtonClickEvent>(list.AddButton()->Button(), list.AddButton()->Button(), nullptr));
        });
    };
    // These are the folders of modules and sensors, nine in all. A new panel lacks none of the
    // modules that can be put back, so each folder starts with the read-only hint.
    for (const std::uint8_t kind : {3, 4, 5, 6, 7, 8, 10, 21, 22}) {
        SCOPED_TRACE(int(kind));
        Select(kind);
        EXPECT_FALSE(addable());
        EXPECT_EQ(hint(), readOnly);
    }

    // An edit elsewhere that the put back must keep; the keypad edited too.
    TVfhCordaneExpansionJorral* keypad = ById<TVfhCordaneExpansionJorral>(1);
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(keypad->AlarmBuzzerEnabled);
    VfcInTransaction(Domain, [&] {
        Panel->Account = 0x4321;
        Domain.UpdateInstance(Panel);
        // Moved away from its initial true before the delete, so that a fresh keypad can be told
        // from the deleted one brought back.
        keypad->AlarmBuzzerEnabled = false;
        Domain.UpdateInstance(keypad);
    });
    Select(7);
    // Deleted while folder 7 is on view and with no new selection afterwards, so the tool has to
    // appear from the change in the store alone.
    VfcInTransaction(Domain, [&] { Domain.DeleteInstance(keypad); });
    // The folder on view follows the store.
    ASSERT_TRUE(addable());
    EXPECT_EQ(hint(), putBack);
    add();
    // The old pointer refers to a deleted instance, so the keypad is looked up again by number.
    keypad = ById<TVfhCordaneExpansionJorral>(1);
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(keypad->Master, Panel);
    EXPECT_TRUE(keypad->AlarmBuzzerEnabled) << "as a new panel has it";
    // The put back takes the module alone: the account set above would be lost if the whole panel
    // were reset.
    EXPECT_EQ(Panel->Account, 0x4321);
    EXPECT_EQ(All<TVfhCordaneExpansionJorral>().size(), 1u);
    EXPECT_FALSE(addable()) << "one keypad 1 only";
    EXPECT_EQ(hint(), readOnly);

    // Renumbered, keypad 1 is lacking as well; put back, both stay.
    SetInt(Domain, keypad, "Id", 2);
    // A module is missed by its number, not by its class: keypad 2 does not stand in for keypad 1.
    ASSERT_TRUE(addable());
    add();
    EXPECT_EQ(All<TVfhCordaneExpansionJorral>().size(), 2u);
    EXPECT_NE(ById<TVfhCordaneExpansionJorral>(1), nullptr);
    EXPECT_NE(ById<TVfhCordaneExpansionJorral>(2), nullptr);

    // The built-in GSM/GPRS module, from another folder.
    Select(10);
    EXPECT_FALSE(addable());
    VfcInTransaction(Domain, [&] { Domain.DeleteInstance(ById<TVfhCordaneExpansionNorvath>(1)); });
    ASSERT_TRUE(addable());
    add();
    TVfhCordaneExpansionNorvath* gsm = ById<TVfhCordaneExpansionNorvath>(1);
    ASSERT_NE(gsm, nullptr);
    // The module's two SIM objects have to come back with it, not just the module itself.
    EXPECT_NE(gsm->Sim1, nullptr);
    EXPECT_NE(gsm->Sim2, nullptr);
    EXPECT_FALSE(addable());
}

TEST_F(CordaneController, OutputLinesAndListsFollowTheReactionType)
{
    TVfhCordaneOutput* output = ById<TVfhCordaneOutput>(3);
    ASSERT_NE(output, nullptr);
    auto* form = dynamic_cast<TVfhCordaneSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(DeleteShown(form));
    // Edits go through the form's client and its own instance, so the visibility rules run as they
    // do for a user's change.
    TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
    TObject* edited = form->Instance();
    // A card line is named by its data path, such as $.[Name], not by its caption.
    auto visible = [&](const char* line) { return VfhCardLineVisible(*form->Card(), line); };
    // The item is dereferenced unchecked, so the id has to be one that the form's layout contains.
    auto itemShown = [&](std::int32_t id) {
        return !form->ExplorerBar()->ItemControlByConfigurationId(id)->GetHidden();
    };

    // "Статус": no timing lines, the group list only.
    SetInt(client, edited, "ReactionType", 13);
    for (const char* line : {"$.[Duration]", "$.[Inversed]", "$.[SignalType]", "$.[AllowUserEditing]",
                             "$.[ReactionTroublesType]", "$.[ReactionZonesType]"})
        EXPECT_FALSE(visible(line)) << line;
    EXPECT_TRUE(visible("$.[ReactionGroupsType]"));
    EXPECT_TRUE(visible("$.[Name]"));

    // The group list shows only for the list kinds that need one.
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        SetInt(client, edited, "ReactionGroupsType", kind);
        // The reaction type is still 13 here. Kinds 1 and 2 show the group list, while 0 and 3
        // hide it.
        EXPECT_EQ(itemShown(TVfhCordaneSoFormOutput::GroupsItem), kind == 1 || kind == 2) << int(kind);
        // The trouble list depends on the reaction type, so no group setting may bring it up.
        EXPECT_FALSE(itemShown(TVfhCordaneSoFormOutput::TroublesItem));
    }

    // From troubles to fire alarm: the type lines swap in the open form.
    SetInt(client, edited, "ReactionType", 7);
    // Going from 13 to 7 replaces the group line with the trouble line and brings Duration back,
    // without reopening the form.
    EXPECT_TRUE(visible("$.[ReactionTroublesType]"));
    EXPECT_FALSE(visible("$.[ReactionGroupsType]"));
    EXPECT_TRUE(visible("$.[Duration]"));
    // Going from 7 to 3 drops the trouble line again and shows the group and zone lines together.
    SetInt(client, edited, "ReactionType", 3);
    EXPECT_FALSE(visible("$.[ReactionTroublesType]"));
    EXPECT_TRUE(visible("$.[ReactionGroupsType]"));
    EXPECT_TRUE(visible("$.[ReactionZonesType]"));

    // A reaction type outside the known ones falls into CategoryNone instead of failing.
    EXPECT_EQ(TVfhCordaneSoFormOutput::ReactionCategory(200), TVfhCordaneSoFormOutput::CategoryNone);
}

TEST_F(CordaneController, TheZoneFormShowsTheAttributesOfItsType)
{
    TVfhCordaneZone* zone = ById<TVfhCordaneZone>(3);
    auto* form = dynamic_cast<TVfhCordaneSoFormZone*>(Open(zone));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(DeleteShown(form));
    ASSERT_NE(form->AttributesCard(), nullptr);
    // Zone 3 starts with a type that uses the common attributes, so the switch below is a real
    // change of class.
    EXPECT_EQ(form->AttributesCard()->Definition()->InstanceClass, &TVfhCordaneZoneAttributesCommon::StaticClassInfo());

    // The zone's type decides which attributes class the card shows: type 11 takes it from the
    // common attributes to the Arm ones.
    SetInt(*form->Application()->DomainClient(), form->Instance(), "ZoneType", 11);
    // The card is fetched again, since a pointer taken before the type change need not be the card
    // now shown.
    ASSERT_NE(form->AttributesCard(), nullptr);
    EXPECT_EQ(form->AttributesCard()->Definition()->InstanceClass, &TVfhCordaneZoneAttributesArm::StaticClassInfo());
    EXPECT_FALSE(form->ExplorerBar()->ItemControlByConfigurationId(TVfhCordaneSoFormZone::AttributesItem)->GetHidden());
}

TEST_F(CordaneController, TheMasterChoiceOffersOnlyGroupsThatMayLeadTheGroup)
{
    // Fetched before the second panel is made. After that the store holds groups of both panels,
    // and ById, which looks at the number alone, could return either.
    TVfhCordaneGroup* g1 = ById<TVfhCordaneGroup>(1);
    TVfhCordaneGroup* g2 = ById<TVfhCordaneGroup>(2);
    TVfhCordaneGroup* g3 = ById<TVfhCordaneGroup>(3);
    // Group 2 already leads group 1; group 1 leads group 3.
    VfcInTransaction(Domain, [&] {
        // The first argument leads the second. Group 1 thus has a master, group 2, and a slave,
        // group 3, and neither may be offered as a new master.
        Domain.AddInstance(std::make_unique<TVfhCordaneGroupsLinkage>(g2, g1));
        Domain.AddInstance(std::make_unique<TVfhCordaneGroupsLinkage>(g1, g3));
    });
    // Adds groups of another panel to the same store, so the lookup has to filter by panel and not
    // just by class.
    TVfhCordane* other = VfcInTransaction(Domain, [&] { return TVfhCordane::Create(&Domain); });
    (void)other;

    auto* form = dynamic_cast<TVfhCordaneSoFormGroup*>(Open(g1));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(DeleteShown(form));
    auto* bar = static_cast<TVpsExplorerBar*>(form->Content());
    auto* linkage = dynamic_cast<TVfhCordaneSoFormGroup::TGroupsLinkage*>(
        bar->ItemControlByConfigurationId(TVfhCordaneSoFormGroup::MastersItem)->Child());
    ASSERT_NE(linkage, nullptr);
    ASSERT_NE(linkage->Lookup(), nullptr);
    auto* lookup = static_cast<TVpsEditorLookup*>(linkage->Lookup()->ServerEditor());
    std::vector<std::int32_t> offered;
    for (TVpsItem* item : lookup->Items().GetItems())
        offered.push_back(static_cast<TVfhCordaneGroup*>(item->Instance())->Id);
    // The order of the lookup is not under test, so the numbers are sorted before the comparison.
    std::sort(offered.begin(), offered.end());
    // Not itself, not its master 2, not its slave 3, nothing of the other panel.
    EXPECT_EQ(offered, std::vector<std::int32_t>{4});
    EXPECT_FALSE(linkage->Lookup()->GetDisabled());
    // The grid lists the masters of group 1, which is group 2 alone; the link to group 3 runs the
    // other way and is not counted.
    EXPECT_EQ(linkage->Grid()->Rows()->Count(), 1u);
}

TEST_F(CordaneController, TheReceiverShowsItsZoneRangeOnlyWhileItServesZones)
{
    // The module is created in the store first, and its form is then opened on it.
    auto* module = VfcInTransaction(
        Domain, [&] { return TVfhCordaneExpansion::Create<TVfhCordaneExpansionIstrin>(&Domain, Panel, 1); });
    auto* form = dynamic_cast<TVfhCordaneSoFormIstrin*>(Open(module));
    ASSERT_NE(form, nullptr);
    TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
    // UseOption is set to 0 explicitly, so the check does not depend on the value a new module
    // starts with.
    SetInt(client, form->Instance(), "UseOption", 0);
    EXPECT_FALSE(VfhCardLineVisible(*form->Report(), "$.[FirstZoneId]"));
    EXPECT_FALSE(VfhCardLineVisible(*form->Report(), "$.[LastZoneId]"));
    // The same open form has to bring both range lines back when the option changes.
    SetInt(client, form->Instance(), "UseOption", 1);
    EXPECT_TRUE(VfhCardLineVisible(*form->Report(), "$.[FirstZoneId]"));
    EXPECT_TRUE(VfhCardLineVisible(*form->Report(), "$.[LastZoneId]"));
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

// Adds access to the controls inside a form and a click helper, for folders whose form edits the
// panel itself.
class CordaneDeviceForms : public CordaneController {
protected:
    // Finds a control by its configuration id. The content must be an explorer bar that has this
    // item, as neither is checked; a child of another type gives nullptr, which the tests assert
    // against.
    template <class T>
    T* Control(TVpsForm* form, std::int32_t item)
    {
        auto* bar = static_cast<TVpsExplorerBar*>(form->Content());
        return dynamic_cast<T*>(bar->ItemControlByConfigurationId(item)->Child());
    }
    // Writes the click through Renderer, so that the server side handles it as it would a click
    // from the user's view.
    void Click(TVpsToolButton* button)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(
                std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
    }
};

TEST_F(CordaneDeviceForms, ANumberAddedInThePhoneFormBelongsToThePanelAndComesLast)
{
    Select(15);
    ASSERT_EQ(OpenForms().size(), 1u);
    TVpsForm* form = OpenForms()[0];
    ASSERT_NE(dynamic_cast<TVfhCordaneSoFormPhoneNumbers*>(form), nullptr);
    EXPECT_FALSE(DeleteShown(form));
    auto* sms = Control<TVpsTooledGrid>(form, TVfhCordaneSoFormPhoneNumbers::SmsItem);
    ASSERT_NE(sms, nullptr);
    // Used for both the grid and the store below, as the two hold the same numbers until one is
    // added.
    const std::size_t before = sms->Grid()->Rows()->Count();
    ASSERT_FALSE(sms->AddButton()->GetDisabled());
    Click(sms->AddButton());
    ASSERT_EQ(sms->Grid()->Rows()->Count(), before + 1);
    // Rows follow Id: the new number is the last row.
    std::vector<TVpsItem*> rows = sms->Grid()->Rows()->GetItems();
    // This is the page's own instance, not the one in the store, so it has to be edited through
    // the page's client.
    auto* added = static_cast<TVfhCordanePhoneNumberSms*>(rows.back()->Instance());
    for (TVpsItem* row : rows) EXPECT_LE(static_cast<TVfhCordanePhoneNumberSms*>(row->Instance())->Id, added->Id);
    // Without digits it is no number the panel keeps: the page names it and
    // keeps it; typed, it reaches the panel's list.
    EXPECT_EQ(form->EditState(), TVpsForm::Invalid);
    // The grid already shows one row more than this: the invalid number is held on the page alone.
    EXPECT_EQ(All<TVfhCordanePhoneNumberSms>().size(), before);
    TVfcStorageAbstractClient& page = *form->Application()->DomainClient();
    // Giving it digits makes the number valid, and this single update carries it on to the panel's
    // store with no separate save.
    VfcInTransaction(page, [&] {
        added->Number = "79051234567";
        page.UpdateInstance(added);
    });
    // Read again from the store and sorted by Id, so the new number is the last one and can be
    // checked for its owner and digits.
    std::vector<TVfhCordanePhoneNumberSms*> numbers = All<TVfhCordanePhoneNumberSms>();
    ASSERT_EQ(numbers.size(), before + 1);
    EXPECT_EQ(numbers.back()->Device, Panel);
    EXPECT_EQ(numbers.back()->Number, "79051234567");

    // The page keeps the plain phone-number icon even with changes pending.
    EXPECT_EQ(form->GetIcon(), form->Application()->ResourceIconManager().GetIcon(
                                   "Vek.Hardware.Presentation.Common.PhoneNumbers", false));
}

TEST_F(CordaneDeviceForms, TheHolidaysOfTheScheduleAreAddedAndRemovedButNotMoved)
{
    Select(19);
    ASSERT_EQ(OpenForms().size(), 1u);
    TVpsForm* form = OpenForms()[0];
    ASSERT_NE(dynamic_cast<TVfhCordaneSoFormSchedule*>(form), nullptr);
    auto* holidays = Control<TVpsTooledGrid>(form, TVfhCordaneSoFormSchedule::HolidaysItem);
    ASSERT_NE(holidays, nullptr);
    // Holidays can be added and removed but have no order to change, so the move tools are hidden
    // while the edit tools stay.
    EXPECT_TRUE(holidays->MoveGroup()->GetHidden());
    EXPECT_FALSE(holidays->EditGroup()->GetHidden());
    EXPECT_NE(holidays->InstanceFactory(), nullptr);
    // A new panel has no holidays, so the grid starts empty.
    EXPECT_EQ(holidays->Grid()->Rows()->Count(), 0u);
    auto* groups = Control<TVpsGridReport>(form, TVfhCordaneSoFormSchedule::GroupsItem);
    ASSERT_NE(groups, nullptr);
    // One row for each of the panel's four groups.
    EXPECT_EQ(groups->Rows()->Count(), 4u);

    // The schedule form on anything but the panel is a wrong cast.
    EXPECT_THROW(InPresentation([&] {
                     // The constructor takes any TObject, so a zone compiles and is refused at run
                     // time. The unique_ptr frees the form should the constructor not throw, so a
                     // failing test does not leak it.
                     std::unique_ptr<TVpsForm> wrong(new TVfhCordaneSoFormSchedule(
                         Controller->Forms(), TVpsForm::ModeView, ById<TVfhCordaneZone>(1)));
                 }),
                 EInvalidCast);
}

} // namespace
} // namespace Vek
