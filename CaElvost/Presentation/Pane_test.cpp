// The Elvost pane: registration among the panels, the navigation with its
// type-filtered module folders, the stored views, saving a remote
// configuration, and the channels it connects over.
#include "CaElvost/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <set>

#include "CaElvost/Presentation/Controller.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Elvost/Presentation/So/Forms.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Presentation/So/Actions.h"

namespace Vek::Testing {
namespace {

// Gives each test a new pane for device type 48. Work on the pane and its pages runs in
// transactions of Server, while changes to the panel's model run in transactions of the pane's own
// client; a test has to pick the right one of the two.
class ElvostPane : public ServerFixture {
protected:
    // Registration is global to the process, so once for the suite is enough; a repeat from
    // another suite does nothing.
    static void SetUpTestSuite() { RegisterElvost(); }

    void SetUp() override
    {
        // The pane is made through the factory by its type number, not by its constructor, so
        // every test here also relies on the registration.
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(48, Root()); });
    }
    void TearDown() override
    {
        // Panes are released inside a transaction, which the members' own destructors would not
        // open. Opened is empty in most tests, and resetting an empty pointer does nothing.
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    TVfhElvost* Panel() const { return static_cast<TVfhElvost*>(Pane->Device()); }
    static std::vector<std::uint8_t> Image(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray image;
        // The cast is unchecked, so the argument must be an Elvost pane. Tests that open a file
        // first prove this with a dynamic_cast.
        static_cast<TVfhSoCaElvostPane&>(pane).GenerateMemoryImage(image);
        return image;
    }
    void Select(std::uint8_t kind)
    {
        // Selecting a folder changes what the unit list and the open page show, so pointers to a
        // former page should not be used after it.
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }
    std::vector<TObject*> Listed()
    {
        std::vector<TObject*> rows;
        // A list without a grid reads as no rows. An empty result alone therefore does not prove
        // that a folder was listed, so the folder test also checks that the list is not hidden.
        if (!Pane->UnitList()->Grid()) return rows;
        for (TVpsItem* item : Pane->UnitList()->Grid()->Rows()->GetItems()) rows.push_back(item->Instance());
        return rows;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(ElvostPane, IsAControlPanelOfOrderTenForType48)
{
    TDevicePaneDescriptor entry;
    // The pane can be found in two ways: by the device type and, further down, by the length of a
    // memory image. Both must lead to the same type 48.
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(48, entry));
    EXPECT_EQ(entry.Kind, vfhPaneKindPanel);
    EXPECT_EQ(entry.Order, 10);
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindPanelByMemorySize(7814, entry));
    EXPECT_EQ(entry.Descriptor->Type->TypeId, 48);
    // Compares the exact class, so a pane of a base class would not pass.
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaElvostPane::StaticClassInfo());
    EXPECT_EQ(Image(*Pane).size(), 7814u);
}

TEST_F(ElvostPane, ANewPaneStartsOnTheSystemSettingsWithTheSeventeenFolders)
{
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    // The mask has one bit per folder kind: 2 to 9 are eight, 11 to 15 five, and 17, 18, 21 and 22
    // four, which makes 17.
    EXPECT_EQ(std::popcount(TVfhSoCaElvostController::NodeMask), 17);
    EXPECT_EQ(TVfhSoCaElvostController::NodeMask, 0x66FBFCu);
    // Every stored layout and the new model validate.
    std::vector<std::string> messages;
    // Collects the class name of each object with a message, so a failed comparison with the empty
    // list shows which classes are at fault.
    Pane->Client().ValidationTree()->ForEach(
        [&](const TVfcMetadataValidationMessage& m) { messages.push_back(m.Instance->GetClassInfo().Name()); });
    EXPECT_EQ(messages, std::vector<std::string>{});

    std::set<std::int32_t> ids;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo()))
        ids.insert(static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId);
    // These are the five unit-list views, modules to users. The loop looks for each id by itself,
    // so other stored configurations don't disturb the test.
    for (std::int32_t id = 18100; id <= 18104; ++id) EXPECT_TRUE(ids.count(id)) << id;

    std::set<std::uint8_t> adding;
    for (const TVfhSoCaPanelFolder& folder : TVfhSoCaElvostController::Kinds().Folders)
        if (folder.CanAdd) adding.insert(folder.Kind);
    // Groups, zones and users are the folders that allow adding; the set changes if a CanAdd flag
    // in the folder table does.
    EXPECT_EQ(adding, (std::set<std::uint8_t>{11, 12, 14}));
    // Each of the panel's own pages hides the unit list, including 18, which is already selected
    // when the pane opens.
    for (std::uint8_t kind : {15, 17, 18}) {
        Select(kind);
        EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
    }
}

TEST_F(ElvostPane, ModuleFoldersListTheirTypeOnly)
{
    // Modules of three types are added under one panel. The folders share a view, so without the
    // type filter each would list the others' modules as well.
    VfcInTransaction(Pane->Client(), [&] {
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostWiredZones, 1);
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostWiredZones, 2);
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostRelay, 1);
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostGsmModule, 1);
    });
    // Expected rows per folder: the two wired-zone modules, the one relay and the one GSM module
    // made above, no transistor module, and one keypad, which this test does not add because a new
    // panel already has it.
    const struct {
        std::uint8_t Kind;
        std::uint16_t Type;
        std::size_t Count;
    } folders[] = {{3, vfhElvostWiredZones, 2}, {5, vfhElvostRelay, 1}, {6, vfhElvostTransistor, 0},
                   {9, vfhElvostGsmModule, 1},  {7, vfhElvostKeypad, 1}};
    for (const auto& f : folders) {
        Select(f.Kind);
        EXPECT_FALSE(Pane->UnitList()->GetHidden());
        const std::vector<TObject*> rows = Listed();
        EXPECT_EQ(rows.size(), f.Count) << int(f.Kind);
        for (TObject* row : rows) EXPECT_EQ(static_cast<TVfhElvostExpansion*>(row)->TypeId, f.Type) << int(f.Kind);
    }
    Select(12);
    // The eight zones belong to the new panel; the test adds none.
    EXPECT_EQ(Listed().size(), 8u);
}

TEST_F(ElvostPane, ARemoteConfigurationHoldsTheWholeImage)
{
    // The account is moved off its default, so that finding it again in the opened file shows that
    // it came from the saved data.
    VfcInTransaction(Pane->Client(), [&] {
        Panel()->Account = 0x1234;
        Panel()->Serial = "00:09:08:01:02:03";
        Pane->Client().UpdateInstance(Panel());
    });
    VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/elvost.dlrc"); });
    // The saved bytes are read from the save dialog sent to the renderer, not from the path given
    // to Save. The last dialog is the one this save made.
    auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
    ASSERT_FALSE(saves.empty());
    const std::vector<std::uint8_t> file = static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    // Unpacks the file by itself first, so an error in saving is told apart from one in opening,
    // which is tested next.
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 48);
    EXPECT_EQ(eeprom.GetImage(), Image(*Pane));

    // Kept in the fixture's member rather than a local, so that TearDown releases it in a
    // transaction even when an assertion below ends the test early.
    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaElvostPane*>(Opened.get()), nullptr);
    EXPECT_EQ(Opened->Device()->Account, 0x1234);
}

// Through the pane's save and the workbench's open, with validation on.
TEST_F(ElvostPane, AConfigurationFileOpensAsTheSameModel)
{
    // The test period belongs to the Line object, not to the panel, so each of the two is reported
    // to the client with its own UpdateInstance.
    VfcInTransaction(Pane->Client(), [&] {
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostRelay, 2)->Serial = "00:5E:36:02:00:01";
        Panel()->Account = 0x4321;
        Panel()->Line->TestPeriod = MakeDuration(24, TVfcDurationUnits::Hours);
        Pane->Client().UpdateInstance(Panel());
        Pane->Client().UpdateInstance(Panel()->Line);
    });
    VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/elvost.dlc"); });
    auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
    ASSERT_FALSE(saves.empty());
    const std::vector<std::uint8_t> file = static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "c.dlc", false); });
    // Must come before the Image call below, which casts the pane without a check; a failed open
    // also stops here, as a null pointer stays null in the cast.
    ASSERT_NE(dynamic_cast<TVfhSoCaElvostPane*>(Opened.get()), nullptr);
    EXPECT_EQ(Opened->Device()->Account, 0x4321);
    // A configuration file carries the whole model the image is made of.
    EXPECT_EQ(Image(*Opened), Image(*Pane));
}

TEST_F(ElvostPane, UdpMakesNoConnectionJob)
{
    ExpectOnlySerialConnects(Server, Root(), static_cast<TVfhSoCaElvostPane&>(*Pane));
}


// ---------------------------------------------------------------- pages

class ElvostPages : public ElvostPane {
protected:
    TVpsForm* Open(TObject* instance)
    {
        auto& controller = static_cast<TVfhSoCaElvostController&>(*Pane->ModeController());
        // Opens the page the way the pane does, through the controller's forms, so the choice made
        // by FormFor is part of what is tested.
        return VfcInTransaction(Server, [&] { return controller.Forms().OpenFormFor(instance); });
    }
    template <class T>
    T* OpenFolder(std::uint8_t kind)
    {
        Select(kind);
        TVpsForm* form = nullptr;
        // A fatal assertion can't be used in a function that returns a value, so this one only
        // records the failure. The result is then null, and callers check it before use.
        EXPECT_TRUE(Pane->FindOpenForm(T::StaticClassInfo(), form)) << int(kind);
        return static_cast<T*>(form);
    }
    template <class T>
    T* ById(std::int32_t id)
    {
        // Ids repeat between classes, as with group 3 and zone 3, so the class must match exactly
        // as well as the id. No match gives null.
        for (TObject* o : Pane->Client().GetInstances(T::StaticClassInfo()))
            if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
        return nullptr;
    }
    // A form without a delete button and one whose button is hidden both count as not showing it.
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }
    void Set(TObject* instance, const char* name, std::int32_t value)
    {
        VfcInTransaction(Pane->Client(), [&] {
            // Sets the value by attribute name and passes the client along, so no UpdateInstance
            // follows. The page tests depend on this: an open page must react to the change
            // without being opened again.
            TVfcMetadataAttribute* a = Pane->Client().Catalogue().GetMetadata(instance)->GetAttributeByName(name);
            TVfcDataContainer v = a->EmptyValue();
            v = TVfcDataAccessorOrdinal32S::FromValue(value);
            a->SetValue(&Pane->Client(), instance, v);
        });
    }
};

TEST_F(ElvostPages, TheSettingsCardAndTheChannelCards)
{
    auto* settings = OpenFolder<TVfhElvostSoFormSettings>(18);
    ASSERT_NE(settings, nullptr);
    std::vector<TVfpGridField*> lines;
    // Each column of the card stands for one line of the page, so the count below is the number of
    // settings shown.
    for (TVpsItem* item : settings->Card()->Columns()->GetItems())
        lines.push_back(static_cast<TVpsGridColumn*>(item)->Column());
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto* l) { return l->Caption == "Счетчики событий"; }), 1);
    EXPECT_FALSE(DeleteShown(settings));

    auto* channels = OpenFolder<TVfhElvostSoFormCommunication>(17);
    ASSERT_NE(channels, nullptr);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    std::vector<std::pair<std::int32_t, std::string>> items;
    // The ids are listed in another order than the page's on purpose of the sort below: ordering
    // by the Order field gives line, GSM, GPRS, Ethernet, which is what the captions are compared
    // with.
    for (std::int32_t id : {vfhElvostEthernetItem, vfhElvostGsmItem, vfhElvostGprsItem, vfhElvostLineItem}) {
        auto* setting = channels->ExplorerBar()->ItemControlByConfigurationId(id)->Setting();
        items.emplace_back(setting->Order, setting->Caption);
        EXPECT_TRUE(setting->Collapsible);
    }
    std::sort(items.begin(), items.end());
    std::vector<std::string> captions;
    for (const auto& i : items) captions.push_back(i.second);
    EXPECT_EQ(captions, (std::vector<std::string>{"Настройки телефонной линии", "Настройки GSM", "Настройки GPRS",
                                                  "Настройки Ethernet"}));
    EXPECT_NE(OpenFolder<TVfhElvostSoFormPhoneNumbers>(15), nullptr);
}

// The panel's own pages edit with the apply tool, and what is edited on them
// reaches the pane's model.
TEST_F(ElvostPages, TheSettingsChannelAndNumberPagesEditAndKeepTheirEdits)
{
    // Makes a change as a user would: in the client of the form's own application, then Submit in
    // a Server transaction. A failed ASSERT leaves just this lambda, and the test goes on with the
    // next page.
    auto edit = [&](TVpsForm* form, const std::function<void(TVfcStorageAbstractClient&)>& change) {
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Mode(), TVpsForm::ModeEdit) << form->GetClassInfo().Name();
        EXPECT_NE(form->ApplyButton(), nullptr);
        TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
        VfcInTransaction(client, [&] { change(client); });
        VfcInTransaction(Server, [&] { form->Submit(); });
    };
    auto* settings = OpenFolder<TVfhElvostSoFormSettings>(18);
    edit(settings, [&](TVfcStorageAbstractClient& client) {
        auto* panel = static_cast<TVfhElvost*>(settings->Instance());
        panel->Account = 0x2468;
        client.UpdateInstance(panel);
    });
    auto* channels = OpenFolder<TVfhElvostSoFormCommunication>(17);
    edit(channels, [&](TVfcStorageAbstractClient& client) {
        auto* panel = static_cast<TVfhElvost*>(channels->Instance());
        panel->Line->TestPeriod = MakeDuration(12, TVfcDurationUnits::Hours);
        client.UpdateInstance(panel->Line);
    });
    auto* numbers = OpenFolder<TVfhElvostSoFormPhoneNumbers>(15);
    edit(numbers, [&](TVfcStorageAbstractClient& client) {
        // The number is filled in while the test still owns it; AddInstance then takes it over, so
        // the local must not be used afterwards.
        auto number = TVfhNativeDeviceItem::Create<TVfhElvostPhoneNumberGsm>(
            &client, 3, static_cast<TVfhNativeDevice*>(numbers->Instance()));
        number->Number = "+79161234567";
        client.AddInstance(std::move(number));
    });
    // These read the pane's model and not the pages' copies, so they hold only if Submit carried
    // the edits over. The pages were submitted one after another, and all three edits must still
    // be there.
    EXPECT_EQ(Panel()->Account, 0x2468);
    EXPECT_EQ(Panel()->Line->TestPeriod.ToInt64(TVfcDurationUnits::Hours), 12);
    ASSERT_NE(ById<TVfhElvostPhoneNumberGsm>(3), nullptr);
    EXPECT_EQ(ById<TVfhElvostPhoneNumberGsm>(3)->Number, "+79161234567");
    EXPECT_EQ(Pane->ValidationMessages().size(), 0u);
}

// A GSM/GPRS module's page shows the communicator module's icon; another
// module's page its class icon.
TEST_F(ElvostPages, AGsmModulesPageShowsTheGsmModuleIcon)
{
    // Both modules are made before a page is opened. They have the same class and differ in type
    // code, so the icon can't follow from the class alone.
    TVfhElvostExpansion* modules[2] = {};
    VfcInTransaction(Pane->Client(), [&] {
        modules[0] = TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostGsmModule, 1);
        modules[1] = TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostRelay, 1);
    });
    // Each page replaces the one before it: look at each while it is open.
    const struct {
        TVfhElvostExpansion* Module;
        const char* Icon;
    } pages[] = {{modules[0], "Vek.Hardware.Presentation.Common.ModuleGsmGprs"},
                 {modules[1], "Vek.Hardware.Presentation.Common.Modules"}};
    for (const auto& p : pages) {
        TVpsForm* page = Open(p.Module);
        ASSERT_NE(page, nullptr) << p.Icon;
        VfcInTransaction(Server, [&] {
            EXPECT_EQ(page->GetIcon(), page->Application()->ResourceIconManager().GetIcon(p.Icon)) << p.Icon;
        });
    }
}

TEST_F(ElvostPages, ABeaconShowsItsNumberReactionAndGroupsOnly)
{
    // Output 4 of a new panel is the beacon, so no reaction has to be set before its page is
    // opened.
    auto* page = dynamic_cast<TVfhElvostSoFormOutput*>(Open(ById<TVfhElvostOutput>(4)));
    ASSERT_NE(page, nullptr);
    const std::vector<const char*> visible{"$.[Id]", "$.[ReactionType]", "$.[ReactionGroupsType]"};
    // Goes through nine lines and expects three to show. Listing the hidden ones too makes the
    // test fail if a line that means nothing for a beacon appears.
    for (const char* line : {"$.[Id]", "$.[ReactionType]", "$.[Duration]", "$.[Inversed]", "$.[SignalType]",
                             "$.[AllowUserEditing]", "$.[ReactionTroublesType]", "$.[ReactionGroupsType]",
                             "$.[ReactionZonesType]"}) {
        const bool shown = std::find_if(visible.begin(), visible.end(), [&](const char* v) {
                               return std::string(v) == line;
                           }) != visible.end();
        EXPECT_EQ(VfhCardLineVisible(*page->Card(), line), shown) << line;
    }
    auto* groups = page->ExplorerBar()->ItemControlByConfigurationId(vfhElvostOutputGroupsItem);
    // The groups list stays hidden until the reaction is limited to listed groups, and then
    // appears on the page that is already open.
    EXPECT_TRUE(groups->GetHidden());
    Set(ById<TVfhElvostOutput>(4), "ReactionGroupsType", vfhListOnlyListed);
    EXPECT_FALSE(groups->GetHidden());
    // Leaving the beacon reaction brings back lines found hidden in the loop above, here the zones
    // choice and the duration.
    Set(ById<TVfhElvostOutput>(4), "ReactionType", 2);
    EXPECT_TRUE(VfhCardLineVisible(*page->Card(), "$.[ReactionZonesType]"));
    EXPECT_TRUE(VfhCardLineVisible(*page->Card(), "$.[Duration]"));
}

TEST_F(ElvostPages, AZoneTurnedArmZoneShowsTheArmAttributes)
{
    auto* page = dynamic_cast<TVfhElvostSoFormZone*>(Open(ById<TVfhElvostZone>(3)));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->AttributesCard(), nullptr);
    // The card's single concern here is the class of the object in its first row, which tells the
    // common attributes from the arm ones.
    EXPECT_TRUE(page->AttributesCard()->Rows()->GetItems()[0]->Instance()->Is<TVfhElvostZoneAttributesCommon>());
    Set(ById<TVfhElvostZone>(3), "ZoneType", 11);
    // The card is asked for again after the type change and not kept in a variable, since the page
    // may have replaced it along with the attributes object.
    ASSERT_NE(page->AttributesCard(), nullptr);
    EXPECT_TRUE(page->AttributesCard()->Rows()->GetItems()[0]->Instance()->Is<TVfhElvostZoneAttributesArm>());
}

// Group 1's chooser leaves out group 1, a group already its master and a
// group it leads; a master added while the page is open leaves the choice.
TEST_F(ElvostPages, TheMasterChooserOffersOnlyGroupsThatMayLeadTheGroup)
{
    // A new panel has its 16 groups.
    std::vector<TVfhElvostGroup*> groups;
    // The vector counts from 0 and the ids from 1, so groups[0] is group 1 and groups[3] is group
    // 4.
    for (std::int32_t id = 1; id <= 4; ++id) groups.push_back(ById<TVfhElvostGroup>(id));
    ASSERT_EQ(std::count(groups.begin(), groups.end(), nullptr), 0);
    VfcInTransaction(Pane->Client(), [&] {
        // Group 2 leads group 1; group 1 leads group 3.
        Pane->Client().AddInstance(std::make_unique<TVfhElvostGroupsLinkage>(groups[1], groups[0]));
        // The first argument is the master and the second the group it leads; swapping them would
        // reverse the expected choice.
        Pane->Client().AddInstance(std::make_unique<TVfhElvostGroupsLinkage>(groups[0], groups[2]));
    });
    auto* page = dynamic_cast<TVfhElvostSoFormGroup*>(Open(groups[0]));
    ASSERT_NE(page, nullptr);
    // The masters list is found by its configuration id in the page's explorer bar. The
    // dynamic_cast gives null if another control sits there, which the next check catches.
    auto* list = dynamic_cast<TVfhElvostSoFormGroup::TGroupsLinkage*>(static_cast<TVpsExplorerBar*>(page->Content())
                     ->ItemControlByConfigurationId(vfhElvostGroupMastersItem)
                     ->Child());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->Lookup(), nullptr);
    // Returns the ids now offered in the lookup, sorted. On each call it also checks that the
    // lookup is disabled exactly when it has nothing to offer.
    auto offered = [&] {
        std::vector<std::int32_t> ids;
        for (TVpsItem* item : static_cast<TVpsEditorLookup*>(list->Lookup()->ServerEditor())->Items().GetItems())
            ids.push_back(static_cast<TVfhElvostGroup*>(item->Instance())->Id);
        EXPECT_EQ(list->Lookup()->GetDisabled(), ids.empty());
        // Which groups, not in which order the items were made.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::vector<std::int32_t> others;
    // Of 16 groups, 1 is the group itself, 2 is already its master and 3 is led by it, which
    // leaves 4 to 16, 13 groups.
    for (std::int32_t id = 4; id <= 16; ++id) others.push_back(id);
    // One row, for group 2: the link to group 3 has group 1 as its master and so does not belong
    // in this list.
    EXPECT_EQ(list->Grid()->Rows()->Count(), 1u);
    EXPECT_EQ(offered(), others);

    // Group 4 becomes a second master while the page is open. The list must grow to two rows and
    // the choice shrink to 5 to 16 without opening the page again.
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Client().AddInstance(std::make_unique<TVfhElvostGroupsLinkage>(groups[3], groups[0]));
    });
    EXPECT_EQ(list->Grid()->Rows()->Count(), 2u);
    others.erase(others.begin());
    EXPECT_EQ(offered(), others);
}

TEST_F(ElvostPages, TheAdministratorAndTheEngineerCannotBeDeleted)
{
    // Users 63 and 64 exist in a new panel and are the fixed ones, so FormFor gives them the plain
    // card with the delete tool hidden.
    for (std::int32_t id : {63, 64}) {
        TVpsForm* form = Open(ById<TVfhElvostUser>(id));
        ASSERT_NE(form, nullptr) << id;
        EXPECT_FALSE(DeleteShown(form)) << id;
    }
    // The counterpart: an ordinary user gets the full user form and can be deleted, which shows
    // that the tool is not hidden for everyone.
    auto* user = VfcInTransaction(Pane->Client(), [&] { return TVfhElvostUser::Create(&Pane->Client(), Panel(), 3); });
    TVpsForm* form = Open(user);
    ASSERT_NE(dynamic_cast<TVfhElvostSoFormUser*>(form), nullptr);
    EXPECT_TRUE(DeleteShown(form));
}

} // namespace
} // namespace Vek::Testing
