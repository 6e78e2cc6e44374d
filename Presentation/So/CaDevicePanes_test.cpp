/*
 * Drives a device pane of a test type through its life: creation, edits, jobs, saving, opening
 * from bytes, validation messages, forms and destruction. The fixture gives each test a fresh
 * pane, and work on it goes through transactions: edits of the device in the client's, calls that
 * build, save or destroy in the server's, simulated user answers in the renderer's. Those answers
 * are event instances added to the renderer, and outcomes are read from the pane's accessors or
 * from the instances the renderer holds, such as error boxes and save requests. The comparison
 * with the kept configuration waits for a later pass of the main thread, so several tests pump
 * once before they check the modified flag.
 */
#include "Presentation/So/CaDevicePanes.h"

#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Application/IOController.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Events.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Forms/Events.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/Actions.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/TestPane_test.h"
#include "Testing/MainThreadPump.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek {
// These globals are shared by the whole process. The counter is never reset here, so a test has to
// compare it with the value it read just before closing a pane.
extern int SavedSplitterPositions;
extern double SavedFolderTree;
extern double SavedUnitList;
// While true, keeping the splitter positions fails. It outlives the test that sets it, so that
// test must set it back.
extern bool SaveSplitterPositionsFails;
}

namespace Vek::Testing {
namespace {

// Collects the kinds of change a pane reports, in order of arrival. Handler() binds this object's
// address, so the object has to stay in place as long as a pane may call it. Handlers built by
// separate calls count as the same one: a test unsubscribes with a newly built handler.
struct THeardChanges {
    std::vector<std::uint8_t> Kinds;
    void On(TVfhSoCaDevicePane*, std::uint8_t kind) { Kinds.push_back(kind); }
    TVfhSoCaDevicePaneChangedEvent Handler() { return TVfhSoCaDevicePaneChangedEvent::Bind<&THeardChanges::On>(this); }
};

// Owns everything a pane needs in order to live. Members would be destroyed in reverse order of
// declaration, Heard before Pane, so TearDown drops the pane explicitly while its listener and
// scanner still exist.
class DevicePane : public ServerFixture {
protected:
    // The connect action follows the process's serial-port scanner, which
    // works for the main thread.
    TMainThreadPump Pump;
    // Owned here, while the test pane type gets a bare pointer to it through a static. It must
    // therefore outlive every pane made in the test.
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner =
        std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::make_unique<TTestSerialPortSource>());
    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    // Shared by all panes that Make creates, so a test with a second pane hears both in one list.
    THeardChanges Heard;

    void SetUp() override
    {
        // Other suites may have emptied the process's pane registry.
        TTestDevicePane::Register();
        // The scanner and the flags are static members of the pane type, so they have to be in
        // place before Make creates the pane.
        TTestDevicePane::Scanner = Scanner.get();
        TTestDevicePane::PaneFlags = TVfhSoCaDevicePane::PaneDeviceInformation | TVfhSoCaDevicePane::PaneSaveToFile;
        Pane = Make();
    }
    void TearDown() override
    {
        // The pane goes first, because its connect action follows the scanner. The static pointer
        // is cleared before the scanner dies, so it never dangles. A test that has already dropped
        // its pane passes here too: resetting an empty pointer does nothing.
        Drop(Pane);
        TTestDevicePane::Scanner = nullptr;
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
    }

    // Creates a pane through the factory by its registered type, as a child of the fixture's root.
    // The caller owns the result and must give it to Drop rather than let the pointer run out of
    // scope.
    std::unique_ptr<TVfhSoCaDevicePane> Make()
    {
        auto pane = VfcInTransaction(Server, [&] {
            return TVfhSoDevicePaneFactory::Instance()->CreatePane(TTestDevicePane::Type, Root());
        });
        // Subscribed after the creating transaction has ended, so what a pane reports while it is
        // being built is not in Heard. Tests can then compare the whole list with exactly the
        // changes they cause.
        pane->AddChangedHandler(Heard.Handler());
        return pane;
    }
    void Drop(std::unique_ptr<TVfhSoCaDevicePane>& pane)
    {
        // Destroying a pane takes its objects out of the server, which has to happen within a
        // transaction. Afterwards the caller's pointer is null.
        VfcInTransaction(Server, [&] { pane.reset(); });
    }
    TVfhNativeDevice& Device() const { return *Pane->Device(); }
    TVfcStorageCachingClient& Client() const { return Pane->Client(); }
    template <class F>
    void InDomain(F&& f)
    {
        // Runs the edit as one transaction of the pane's own store. Validation messages and the
        // strip are up to date when this returns; the comparison that sets the modified flag may
        // still be waiting for the pump.
        VfcInTransaction(Client(), std::forward<F>(f));
    }
    // Returns the texts of the confirmation dialogs that have the error box's combination of type,
    // buttons and default button; other dialogs are skipped. The order is that of the store, so
    // two or more texts must be compared without regard to order.
    std::vector<std::string> ErrorBoxes()
    {
        std::vector<std::string> out;
        for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo())) {
            auto* box = static_cast<TVfpDialogConfirmation*>(o);
            if (box->MessageType == 2 && box->Buttons == 3 && box->DefaultButton == 1) out.push_back(box->Message);
        }
        return out;
    }
    std::string StripText() const
    {
        // The cast of a null control gives null, so a pane without a strip yields the empty
        // string. An empty result alone does not tell a missing strip from an empty one; tests
        // that care check SecondControl as well.
        auto* strip = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
        return strip ? strip->Model()->Text : std::string();
    }
};

TEST_F(DevicePane, ANewPaneHoldsTheCommonModelAndIsNotModified)
{
    EXPECT_EQ(Pane->StateFlags(), 0);
    EXPECT_TRUE(Pane->IsLive());
    EXPECT_EQ(Pane->StatusText(), "");
    EXPECT_EQ(Pane->FileName(), "");
    EXPECT_EQ(Pane->GetCaption(), "Cordane");
    EXPECT_TRUE(Device().Default);
    EXPECT_EQ(Pane->Store().Catalogue().Version(), (TVfcVersion{3, 1, 3619}));
    EXPECT_EQ(Client().GetInstances(Events::TVfhStateDescriptor::StaticClassInfo()).size(), 22u);

    auto grids = Client().GetInstances(TVfaGrid::StaticClassInfo());
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(static_cast<TVfaGrid*>(grids[0])->InstanceClass, &TVfhEvent::StaticClassInfo());
    // Keyed by column index because the store gives no useful order. Two columns with the same
    // index would fall together here, and the count of nine below would then fail.
    std::map<std::int32_t, std::tuple<std::string, std::int32_t, std::uint8_t, std::int32_t>> columns;
    for (TObject* o : Client().GetInstances(TVfaGridColumn::StaticClassInfo())) {
        auto* c = static_cast<TVfaGridColumn*>(o);
        EXPECT_EQ(c->Grid, grids[0]);
        EXPECT_TRUE(c->Visible);
        EXPECT_EQ(c->RowIndex, 0);
        columns[c->ColIndex] = {c->ExpressionText, c->Width, c->SortingDirection, c->SortingIndex};
    }
    ASSERT_EQ(columns.size(), 9u);
    // The tuple holds expression, width, sorting direction and sorting index. Column 2 has sorting
    // index 1 and column 8 index 2, while an unsorted column such as 10 has direction 0 and index
    // -1.
    EXPECT_EQ(columns[2], std::make_tuple(std::string("$.[Issued]"), 10, std::uint8_t(1), 1));
    EXPECT_EQ(columns[8], std::make_tuple(std::string("$.[Id]"), 5, std::uint8_t(1), 2));
    EXPECT_EQ(columns[10], std::make_tuple(std::string("$.[Channel]"), 6, std::uint8_t(0), -1));

    TVfpSplitter* splitter = Pane->Model();
    EXPECT_EQ(splitter->Orientation, TVfpSplitter::Stacked);
    EXPECT_EQ(splitter->Alignment, TVfpSplitter::SecondFixed);
    EXPECT_FALSE(splitter->Resizable);
    EXPECT_EQ(Pane->SecondControl(), nullptr);

    // The device information group: the serial is hidden while empty, the
    // version and additional information while not connected.
    TVfpAction* info = Pane->DeviceInformation();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Group, "Информация об устройстве");
    EXPECT_EQ(info->Order, 20);
    EXPECT_FALSE(info->Enabled);
    std::map<std::string, bool> visible;
    for (TObject* o : Renderer.GetInstances(TVfpActionControl::StaticClassInfo())) {
        auto* c = static_cast<TVfpActionControl*>(o);
        // The renderer holds the controls of all actions, so they are narrowed down to those of
        // this group.
        if (c->Action == info) visible[c->Caption] = c->Visible;
    }
    // Comparing the whole map also proves that the group has no further captions.
    EXPECT_EQ(visible, (std::map<std::string, bool>{{"Серийный номер", false}, {"Версия", false}, {"Дополнительно", false}}));
}

TEST_F(DevicePane, AStoreChangeMarksItModifiedAndTheDeviceNamesTheFile)
{
    InDomain([&] {
        // The account goes into the name as four hexadecimal digits, so 255 gives 00FF. The colons
        // of the serial become dashes there: 00:0C:18:01:02:03 gives 00-0C-18-01-02-03.
        Device().Account = 255;
        Device().Serial = "00:0C:18:01:02:03";
        Client().UpdateInstance(&Device());
    });
    // The edit is compared with the kept configuration in the next pass.
    Pump.PumpOnce();
    EXPECT_EQ(Pane->StateFlags(), TVfhSoCaDevicePane::StateModified);
    EXPECT_EQ(Pane->FileName(), "Cordane-00FF-00-0C-18-01-02-03");
    EXPECT_EQ(Pane->GetCaption(), "Cordane - Cordane-00FF-00-0C-18-01-02-03");
    // Both the order and the count matter. Two fields were changed in one transaction, yet the
    // caption is reported once, followed by the state once.
    EXPECT_EQ(Heard.Kinds, (std::vector<std::uint8_t>{TVfhSoCaDevicePane::vfhPaneChangedCaption,
                                                      TVfhSoCaDevicePane::vfhPaneChangedState}));
    // The serial control shows the serial now.
    bool serialShown = false;
    for (TObject* o : Renderer.GetInstances(TVfpActionControl::StaticClassInfo())) {
        auto* c = static_cast<TVfpActionControl*>(o);
        if (c->Caption == "Серийный номер")
            serialShown = c->Visible && c->Value.ToText(vfcTextDisplay) == "00:0C:18:01:02:03";
    }
    EXPECT_TRUE(serialShown);

    // A removed listener hears nothing more; account 0 and no serial leave the model name alone.
    Pane->RemoveChangedHandler(Heard.Handler());
    InDomain([&] {
        Device().Account = 0;
        Device().Serial.clear();
        Client().UpdateInstance(&Device());
    });
    EXPECT_EQ(Pane->FileName(), "Cordane");
    // The name did change again just now, so a listener still subscribed would have raised this
    // above two.
    EXPECT_EQ(Heard.Kinds.size(), 2u);
}

TEST_F(DevicePane, JobEventsSetTheStateAndAFailureIsShown)
{
    TVfhCaDeviceIONotifyValue value;
    // Plays the part of the device controller by calling the pane directly. The meaning of Number
    // depends on the kind: the progress for a progress event, the outcome for a finished one. The
    // value object is shared by all calls, so fields set later in the test stay set.
    auto event = [&](std::uint8_t kind, std::int32_t number) {
        value.Number = number;
        Pane->ControllerEvent(nullptr, kind, value);
    };
    event(vfhNotifyStarted, 0);
    EXPECT_EQ(Pane->StateFlags(), TVfhSoCaDevicePane::StateBusy);
    event(vfhNotifyProgress, 40);
    EXPECT_EQ(Pane->Progress(), 40);
    event(vfhNotifyFinished, vfhTaskSucceeded);
    // Finishing clears the busy flag whatever the outcome; the failed job below ends with 0 as
    // well.
    EXPECT_EQ(Pane->StateFlags(), 0);
    EXPECT_EQ(Pane->StatusText(), "Команда выполнена");
    EXPECT_TRUE(ErrorBoxes().empty());

    // Nothing cancels a job of its own while the pane lives: a cancelled end
    // is a failure the user hears of.
    event(vfhNotifyStarted, 0);
    event(vfhNotifyFinished, vfhTaskCancelled);
    // The status line carries just the general sentence. The reason is added in the box, after a
    // line break.
    EXPECT_EQ(Pane->StatusText(), "Невозможно выполнить команду");
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Невозможно выполнить команду.\nСоединение с устройством потеряно."});

    event(vfhNotifyStarted, 0);
    // A failure that brings its own text has that text shown as the reason, in place of the lost
    // connection reported for the cancelled job.
    value.ErrorText = "Образ не подходит";
    value.Failure = vfhFailureRejected;
    event(vfhNotifyFinished, vfhTaskFailed);
    EXPECT_EQ(Pane->StateFlags(), 0);
    EXPECT_EQ(Pane->StatusText(), "Невозможно выполнить команду");
    // The store lists its boxes by address, not by age.
    EXPECT_THAT(ErrorBoxes(),
                ::testing::UnorderedElementsAre("Невозможно выполнить команду.\nСоединение с устройством потеряно.",
                                                "Невозможно выполнить команду.\nОбраз не подходит."));
    // One execute event for each of the two failures; the job that succeeded added none.
    EXPECT_EQ(Renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo()).size(), 2u);
}

TEST_F(DevicePane, AnImageLoadsIntoTheModelAndARefusedOneLeavesItAlone)
{
    std::vector<std::uint8_t> image(TTestDevicePane::ImageSize, 0);
    // The test family reads the account from the first two bytes, high byte first: 0x12 and 0x34
    // give 0x1234.
    image[0] = 0x12;
    image[1] = 0x34;
    TVfhCaDeviceIONotifyValue value;
    value.Image = image;
    Pane->ControllerEvent(nullptr, vfhNotifyImage, value);
    EXPECT_EQ(Device().Account, 0x1234);
    EXPECT_FALSE(Device().Default);
    Pump.PumpOnce();
    EXPECT_TRUE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);

    image[0] = 0;
    // 0xEE in the third byte makes the test family refuse the image. The first byte was changed
    // too, so an image taken in part would show as account 0x0034 instead of 0x1234.
    image[2] = 0xEE;
    value.Image = image;
    EXPECT_THROW(Pane->ControllerEvent(nullptr, vfhNotifyImage, value), Exception);
    EXPECT_EQ(Device().Account, 0x1234);
    // The exception must also unwind the transactions the load had opened. A depth left above zero
    // would make every later transaction a nested one.
    EXPECT_EQ(Client().Depth(), 0);
    EXPECT_EQ(Server.Depth(), 0);
}

TEST_F(DevicePane, TheStripShowsThreeFailingValidationsAndHowManyMore)
{
    std::vector<TTestPaneItem*> items;
    InDomain([&] {
        // The items start with proper names, so the strip is still empty after this transaction
        // and the messages below come from the edit alone.
        for (int i = 1; i <= 4; ++i) {
            auto item = std::make_unique<TTestPaneItem>();
            item->Name = "Элемент " + std::to_string(i);
            items.push_back(Client().AddInstance(std::move(item)));
        }
    });
    EXPECT_EQ(StripText(), "");
    InDomain([&] {
        for (TTestPaneItem* item : items) {
            // An empty name is what the item's validation refuses.
            item->Name.clear();
            Client().UpdateInstance(item);
        }
    });
    const std::string line = "Тестовый элемент, Имя: Имя не задано";
    EXPECT_EQ(Pane->ValidationMessages().size(), 4u);
    // Three of the four messages fit, so the last line counts 4 - 3 = 1 more. Lines are separated
    // by line feed and then carriage return, in that order.
    EXPECT_EQ(StripText(), line + "\n\r" + line + "\n\r" + line + "\n\rЕщё 1 из 4 — показать следующие");
    const auto shown = Pane->ShownMessages();
    ASSERT_EQ(shown.size(), 3u);

    // Mending one of the three shows the fourth in its place, and nothing
    // more is left to show.
    TTestPaneItem* mended = static_cast<TTestPaneItem*>(shown[1].Instance);
    InDomain([&] {
        mended->Name = "Исправлен";
        Client().UpdateInstance(mended);
    });
    ASSERT_EQ(Pane->ShownMessages().size(), 3u);
    for (const auto& m : Pane->ShownMessages()) EXPECT_NE(m.Instance, mended);
    EXPECT_EQ(StripText(), line + "\n\r" + line + "\n\r" + line);

    InDomain([&] {
        // This renames the mended item along with the others, which leaves no message at all.
        for (TTestPaneItem* item : items) {
            item->Name = "Снова";
            Client().UpdateInstance(item);
        }
    });
    EXPECT_TRUE(Pane->ValidationMessages().empty());
    // With nothing to report the strip itself goes, not just its text.
    EXPECT_EQ(Pane->SecondControl(), nullptr);
}

// Every refused value's reason can be reached from the strip: its last line
// turns to the next three messages, and from the last page back to the first.
TEST_F(DevicePane, TheStripsLastLinePagesThroughEveryFailingValidation)
{
    std::vector<TTestPaneItem*> items;
    InDomain([&] {
        // These items fail from the moment they are added, with no edit needed. Eight of them fill
        // two pages of three and a last one of two.
        for (int i = 1; i <= 8; ++i) {
            auto item = std::make_unique<TTestPaneItem>();
            item->Name.clear();
            items.push_back(Client().AddInstance(std::move(item)));
        }
    });
    ASSERT_EQ(Pane->ValidationMessages().size(), 8u);
    // Kept to compare with later: the pane must go on using this same control while it turns
    // pages, since the click being handled comes from it.
    auto* strip = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
    ASSERT_NE(strip, nullptr);
    // A click reaches the pane as an event instance in the renderer. It names the strip's model
    // and the line, counted from 0.
    const auto click = [&](std::int32_t line) {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpStaticTextClickEvent>(strip->Model(), line));
        });
    };
    // Returns what follows the last separator; the 2 skips its two characters. A text of one line
    // is returned whole.
    const auto lastLine = [&] {
        const std::string text = StripText();
        const auto at = text.rfind("\n\r");
        return at == std::string::npos ? text : text.substr(at + 2);
    };
    std::set<TObject*> seen;
    const auto collect = [&] {
        for (const auto& m : Pane->ShownMessages()) seen.insert(m.Instance);
    };
    // Number of messages shown and the last line of each page. The first leaves 8 - 3 = 5, the
    // second 8 - 6 = 2, and the third shows the final two and offers the first page. The fourth
    // entry repeats the first to prove the turn back.
    const std::vector<std::pair<std::size_t, std::string>> pages = {
        {3, "Ещё 5 из 8 — показать следующие"},
        {3, "Ещё 2 из 8 — показать следующие"},
        {2, "Показаны последние из 8 — показать первые"},
        {3, "Ещё 5 из 8 — показать следующие"}};
    for (std::size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(Pane->SecondControl(), strip) << "the strip is kept while its own click is handled";
        EXPECT_EQ(Pane->ShownMessages().size(), pages[page].first);
        EXPECT_EQ(lastLine(), pages[page].second);
        collect();
        click(static_cast<std::int32_t>(Pane->ShownMessages().size()));
    }
    // Equal sets mean that each of the eight items was reached and that no message pointed at any
    // other object.
    EXPECT_EQ(seen, std::set<TObject*>(items.begin(), items.end()));

    // A page emptied by mending gives way to the last page there is.
    // The last turn above shows the second page.
    ASSERT_EQ(Pane->ShownMessages().front().Instance, Pane->ValidationMessages()[3].Instance);
    // Mends the items with index 3 to 7, which leaves three messages. The page on show began at
    // message 3, now past the end, so the pane has to fall back to the page that begins at 0.
    InDomain([&] {
        for (int i = 3; i < 8; ++i) {
            items[static_cast<std::size_t>(i)]->Name = "Исправлен";
            Client().UpdateInstance(items[static_cast<std::size_t>(i)]);
        }
    });
    ASSERT_EQ(Pane->ValidationMessages().size(), 3u);
    ASSERT_EQ(Pane->ShownMessages().size(), 3u);
    EXPECT_EQ(Pane->ShownMessages().front().Instance, Pane->ValidationMessages().front().Instance);
    // Exactly three messages fit on one page, so there is no paging line.
    EXPECT_EQ(StripText().find("Ещё"), std::string::npos);
}

TEST_F(DevicePane, AMessageWhoseTextChangesIsShownAnew)
{
    TTestPaneItem* item = nullptr;
    InDomain([&] {
        auto owned = std::make_unique<TTestPaneItem>();
        owned->Name.clear();
        item = Client().AddInstance(std::move(owned));
    });
    EXPECT_EQ(StripText(), "Тестовый элемент, Имя: Имя не задано");
    InDomain([&] {
        // This value is refused as well, for another reason. The object and the number of messages
        // stay the same, so a strip refreshed only when the count changes would keep the old text.
        item->Name = "!";
        Client().UpdateInstance(item);
    });
    ASSERT_EQ(Pane->ValidationMessages().size(), 1u);
    // The line begins with the item's name when it has one; with an empty name, as above, it
    // begins with the name of its type.
    EXPECT_EQ(StripText(), "!, Имя: ! — Имя недопустимо");
}

TEST_F(DevicePane, SavingWritesNothingUntilSomethingChanged)
{
    // A new pane has nothing to save, so the call ends without a request to the renderer and
    // without taking the name it was given.
    Pane->Save(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/x.dlc");
    EXPECT_TRUE(Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).empty());
    EXPECT_EQ(Pane->FileName(), "");
}

TEST_F(DevicePane, ARemoteImageNeedsAnAccountAndASerialAndKeepsItsFirstSerial)
{
    // Sets the serial alone. The account is still 0, so the first attempt fails on the account and
    // not on the serial.
    InDomain([&] {
        Device().Serial = "00:0C:18:01:02:03";
        Client().UpdateInstance(&Device());
    });
    const std::string filter = "Удаленная конфигурация (*.DLRC)|*.DLRC";
    try {
        VfcInTransaction(Server, [&] { Pane->Save(filter, "/tmp/a.dlrc"); });
        // Reached when Save did not throw; without it the test would pass with the message never
        // checked.
        FAIL();
    } catch (const Exception& e) {
        // Not only that 0000 is wrong: what a remote image needs it for.
        EXPECT_STREQ(e.what(), "Неправильное значение аккаунта: удалённая конфигурация передаётся панели по её "
                               "аккаунту. Задайте аккаунт панели (не 0000) в системных настройках и сохраните снова.");
    }
    // A refused save must leave the edit marked as unsaved, or the user could close the pane and
    // lose it.
    EXPECT_TRUE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    EXPECT_TRUE(Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).empty());

    InDomain([&] {
        // Now the other way round: a valid account with an empty serial must be refused too.
        Device().Account = 0x0102;
        Device().Serial = "";
        Client().UpdateInstance(&Device());
    });
    EXPECT_THROW(VfcInTransaction(Server, [&] { Pane->Save(filter, "/tmp/a.dlrc"); }), Exception);

    InDomain([&] {
        Device().Serial = "00:0C:18:01:02:03";
        Client().UpdateInstance(&Device());
    });
    VfcInTransaction(Server, [&] { Pane->Save(filter, "/tmp/a.dlrc"); });
    EXPECT_EQ(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified, 0);
    EXPECT_EQ(Pane->FileName(), "/tmp/a.dlrc");
    auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
    // One request in total, so neither of the two refused saves left one behind.
    ASSERT_EQ(saves.size(), 1u);
    auto* save = static_cast<TVfpDialogSaveExecute*>(saves[0]);
    EXPECT_EQ(save->Filename, "/tmp/a.dlrc");
    EXPECT_EQ(save->Mode, TVfpDialogSaveExecute::Overwrite);
    auto remote = TVfhNativeMdRemoteEeprom::CreateFromBytes(save->Data);
    EXPECT_EQ(remote.GetDeviceType(), 85);
    EXPECT_EQ(remote.GetAccount(), 0x0102);
    // The textual serial is stored as six bytes in the same order.
    EXPECT_EQ(remote.GetSerial(), (TVfhNativeMdRemoteEeprom::TSerial{0x00, 0x0C, 0x18, 0x01, 0x02, 0x03}));
    // The image carries the account as well, high byte first, so byte 1 holds the 0x02 of 0x0102.
    EXPECT_EQ(remote.GetImage()[1], 0x02);

    // The second save keeps the first serial and takes the new account.
    InDomain([&] {
        // Both values change, so the assertions below can tell which of them the second save took
        // from the device and which from the first remote image.
        Device().Account = 0x0A0B;
        Device().Serial = "00:0C:18:09:09:09";
        Client().UpdateInstance(&Device());
    });
    VfcInTransaction(Server, [&] { Pane->Save(filter, "/tmp/b.dlrc"); });
    // The store lists its instances in no particular order.
    TVfpDialogSaveExecute* second = nullptr;
    for (TObject* o : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()))
        if (static_cast<TVfpDialogSaveExecute*>(o)->Filename == "/tmp/b.dlrc") second = static_cast<TVfpDialogSaveExecute*>(o);
    ASSERT_NE(second, nullptr);
    auto again = TVfhNativeMdRemoteEeprom::CreateFromBytes(second->Data);
    EXPECT_EQ(again.GetAccount(), 0x0A0B);
    EXPECT_EQ(again.GetSerial(), remote.GetSerial());

    InDomain([&] {
        // The save before this one cleared the modified flag. Without a new change there would be
        // nothing to save, and the unknown filter might never be looked at.
        Device().Account = 1;
        Client().UpdateInstance(&Device());
    });
    try {
        VfcInTransaction(Server, [&] { Pane->Save("Все файлы (*.*)|*.*", "/tmp/c"); });
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Неизвестный формат файла");
    }
}

// The renderer writes a save's file after the pane took its name: a file it
// could not write gives the pane back as it was, unsaved under its old name
// with the save offered, and the next save starts from there.
TEST_F(DevicePane, ASaveTheRendererCouldNotWriteLeavesThePaneUnsavedUnderItsOldName)
{
    const std::string filter = "Удаленная конфигурация (*.DLRC)|*.DLRC";
    InDomain([&] {
        Device().Account = 0x0102;
        Device().Serial = "00:0C:18:01:02:03";
        Client().UpdateInstance(&Device());
    });
    // The name follows the device as soon as the edit's transaction ends, so it can be read before
    // the pump. The modified flag below needs the pump.
    const std::string name = Pane->FileName();
    Pump.PumpOnce();
    ASSERT_TRUE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    // Finds a save request by its file name, or gives null. Null serves as a result too: it shows
    // that the pane has removed a request that was answered.
    auto request = [&](const std::string& file) -> TVfpDialogSaveExecute* {
        for (TObject* o : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()))
            if (static_cast<TVfpDialogSaveExecute*>(o)->Filename == file) return static_cast<TVfpDialogSaveExecute*>(o);
        return nullptr;
    };

    // The name is taken at once, while the save stays pending until the renderer reports how the
    // writing went.
    VfcInTransaction(Server, [&] { Pane->Save(filter, "/nowhere/a.dlrc"); });
    EXPECT_EQ(Pane->FileName(), "/nowhere/a.dlrc");
    EXPECT_TRUE(Pane->SavePending());
    TVfpDialogSaveExecute* failed = request("/nowhere/a.dlrc");
    ASSERT_NE(failed, nullptr);
    // The renderer reports a failure by adding an event that points at the request it could not
    // carry out.
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogSaveFailedEvent>(failed, "папка «/nowhere» не существует"));
    });
    EXPECT_FALSE(Pane->SavePending());
    EXPECT_EQ(Pane->FileName(), name) << "the name the file would have had is given back";
    EXPECT_TRUE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified) << "nothing was kept";
    EXPECT_TRUE(Pane->SaveAction()->GetEnabled()) << "the save is offered again";
    EXPECT_EQ(request("/nowhere/a.dlrc"), nullptr) << "the answered request goes";
    EXPECT_TRUE(Renderer.GetInstances(TVfpDialogSaveFailedEvent::StaticClassInfo()).empty());

    // The remote image the failed save made fixes nothing: the next one
    // takes the serial the device has now.
    InDomain([&] {
        // Differs from the serial in the failed image. Had that image been kept, the next save
        // would repeat the old serial, as a second save does after a successful one.
        Device().Serial = "00:0C:18:09:09:09";
        Client().UpdateInstance(&Device());
    });
    VfcInTransaction(Server, [&] { Pane->Save(filter, "/tmp/b.dlrc"); });
    TVfpDialogSaveExecute* written = request("/tmp/b.dlrc");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(TVfhNativeMdRemoteEeprom::CreateFromBytes(written->Data).GetSerial(),
              (TVfhNativeMdRemoteEeprom::TSerial{0x00, 0x0C, 0x18, 0x09, 0x09, 0x09}));
    // Success has no event of its own: the renderer deletes the request. The pane then stops
    // waiting and keeps the new name and the unmodified state.
    VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(written); });
    EXPECT_FALSE(Pane->SavePending());
    EXPECT_EQ(Pane->FileName(), "/tmp/b.dlrc");
    EXPECT_FALSE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    EXPECT_FALSE(Pane->SaveAction()->GetEnabled());
}

// Adds what is needed to open panes from bytes. The contents come from saving the fixture's own
// pane, so the tests cover writing and reading together.
class DevicePaneOpen : public DevicePane {
protected:
    // Returns the bytes that a save with this filter would write. The device is edited first
    // because a new pane has nothing to save. The request stays in the renderer, and taking the
    // last one is right as long as this is called once per test, because the store keeps no order.
    std::vector<std::uint8_t> SavedBytes(const char* filter, const char* name)
    {
        InDomain([&] {
            Device().Account = 0x00FF;
            Device().Serial = "00:0C:18:01:02:03";
            Client().UpdateInstance(&Device());
        });
        VfcInTransaction(Server, [&] { Pane->Save(filter, name); });
        auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        return static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    }
    // Opens a pane under the fixture's root, in a server transaction. The caller must hand the
    // result to Drop, since TearDown takes care of Pane alone. An exception from OpenByContent
    // passes through to the caller.
    std::unique_ptr<TVfhSoCaDevicePane> Open(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                             bool privateBuild = false)
    {
        auto pane = VfcInTransaction(
            Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), bytes, name, privateBuild); });
        return pane;
    }
    // Turns an attempt to open into text that can be compared: the message of the exception, or a
    // fixed word if a pane did open. That pane is dropped at once, so an unexpected success shows
    // up as a readable mismatch and leaves no pane alive.
    static std::string OpenError(DevicePaneOpen& self, const std::vector<std::uint8_t>& bytes, bool privateBuild)
    {
        try {
            auto pane = self.Open(bytes, "x", privateBuild);
            self.Drop(pane);
        } catch (const Exception& e) {
            return e.what();
        }
        return "opened";
    }
};

TEST_F(DevicePaneOpen, ARemoteImageOpensAsAnUnmodifiedPaneOfItsType)
{
    auto bytes = SavedBytes(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/r.dlrc");
    auto opened = Open(bytes, "/home/u/r.dlrc");
    // What it holds is what the file holds: nothing unsaved, nothing to ask
    // about; "Сохранить шаблон" is offered all the same, for a copy.
    EXPECT_EQ(opened->StateFlags(), TVfhSoCaDevicePane::StateOpenedFromFile);
    EXPECT_TRUE(opened->SaveAction()->GetEnabled());
    EXPECT_EQ(opened->FileName(), "/home/u/r.dlrc");
    EXPECT_EQ(opened->OwnFile(), "/home/u/r.dlrc");
    // The caption shows the last part of the path, while FileName and OwnFile keep all of it.
    EXPECT_EQ(opened->GetCaption(), "Cordane - r.dlrc");
    EXPECT_EQ(opened->Device()->Account, 0x00FF);
    EXPECT_EQ(opened->Device()->Serial, "00:0C:18:01:02:03");
    EXPECT_FALSE(opened->Device()->Default);
    // The pane keeps the remote image it was opened from; one opened from a configuration file has
    // none.
    ASSERT_NE(opened->RemoteImage(), nullptr);
    // The file name no longer follows the device.
    VfcInTransaction(opened->Client(), [&] {
        // For a new pane this edit would rename the file; here the name stays that of the file
        // opened.
        opened->Device()->Account = 7;
        opened->Client().UpdateInstance(opened->Device());
    });
    EXPECT_EQ(opened->FileName(), "/home/u/r.dlrc");
    // A change makes it modified, once compared in the next pass.
    Pump.PumpOnce();
    EXPECT_EQ(opened->StateFlags(), TVfhSoCaDevicePane::StateModified | TVfhSoCaDevicePane::StateOpenedFromFile);
    EXPECT_TRUE(opened->SaveAction()->GetEnabled());
    Drop(opened);
}

TEST_F(DevicePaneOpen, AConfigurationFileOpensUnmodifiedToo)
{
    auto bytes = SavedBytes(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/c.dlc");
    auto opened = Open(bytes, "c.dlc");
    EXPECT_EQ(opened->StateFlags(), TVfhSoCaDevicePane::StateOpenedFromFile);
    EXPECT_FALSE(opened->Device()->Default);
    EXPECT_EQ(opened->RemoteImage(), nullptr);
    // Unchanged, it is saved under another name as it is; then nothing is
    // left to save.
    ASSERT_TRUE(opened->SaveAction()->GetEnabled()) << "Сохранить шаблон";
    // The request made by SavedBytes is still in the renderer. The new one is found by removing
    // all the instances that were there before, as the order of the list says nothing about age.
    const auto before = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
    VfcInTransaction(Server, [&] { opened->Save(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/copy.dlc"); });
    auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
    std::erase_if(saves, [&](TObject* o) { return std::find(before.begin(), before.end(), o) != before.end(); });
    ASSERT_EQ(saves.size(), 1u) << "the copy was not written";
    EXPECT_EQ(static_cast<TVfpDialogSaveExecute*>(saves[0])->Filename, "/tmp/copy.dlc");
    EXPECT_EQ(opened->OwnFile(), "/tmp/copy.dlc");
    EXPECT_FALSE(opened->SaveAction()->GetEnabled());
    // Deleting the request tells the pane that the file was written, so no save is pending when
    // the pane is dropped.
    VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(saves[0]); });
    Drop(opened);
}

TEST_F(DevicePaneOpen, WhatIsNotAKnownFileIsRefused)
{
    auto remote = SavedBytes(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/r.dlrc");
    auto damaged = remote;
    // XOR with a value other than zero is certain to change the byte, whatever it held.
    damaged.back() ^= 0x55;
    std::vector<std::uint8_t> raw(2728, 0);
    std::vector<std::uint8_t> cordaneMap(6882, 0);
    EXPECT_EQ(OpenError(*this, damaged, false), "Неизвестный формат файла");
    EXPECT_EQ(OpenError(*this, {}, false), "Неизвестный формат файла");
    // The same bytes open further down: here it is the private build flag alone that makes the
    // difference.
    EXPECT_EQ(OpenError(*this, cordaneMap, false), "Неизвестный формат файла");
    // Raw maps open in private builds only, by their size.
    EXPECT_EQ(OpenError(*this, raw, true), "Неизвестный формат файла");
    // A raw map has no header to name its type; its size leads to type 85.
    auto opened = Open(cordaneMap, "m.map", true);
    EXPECT_EQ(opened->Device()->Descriptor->GetTypeId(), 85);
    EXPECT_EQ(opened->StateFlags(), TVfhSoCaDevicePane::StateOpenedFromFile);
    EXPECT_EQ(opened->OwnFile(), "") << "a map is no configuration file to keep the configuration in";
    Drop(opened);
    // A map the family refuses leaves nothing behind.
    cordaneMap[2] = 0xEE;
    EXPECT_EQ(OpenError(*this, cordaneMap, true), "Образ не подходит");

    // A remote image of a type without a pane.
    TVfhNativeMdRemoteEeprom other(84, 1, {0, 0x0C, 0x18, 1, 2, 3}, std::vector<std::uint8_t>(2728, 0));
    // The file itself is well formed and is read without error, so the complaint is about the type
    // and not about the format.
    EXPECT_EQ(OpenError(*this, other.SaveToBytes(), false), "Неизвестный тип устройства");
}


// The layout is two nested splitters: the outer one holds the folder tree and the inner one, which
// in turn holds the unit list and the detail pane.
TEST_F(DevicePane, TheLayoutHoldsTheFamilysTreeUnitListAndDetailPane)
{
    TVpsSplitter* folders = Pane->FolderTreeSplitter();
    TVpsSplitter* units = Pane->UnitListSplitter();
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(Pane->FirstControl(), folders);
    EXPECT_EQ(folders->FirstControl(), Pane->FolderTree());
    EXPECT_EQ(folders->SecondControl(), units);
    EXPECT_EQ(units->FirstControl(), Pane->UnitList());
    EXPECT_EQ(units->SecondControl(), Pane->DetailPane());
    for (TVpsSplitter* s : {folders, units}) {
        EXPECT_TRUE(s->Model()->Resizable);
        EXPECT_EQ(s->Model()->Orientation, TVfpSplitter::SideBySide);
        EXPECT_EQ(s->Model()->Alignment, TVfpSplitter::FirstFixed);
    }
    EXPECT_DOUBLE_EQ(folders->Model()->Position, -0.16);
    EXPECT_DOUBLE_EQ(units->Model()->Position, -0.4);
    EXPECT_TRUE(Pane->UnitList()->ViewGroup()->GetHidden());
    EXPECT_TRUE(Pane->DetailPane()->FormManager().AutoClose);
    EXPECT_EQ(Pane->FolderTree()->Nodes().Count(), 2u);
    EXPECT_EQ(Pane->GetFormManager(), &Pane->DetailPane()->FormManager());

    // Closing keeps the positions the user left.
    VfcInTransaction(Renderer, [&] {
        // Moves one splitter to a position that is not its default. The value kept later can then
        // come only from the model, while the untouched splitter must still report -0.4.
        folders->Model()->Position = -0.3337;
        Renderer.UpdateInstance(folders->Model());
    });
    const int saved = SavedSplitterPositions;
    Drop(Pane);
    // Both positions are kept in a single call when the pane is destroyed.
    EXPECT_EQ(SavedSplitterPositions, saved + 1);
    EXPECT_DOUBLE_EQ(SavedFolderTree, -0.3337);
    EXPECT_DOUBLE_EQ(SavedUnitList, -0.4);
}

TEST_F(DevicePane, APositionThatCannotBeKeptDoesNotStopThePaneGoing)
{
    // The failure happens while the pane is being destroyed, where an exception that got out would
    // end the process or leave the pane half gone. The expectation below does not leave the test
    // when it fails, so the flag is reset in any case.
    SaveSplitterPositionsFails = true;
    EXPECT_NO_THROW(Drop(Pane));
    SaveSplitterPositionsFails = false;
    EXPECT_EQ(Pane, nullptr);
    // The transaction around the destruction has to be closed as well, or the rest of the teardown
    // would run inside it.
    EXPECT_EQ(Server.Depth(), 0);
}

TEST_F(DevicePane, TheActionsFollowTheDeviceAndThePaneState)
{
    // Type 85 reads and writes its settings and its log over a serial line.
    EXPECT_NE(Pane->ConnectAction(), nullptr);
    EXPECT_NE(Pane->ReadAction(), nullptr);
    EXPECT_NE(Pane->WriteAction(), nullptr);
    EXPECT_NE(Pane->EventsLogAction(), nullptr);
    EXPECT_NE(Pane->SaveAction(), nullptr);
    // An action that the device type does not support is not created at all, so its accessor gives
    // null and callers have to check for that.
    EXPECT_EQ(Pane->FactorySettingsAction(), nullptr);
    EXPECT_EQ(Pane->SetTimeAction(), nullptr);
    EXPECT_EQ(Pane->RestartAction(), nullptr);
    EXPECT_EQ(Pane->FirmwareAction(), nullptr);
    EXPECT_EQ(Pane->RegisterExpansionsAction(), nullptr);
    EXPECT_EQ(Pane->MemoryMapDownloadAction(), nullptr);
    EXPECT_EQ(Pane->MemoryMapExportAction(), nullptr);

    // Without a connection, connecting is the one thing on offer. Reading, writing and the log
    // need a device, and saving needs a change.
    EXPECT_TRUE(Pane->ConnectAction()->GetEnabled());
    for (TVpsAction* a : std::initializer_list<TVpsAction*>{Pane->ReadAction(), Pane->WriteAction(),
                                                           Pane->EventsLogAction(), Pane->SaveAction()})
        EXPECT_FALSE(a->GetEnabled()) << a->Model()->Group;
    TVfpAction* save = Pane->SaveAction()->Model();
    EXPECT_EQ(save->Group, "Файл");
    EXPECT_EQ(save->Category, "Сохранить");
    EXPECT_EQ(save->Order, 10);
    EXPECT_EQ(Pane->SaveAction()->Control()->Caption, "Сохранить шаблон");
    EXPECT_EQ(Pane->SaveAction()->Dialog()->Filename, "Cordane");
    EXPECT_EQ(Pane->ReadAction()->Model()->Group, "Работа с устройством");
    EXPECT_EQ(Pane->ReadAction()->Control()->Caption, "Вычитать");
    EXPECT_EQ(Pane->EventsLogAction()->Control()->Caption, "Вычитать события");

    // A change enables saving; a failing validation disables it again.
    TTestPaneItem* item = nullptr;
    // Adding an object is a change in itself. The save action follows when the transaction ends,
    // with no pump in between.
    InDomain([&] { item = Client().AddInstance(std::make_unique<TTestPaneItem>()); });
    EXPECT_TRUE(Pane->SaveAction()->GetEnabled());
    InDomain([&] {
        item->Name.clear();
        Client().UpdateInstance(item);
    });
    EXPECT_FALSE(Pane->SaveAction()->GetEnabled());
    InDomain([&] {
        item->Name = "Снова";
        Client().UpdateInstance(item);
    });
    EXPECT_TRUE(Pane->SaveAction()->GetEnabled());

    // The device names the file the save dialog proposes.
    InDomain([&] {
        Device().Account = 255;
        Client().UpdateInstance(&Device());
    });
    // With an account but no serial the name ends after the account.
    EXPECT_EQ(Pane->SaveAction()->Dialog()->Filename, "Cordane-00FF");
}

TEST_F(DevicePane, ChoosingTheSaveDialogsRemoteFilterSavesARemoteImage)
{
    InDomain([&] {
        Device().Account = 5;
        Device().Serial = "00:0C:18:01:02:03";
        Client().UpdateInstance(&Device());
    });
    TVfpDialogFileSave* dialog = Pane->SaveAction()->Dialog();
    TVfpDialogFileFilter* remote = nullptr;
    // Filters point to their dialog and not the other way round, so this one is looked up by the
    // dialog and by its place in the order.
    for (TObject* o : Renderer.GetInstances(TVfpDialogFileFilter::StaticClassInfo())) {
        auto* f = static_cast<TVfpDialogFileFilter*>(o);
        if (f->DialogFile == dialog && f->Order == 1) remote = f;
    }
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->Caption, "Удаленная конфигурация (*.dlrc)|*.dlrc");
    // The renderer answers the dialog with the remote filter chosen.
    VfcInTransaction(Renderer, [&] {
        // The result event carries the chosen filter, and this decides the format. Its pattern is
        // in small letters, while other tests pass *.DLRC in capitals; both lead to a remote
        // image.
        Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(dialog, vfpResultAccepted, remote));
    });
    auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
    ASSERT_EQ(saves.size(), 1u);
    // Reading the bytes back as a remote image proves the format, and the account proves that they
    // came from this device.
    EXPECT_EQ(TVfhNativeMdRemoteEeprom::CreateFromBytes(static_cast<TVfpDialogSaveExecute*>(saves[0])->Data)
                  .GetAccount(),
              5);
    EXPECT_FALSE(Pane->SaveAction()->GetEnabled());
}

TEST_F(DevicePane, AClickOnAStripLineOpensTheFormOfItsObject)
{
    TTestPaneItem* item = nullptr;
    InDomain([&] {
        auto owned = std::make_unique<TTestPaneItem>();
        owned->Name.clear();
        item = Client().AddInstance(std::move(owned));
    });
    auto* strip = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Model()->Text, "Тестовый элемент, Имя: Имя не задано");
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpStaticTextClickEvent>(strip->Model(), 0));
    });
    // The cast relies on the test pane type supplying this form manager, which notes the objects
    // whose forms it was asked for.
    auto& manager = static_cast<TTestFormManager&>(*Pane->GetFormManager());
    ASSERT_EQ(manager.Asked.size(), 1u);
    EXPECT_EQ(manager.Asked[0], item);
}

TEST_F(DevicePane, TheHistoryFormShowsTheStoresEvents)
{
    // This event exists before the form opens, so it tests the first filling of the report. The
    // one added later tests that an open form follows the store.
    InDomain([&] {
        TVfhEventLogEntry entry;
        entry.EventCode = 0x03000001;
        entry.RecordId = 9;
        Device().CreateEvent(&Client(), entry);
    });
    auto* form = VfcInTransaction(Server, [&] {
        // There is no delete for the form: the form manager it is given owns it.
        auto* f = new TVfhSoFormEvents(*Pane->GetFormManager());
        f->Open();
        return f;
    });
    ASSERT_NE(form->Report(), nullptr);
    EXPECT_EQ(form->Report()->Rows()->Count(), 1u);
    ASSERT_NE(form->SaveAsButton(), nullptr);
    // The button saves the very grid that the form shows.
    EXPECT_EQ(form->SaveAsButton()->Control, form->Report()->Model());
    EXPECT_EQ(form->SaveAsButton()->FileName, "Журнал событий");
    EXPECT_EQ(form->GetIcon()->ResourceName, "Vek.Hardware.Presentation.Forms.Events");
    InDomain([&] {
        TVfhEventLogEntry entry;
        entry.EventCode = 0x03000002;
        entry.RecordId = 10;
        Device().CreateEvent(&Client(), entry);
    });
    EXPECT_EQ(form->Report()->Rows()->Count(), 2u);
}

TEST_F(DevicePane, TheGenericFormShowsItsObjectThroughTheStoredLayouts)
{
    TTestPaneItem* item = nullptr;
    InDomain([&] {
        // The ids 501, 502 and 503 tie the stored layouts to the form: the bar, its item and the
        // grid. They must equal the ids given to the form's constructor below.
        TVpsConfigurationExplorerBar* bar = CreateExplorerBarConfiguration(Client(), 501, "", "Элемент");
        CreateExplorerBarItemConfiguration(Client(), 502, false, true, 1, nullptr, nullptr, "", "Основные", bar);
        TVfaGrid* grid = CreateGridConfiguration(Client(), &TTestPaneItem::StaticClassInfo(), nullptr, nullptr, 1, "",
                                                 "Элемент", 503);
        AddGridColumnConfigurationSized(Client(), grid, 100, 0, 0, 0, "$.[Name]");
        item = Client().AddInstance(std::make_unique<TTestPaneItem>());
    });
    // Both modes use the same stored layouts, and the report must be read-only in view mode but
    // not in the editing one.
    for (std::uint8_t mode : {TVpsForm::ModeView, TVpsForm::ModeEditImmediate}) {
        auto* form = VfcInTransaction(Server, [&] {
            auto* f = new TVfhNativeSoForm(*Pane->GetFormManager(), item, mode, 501, 502, 503);
            f->Open();
            return f;
        });
        EXPECT_EQ(form->Content(), form->ExplorerBar());
        ASSERT_NE(form->Report(), nullptr);
        EXPECT_EQ(form->Report()->Rows()->Count(), 1u);
        EXPECT_EQ(form->Report()->Model()->ReadOnly, mode == TVpsForm::ModeView) << int(mode);
        EXPECT_EQ(form->ExplorerBar()->ItemControlByConfigurationId(502)->Child(), form->Report());
        // The form is freed before the next round, so the second mode builds its own form rather
        // than meeting the first.
        VfcInTransaction(Server, [&] { Pane->GetFormManager()->FreeItem(form->ItemLink()); });
    }
}

TEST_F(DevicePane, DestroyingThePaneLeavesNoModelBehind)
{
    // A snapshot of everything presented while one pane is alive. Only objects that appear after
    // this can belong to the second pane.
    const auto before = Renderer.GetInstances(TVfpObject::StaticClassInfo());
    auto second = Make();
    // Makes sure the second pane did create objects; otherwise the search for leftovers would
    // prove nothing.
    EXPECT_GT(Renderer.GetInstances(TVfpObject::StaticClassInfo()).size(), before.size());
    Drop(second);
    // Compares by address and reports each leftover by its class name, which tells more than a
    // difference in counts would.
    for (TObject* o : Renderer.GetInstances(TVfpObject::StaticClassInfo()))
        if (std::find(before.begin(), before.end(), o) == before.end()) ADD_FAILURE() << "left behind: " << o->ClassName();
}

} // namespace
} // namespace Vek::Testing
