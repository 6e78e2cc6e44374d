// The Farrin pane: its navigation, forms and stored layouts, and its images.
#include "CaFarrin/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "CaFarrin/Memorymap.h"
#include "CaFarrin/Presentation/Controller.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "CaFarrin/Presentation/FarrinPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Brenvic/Application/Brenvic.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Farrin/Presentation/So/Forms.h"
#include "Presentation/So/Actions.h"

namespace Vek::Testing {
namespace {

// Helpers over the fixture's pane. Forms and the folder tree are worked in transactions of Server,
// while the tests change the model in transactions of the pane's own client; an edit made in the
// wrong one would not belong to the store it touches.
class FarrinPane : public FarrinPaneFixture {
protected:
    // The cast is unchecked, so the pane must be a Farrin pane. The bytes come back as a copy that
    // a test may alter to build its expectation.
    static std::vector<std::uint8_t> Image(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray image;
        static_cast<TVfhSoCaFarrinPane&>(pane).GenerateMemoryImage(image);
        return image;
    }
    TVfhSoCaFarrinController& Controller() { return static_cast<TVfhSoCaFarrinController&>(*Pane->ModeController()); }
    // Goes through the controller, so the result reflects the choice made by FormFor in Pane.cpp.
    // It may be null; callers cast it dynamically and assert before use.
    TVpsForm* Open(TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormFor(instance); });
    }
    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }
    // Null when no form of class F is open. The static cast relies on FindOpenForm having matched
    // F's class info.
    template <class F>
    F* Shown()
    {
        TVpsForm* form = nullptr;
        return Pane->FindOpenForm(F::StaticClassInfo(), form) ? static_cast<F*>(form) : nullptr;
    }
    // A form with no such button counts the same as one whose button is hidden, here and in
    // ApplyShown.
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }
    static bool ApplyShown(TVpsForm* form) { return form->ApplyButton() && !form->ApplyButton()->GetHidden(); }
    // The card lines of a stored grid, in row order.
    static std::vector<TVfpGridField*> Lines(TVpsGridReport* report)
    {
        std::vector<TVfpGridField*> lines;
        for (TVpsItem* item : report->Columns()->GetItems())
            lines.push_back(static_cast<TVpsGridColumn*>(item)->Column());
        // The columns come in the order of the report's collection, which need not be that of the
        // rows. After the sort, lines[0] is the line with the lowest RowIndex.
        std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->RowIndex < b->RowIndex; });
        return lines;
    }
    // Null when the item holds something other than a grid. The item itself must exist, as the
    // control found for it is dereferenced unchecked.
    static TVpsGridReport* Card(TVpsExplorerBar* bar, std::int32_t item)
    {
        return dynamic_cast<TVpsGridReport*>(bar->ItemControlByConfigurationId(item)->Child());
    }
    static bool ItemShown(TVpsExplorerBar* bar, std::int32_t item)
    {
        return !bar->ItemControlByConfigurationId(item)->GetHidden();
    }
};

// No folder is selected here: the pane must come up by itself on kind 18, with its list hidden and
// the settings form open. Neither tool is shown, since the form's edits apply at once.
TEST_F(FarrinPane, ANewPaneOpensOnTheSettingsForm)
{
    // Comparing addresses demands the exact class, which also backs the unchecked casts of the
    // helpers.
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaFarrinPane::StaticClassInfo());
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    auto* form = Shown<TVfhFarrinSoFormSettings>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(DeleteShown(form));
    EXPECT_FALSE(ApplyShown(form));
    auto* bar = dynamic_cast<TVpsExplorerBar*>(form->Content());
    ASSERT_NE(bar, nullptr);

    const auto general = Lines(Card(bar, TVfhFarrinSoFormSettings::GeneralItem));
    ASSERT_EQ(general.size(), 22u);
    // Counting instead of searching makes a doubled line fail as well as a missing one.
    EXPECT_EQ(std::count_if(general.begin(), general.end(), [](auto* l) { return l->Caption == "Счетчики событий"; }),
              1);
    const auto gprs = Lines(Card(bar, TVfhFarrinSoFormSettings::GprsItem));
    auto captioned = [&](const char* caption) {
        return std::count_if(gprs.begin(), gprs.end(), [&](auto* l) { return l->Caption == caption; });
    };
    EXPECT_EQ(captioned("Порт для чтения"), 1);
    EXPECT_EQ(captioned("Порт для записи"), 1);
    EXPECT_EQ(std::count_if(gprs.begin(), gprs.end(), [](auto* l) { return l->ViewType == 7; }), 2) << "IP-адрес";
    EXPECT_NE(Card(bar, TVfhFarrinSoFormSettings::GsmItem), nullptr);
}

// The layouts were stored while the fixture made the pane; nothing here defines them. Only
// presence is checked, so further ids in the store do no harm.
TEST_F(FarrinPane, PopulateStoresEveryLayout)
{
    std::set<std::int32_t> ids;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo()))
        ids.insert(static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId);
    std::vector<std::int32_t> expected;
    // Both ends of a range are included: 17500 to 17506 gives seven ids, and the seven ranges
    // together 41. The last one is the three list views of Controller.h.
    for (auto [first, last] : {std::pair{17500, 17506}, {17600, 17605}, {17700, 17702}, {17800, 17806},
                               {17900, 17906}, {18000, 18007}, {18200, 18202}})
        for (std::int32_t id = first; id <= last; ++id) expected.push_back(id);
    for (std::int32_t id : expected) EXPECT_TRUE(ids.count(id)) << id;
}

// The SMS numbers' item and grid stand under the GSM numbers' frame.
TEST_F(FarrinPane, TheSmsNumbersStandUnderTheGsmNumbersFrame)
{
    // Collecting into a map lets one comparison catch a missing id as well as a wrong frame. Id
    // 17900 lies outside the filter and is not compared.
    std::map<std::int32_t, std::string> frames;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        auto* key = static_cast<TVpsConfigurationObjectId*>(k);
        if (key->ConfigurationId >= 17901 && key->ConfigurationId <= 17906)
            frames[key->ConfigurationId] = key->FrameCaption;
    }
    const std::string gsm = "GSM номера (только для дозвона на пульт)";
    EXPECT_EQ(frames, (std::map<std::int32_t, std::string>{{17901, "GSM номер"},
                                                           {17902, "GSM номер"},
                                                           {17903, gsm},
                                                           {17904, "GSM номер"},
                                                           {17905, "GSM номер"},
                                                           {17906, gsm}}));
}

// The family's start-up registration gives the model-only Brenvic classes
// their icons too.
TEST_F(FarrinPane, TheBrenvicClassesHaveTheirIconsFromStartUp)
{
    // Each word is the last part of an icon id: "Zones" stands for
    // "Vek.Hardware.Presentation.Common.Zones", and two classes share it.
    const std::pair<const ClassInfo*, const char*> icons[] = {
        {&TVfhBrenvic::StaticClassInfo(), "Settings"},
        {&TVfhBrenvicGprs::StaticClassInfo(), "Gprs"},
        {&TVfhBrenvicOutputReactionZone::StaticClassInfo(), "Zones"},
        {&TVfhBrenvicPhoneNumberSms::StaticClassInfo(), "PhoneNumbers"},
        {&TVfhBrenvicUserOutputControl::StaticClassInfo(), "Outputs"},
        {&TVfhBrenvicZoneAttributesArm::StaticClassInfo(), "Zones"},
    };
    for (const auto& [cls, word] : icons) {
        // Declared inside the loop, so an id left from the previous class cannot satisfy the
        // comparison.
        std::string id;
        EXPECT_TRUE(TVfaClassIconIds::FindIconId(*cls, id)) << cls->Name();
        EXPECT_EQ(id, std::string("Vek.Hardware.Presentation.Common.") + word) << cls->Name();
    }
}

// Walks all six folder kinds: 11, 15 and 18 must hide the list, 12 to 14 must show it or its
// factory as the rows of kFolders say.
TEST_F(FarrinPane, FoldersShowTheirListsAndForms)
{
    for (std::uint8_t kind : {11, 15, 18}) {
        Select(kind);
        // The kind is printed as an int because a std::uint8_t would go to the stream as a
        // character.
        EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
    }
    Select(11);
    EXPECT_NE(Shown<TVfhFarrinSoFormGroup>(), nullptr);
    Select(15);
    auto* numbers = Shown<TVfhFarrinSoFormPhoneNumbers>();
    ASSERT_NE(numbers, nullptr);

    Select(13);
    EXPECT_FALSE(Pane->UnitList()->GetHidden());
    EXPECT_FALSE(Pane->UnitList()->InstanceFactory()) << "outputs are not added";
    Select(14);
    EXPECT_FALSE(Pane->UnitList()->InstanceFactory()) << "the panel's ten users are all shown, none is added";
    Select(12);
    ASSERT_TRUE(Pane->UnitList()->InstanceFactory());

    // A new zone is offered no number while zones 1-3 exist and the slave
    // module is off, number 4 once it is on.
    TVfcInstanceFactory* factory = Pane->UnitList()->InstanceFactory();
    // Prepare has to come before ExtractInstance. A null result is the way the factory says that
    // no zone can be added now.
    factory->Prepare();
    EXPECT_EQ(factory->ExtractInstance(), nullptr);
    VfcInTransaction(Pane->Client(), [&] { Device()->SetSlaveModuleRegistered(&Pane->Client(), true); });
    // The result is dropped. The zone under test comes from the Prepare and ExtractInstance that
    // follow, now with the slave module on.
    factory->ExtractInstanceForced();
    factory->Prepare();
    std::unique_ptr<TObject> zone = factory->ExtractInstance();
    ASSERT_NE(zone, nullptr);
    // The extracted zone already knows its device, though it is not in the store yet; its number
    // is checked only after it has been added.
    EXPECT_EQ(static_cast<TVfhFarrinZone*>(zone.get())->Device, Pane->Device());
    auto* added = VfcInTransaction(Pane->Client(), [&] {
        // Ownership moves to the client, so zone is empty afterwards and the work goes on with the
        // pointer returned. The object is initialized after the adding, in the same transaction.
        TObject* made = Pane->Client().AddInstance(std::move(zone));
        TVfcInstanceFactory::InitializeAddedInstance(&Pane->Client(), made);
        return static_cast<TVfhFarrinZone*>(made);
    });
    EXPECT_EQ(added->Id, 4);
}

TEST_F(FarrinPane, UsersAndOutputsOpenTheirForms)
{
    // Users 9 and 10 get the form with the code alone: a single line and no delete tool. User 1
    // below gets the full user form.
    for (std::int32_t id : {9, 10}) {
        auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(ById<TVfhFarrinUser>(*Pane, id)));
        ASSERT_NE(form, nullptr) << id;
        const auto lines = Lines(form->Report());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->ViewType, 6) << "Пароль";
        EXPECT_FALSE(DeleteShown(form));
    }
    auto* user = ById<TVfhFarrinUser>(*Pane, 1);
    ASSERT_NE(user, nullptr) << "a new configuration holds user 1";
    EXPECT_NE(dynamic_cast<TVfhFarrinSoFormUser*>(Open(user)), nullptr);

    // The form stays open while the output changes below, so these checks cover how an open card
    // follows the model, not just how it is first built.
    auto* output = ById<TVfhFarrinOutput>(*Pane, 1);  // a beacon
    auto* form = dynamic_cast<TVfhFarrinSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    for (const char* line : {"$.[Duration]", "$.[Inversed]", "$.[SignalType]"})
        EXPECT_FALSE(VfhCardLineVisible(*form->Card(), line)) << line;
    EXPECT_FALSE(ItemShown(form->ExplorerBar(), TVfhFarrinSoFormOutput::ZonesItem));
    // Reaction type 0 brings the duration, group and zone lines into view, yet the zones item
    // stays hidden: it appears only once the zones type is set to vfhListOnlyListed.
    VfcInTransaction(Pane->Client(), [&] { output->SetReactionType(&Pane->Client(), 0); });
    for (const char* line : {"$.[Duration]", "$.[ReactionGroupType]", "$.[ReactionZonesType]"})
        EXPECT_TRUE(VfhCardLineVisible(*form->Card(), line)) << line;
    EXPECT_FALSE(ItemShown(form->ExplorerBar(), TVfhFarrinSoFormOutput::ZonesItem));
    VfcInTransaction(Pane->Client(), [&] { output->SetReactionZonesType(&Pane->Client(), vfhListOnlyListed); });
    EXPECT_TRUE(ItemShown(form->ExplorerBar(), TVfhFarrinSoFormOutput::ZonesItem));

    auto* zone = ById<TVfhFarrinZone>(*Pane, 1);
    auto* zoneForm = dynamic_cast<TVfhFarrinSoFormZone*>(Open(zone));
    ASSERT_NE(zoneForm, nullptr);
    EXPECT_EQ(Lines(zoneForm->AttributesCard()).size(), 3u) << "the common flags";
    VfcInTransaction(Pane->Client(), [&] { zone->SetZoneType(&Pane->Client(), 11); });
    // The card is asked for again after the change of type, not kept from before. Type 11 leaves
    // one line where there were three.
    EXPECT_EQ(Lines(zoneForm->AttributesCard()).size(), 1u) << "the signal type";
}

// The output's card takes edits of a line only where the reaction type
// writes it, and no Farrin user is deleted from its form: the panel always
// has its ten users.
TEST_F(FarrinPane, TheCardTakesOnlyWhatThePanelKeeps)
{
    auto* output = ById<TVfhFarrinOutput>(*Pane, 2);
    auto* form = dynamic_cast<TVfhFarrinSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    // A line takes edits when its column has an editor class. An expression that is not on the
    // card records a failure of its own; the false returned with it would otherwise pass quietly
    // wherever a case expects false.
    auto takes = [&](const char* expression) {
        for (TVpsItem* item : form->Card()->Columns()->GetItems())
            if (auto* column = dynamic_cast<TVpsGridColumnReport*>(item);
                column && column->Definition()->ExpressionText == expression)
                return column->Column()->EditorClass != nullptr;
        ADD_FAILURE() << expression;
        return false;
    };
    // Type 0 takes the group, zones and duration lines, type 1 troubles and duration, type 4
    // duration alone, type 2 group and duration. All run on one open form, so a line must also
    // switch back: group goes off at type 1 and on again at type 2.
    const struct {
        std::uint8_t Type;
        bool Group, Zones, Troubles, Duration;
    } cases[] = {{0, true, true, false, true}, {1, false, false, true, true}, {4, false, false, false, true},
                 {2, true, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        VfcInTransaction(Pane->Client(), [&] { output->SetReactionType(&Pane->Client(), c.Type); });
        EXPECT_EQ(takes("$.[ReactionGroupType]"), c.Group);
        EXPECT_EQ(takes("$.[ReactionZonesType]"), c.Zones);
        EXPECT_EQ(takes("$.[ReactionTroublesType]"), c.Troubles);
        EXPECT_EQ(takes("$.[Duration]"), c.Duration);
    }

    // FormFor hides the delete tool itself only for the administrator and the engineer; for user 1
    // the user form has to see to it.
    auto* user = ById<TVfhFarrinUser>(*Pane, 1);
    ASSERT_NE(user, nullptr) << "a new configuration holds user 1";
    TVpsForm* userForm = Open(user);
    ASSERT_NE(userForm, nullptr);
    EXPECT_FALSE(DeleteShown(userForm));
}

// The remote image must equal the ordinary one with the users' range zeroed, so a difference in
// any other byte fails too.
TEST_F(FarrinPane, TheRemoteImageHasNoUserRecords)
{
    TVfcByteDynArray remote;
    static_cast<TVfhSoCaFarrinPane&>(*Pane).GenerateRemoteMemoryImage(remote);
    std::vector<std::uint8_t> expected = Image(*Pane);
    ASSERT_EQ(remote.size(), 576u);
    // The end is exclusive: bytes 80 to 189 are cleared, the range that RemoteBlank describes.
    std::fill(expected.begin() + 80, expected.begin() + 190, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(remote.begin(), remote.end()), expected);
}

// A remote configuration of type 81 opens into a Farrin pane through the
// image parser.
TEST_F(FarrinPane, ARemoteImageOpensThroughTheParser)
{
    VfcInTransaction(Pane->Client(), [&] {
        ById<TVfhFarrinZone>(*Pane, 2)->SetZoneType(&Pane->Client(), 20);
        // The field is written directly, so UpdateInstance has to follow for the client to learn
        // of it.
        Device()->Account = 0x0123;
        Pane->Client().UpdateInstance(Device());
    });
    // Taken after the transaction has ended, so that the image holds the new zone type.
    const std::vector<std::uint8_t> image = Image(*Pane);
    TVfhNativeMdRemoteEeprom remote(81, 0x0123, TVfhNativeMdRemoteEeprom::TSerial{0, 0x0C, 0x10, 1, 2, 3}, image);
    const std::vector<std::uint8_t> file = remote.SaveToBytes();
    // Kept in the fixture's member, not in a local, because TearDown destroys it inside a
    // transaction of Server.
    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    // Asserted, not expected: the lines below dereference the pane.
    ASSERT_NE(dynamic_cast<TVfhSoCaFarrinPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhFarrinZone>(*Opened, 2)->ZoneType, 20);
    EXPECT_EQ(Opened->Device()->Account, 0x0123);
}

// The family has no UDP connection: the UDP channel makes no job.
TEST_F(FarrinPane, OnlyTheSerialChannelMakesAConnection)
{
    // The cast is unchecked, as in Image, and holds because the fixture made this pane for device
    // type 81.
    ExpectOnlySerialConnects(Server, Root(), static_cast<TVfhSoCaFarrinPane&>(*Pane));
}

} // namespace
} // namespace Vek::Testing
