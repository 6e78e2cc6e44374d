// The Tesolin pane: its navigation and remembered folder, its lists and
// their add tools, the forms of its objects and folders, cards given to
// users while the panel registers, and ending registration when a radio
// device goes.
#include "CaTesolin/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Trees.h"
#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Conventional/Presentation/So/WirelessTexts_test.h"
#include "Native/Tesolin/Presentation/Form/Communication.h"
#include "Native/Tesolin/Presentation/Form/Group.h"
#include "Native/Tesolin/Presentation/Form/Keyboard.h"
#include "Native/Tesolin/Presentation/Form/Output.h"
#include "Native/Tesolin/Presentation/Form/Pendant.h"
#include "Native/Tesolin/Presentation/Form/Sensor.h"
#include "Native/Tesolin/Presentation/Form/State.h"
#include "Native/Tesolin/Presentation/Form/User.h"
#include "Native/Tesolin/Presentation/Form/Zone.h"
#include "Presentation/So/MemorySettings_test.h"
#include "Presentation/So/WirelessCards_test.h"
#include "Presentation/So/Settings.h"
#include "CaTesolin/Files/TesolinDump_test.h"
#include "Testing/DeviceModelStore.h"
#include "Frameworks/Presentation/Dialogs.h"

namespace Vek::Testing {
namespace {

using Base = PanelPaneFixture<TVfhSoCaTesolinPane, TVfhSoCaTesolinController, TVfhTesolin, 147>;

// The Tesolin pane as the radio panes' shared text tests take it.
struct TTesolinPaneFamily {
    using Pane = TVfhSoCaTesolinPane;
    using Controller = TVfhSoCaTesolinController;
    using Panel = TVfhTesolin;
    using User = TVfhTesolinUser;
    using Group = TVfhTesolinGroup;
    using UserForm = TVfhTesolinSoFormUser;
    // The same device type that Base takes as its last argument, so the two numbers must agree.
    static constexpr std::uint16_t TypeId = 147;
    // Registers the configuration-file blocks as well as the model and the pane, which
    // RegisterTesolinPane alone would not do.
    static void Register() { RegisterTesolin(); }
};

// Runs the shared suite's tests with the types named in TTesolinPaneFamily. The macro below is
// needed because GoogleTest reports a parameterized suite that is defined but never instantiated
// as a failure.
INSTANTIATE_TYPED_TEST_SUITE_P(Tesolin, WirelessPaneTexts, TTesolinPaneFamily);
// Tesolin's pane has tests of its own for what the other radio panes share.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WirelessPaneTests);

// Works on two levels. Changes to the panel's data go through Edit, in a transaction of the pane's
// own client, while folder and row selections run in a transaction of Server, as a user's clicks
// would. The helpers below read the result back from the open forms and lists.
class TesolinPane : public Base {
protected:
    // GoogleTest calls this once per suite, so also for the fixtures derived from this one. That
    // is harmless, because later registrations do nothing.
    static void SetUpTestSuite() { RegisterTesolin(); }
    void SetUp() override
    {
        // The values and the write count are static and would carry over from the test before. A
        // folder index left there would make the next pane open somewhere other than the state.
        TMemorySettings::Values().clear();
        TMemorySettings::Writes() = 0;
        // Set before the base opens the pane, so that the pane finds the test's settings when it
        // looks for a remembered folder.
        VfhSetSettingsOpener(&TMemorySettings::Open);
        Base::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the pane goes first, while the settings opener it was given is
        // still in place.
        Base::TearDown();
        VfhSetSettingsOpener(nullptr);
    }

    // The storage of the pane under test. A second pane, made with Make() or opened from a file,
    // has a client of its own.
    TVfcStorageCachingClient& C() { return Pane->Client(); }
    // Passes on what the function returns, so a test can create an object in the transaction and
    // keep the pointer.
    template <class F>
    auto Edit(F&& f)
    {
        return VfcInTransaction(C(), std::forward<F>(f));
    }
    // Afterwards the list and the folder's form already belong to the new folder, so a test can
    // look at them straight away.
    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }
    void SelectRow(TObject* instance)
    {
        VfcInTransaction(Server, [&] { Pane->UnitList()->SelectInstance(instance); });
    }
    // Finds an open form by its class. Null means that no such form is open, which lets a test ask
    // without opening one.
    template <class F>
    F* Shown()
    {
        TVpsForm* form = nullptr;
        // The lookup went by F's own class, and that is what the cast relies on.
        return Pane->FindOpenForm(F::StaticClassInfo(), form) ? static_cast<F*>(form) : nullptr;
    }
    std::vector<TObject*> Listed()
    {
        std::vector<TObject*> rows;
        // A pane without a list grid gives an empty result instead of a failure.
        if (TVpsGrid* grid = Pane->UnitList()->Grid())
            for (TVpsItem* row : grid->Rows()->GetItems()) rows.push_back(row->Instance());
        return rows;
    }
    bool CanAdd()
    {
        // Adding takes a button that is neither hidden nor disabled and also a factory behind the
        // list. A visible button with nothing to make objects counts as no.
        TVpsToolButton* add = Pane->UnitList()->AddButton();
        return add && !add->GetHidden() && !add->GetDisabled() && Pane->UnitList()->InstanceFactory();
    }
    // Valid just for forms whose content is an explorer bar; the cast is not checked.
    static TVpsExplorerBar* Bar(TVpsForm* form) { return static_cast<TVpsExplorerBar*>(form->Content()); }
    static TVpsGridReport* Card(TVpsForm* form, std::int32_t item)
    {
        // The item must exist on the form. Null comes back when the item holds something other
        // than a grid report.
        return dynamic_cast<TVpsGridReport*>(Bar(form)->ItemControlByConfigurationId(item)->Child());
    }
    static bool ItemShown(TVpsForm* form, std::int32_t item)
    {
        return !Bar(form)->ItemControlByConfigurationId(item)->GetHidden();
    }
    // Goes from a shown card back to the configuration id its definition was stored under, which
    // tells which of several layouts a form chose. The answer is 0 without a report and -1 when
    // the definition has no id.
    std::int32_t GridId(TVpsGridReport* report)
    {
        if (!report) return 0;
        // The id objects point at their definitions and not the other way round, so the search
        // walks through them until one points at this definition.
        for (TObject* k : C().GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
            auto* key = static_cast<TVpsConfigurationObjectId*>(k);
            if (key->Instance == report->Definition()) return key->ConfigurationId;
        }
        return -1;
    }
    // Makes a radio device with the given number. The type is needed for classes that cover
    // several device types, such as a pendant of type 131.
    template <class T>
    T* Radio(std::int32_t id, std::uint16_t type = 0)
    {
        return Edit([&] {
            // Classes with a FixedTypeId are created without a type argument; for them the type
            // parameter is ignored.
            if constexpr (requires { T::FixedTypeId; })
                return TVfhTesolinExpansion::Create<T>(&C(), id, Panel());
            else
                return TVfhTesolinExpansion::Create<T>(&C(), id, Panel(), type);
        });
    }
    TVfhTesolinUser* User(std::int32_t id) { return ById<TVfhTesolinUser>(*Pane, id); }
    // The output of the number, made when the panel has none yet.
    TVfhTesolinOutput* Output(std::int32_t id)
    {
        // Looks first, as outputs 1 and 2 are on a new panel already and creating one again would
        // double its number.
        if (auto* output = ById<TVfhTesolinOutput>(*Pane, id)) return output;
        return Edit([&] { return TVfhTesolinOutput::Create(&C(), Panel(), id, "Выход", 0); });
    }
};

// With the settings empty no folder is remembered, so the controller's fallback kind, 20, decides
// what opens.
TEST_F(TesolinPane, AFirstRunOpensOnTheStateWithTheFoldersInTheirOrder)
{
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    EXPECT_EQ(tree->GetSelectedKind(), 20);
    // Kind 20 is among kHidden, so the form stands alone, without a list.
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    auto* state = Shown<TVfhTesolinSoFormState>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Mode(), TVpsForm::ModeView);
    // In the sections' order (the store lists them in none).
    std::map<std::int32_t, std::string> byOrder;
    // The map sorts the sections by their Order. Two sections with the same Order would overwrite
    // each other, and the comparison below would then miss a caption.
    for (TVpsItem* item : state->ExplorerBar()->Items().GetItems()) {
        TVfpExplorerBarItem* section =
            static_cast<TVpsExplorerBarItem*>(static_cast<TVpsItemControl*>(item)->Control())->Model();
        byOrder[section->Order] = section->Caption;
    }
    std::vector<std::string> sections;
    for (const auto& [order, caption] : byOrder) sections.push_back(caption);
    EXPECT_EQ(sections, (std::vector<std::string>{"Состояние", "Датчики", "Брелоки", "Клавиатуры",
                                                  "Радиоретрансляторы"}));

    std::map<std::int32_t, std::string> folders;
    for (TVpsItem* item : tree->Nodes().GetItems()) {
        TVfpTreeNode* node = static_cast<TVfhNativeSoTreePane::TNode*>(item)->ModelNode();
        // The folders form a flat row: none lies under another.
        EXPECT_EQ(node->Parent, nullptr);
        folders[node->Order] = node->Caption;
    }
    std::vector<std::string> captions;
    for (const auto& [order, caption] : folders) captions.push_back(caption);
    // Twelve captions for the twelve bits of NodeMask. Kind 8 has the lowest number yet comes
    // last, so the place is set by the node's Order and not by the kind. Its caption is the one
    // from kCaptions.
    EXPECT_EQ(captions, (std::vector<std::string>{"Разделы (группы)", "Зоны", "Выходы",
                                                  "Пользователи и SMS информирование",
                                                  "Коммуникация (связь с пультом)", "Системные настройки",
                                                  "Состояние", "Датчики", "Брелоки", "Клавиатуры",
                                                  "Радиоретрансляторы", "Ethernet/WiFi модули"}));
    // The state folder is remembered once; choosing it again writes nothing.
    EXPECT_EQ(TMemorySettings::Values()["FolderTreeIndex"], 20u);
    // The single write comes from opening the pane, which stored 20 for the state folder.
    EXPECT_EQ(TMemorySettings::Writes(), 1);
    // The first choice of 16 is stored and the second changes nothing, so the count goes from 1 to
    // 2 and not to 3.
    Select(16);
    Select(16);
    EXPECT_EQ(TMemorySettings::Values()["FolderTreeIndex"], 16u);
    EXPECT_EQ(TMemorySettings::Writes(), 2);
}

// The forms and lists look their layouts up by id, so an id missing from the store would show up
// as a form or list without its layout.
TEST_F(TesolinPane, PopulateStoresEveryLayoutOfTheFormsAndLists)
{
    std::set<std::int32_t> ids;
    for (TObject* k : C().GetInstances(TVpsConfigurationObjectId::StaticClassInfo()))
        ids.insert(static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId);
    std::vector<std::int32_t> expected = {22000, 22001, 22012, 22016, 22018, 22019, 22060, 22070, 22071, 22073};
    // Both ends of a range are included; the pair 22013, 22013 stands for one id.
    for (auto [first, last] : {std::pair{22003, 22011}, {22013, 22013}, {22017, 22017}, {22020, 22026},
                               {22030, 22034}, {22036, 22039}, {22041, 22047}, {22050, 22054}, {22080, 22090},
                               {22100, 22107}, {22110, 22114}, {22120, 22123}})
        for (std::int32_t id = first; id <= last; ++id) expected.push_back(id);
    // Checks for missing ids alone: an extra layout in the store does not fail the test.
    for (std::int32_t id : expected) EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(TesolinPane, EveryClassShowsItsIcon)
{
    // Pairs a class with the last word of its icon id; the common prefix is added in the
    // comparison. The base classes have rows of their own beside the concrete devices.
    const std::pair<const ClassInfo*, const char*> icons[] = {
        {&TVfhTesolin::StaticClassInfo(), "Settings"},
        {&TVfhTesolinCommunicatorGsm::StaticClassInfo(), "ModuleGsmGprs"},
        {&TVfhTesolinExpansion::StaticClassInfo(), "Modules"},
        {&TVfhTesolinExpansionTransmitterTavrik::StaticClassInfo(), "Wifi"},
        {&TVfhTesolinExpansionWireless::StaticClassInfo(), "Wifi"},
        {&TVfhTesolinExpansionQuilmet::StaticClassInfo(), "Wifi"},
        {&TVfhTesolinExpansionVesprin::StaticClassInfo(), "Ethernet"},
        {&TVfhTesolinExpansionPendant::StaticClassInfo(), "RemoteControls"},
        {&TVfhTesolinExpansionPendantButton::StaticClassInfo(), "RemoteControlKey"},
        {&TVfhTesolinExpansionSensorWireless::StaticClassInfo(), "Sensors"},
        {&TVfhTesolinExpansionKeyboardMildrew::StaticClassInfo(), "ModuleKeyboards"},
        {&TVfhTesolinExpansionKeyboardCorvand::StaticClassInfo(), "ModuleKeyboards"},
        {&TVfhTesolinGroupsLinkage::StaticClassInfo(), "Groups"},
        {&TVfhTesolinOutputReactionTrouble::StaticClassInfo(), "Outputs"},
        {&TVfhTesolinUserPhoneNumber::StaticClassInfo(), "PhoneNumbers"},
        {&TVfhTesolinZoneAttributes::StaticClassInfo(), "Zones"},
    };
    for (const auto& [cls, word] : icons) {
        std::string id;
        EXPECT_TRUE(TVfaClassIconIds::FindIconId(*cls, id)) << cls->Name();
        EXPECT_EQ(id, std::string("Vek.Hardware.Presentation.Common.") + word) << cls->Name();
    }
}

// Kinds 11 and 8 have bits in NodeMask and open again. Kind 15 lies in the mask's range but its
// bit is clear, and 200 is past its 32 bits, so both end at the state, 20.
TEST_F(TesolinPane, TheRememberedFolderOpensAgainAndAnUnknownOneFallsBackToTheState)
{
    for (auto [remembered, expected] : {std::pair{11u, 11}, {8u, 8}, {15u, 20}, {200u, 20}}) {
        TMemorySettings::Values()["FolderTreeIndex"] = remembered;
        // The folder is looked up when a pane opens, so the value is set first and a new pane is
        // made for each case.
        Opened = Make();
        EXPECT_EQ(Opened->FolderTree()->GetSelectedKind(), expected) << remembered;
        if (expected == 11) {
            EXPECT_FALSE(Opened->UnitList()->GetHidden());
            EXPECT_EQ(Opened->UnitList()->InstanceClass(), &TVfhTesolinGroup::StaticClassInfo());
        }
        // Closed in a Server transaction before the next round opens its own pane.
        VfcInTransaction(Server, [&] { Opened.reset(); });
    }
}

// Goes through the nine folders with a list, then the three without one.
TEST_F(TesolinPane, ListsAddWhereTheFolderMakesObjects)
{
    struct TCase {
        std::uint8_t Kind;
        const ClassInfo* Class;
        bool Add;
    };
    // The rows with true are the folders whose entry in kFolders names an attribute to tie a new
    // object to the panel.
    const TCase cases[] = {
        {11, &TVfhTesolinGroup::StaticClassInfo(), true},
        {12, &TVfhTesolinZone::StaticClassInfo(), true},
        {13, &TVfhTesolinOutput::StaticClassInfo(), true},
        {14, &TVfhTesolinUser::StaticClassInfo(), true},
        {21, &TVfhTesolinExpansionSensorWireless::StaticClassInfo(), true},
        {22, &TVfhTesolinExpansionPendant::StaticClassInfo(), false},
        {23, &TVfhTesolinExpansionKeyboard::StaticClassInfo(), false},
        {24, &TVfhTesolinExpansionTransmitterTavrik::StaticClassInfo(), false},
        {8, &TVfhTesolinExpansionEthernet::StaticClassInfo(), false},
    };
    for (const TCase& c : cases) {
        Select(c.Kind);
        EXPECT_FALSE(Pane->UnitList()->GetHidden()) << int(c.Kind);
        // Checked beside the add tool, because a list of the wrong class could still offer to add.
        EXPECT_EQ(Pane->UnitList()->InstanceClass(), c.Class) << int(c.Kind);
        EXPECT_EQ(CanAdd(), c.Add) << int(c.Kind);
    }
    for (std::uint8_t kind : {16, 18, 20}) {
        Select(kind);
        EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
    }

    // Every user is listed, 103 and 104 too (they open no form): the list's
    // code tool clears a code they hold.
    Select(14);
    // No user has been created in this test, so these numbers come with a new panel.
    std::set<std::int32_t> users;
    for (TObject* o : Listed()) users.insert(static_cast<TVfhTesolinUser*>(o)->Id);
    EXPECT_TRUE(users.count(100) && users.count(102));
    EXPECT_TRUE(users.count(103) && users.count(104));

    // A sensor added from the list is an arm-confirmation sensor of the panel,
    // its form opened at once.
    Select(21);
    // Clicks the list's own add tool, so the factory, the new object's preset fields and the
    // opening of its form are tested together.
    ClickAdd();
    auto* sensor = Shown<TVfhTesolinSoFormSensor>();
    ASSERT_NE(sensor, nullptr);
    // FormFor gives this form to sensors, so the instance behind it can be cast to one.
    auto* made = static_cast<TVfhTesolinExpansionSensorWireless*>(sensor->Instance());
    // Type and Master are the last two fields of the sensors' row in kFolders. Without them a new
    // sensor would have neither its type nor its tie to the panel.
    EXPECT_EQ(made->TypeId, TVfhTesolinTraits::ArmConfirmationSensorType);
    EXPECT_EQ(made->Master, Panel());
}

// Follows a signal reading from the device's communicator to the text of its row, where column 10
// is the one kKinds names as SignalColumn.
TEST_F(TesolinPane, ARadioRowShowsItsSignalAndNoiseBesideTheSignalIcon)
{
    auto* repeater = Radio<TVfhTesolinExpansionTransmitterTavrik>(1);
    Edit([&] { repeater->Communicator->SetSignal(&C(), -70, -95); });
    Select(24);
    TVpsGrid* grid = Pane->UnitList()->Grid();
    ASSERT_NE(grid, nullptr);
    // The one repeater made above must be the only row, so that front() is certain to be its row.
    ASSERT_EQ(grid->Rows()->GetItems().size(), 1u);
    auto* row = static_cast<TVpsGridItem*>(grid->Rows()->GetItems().front());
    std::map<std::int32_t, std::string> texts;
    for (TVpsItem* item : grid->Columns()->GetItems()) {
        auto* column = static_cast<TVpsGridColumnReport*>(item);
        // Keyed by the column's own index and not by its place in the grid, since the signal is
        // column 10 without being the eleventh column.
        texts[column->Definition()->ColIndex] = row->Cell(column->Column())->Text;
    }
    // Signal and noise as given to SetSignal, joined by a slash.
    EXPECT_EQ(texts[10], "-70/-95");
    EXPECT_EQ(texts[0], "");
    // The reading follows the device.
    Edit([&] { repeater->Communicator->SetSignal(&C(), -61, -90); });
    // Asks the controller directly, so this checks the text made from the new reading and not a
    // repaint of the grid.
    EXPECT_EQ(Controller().CellText(repeater, 10), "-61/-90");
    // A group has no radio link, so the signal column's text must be empty for it and not fail.
    EXPECT_EQ(Controller().CellText(ById<TVfhTesolinGroup>(*Pane, 1), 10), "");
}

// Covers FormFor branch by branch. Where two classes share a form class, the id of the card tells
// which layout was chosen.
TEST_F(TesolinPane, ObjectsOpenTheirForms)
{
    // Users: the code-only ones stay, 103 and 104 have none, a phone number
    // brings its fields.
    TVpsForm* admin = Open(User(101));
    // User 101 lies in the range 100 to 102, whose form has no delete tool.
    ASSERT_NE(dynamic_cast<TVfhTesolinSoFormUserCodeOnly*>(admin), nullptr);
    EXPECT_FALSE(DeleteShown(admin));
    EXPECT_EQ(Open(User(104)), nullptr);
    EXPECT_EQ(Open(User(103)), nullptr);
    auto* u3 = Edit([&] { return TVfhTesolinUser::Create(&C(), Panel(), 3, "Третий"); });
    auto* u20 = Edit([&] { return TVfhTesolinUser::Create(&C(), Panel(), 20, "Двадцатый"); });
    auto* form3 = dynamic_cast<TVfhTesolinSoFormUser*>(Open(u3));
    ASSERT_NE(form3, nullptr);
    // Users 3 and 20 both pass FormFor's test for numbers below 100 and get the same form class.
    // What differs is the card: 22090 for 3 and 22083 for 20.
    EXPECT_EQ(GridId(form3->Card()), 22090);
    auto* form20 = dynamic_cast<TVfhTesolinSoFormUser*>(Open(u20));
    ASSERT_NE(form20, nullptr);
    EXPECT_EQ(GridId(form20->Card()), 22083);

    // Outputs: the panel's own stay.
    TVpsForm* output2 = Open(ById<TVfhTesolinOutput>(*Pane, 2));
    // Output 2 comes with the panel, so its form hides delete. Output 4 is made by the helper on
    // the next check and can be deleted.
    ASSERT_NE(dynamic_cast<TVfhTesolinSoFormOutput*>(output2), nullptr);
    EXPECT_FALSE(DeleteShown(output2));
    EXPECT_TRUE(DeleteShown(Open(Output(4))));

    // Radio devices by class.
    auto* corvand = Radio<TVfhTesolinExpansionKeyboardCorvand>(1);
    auto* mildrew = Radio<TVfhTesolinExpansionKeyboardMildrew>(2);
    auto* vesprin = Radio<TVfhTesolinExpansionVesprin>(1);
    // The pendant needs its type given, here 131; the other four devices are created without one.
    auto* fob = Radio<TVfhTesolinExpansionPendant>(1, 131);
    auto* repeater = Radio<TVfhTesolinExpansionTransmitterTavrik>(1);
    // Collects the attribute expressions of a card's lines, so the checks do not depend on their
    // order.
    auto lines = [](TVpsGridReport* card) {
        std::set<std::string> expressions;
        for (TVpsItem* item : card->Columns()->GetItems())
            expressions.insert(static_cast<TVpsGridColumnReport*>(item)->Definition()->ExpressionText);
        return expressions;
    };
    auto* corvandForm = dynamic_cast<TVfhTesolinSoFormKeyboard*>(Open(corvand));
    ASSERT_NE(corvandForm, nullptr);
    // Both keyboard forms hold their card under the same item, 22121, so it is the card's own id
    // that differs: 22017 here, 22013 for Mildrew.
    TVpsGridReport* corvandCard = Card(corvandForm, 22121);
    EXPECT_EQ(GridId(corvandCard), 22017);
    EXPECT_TRUE(lines(corvandCard).count("$.[ButtonFireEnabled]") && lines(corvandCard).count("$.[ButtonPanicEnabled]"));
    auto* mildrewForm = dynamic_cast<TVfhTesolinSoFormKeyboard*>(Open(mildrew));
    ASSERT_NE(mildrewForm, nullptr);
    TVpsGridReport* mildrewCard = Card(mildrewForm, 22121);
    EXPECT_EQ(GridId(mildrewCard), 22013);
    // Negates the two together: either line alone on Mildrew's card fails the check.
    EXPECT_FALSE(lines(mildrewCard).count("$.[ButtonFireEnabled]") || lines(mildrewCard).count("$.[ButtonPanicEnabled]"));
    auto* vesprinForm = dynamic_cast<TVfhNativeSoForm*>(Open(vesprin));
    ASSERT_NE(vesprinForm, nullptr);
    // The Vesprin grid, which shows that the exact test replaced FormFor's default grid. The
    // repeater below is checked the same way with 22016.
    EXPECT_EQ(GridId(vesprinForm->Report()), 22018);
    auto* repeaterForm = dynamic_cast<TVfhNativeSoForm*>(Open(repeater));
    ASSERT_NE(repeaterForm, nullptr);
    EXPECT_EQ(GridId(repeaterForm->Report()), 22016);
    EXPECT_NE(dynamic_cast<TVfhTesolinSoFormRemoteControl*>(Open(fob)), nullptr);
    EXPECT_NE(dynamic_cast<TVfhTesolinSoFormGroup*>(Open(ById<TVfhTesolinGroup>(*Pane, 1))), nullptr);
}

// The form is opened once and stays open while the assignment type changes, so the item has to
// follow the edits.
TEST_F(TesolinPane, TheKeypadShowsItsGroupsOnlyWhileItListsThem)
{
    auto* keypad = Radio<TVfhTesolinExpansionKeyboardCorvand>(1);
    TVpsForm* form = Open(keypad);
    // The order takes the item from shown to hidden: 1 and 2 show the groups, then 0 and 3 must
    // take them away again.
    for (std::uint8_t kind : {1, 2, 0, 3}) {
        Edit([&] { keypad->SetGroupsAssignmentType(&C(), kind); });
        EXPECT_EQ(ItemShown(form, 22122), kind == 1 || kind == 2) << int(kind);
    }
}

// Starts with a reaction that needs the fewest lines, then changes it under the open form, so each
// line that appears is due to the edit.
TEST_F(TesolinPane, TheOutputCardFollowsItsReactionAndRelay)
{
    TVfhTesolinOutput* output = Output(4);
    Edit([&] { output->SetReactionType(&C(), 14); });
    auto* form = dynamic_cast<TVfhTesolinSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(VfhCardLineVisible(*form->Card(), "$.[Duration]"));
    // With reaction 14 the three selection items are hidden as well as the duration line.
    for (std::int32_t item : {22032, 22033, 22034}) EXPECT_FALSE(ItemShown(form, item)) << item;

    Edit([&] { output->SetReactionType(&C(), 2); });
    EXPECT_TRUE(VfhCardLineVisible(*form->Card(), "$.[Duration]"));
    // Read before the next edit, so that the two states can be compared below.
    const bool zonesShownBefore = ItemShown(form, 22034);
    SetInt(output, "ReactionZonesType", 1);
    // The zones item is tied to the reaction's class, so the check is made where reaction 2
    // belongs to class 3. There the item is hidden at first and appears once the zone type is 1.
    if (TVfhTesolinTraits::ReactionClass(2) == 3) {
        EXPECT_FALSE(zonesShownBefore);
        EXPECT_TRUE(ItemShown(form, 22034));
    }

    // A relay of the panel itself can be inverted; one of a radio sensor has
    // no signal type.
    TVfhTesolinOutput* own = ById<TVfhTesolinOutput>(*Pane, 1);
    auto* ownForm = dynamic_cast<TVfhTesolinSoFormOutput*>(Open(own));
    ASSERT_NE(ownForm, nullptr);
    EXPECT_TRUE(VfhCardLineVisible(*ownForm->Card(), "$.[Inversed]"));
    EXPECT_TRUE(VfhCardLineVisible(*ownForm->Card(), "$.[SignalType]"));
}

// The form stays open through two edits: a new zone type swaps the attributes card, and a radio
// sensor's input brings the sensor's item.
TEST_F(TesolinPane, TheZoneFormFollowsItsTypeAndSensor)
{
    TVfhTesolinZone* zone = Edit([&] {
        return TVfhTesolinZone::Create(&C(), ById<TVfhTesolinGroup>(*Pane, 1), 12, 12, "Склад");
    });
    auto* form = dynamic_cast<TVfhTesolinSoFormZone*>(Open(zone));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(GridId(form->AttributesCard()), 22106);
    // The new zone has no radio sensor behind it, so there is nothing for this item to show yet.
    EXPECT_FALSE(ItemShown(form, 22103));
    Edit([&] { zone->SetZoneType(&C(), 11); });
    EXPECT_EQ(GridId(form->AttributesCard()), 22105);
    // The same form object as before: the card was exchanged inside it, and no second form was
    // opened.
    EXPECT_EQ(Shown<TVfhTesolinSoFormZone>(), form);

    auto* sensor = Radio<TVfhTesolinExpansionSensorWireless>(1, 132);
    // The inputs are separate objects made along with the sensor, so the search goes by the device
    // they belong to. With several inputs the last one found is taken, and any of them will do
    // here.
    TVfhNativeDeviceItemInput* input = nullptr;
    for (TObject* o : C().GetInstances(TVfhNativeDeviceItemInput::StaticClassInfo()))
        if (static_cast<TVfhNativeDeviceItemInput*>(o)->Device == sensor) input = static_cast<TVfhNativeDeviceItemInput*>(o);
    ASSERT_NE(input, nullptr);
    Edit([&] { zone->SetInput(&C(), input); });
    EXPECT_TRUE(ItemShown(form, 22103));
    ASSERT_NE(form->SensorTable(), nullptr);
    // One row, the sensor that owns the chosen input.
    ASSERT_EQ(form->SensorTable()->Rows()->GetItems().size(), 1u);
    EXPECT_EQ(form->SensorTable()->Rows()->GetItems().front()->Instance(), sensor);
}

// Three candidates, three cases: the group itself, a free group, and one already linked the other
// way.
TEST_F(TesolinPane, TheGroupLinkToolOffersNeitherTheGroupNorALinkedOne)
{
    auto* g1 = ById<TVfhTesolinGroup>(*Pane, 1);
    auto* g2 = Edit([&] { return TVfhTesolinGroup::Create(&C(), Panel(), 2, "Второй"); });
    auto* g3 = Edit([&] { return TVfhTesolinGroup::Create(&C(), Panel(), 3, "Третий"); });
    // Added straight to the store and not through the form, so the tool has to find the link there
    // when it is asked about g3.
    Edit([&] { return C().AddInstance(std::make_unique<TVfhTesolinGroupsLinkage>(g1, g3)); });
    auto* form = Open(g1);
    auto* linkage = dynamic_cast<TVfhTesolinSoFormGroup::TGroupsLinkage*>(
        Bar(form)->ItemControlByConfigurationId(22022)->Child());
    ASSERT_NE(linkage, nullptr);
    EXPECT_FALSE(linkage->AcceptCandidate(&C(), g1));
    EXPECT_TRUE(linkage->AcceptCandidate(&C(), g2));
    // g3 is g1's slave already: linking it as master would make a loop.
    EXPECT_FALSE(linkage->AcceptCandidate(&C(), g3));

    // The group's zones are listed by number, name and type.
    TVpsGridReport* zones = Card(form, 22023);
    ASSERT_NE(zones, nullptr);
    // Counts the zones of group 1 in the store, so the check does not depend on how many a new
    // panel has.
    std::size_t own = 0;
    for (TObject* o : C().GetInstances(TVfhTesolinZone::StaticClassInfo()))
        if (static_cast<TVfhTesolinZone*>(o)->Group == g1) ++own;
    // Keeps the comparison below from passing with nothing on either side.
    EXPECT_GT(own, 0u);
    EXPECT_EQ(zones->Rows()->GetItems().size(), own);
    std::set<std::string> columns;
    for (TVpsItem* item : zones->Columns()->GetItems())
        columns.insert(static_cast<TVpsGridColumnReport*>(item)->Definition()->ExpressionText);
    // Compared as a set: which columns there are matters here, not their order.
    EXPECT_EQ(columns, (std::set<std::string>{"$.[Id]", "$.[Name]", "$.[ZoneType]"}));
}

// The shown text of an attribute, as a card shows it.
std::string ShownText(TVfcStorageAbstractClient& c, TObject* instance, const char* name)
{
    TVfcMetadataAttribute* attribute = AttributeOf(&c, instance, name);
    TVfcDataContainer value = attribute->ReadFor(&c, instance);
    // Turns the stored value in place into what a card displays, so it has to stand between
    // reading the value and asking for its text.
    attribute->Visualizer().Visualize(value);
    return value.ToText(vfcTextDisplay);
}

// The texts a lookup editor offers, and the value of one of them (-1: none).
std::vector<std::string> Offered(TVfcStorageAbstractClient& c, TObject* instance, const char* name,
                                 const std::string& wanted, std::int64_t& value)
{
    // Set before anything can return, so a missing text and an attribute without a lookup editor
    // both report -1.
    value = -1;
    std::vector<std::string> texts;
    TVfcAutoRef<TVfcEditor> editor = EditorOf(&c, instance, name);
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
    // An editor of another kind offers no fixed choices, so the list comes back empty.
    if (!lookup) return texts;
    std::vector<const TVfcEditorLookupItem*> items;
    TVfcAvlTreeEnumerationClass walk(lookup->Items());
    while (walk.MoveNext()) items.push_back(static_cast<const TVfcEditorLookupItem*>(walk.Current()));
    // The tree yields the items in its own order, while the user sees them by Order. The stable
    // sort keeps tree order for equal ones.
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    for (const TVfcEditorLookupItem* item : items) {
        texts.push_back(item->Text);
        if (item->Text == wanted) value = std::int64_t(item->Value);
    }
    return texts;
}

// Takes each choice through three stages: the image bytes, a second pane that parses that image,
// and a pane opened from a saved file.
TEST_F(TesolinPane, ProtocolsAreTheThreeOfTheImageAndEachOneTravelsThroughImageAndFile)
{
    // A new panel shows what its image holds.
    TVfhTesolinEventsDelivery* delivery = Panel()->EventsDelivery;
    const std::vector<std::uint8_t> fresh = Image(*Pane);
    // The mask 0x90 picks out bits 7 and 4 and leaves the byte's other bits out of the comparison.
    // On a new panel just bit 4, 0x10, is set, which fits the text "Bell 110" below.
    EXPECT_EQ(fresh.at(0x2E11) & 0x90, 0x10);
    EXPECT_EQ(ShownText(C(), delivery, "AlarmProtocol"), "Bell 110");
    EXPECT_EQ(ShownText(C(), delivery, "NonAlarmProtocol"), "Bell 110");

    // Each choice writes its bit (7 DTMF, 4 Bell 110, none for "not used")
    // and reads back, from the image and from a file.
    const std::vector<std::string> three{"Не используется", "GSM DTMF", "Bell 110"};
    // The last choice clears both bits, so it comes after two that set one and shows that an old
    // bit does not stay behind.
    const std::pair<const char*, std::uint8_t> choices[] = {{"GSM DTMF", 0x80}, {"Bell 110", 0x10},
                                                           {"Не используется", 0x00}};
    for (const auto& [text, bit] : choices) {
        for (const char* name : {"AlarmProtocol", "NonAlarmProtocol"}) {
            std::int64_t value = -1;
            // Also checks the list offered: three texts in this order, whichever of them is being
            // chosen.
            EXPECT_EQ(Offered(C(), delivery, name, text, value), three) << name;
            // Stops before the -1 of a missing text could be written as a protocol.
            ASSERT_GE(value, 0) << text;
            SetInt(delivery, name, std::int32_t(value));
        }
        ASSERT_EQ(Pane->ValidationMessages().size(), 0u) << text;
        const std::vector<std::uint8_t> image = Image(*Pane);
        // Both protocols were given the same choice, so the two bytes must carry the same bit.
        EXPECT_EQ(image.at(0x2E11) & 0x90, bit) << text;
        EXPECT_EQ(image.at(0x2E13) & 0x90, bit) << text;

        // A new pane starts on "Bell 110", so for the other two choices the right text can come
        // from the parsed image alone.
        std::unique_ptr<TVfhSoCaDevicePane> read = Make();
        auto* panel = static_cast<TVfhTesolin*>(read->Device());
        // Parsed in a transaction of the second pane's client, since that is the storage being
        // filled.
        VfcInTransaction(read->Client(), [&] { TVfhSoCaTesolinPaneData::IO.Parse(&read->Client(), panel, image); });
        EXPECT_EQ(ShownText(read->Client(), panel->EventsDelivery, "AlarmProtocol"), text);
        EXPECT_EQ(ShownText(read->Client(), panel->EventsDelivery, "NonAlarmProtocol"), text);
        VfcInTransaction(Server, [&] { read.reset(); });

        const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterConfiguration, "panel.dlc");
        // Opens the saved bytes as a configuration, so this stage depends on the file blocks that
        // RegisterTesolin registers.
        Opened = VfcInTransaction(
            Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "panel.dlc", false); });
        ASSERT_NE(Opened, nullptr);
        auto* opened = static_cast<TVfhTesolin*>(Opened->Device());
        EXPECT_EQ(ShownText(Opened->Client(), opened->EventsDelivery, "AlarmProtocol"), text);
        EXPECT_EQ(ShownText(Opened->Client(), opened->EventsDelivery, "NonAlarmProtocol"), text);
        VfcInTransaction(Server, [&] { Opened.reset(); });
    }
}

// Tests the limit from both sides: 32 characters pass through the image whole, and 33 bring a
// validation message.
TEST_F(TesolinPane, SimCredentialsOf32CharactersAreAdmittedAndKeptByTheImage)
{
    // Both are 32 characters long, the password as 1 + 30 + 1. Its ends differ from the zeros
    // between them, so a lost first or last character would show.
    const std::string login(32, 'L'), password = "p" + std::string(30, '0') + "9";
    TVfhTesolinCommunicatorGsmSimCard* sim = Panel()->CommunicatorGsm->Sim2;
    Edit([&] {
        // The fields are set directly, which the storage does not see by itself; UpdateInstance
        // below announces the change.
        sim->Login = login;
        sim->Password = password;
        C().UpdateInstance(sim);
    });
    EXPECT_EQ(Pane->ValidationMessages().size(), 0u);
    std::unique_ptr<TVfhSoCaDevicePane> read = Make();
    auto* panel = static_cast<TVfhTesolin*>(read->Device());
    const std::vector<std::uint8_t> image = Image(*Pane);
    VfcInTransaction(read->Client(), [&] { TVfhSoCaTesolinPaneData::IO.Parse(&read->Client(), panel, image); });
    EXPECT_EQ(panel->CommunicatorGsm->Sim2->Login, login);
    EXPECT_EQ(panel->CommunicatorGsm->Sim2->Password, password);
    // The values must also be valid where they were read, or a panel just read could not be
    // written back.
    EXPECT_EQ(read->ValidationMessages().size(), 0u);
    VfcInTransaction(Server, [&] { read.reset(); });

    // One more is refused.
    Edit([&] {
        // The login grows to 33 characters while the password stays as it was, so the single
        // message is due to the login.
        sim->Login = login + "x";
        C().UpdateInstance(sim);
    });
    EXPECT_EQ(Pane->ValidationMessages().size(), 1u);
}

// Every sensor type the panel registers and its image holds: a sensor
// registered as one keeps its type, which its type editor offers (the usual
// ones first, in their order), so nothing holds a write back; and a read of
// the panel written back at once keeps every byte.
TEST_F(TesolinPane, EverySensorTypeThePanelRegistersIsOfferedAndAReadWrittenBackKeepsEveryByte)
{
    // Opens registration for the announcements below, as for a panel that is taking in new
    // devices.
    SetRegistering(C(), Panel(), true);
    // Serves twice: as the last byte of each serial, which keeps the serials apart, and as the
    // count of sensor types announced.
    std::uint8_t last = 0;
    for (const TVfhWirelessTypeCode& code : TVfhTesolinTraits::TypeCodes) {
        if (code.Kind != TVfhWirelessKind::Sensor) continue;
        TVfhNativeMcDeviceAnnouncement announcement;
        // The third byte carries the type code and tells the panel what kind of device it is. The
        // counter is raised before use, so the first serial ends in 1.
        announcement.SetSerial({0, 8, code.Code, 0x51, 0x52, ++last});
        Edit([&] { Panel()->ApplyDeviceAnnounce(&C(), announcement); });
    }
    SetRegistering(C(), Panel(), false);
    // Checked before the rest, as the counts below are built on 18 sensor types.
    ASSERT_EQ(last, 18);
    // Puts the messages into one text, so a failed comparison prints the class, the attribute and
    // the reason. A message without an instance or attribute leaves that part blank.
    auto messages = [](TVfhSoCaDevicePane& pane) {
        std::string text;
        for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages())
            text += std::string(m.Instance ? m.Instance->ClassName() : "") + "." +
                    (m.Attribute ? m.Attribute->Name() : std::string()) + ": " + m.Text + "\n";
        return text;
    };
    EXPECT_EQ(messages(*Pane), "");
    std::map<std::uint16_t, int> made;
    for (TObject* o : C().GetInstances(TVfhTesolinExpansionSensorWireless::StaticClassInfo()))
        ++made[static_cast<TVfhTesolinExpansionSensorWireless*>(o)->TypeId];
    // Eighteen different types from eighteen announcements: no two codes ended up as the same
    // type.
    EXPECT_EQ(made.size(), 18u);

    auto* sensor = ById<TVfhTesolinExpansionSensorWireless>(*Pane, 1);
    ASSERT_NE(sensor, nullptr);
    std::int64_t value = -1;
    const std::vector<std::string> offered = Offered(C(), sensor, "TypeId", "Датчик, тип 130", value);
    // The text has to lead back to the number it names, so choosing it stores type 130.
    EXPECT_EQ(value, 130);
    ASSERT_EQ(offered.size(), 18u);
    // The usual types must come first and in exactly this order.
    EXPECT_EQ(std::vector<std::string>(offered.begin(), offered.begin() + 11),
              (std::vector<std::string>{"Selvar", "Dromik", "Serrin", "Dovrin", "Sarvel", "Tenvik", "Bralmo", "Crestel",
                                        "Senvar", "Ostvin", "Plenvar"}));
    // The other seven are compared as a set, so their order is left open; 11 and 7 make up the 18.
    EXPECT_EQ(std::set<std::string>(offered.begin() + 11, offered.end()),
              (std::set<std::string>{"Датчик, тип 58", "Датчик, тип 59", "Датчик, тип 60", "Датчик, тип 61",
                                     "Датчик газа", "Тепловой датчик", "Датчик, тип 130"}));

    const std::vector<std::uint8_t> image = Image(*Pane);
    std::unique_ptr<TVfhSoCaDevicePane> read = Make();
    auto* panel = static_cast<TVfhTesolin*>(read->Device());
    VfcInTransaction(read->Client(), [&] { TVfhSoCaTesolinPaneData::IO.Parse(&read->Client(), panel, image); });
    std::map<std::uint16_t, int> readBack;
    for (TObject* o : read->Client().GetInstances(TVfhTesolinExpansionSensorWireless::StaticClassInfo()))
        ++readBack[static_cast<TVfhTesolinExpansionSensorWireless*>(o)->TypeId];
    // Compares the types and how many sensors have each, so a lost, doubled or retyped sensor
    // fails.
    EXPECT_EQ(readBack, made);
    EXPECT_EQ(messages(*read), "");
    // Compared as a plain true or false, so a failure prints this message and not two images of
    // 12334 bytes.
    EXPECT_TRUE(Image(*read) == image) << "a read written back changed the image";
    VfcInTransaction(Server, [&] { read.reset(); });
}

TEST_F(TesolinPane, RelaysAndInputsAreShownWithTheirDevice)
{
    // Two sensors of one type have the same relay and input numbers, so the device's caption is
    // what tells their relays apart.
    auto* first = Radio<TVfhTesolinExpansionSensorWireless>(1, 140);
    auto* second = Radio<TVfhTesolinExpansionSensorWireless>(2, 140);
    // The first argument is not read: a null pointer of the wanted type is there so that the
    // compiler can deduce I. A missing item gives null.
    auto itemOf = [&]<class I>(I*, TVfhNativeDevice* device, std::int32_t id) -> I* {
        for (TObject* o : C().GetInstances(I::StaticClassInfo()))
            if (static_cast<I*>(o)->Device == device && static_cast<I*>(o)->Id == id) return static_cast<I*>(o);
        return nullptr;
    };
    auto* relay1 = itemOf(static_cast<TVfhNativeDeviceItemRelay*>(nullptr), first, 1);
    auto* relay2 = itemOf(static_cast<TVfhNativeDeviceItemRelay*>(nullptr), second, 1);
    auto* input = itemOf(static_cast<TVfhNativeDeviceItemInput*>(nullptr), second, 1);
    ASSERT_TRUE(relay1 && relay2 && input);
    TVfhTesolinOutput* four = Output(4);
    TVfhTesolinOutput* five = Output(5);
    Edit([&] {
        four->SetRelay(&C(), relay1);
        five->SetRelay(&C(), relay2);
    });
    // The expected text is the device's caption, a slash, then the item's own caption.
    EXPECT_EQ(ShownText(C(), four, "Relay"), first->Caption + " / " + relay1->Caption);
    EXPECT_EQ(ShownText(C(), five, "Relay"), second->Caption + " / " + relay2->Caption);
    // Would fail if the text left out the device, as the two relays have the same number.
    EXPECT_NE(ShownText(C(), four, "Relay"), ShownText(C(), five, "Relay"));

    TVfhTesolinZone* zone = Edit([&] {
        return TVfhTesolinZone::Create(&C(), ById<TVfhTesolinGroup>(*Pane, 1), 12, 12, "Склад");
    });
    Edit([&] { zone->SetInput(&C(), input); });
    EXPECT_EQ(ShownText(C(), zone, "Input"), second->Caption + " / " + input->Caption);
    // The editors name each choice the same way.
    std::int64_t value = -1;
    // Here the texts matter and not the value, which is left unused.
    const std::vector<std::string> relays = Offered(C(), Output(6), "Relay", "", value);
    // Relay 2 of the second sensor has not been given to an output, while both first relays are
    // taken by outputs 4 and 5.
    auto* other = itemOf(static_cast<TVfhNativeDeviceItemRelay*>(nullptr), second, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(std::find(relays.begin(), relays.end(), second->Caption + " / " + other->Caption), relays.end());
}

// Sets the group's form, which can delete its group, against that of the panel's own output 1,
// which cannot.
TEST_F(TesolinPane, TheGroupFormDeletesAndItsZonesAreEditable)
{
    TVpsForm* form = Open(ById<TVfhTesolinGroup>(*Pane, 1));
    ASSERT_NE(dynamic_cast<TVfhTesolinSoFormGroup*>(form), nullptr);
    EXPECT_TRUE(DeleteShown(form));
    TVpsGridReport* zones = Card(form, 22023);
    ASSERT_NE(zones, nullptr);
    // The ReadOnly bit must be clear, so the zones can be edited within the group's form.
    EXPECT_EQ(zones->Options() & TVpsGrid::ReadOnly, 0);
    // The output form keeps the panel's own outputs.
    EXPECT_FALSE(DeleteShown(Open(ById<TVfhTesolinOutput>(*Pane, 1))));
}

TEST_F(TesolinPane, TheFolderFormsOfTheSettingsAndCommunication)
{
    Select(16);
    auto* communication = Shown<TVfhTesolinSoFormCommunication>();
    ASSERT_NE(communication, nullptr);
    EXPECT_FALSE(DeleteShown(communication));
    // The phone numbers are a grid with tools of its own, so its factory can be asked for a new
    // row without a click.
    auto* numbers = dynamic_cast<TVpsTooledGrid*>(Bar(communication)->ItemControlByConfigurationId(22044)->Child());
    ASSERT_NE(numbers, nullptr);
    // Prepare comes before the extraction. The new number then belongs to the test alone and is
    // freed at its end, without being stored in the panel.
    std::unique_ptr<TObject> number = VfcInTransaction(Server, [&] {
        numbers->InstanceFactory()->Prepare();
        return numbers->InstanceFactory()->ExtractInstanceForced();
    });
    ASSERT_NE(dynamic_cast<TVfhTesolinPhoneNumberGsm*>(number.get()), nullptr);
    // The factory has to tie the number to the panel, as the list factories do through their owner
    // attribute.
    EXPECT_EQ(static_cast<TVfhTesolinPhoneNumberGsm*>(number.get())->Device, Panel());

    Select(18);
    // The settings use the shared form class, so the instance and the grid id below are what
    // identify the form.
    auto* settings = Shown<TVfhNativeSoForm>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Instance(), Panel());
    EXPECT_EQ(GridId(settings->Report()), 22073);
    EXPECT_FALSE(DeleteShown(settings));
}

// Edits a save and open through the pane must keep, with the pane's
// validation on all the way (an unedited pane has nothing to save).
struct TPaneEdit {
    const char* Name;
    // A plain function pointer, so the lambdas given here cannot capture anything; they get the
    // client and the panel as arguments.
    void (*Apply)(TVfcStorageAbstractClient& c, TVfhTesolin* panel);
};
// GoogleTest prints a parameter through this, so a failed case shows its name and not the bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const TPaneEdit& e) { return out << e.Name; }

// Joins the pane fixture with a parameter, so each edit runs on a newly opened pane.
class TesolinPaneFiles : public TesolinPane, public ::testing::WithParamInterface<TPaneEdit> {};

TEST_P(TesolinPaneFiles, SaveThenOpenGivesAnEqualConfiguration)
{
    Edit([&] { GetParam().Apply(C(), Panel()); });
    // An edit that breaks a rule of the model stops here and is not mistaken for a fault of saving
    // or opening.
    ASSERT_EQ(Pane->ValidationMessages().size(), 0u);
    // Dumped as text before saving, so the opened pane is compared with the state that went into
    // the file.
    const std::vector<std::string> expected = TesolinDump::Dump(C());
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterConfiguration, "panel.dlc");
    ASSERT_FALSE(file.empty());
    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "panel.dlc", false); });
    // Opening works from the content, so this checks that the file was recognised as a Tesolin
    // panel's.
    ASSERT_NE(dynamic_cast<TVfhSoCaTesolinPane*>(Opened.get()), nullptr);
    // An empty text means no difference; otherwise the failure prints what differs.
    EXPECT_EQ(PanelFileTesting::Difference(expected, TesolinDump::Dump(Opened->Client())), "");
    EXPECT_EQ(Opened->ValidationMessages().size(), 0u);
}

// Finds an object by class and number from the client alone, as the edits below have no fixture to
// ask. Null when there is none.
template <class T>
T* Of(TVfcStorageAbstractClient& c, std::int32_t id)
{
    // The class must match exactly, since the instances listed for a class can include those of
    // classes derived from it.
    for (TObject* o : c.GetInstances(T::StaticClassInfo()))
        if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Models, TesolinPaneFiles,
    ::testing::Values(
        TPaneEdit{"UsersWithPhonesAndAnOutputLimit",
                  [](TVfcStorageAbstractClient& c, TVfhTesolin* panel) {
                      TVfhTesolinUser* u2 = TVfhTesolinUser::Create(&c, panel, 2, "Второй");
                      u2->Code = "123456";
                      u2->PhoneNumber->Number = "+79001234567";
                      u2->PhoneNumber->SmsDisarmAllowed = true;
                      // The phone number is an object of its own, so the change is announced for
                      // it and not for the user.
                      c.UpdateInstance(u2->PhoneNumber);
                      TVfhTesolinUser* u7 = TVfhTesolinUser::Create(&c, panel, 7, "Седьмой");
                      u7->Code = "654321";
                      u7->CardCode = "00AB12CDEF";
                      u7->SetOutputsControlType(&c, 1);
                      // The client takes over the link object. Together with control type 1 it
                      // limits the user to output 1.
                      c.AddInstance(std::make_unique<TVfhTesolinUserOutputControl>(u7, Of<TVfhTesolinOutput>(c, 1)));
                      c.UpdateInstance(u7);
                  }},
        TPaneEdit{"GroupsZonesAndRadioDevices",
                  [](TVfcStorageAbstractClient& c, TVfhTesolin* panel) {
                      TVfhTesolinGroup* g2 = TVfhTesolinGroup::Create(&c, panel, 2, "Склад");
                      // Links two groups, so the file has to bring back a reference between
                      // objects as well as plain values.
                      c.AddInstance(std::make_unique<TVfhTesolinGroupsLinkage>(Of<TVfhTesolinGroup>(c, 1), g2));
                      TVfhTesolinZone::Create(&c, g2, 9, 11, "Вход");
                      auto* keypad = TVfhTesolinExpansion::Create<TVfhTesolinExpansionKeyboardMildrew>(&c, 1, panel);
                      keypad->Serial = "00:08:8F:01:02:03";
                      // Type 1 is one of the two that list groups, so the link added below has a
                      // meaning for the keypad.
                      keypad->SetGroupsAssignmentType(&c, 1);
                      c.AddInstance(std::make_unique<TVfhTesolinExpansionKeyboardGroup>(keypad, g2));
                      // Number 3 while 1 and 2 are free: the file must keep the number and not
                      // close the gap. The serial's third byte, 83 hex, is the type, 131.
                      auto* fob = TVfhTesolinExpansion::Create<TVfhTesolinExpansionPendant>(&c, 3, panel, 131);
                      fob->Serial = "00:08:83:0A:0B:0C";
                      c.UpdateInstance(fob);
                  }}));

// Cards presented while the panel registers devices.
class TesolinCards : public TesolinPane {
protected:
    // A card has an effect just while this is on and the users' folder is selected; the tests
    // below switch the two separately.
    void Registering(bool on) { SetRegistering(C(), Panel(), on); }
    void Present(std::array<std::uint8_t, 5> code) { PresentCard(static_cast<TVfhSoCaTesolinPane&>(*Pane), code); }
    std::vector<TVfhTesolinUser*> WithCard(const std::string& code) { return UsersWithCard<TVfhTesolinUser>(C(), code); }
    std::size_t UserCount() { return C().GetInstances(TVfhTesolinUser::StaticClassInfo()).size(); }
};

TEST_F(TesolinCards, ACardNoUserHoldsMakesANewUserWithTheLowestFreeNumber)
{
    Registering(true);
    Select(14);
    // A new panel has its special users already, so the tests compare with this count and not with
    // zero.
    const std::size_t before = UserCount();
    Present({0x00, 0xAB, 0x12, 0xCD, 0xEF});
    ASSERT_EQ(UserCount(), before + 1);
    // The five bytes become ten hexadecimal digits, with leading zeros kept: 0x00, 0xAB and so on
    // give "00AB12CDEF".
    const auto holders = WithCard("00AB12CDEF");
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0]->CardCode, "00AB12CDEF");
    // The special users have numbers from 100 up, so 1 is still free and is the lowest a card may
    // take.
    EXPECT_EQ(holders[0]->Id, 1);
    EXPECT_EQ(holders[0]->Device, Panel());
    auto* form = Shown<TVfhTesolinSoFormUser>();
    ASSERT_NE(form, nullptr);
    // The new user's form opens by itself, ready for a name to be entered.
    EXPECT_EQ(form->Instance(), holders[0]);

    // The same card again, even typed in lower case, only opens that user.
    Edit([&] {
        holders[0]->CardCode = "00ab12cdef";
        C().UpdateInstance(holders[0]);
    });
    Present({0x00, 0xAB, 0x12, 0xCD, 0xEF});
    EXPECT_EQ(UserCount(), before + 1);
    // The match ignores case but leaves the text as it was typed.
    EXPECT_EQ(holders[0]->CardCode, "00ab12cdef");
}

// The selected row decides where a card goes, but only for users from CardUserFirst to
// CardUserLast.
TEST_F(TesolinCards, TheListedUserTakesTheCardUnlessItIsASpecialOne)
{
    auto* u5 = Edit([&] { return TVfhTesolinUser::Create(&C(), Panel(), 5, "Пятый"); });
    Registering(true);
    Select(14);
    SelectRow(u5);
    const std::size_t before = UserCount();
    Present({1, 2, 3, 4, 5});
    // User 5 had no card, so it takes this one and no user is added.
    EXPECT_EQ(u5->CardCode, "0102030405");
    EXPECT_EQ(UserCount(), before);

    // Number 100 is outside the range that may hold cards, so the next card must go to a new user
    // although this row is selected.
    SelectRow(User(100));
    Present({6, 7, 8, 9, 10});
    EXPECT_EQ(UserCount(), before + 1);
    EXPECT_EQ(WithCard("060708090A").size(), 1u);
    // The special user must be left as it was, besides the new user being made.
    EXPECT_EQ(User(100)->CardCode, "");
}

// Leaves out one condition at a time, so neither can stand in for the other.
TEST_F(TesolinCards, OtherFoldersOrNoRegistrationChangeNothing)
{
    const std::size_t before = UserCount();
    // The right folder, but the panel is not registering.
    Select(14);
    Present({1, 1, 1, 1, 1});
    Registering(true);
    // Now the panel registers, but the folder is the zones' and not the users'.
    Select(12);
    Present({2, 2, 2, 2, 2});
    EXPECT_EQ(UserCount(), before);
    // Looks for the codes too, since an unchanged count would not show a card given to a user
    // already there.
    EXPECT_TRUE(WithCard("0101010101").empty());
    EXPECT_TRUE(WithCard("0202020202").empty());
}

} // namespace
} // namespace Vek::Testing
