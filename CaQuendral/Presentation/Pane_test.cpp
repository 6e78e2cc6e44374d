/*
 * Tests the Quendral pane from creation to saving and reopening, driven through an in-process
 * server and renderer. The fixture makes a fresh pane for each test, and its helpers wrap changes
 * in the transaction of the side they act on: the server for selecting folders, the renderer for
 * clicks. Tests then read the resulting model objects, open forms or the generated memory image.
 * Several select a folder first, because the form they look up is opened by that selection.
 */
#include "CaQuendral/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CaQuendral/Presentation/Controller.h"
#include "CaQuendral/QuendralImageFixture.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Quendral/Presentation/So/Forms/Communication.h"
#include "Presentation/So/Actions.h"

namespace Vek::Testing {
namespace {

class QuendralPane : public ServerFixture {
protected:
    // Device type 265 has to be registered before SetUp asks the factory for a pane.
    static void SetUpTestSuite() { RegisterQuendral(); }

    void SetUp() override { Pane = Make(); }
    void TearDown() override
    {
        // Both panes are destroyed inside a server transaction, as they were created. Opened stays
        // empty in most tests, and resetting an empty pointer does nothing.
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Make()
    {
        return VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(265, Root()); });
    }
    // The cast is unchecked, so it holds only while Pane is a Quendral pane, which the device type
    // passed in Make ensures.
    TVfhQuendral* Panel() const { return static_cast<TVfhQuendral*>(Pane->Device()); }
    // Collects the instances whose class is exactly T, leaving out derived ones, and sorts them by
    // Id so that a test can index the result.
    template <class T>
    static std::vector<T*> All(TVfhSoCaDevicePane& pane)
    {
        std::vector<T*> result;
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (&o->GetClassInfo() == &T::StaticClassInfo()) result.push_back(static_cast<T*>(o));
        VfcSortById(result);
        return result;
    }
    // Returns null when no instance has the number; callers that expect a hit either assert it
    // first or dereference the result at once.
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (T* o : All<T>(pane))
            if (o->Id == id) return o;
        return nullptr;
    }
    // Saving hands the file to the renderer as a dialog instance, and the bytes are read from the
    // last such instance. The check for an empty list is not fatal, so an empty vector is returned
    // after a failure instead of calling back() on nothing.
    std::vector<std::uint8_t> Saved(const char* filter, const char* name)
    {
        VfcInTransaction(Server, [&] { Pane->Save(filter, name); });
        auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        EXPECT_FALSE(saves.empty());
        return saves.empty() ? std::vector<std::uint8_t>{}
                             : static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    }
    // Runs the pane's own generator, so comparing two results compares everything the two models
    // would write to the device.
    static std::vector<std::uint8_t> Image(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray image;
        static_cast<TVfhSoCaQuendralPane&>(pane).GenerateMemoryImage(image);
        return image;
    }
    TVfhSoCaQuendralController& Controller()
    {
        return static_cast<TVfhSoCaQuendralController&>(*Pane->ModeController());
    }
    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }
    // Finds a form by its class and gives null if none is open, so callers assert the result
    // before using it.
    TVpsForm* OpenForm(const ClassInfo& cls)
    {
        TVpsForm* form = nullptr;
        return Pane->FindOpenForm(cls, form) ? form : nullptr;
    }
    void Click(TVpsToolButton* button)
    {
        // A press is simulated by adding a click event to the renderer, naming the button's
        // renderer-side object. The transaction is the renderer's, since the event starts on that
        // side.
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
    }
    // A form without a delete button counts the same as one whose button is hidden.
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }
    // Returns the card's fields ordered by row. A position in the vector is not a row number,
    // because rows may be skipped: on the settings card the sixth field, at index 5, has row index
    // 9.
    static std::vector<TVfpGridField*> Lines(TVpsGridReport& report)
    {
        std::vector<TVfpGridField*> lines;
        for (TVpsItem* item : report.Columns()->GetItems()) lines.push_back(static_cast<TVpsGridColumn*>(item)->Column());
        std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->RowIndex < b->RowIndex; });
        return lines;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    // Holds the pane reopened from a saved file, next to the one it was saved from, so that the
    // two can be compared.
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(QuendralPane, ANewPaneOpensOnTheSettingsCardUnderItsFourFolders)
{
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaQuendralPane::StaticClassInfo());
    EXPECT_EQ(Image(*Pane).size(), 1485u);
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    const std::pair<std::uint8_t, const char*> folders[] = {{12, "Зоны"},
                                                            {14, "Пользователи и SMS информирование"},
                                                            {16, "Коммуникация (связь с пультом)"},
                                                            {18, "Системные настройки"}};
    for (auto [kind, caption] : folders) {
        EXPECT_NE(tree->FindKind(kind), nullptr) << int(kind);
        EXPECT_EQ(VfhNativeSoTreeKind(kind).Caption, caption);
    }
    // The reverse check: every kind other than the four above must be missing from the tree, so a
    // stray bit in the node mask would show up here.
    for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind)
        if (kind != 12 && kind != 14 && kind != 16 && kind != 18) {
            EXPECT_EQ(tree->FindKind(kind), nullptr) << int(kind);
        }

    // No folder has been selected by the test, so this is the pane's own initial choice.
    EXPECT_EQ(tree->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    auto* form = static_cast<TVfhNativeSoForm*>(OpenForm(TVfhNativeSoForm::StaticClassInfo()));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(DeleteShown(form));
    const std::vector<TVfpGridField*> lines = Lines(*form->Report());
    // The six settings the panel's description shows, then every other
    // value an editor can refuse, the pairing channel last.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0]->Caption, "Пультовой номер (аккаунт)");
    EXPECT_EQ(lines[0]->RowIndex, 0);
    EXPECT_EQ(lines[5]->RowIndex, 9);
    EXPECT_EQ(lines[13]->Caption, "Настройки канала сопряжения");
    EXPECT_EQ(lines.back()->RowIndex, 20);
}

TEST_F(QuendralPane, TheListShowsZonesAndUsersAndHidesOnTheOtherFolders)
{
    for (std::uint8_t kind : {12, 14}) {
        Select(kind);
        EXPECT_FALSE(Pane->UnitList()->GetHidden()) << int(kind);
        // Asserted inside the loop because the next check dereferences the button.
        ASSERT_NE(Pane->UnitList()->AddButton(), nullptr);
        // Every zone number is taken on a new panel; no user is.
        EXPECT_EQ(Pane->UnitList()->AddButton()->GetDisabled(), kind == 12) << int(kind);
    }
    Select(12);
    ASSERT_NE(Pane->UnitList()->SelectedView(), nullptr);
    EXPECT_EQ(Pane->UnitList()->SelectedView()->Caption, "Зоны");
    // One row for each of the eight zone records in the image.
    EXPECT_EQ(Pane->UnitList()->Grid()->Rows()->Count(), 8u);

    Select(16);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    auto* communication =
        static_cast<TVfhQuendralSoFormCommunication*>(OpenForm(TVfhQuendralSoFormCommunication::StaticClassInfo()));
    ASSERT_NE(communication, nullptr);
    EXPECT_FALSE(DeleteShown(communication));
    EXPECT_EQ(communication->GetIcon(),
              communication->Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.Wifi",
                                                                          false));
    const std::vector<TVfpGridField*> card = Lines(*communication->Card());
    EXPECT_EQ(card.size(), 35u);
    // 35 fields end at row index 49, so the row indexes have gaps here too.
    EXPECT_EQ(card.back()->RowIndex, 49);
    EXPECT_EQ(card.back()->Caption, "Сервер 2: порт");
    Select(18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
}

TEST_F(QuendralPane, AZoneAddedFromTheListTakesTheFreeNumberAndOpensItsForm)
{
    // A new panel has all eight zones and the add button is disabled, so one must be deleted
    // first. That leaves 5 as the only free number, and the new zone must take it.
    VfcInTransaction(Pane->Client(), [&] { Pane->Client().DeleteInstance(ById<TVfhQuendralZone>(*Pane, 5)); });
    Select(12);
    Click(Pane->UnitList()->AddButton());
    auto* form = static_cast<TVfhNativeSoForm*>(OpenForm(TVfhNativeSoForm::StaticClassInfo()));
    ASSERT_NE(form, nullptr);
    TVfhQuendralZone* made = ById<TVfhQuendralZone>(*Pane, 5);
    ASSERT_NE(made, nullptr);
    // The form must be bound to the very object found in the model, not to a copy with the same
    // number.
    EXPECT_EQ(form->Instance(), made);
    EXPECT_EQ(made->Device, Pane->Device());
    EXPECT_TRUE(DeleteShown(form));
    EXPECT_EQ(Lines(*form->Report()).size(), 2u);
}

// A blank panel (erased to 0xFF, or zeroed) reads values its editors
// refuse. Each such value has a row on the settings or communication card,
// where the technician mends it, and the row says it fails: nothing stays in
// error where no page shows it, keeping Write closed for good.
TEST_F(QuendralPane, EveryValueABlankPanelLeavesInErrorHasARowToMendIt)
{
    // The attributes failing on the settings and communication cards (one
    // page open at a time, as the folders open them).
    const auto failingOnCards = [&] {
        // A multiset keeps repeats: an attribute that fails in two cells is counted twice, which
        // the comparison of counts below relies on.
        std::multiset<const TVfcMetadataAttribute*> failing;
        const auto collect = [&](TVpsGridReport* card) {
            for (TVpsItem* row : card->Rows()->GetItems())
                for (TVpsItem* item : card->Columns()->GetItems()) {
                    // Columns of other types give null here and are skipped, as are expression
                    // columns without an attribute. Each remaining column is asked about each row,
                    // so a failing cell adds one entry.
                    auto* column = dynamic_cast<TVpsGridColumnExpression*>(item);
                    std::string text;
                    if (column && column->Attribute() &&
                        column->FailingValidation(*static_cast<TVpsGridItem*>(row), text))
                        failing.insert(column->Attribute());
                }
        };
        // The first card has to be collected before the second folder is selected, since only one
        // of the two pages is open at a time.
        Select(18);
        auto* settings = static_cast<TVfhNativeSoForm*>(OpenForm(TVfhNativeSoForm::StaticClassInfo()));
        EXPECT_NE(settings, nullptr);
        if (settings) collect(settings->Report());
        Select(16);
        auto* communication =
            static_cast<TVfhQuendralSoFormCommunication*>(OpenForm(TVfhQuendralSoFormCommunication::StaticClassInfo()));
        EXPECT_NE(communication, nullptr);
        if (communication) collect(communication->Card());
        return failing;
    };
    // The same pane is loaded twice, so the zero pass starts from the model left by the 0xFF pass.
    for (const std::uint8_t fill : {std::uint8_t(0xFF), std::uint8_t(0x00)}) {
        const std::vector<std::uint8_t> blank(1485, fill);
        auto& pane = static_cast<TVfhSoCaQuendralPane&>(*Pane);
        // The client's transaction is nested in the server's, so the model change is complete
        // before the server's own transaction ends.
        VfcInTransaction(Server, [&] { VfcInTransaction(pane.Client(), [&] { pane.LoadMemoryImage(blank); }); });
        std::multiset<const TVfcMetadataAttribute*> messages;
        for (const auto& m : Pane->ValidationMessages()) messages.insert(m.Attribute);
        // Without this check a load that raised no messages would let the loop below pass without
        // testing anything.
        EXPECT_FALSE(messages.empty()) << int(fill);
        const auto failing = failingOnCards();
        // Counts must be equal, not merely non-zero: two messages for one attribute need two
        // failing cells, and a third failing cell would also be an error.
        for (const TVfcMetadataAttribute* a : messages)
            EXPECT_EQ(failing.count(a), messages.count(a)) << int(fill) << ": " << a->Name() << " has no row to mend it";
    }
}

// A validation line about a value of the panel's settings opens the folder
// whose page shows that value, whichever folder is on view, and the page
// brought forward holds the failing row: the line leads where it is mended.
TEST_F(QuendralPane, AValidationLineOpensThePageThatMendsItsValue)
{
    auto& pane = static_cast<TVfhSoCaQuendralPane&>(*Pane);
    const std::vector<std::uint8_t> blank(1485, 0xFF);
    VfcInTransaction(Server, [&] { VfcInTransaction(pane.Client(), [&] { pane.LoadMemoryImage(blank); }); });
    // Taken as a copy before the loop, which opens forms and changes folders while going through
    // it.
    const auto messages = Pane->ValidationMessages();
    ASSERT_FALSE(messages.empty());

    // The card of the page on view, and whether a row of it fails for the
    // attribute.
    const auto activeCardFails = [&](const TVfcMetadataAttribute* attribute) {
        // Looks at the page in front, not at any open form, so a page opened behind another does
        // not satisfy the check. If the form is of neither known type, card stays null and the
        // answer is false.
        TVpsForm* form = TVpsDetailPane::FormOf(Pane->DetailPane()->ActivePage());
        TVpsGridReport* card = nullptr;
        if (auto* settings = dynamic_cast<TVfhNativeSoForm*>(form)) card = settings->Report();
        if (auto* communication = dynamic_cast<TVfhQuendralSoFormCommunication*>(form)) card = communication->Card();
        if (!card) return false;
        for (TVpsItem* row : card->Rows()->GetItems())
            for (TVpsItem* item : card->Columns()->GetItems()) {
                auto* column = dynamic_cast<TVpsGridColumnExpression*>(item);
                std::string text;
                if (column && column->Attribute() == attribute &&
                    column->FailingValidation(*static_cast<TVpsGridItem*>(row), text))
                    return true;
            }
        return false;
    };
    std::size_t onCards = 0;
    for (const auto& m : messages) {
        // Zones and users have forms of their own under the two list folders, so their messages
        // are outside this test.
        if (m.Instance->Is<TVfhQuendralZone>() || m.Instance->Is<TVfhQuendralUser>()) continue;
        ++onCards;
        // Going back to the zones folder before each message means that a result of 16 or 18 must
        // come from the call below and not from the previous round.
        Select(12);
        VfcInTransaction(Server, [&] { Pane->GetFormManager()->OpenFormForValue(m.Instance, m.Attribute); });
        const std::uint8_t kind = Pane->FolderTree()->GetSelectedKind();
        EXPECT_TRUE(kind == 16 || kind == 18) << m.Attribute->Name() << ": folder " << int(kind);
        EXPECT_TRUE(activeCardFails(m.Attribute)) << m.Attribute->Name() << " is not on the page opened";
    }
    // Guards against an empty pass: if every message belonged to a zone or user, the loop would
    // have checked nothing.
    EXPECT_GT(onCards, 0u);

    // As the technician clicks it in the strip under the pane.
    Select(12);
    // The strip is the pane's second control; the cast fails if another kind of control takes its
    // place.
    auto* strip = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
    ASSERT_NE(strip, nullptr);
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpStaticTextClickEvent>(strip->Model(), 0));
    });
    // The click carries index 0, so the page opened must be the one for the first message. The
    // zones folder was selected just before, so staying on 12 would mean that the click had no
    // effect.
    EXPECT_NE(Pane->FolderTree()->GetSelectedKind(), 12);
    EXPECT_TRUE(activeCardFails(messages.front().Attribute));
}

TEST_F(QuendralPane, TheCommunicationFormsEmptyGsmTableAddsNumberOne)
{
    Select(16);
    auto* form =
        static_cast<TVfhQuendralSoFormCommunication*>(OpenForm(TVfhQuendralSoFormCommunication::StaticClassInfo()));
    ASSERT_NE(form, nullptr);
    // A new panel has no GSM numbers, so the first free number is 1.
    ASSERT_EQ(form->GsmNumbers()->Grid()->Rows()->Count(), 0u);
    Click(form->GsmNumbers()->AddButton());
    const std::vector<TVfhQuendralPhoneNumberGsm*> numbers = All<TVfhQuendralPhoneNumberGsm>(*Pane);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->Id, 1);
    EXPECT_EQ(numbers[0]->Device, Pane->Device());
    // Checks the grid as well as the model, since the new number must also appear in the form that
    // is already open.
    EXPECT_EQ(form->GsmNumbers()->Grid()->Rows()->Count(), 1u);
}

TEST_F(QuendralPane, TheConnectActionOffersTheSerialLineAlone)
{
    TVfhSoActionDeviceConnect* connect = Pane->ConnectAction();
    ASSERT_NE(connect, nullptr);
    // Both network controls are absent, and the address reads as 0 instead of failing for want of
    // a control.
    EXPECT_EQ(connect->IpAddressControl(), nullptr);
    EXPECT_EQ(connect->IpPortControl(), nullptr);
    EXPECT_EQ(connect->GetIpAddress(), 0u);
}

TEST_F(QuendralPane, ConfigurationFilesOpenAsTheSameModel)
{
    VfcInTransaction(Pane->Client(), [&] { QuendralSample::Fill(&Pane->Client(), Panel()); });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/quendral.dlc");
    // The content is opened directly from the saved bytes, without reading a file; the name passed
    // with it is only "c.dlc".
    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "c.dlc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaQuendralPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhQuendralZone>(*Opened, 1)->Name, "Кухня");
    EXPECT_EQ(static_cast<TVfhQuendral*>(Opened->Device())->TestPeriodGsm,
              MakeDuration(95, TVfcDurationUnits::Minutes));
    // The GSM numbers 2, 5, 7 and call-back numbers 1, 6 keep their places:
    // the panel is given the same image.
    EXPECT_EQ(All<TVfhQuendralPhoneNumberGsm>(*Opened).size(), 3u);
    // Equal images cover what the single checks above leave out, including which slots the numbers
    // occupy: a number moved from slot 5 to slot 3 would change the bytes.
    EXPECT_EQ(Image(*Opened), Image(*Pane));
}

TEST_F(QuendralPane, ARemoteImageCarriesNoUsersSoOpeningItDeletesThem)
{
    VfcInTransaction(Pane->Client(), [&] {
        QuendralSample::Fill(&Pane->Client(), Panel());
        Panel()->Serial = "00:2F:00:01:02:03";
        Pane->Client().UpdateInstance(Panel());
    });
    // Shows that there are users to lose, so the empty list after reopening means something.
    ASSERT_EQ(All<TVfhQuendralUser>(*Pane).size(), 2u);
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/quendral.dlrc");
    const TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 265);
    std::vector<std::uint8_t> expected = Image(*Pane);
    // Clears the whole user region, 21 records of 13 bytes: 273 bytes from 120 to 392. The user
    // names lie at 609, outside this range, and are expected to stay as generated.
    std::fill_n(expected.begin() + 120, 273, 0);
    EXPECT_EQ(eeprom.GetImage(), expected);

    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaQuendralPane*>(Opened.get()), nullptr);
    EXPECT_TRUE(All<TVfhQuendralUser>(*Opened).empty());
    // A zone name that survives shows that the image was loaded and that only the users were
    // dropped.
    EXPECT_EQ(ById<TVfhQuendralZone>(*Opened, 7)->Name, "Гараж");
}

// This test does not use the fixture, so it registers the family itself; if the fixture's suite
// has already done so, the second call does nothing.
TEST(QuendralPaneFactory, TheQuendralComesBeforeTheOtherPanelsItsKindLists)
{
    RegisterQuendral();
    TDevicePaneDescriptor entry;
    // The assertion is fatal because entry is filled by the lookup, and the checks below would
    // mean nothing without it.
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(265, entry));
    EXPECT_EQ(entry.Order, 3);
    EXPECT_EQ(entry.Kind, vfhPaneKindPanel);
}

} // namespace
} // namespace Vek::Testing
