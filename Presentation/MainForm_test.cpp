// The workbench's main form on a presentation store: its create-device
// actions over the registered panes, the scanner's devices, panes created and
// opened, the bootloader update's reports and the window title.
#include "Presentation/MainForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Application/IOBootloader.h"
#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/MemorySettings_test.h"
#include "Presentation/So/TestPane_test.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Presentation/So/HostLines_test.h"
#include "Testing/FirmwareFile.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedBootloader.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TempDir.h"
#include "Testing/TestSerialPortSource.h"
#include "Testing/QuietJobs.h"

namespace Vek::Testing {
namespace {

// A creator that makes no pane. The registrations using it also carry a null class, so their types
// show up as actions in the New group without a pane behind them. The tests therefore press only
// the create action of TTestDevicePane::Type, which is registered with a real class.
std::unique_ptr<TVfhSoCaDevicePane> NoPane(TVpsApplication&, std::uint8_t) { return nullptr; }

// Two clients share one storage: the form lives on Server, while the test plays the user and the
// renderer through Renderer. A press or a dialog answer is an event added on the Renderer side,
// and what the form does about it is then read from the form itself or from the instances it
// leaves in the storage.
class MainForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two receivers, two panels (the test family's among them) and a
        // module, registered out of order.
        auto& factory = *TVfhSoDevicePaneFactory::Instance();
        // The factory is one instance for the whole process, so registrations left by anything run
        // earlier would add actions and upset the exact lists and counts expected below.
        factory.Clear();
        factory.RegisterPane(4, TVfhSoCaDevicePane::ClassOf<TTestDevicePane>(), TTestDevicePane::Type, vfhPaneKindPanel);
        factory.RegisterPane(1, {nullptr, &NoPane}, 770, vfhPaneKindModule);
        factory.RegisterPane(1, {nullptr, &NoPane}, 262, vfhPaneKindPanel);
        factory.RegisterPane(2, {nullptr, &NoPane}, 261, vfhPaneKindReceiver);
        factory.RegisterPane(1, {nullptr, &NoPane}, 37, vfhPaneKindReceiver);
        auto source = std::make_unique<TTestSerialPortSource>();
        // The scanner takes ownership of the source on the next line. This raw pointer is kept to
        // plug and unplug lines later, and is good only as long as Scanner lives.
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        // Lets the scanner's start reach the main thread before the test body runs: the pump has
        // to have been woken at least once.
        Pump.PumpUntil([&] { return Pump.WakeUpCount() > 0; });
    }
    void TearDown() override
    {
        // The form goes first because it was given a raw pointer to Scanner. The scanner follows,
        // then the manager instance, and the registrations that the form's actions were built from
        // are cleared last.
        Drop();
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        TVfhSoDevicePaneFactory::Instance()->Clear();
    }

    // Builds the form under test, with the parameters standing for the command line. Each call
    // destroys the form made before, so references to the old form, its actions or its pane are
    // dead afterwards. SavedConfiguration calls this too, so a test takes its own form after that
    // helper or stops using the earlier one.
    TVfhDelmaroMainForm& Make(const std::vector<std::string>& parameters = {})
    {
        // Assigning to Form alone would construct the new form while the old one still stood in
        // the same storage, since make_unique runs before the old pointer is released.
        Drop();
        VfcInTransaction(Server, [&] {
            Form = std::make_unique<TVfhDelmaroMainForm>(Server, parameters, Scanner.get());
        });
        return *Form;
    }
    // Destroys the form inside a server transaction, just as it was built in one. With no form it
    // does nothing, so Make, TearDown and a test may all call it in any order.
    void Drop()
    {
        if (Form) VfcInTransaction(Server, [&] { Form.reset(); });
    }
    // The user presses an action's button, as the renderer reports it.
    void Press(TVpsAction& action)
    {
        // The server client is a reacting one, so the form has handled the press by the time the
        // renderer's transaction returns. That is why tests read form.Pane() or
        // form.ReplaceQuestion() straight after a press without pumping.
        VfcInTransaction(Renderer, [&] { Renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(action.Model())); });
    }
    // Finds the first create action for a device type, in the order of the New group. When several
    // ports hold devices of one type there are several such actions, and this gives the earliest.
    // It throws rather than returning null, so a missing registration ends the test with a clear
    // message.
    TVfhDelmaroMainForm::TActionCreateDevice& ActionOf(std::uint16_t type)
    {
        for (auto& a : Form->CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == type) return *a;
        throw Exception("no action for the type");
    }
    // Returns the port's number, the same one that an action's Port() shows once a device has been
    // reported on that port.
    std::uint32_t Plug(const std::string& name) { return PlugHostLine(Pump, *Source, *Scanner, name); }
    void Unplug(const std::string& name, std::uint32_t port)
    {
        UnplugHostLine(Pump, *Source, *Scanner, name, port);
    }
    // Collects the instances of one model class as the renderer sees them. The list is a snapshot
    // of raw pointers owned by the storage: after a request is deleted or a pane is closed, call
    // it again instead of reusing an old result.
    template <class T>
    std::vector<T*> Models()
    {
        std::vector<T*> out;
        for (TObject* o : Renderer.GetInstances(T::StaticClassInfo())) out.push_back(static_cast<T*>(o));
        return out;
    }
    // A remote configuration image of the test family (its account travels
    // in the image), saved by a pane of its own.
    std::string SavedConfiguration()
    {
        // Drops whatever form the test had and leaves this one open when the helper returns. The
        // next Make or TearDown removes it.
        auto& form = Make();
        Press(ActionOf(TTestDevicePane::Type));
        TVfhSoCaDevicePane& pane = *form.Pane();
        // The account 42 is what later tests look for to tell that this configuration, and not
        // another, was opened.
        VfcInTransaction(pane.Client(), [&] {
            pane.Device()->Account = 42;
            pane.Device()->Serial = "00:0C:18:01:02:03";
            pane.Client().UpdateInstance(pane.Device());
        });
        const std::string file = (Lines.Path() / "saved.dlrc").string();
        // Saving does not write the file. The pane leaves a TVfpDialogSaveExecute holding the
        // bytes, and writing them is the renderer's part, which the lines below play.
        VfcInTransaction(Server, [&] { pane.Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, file); });
        auto saves = Models<TVfpDialogSaveExecute>();
        // A gtest ASSERT returns from the function without a value, which a function returning a
        // string cannot do. Hence an EXPECT here and a separate check for emptiness before the
        // first element is used.
        EXPECT_EQ(saves.size(), 1u);
        if (!saves.empty()) {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(saves[0]->Data.data()), saves[0]->Data.size());
            // Deleting the request is how the renderer reports that the file has been written.
            // Left in place, the save would still count as pending.
            VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(saves[0]); });
        }
        return file;
    }

    // Members are destroyed in reverse order, so the storage is declared first to outlive both of
    // its clients, and the form last to go before everything it uses.
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient Renderer{Presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};
    TMainThreadPump Pump;
    TempDir Lines;
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroMainForm> Form;
};

// Checks the static title builder alone, without a form. The other tests then use TitleText to
// compute the captions they expect, so this is the place where the wording itself is pinned.
TEST(MainFormTitle, NamesTheProgramTheConfigurationAndTheVersion)
{
    TVfcModuleVersionInfo release;
    release.HasVersion = true;
    // Only the first two numbers and the last reach the title: {3, 130, 0, 5870} is shown as
    // "3.130 (Build 5870)", and the 0 does not appear.
    release.ProductVersion = {3, 130, 0, 5870};
    TVfcModuleVersionInfo privateBuild = release;
    // With this flag the title drops the 3.130 and keeps only the build number 5870, inside the
    // words for an internal build.
    privateBuild.FileFlags = 0x08;
    // Left at its defaults, with HasVersion not set here. The titles expected for it end after the
    // name, with no version part.
    const TVfcModuleVersionInfo none;
    struct TCase {
        std::string Caption;
        const TVfcModuleVersionInfo* Version;
        bool Modified;
        std::string Expected;
    };
    // An empty caption is replaced by a general word for equipment. The asterisk belongs to the
    // configuration's name and so stands before the version: "c.dlc* 3.130", not after the build
    // number.
    const TCase cases[] = {
        {"", &release, false, "Конфигуратор оборудования 3.130 (Build 5870)"},
        {"Cordane - c.dlc", &release, false, "Конфигуратор Cordane - c.dlc 3.130 (Build 5870)"},
        {"", &privateBuild, false, "Конфигуратор оборудования (Сборка для внутреннего использования 5870)"},
        {"", &none, false, "Конфигуратор оборудования"},
        // Unsaved changes mark the configuration's name; no configuration, no mark.
        {"Cordane - c.dlc", &release, true, "Конфигуратор Cordane - c.dlc* 3.130 (Build 5870)"},
        {"Cordane", &none, true, "Конфигуратор Cordane*"},
        {"", &none, true, "Конфигуратор оборудования"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TVfhDelmaroMainForm::TitleText(c.Caption, *c.Version, c.Modified), c.Expected);
}

TEST_F(MainForm, TheNewGroupListsTheRegistrationsByKindWithSeparators)
{
    TVfhDelmaroMainForm& form = Make();
    struct TSeen {
        std::uint16_t Type;
        std::uint8_t Order;
        bool Separated;
        std::string Caption, Hint;
        // The defaulted comparison covers all five fields, so the whole group is compared as one
        // vector and a wrong order fails as surely as a wrong caption.
        bool operator==(const TSeen&) const = default;
    };
    std::vector<TSeen> seen;
    for (auto& a : form.CreateActions()) {
        EXPECT_EQ(a->Model()->Category, "Новый");
        EXPECT_EQ(a->Model()->Group, "Файл");
        seen.push_back({a->Descriptor().Descriptor->GetTypeId(), a->Model()->Order, a->Button()->Separated,
                        a->Button()->Caption, a->Button()->Hint});
    }
    // The actions are sorted by kind first (receivers, panels, modules) and within a kind by the
    // number given at registration. Type 85 was registered first but with number 4 among the
    // panels, so it comes after 262, which has number 1. Order then counts on through all kinds
    // from 0 to 4, and Separated is set on the first action of each kind except the very first:
    // 262 and 770.
    const std::vector<TSeen> expected = {
        {37, 0, false, "Carvex", "Начать конфигурирование Carvex"},
        {261, 1, false, "Vossic", "Начать конфигурирование Vossic"},
        {262, 2, true, "Wendal", "Начать конфигурирование Wendal"},
        {85, 3, false, "Cordane", "Начать конфигурирование Cordane"},
        {770, 4, true, "Tormel", "Начать конфигурирование Tormel"},
    };
    EXPECT_EQ(seen, expected);
    ASSERT_NE(form.OpenAction(), nullptr);
    EXPECT_EQ(form.OpenAction()->Control()->Caption, "Открыть");
    EXPECT_NE(form.BootloaderAction(), nullptr) << "started without a file";
    EXPECT_EQ(form.Form()->Caption,
              TVfhDelmaroMainForm::TitleText("", TVfcModuleInfo::Instance().VersionInfo()));
    EXPECT_EQ(form.Pane(), nullptr);
    EXPECT_FALSE(form.Modified());
    // The lookups that follow the registrations' order.
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindPanelByMemorySize(2728, entry));
    EXPECT_EQ(entry.Descriptor->GetTypeId(), 262);
}

TEST_F(MainForm, ADeviceOnAPortTurnsItsActionIntoAConnectActionUntilTheLastOneGoes)
{
    TVfhDelmaroMainForm& form = Make();
    const std::uint32_t a = Plug("first");
    const std::uint32_t b = Plug("second");
    // The reference is held through the whole test on purpose: the action for the first device
    // must stay the same object while a second one comes and goes beside it, and must outlast its
    // own port too.
    TVfhDelmaroMainForm::TActionCreateDevice& action = ActionOf(85);
    auto& registry = TVfhMcSerialPortRegistry::Instance();

    // Reports the device directly in place of a probe's answer. The action picks up the port only
    // when the main thread runs, so the next line pumps instead of checking at once.
    Scanner->DeviceFound(static_cast<std::uint8_t>(a), GetDeviceDescriptor(85));
    ASSERT_TRUE(Pump.PumpUntil([&] { return action.Port() == a; }));
    EXPECT_EQ(action.Button()->Caption, "Cordane (" + registry.DisplayName(a) + ")");
    EXPECT_EQ(action.Button()->Hint, "Установить соединение с устройством Cordane");
    // A second panel of the type gets an action of its own; the first keeps its line.
    Scanner->DeviceFound(static_cast<std::uint8_t>(b), GetDeviceDescriptor(85));
    // Gathers the ports of the type's actions in list order, so comparing with {a, b} checks both
    // how many there are and that the newer device is placed after the older.
    auto ports = [&] {
        std::vector<std::uint32_t> found;
        for (auto& offered : form.CreateActions())
            if (offered->Descriptor().Descriptor->GetTypeId() == 85) found.push_back(offered->Port());
        return found;
    };
    ASSERT_TRUE(Pump.PumpUntil([&] { return ports() == std::vector<std::uint32_t>{a, b}; }));
    EXPECT_EQ(action.Port(), a);

    // The second line goes, and its action with it.
    Unplug("second", b);
    EXPECT_EQ(ports(), std::vector<std::uint32_t>{a});
    EXPECT_EQ(action.Port(), a);
    EXPECT_EQ(action.Button()->Caption, "Cordane (" + registry.DisplayName(a) + ")");
    Unplug("first", a);
    // Losing the last port does not remove the action. It returns to port 0, which stands for no
    // port, and to the caption and hint for starting a new configuration.
    EXPECT_EQ(action.Port(), 0);
    EXPECT_EQ(action.Button()->Caption, "Cordane");
    EXPECT_EQ(action.Button()->Hint, "Начать конфигурирование Cordane");
    EXPECT_EQ(ActionOf(262).Port(), 0) << "other types are left alone";
    (void)form;
}

// Feeds the pane the notifications a device job would send, with no device and a null sender, and
// follows what the form makes of them.
TEST_F(MainForm, ACreatedPaneReplacesTheOpenOneAndIsNotModified)
{
    TVfhDelmaroMainForm& form = Make();
    Press(ActionOf(TTestDevicePane::Type));
    TVfhSoCaDevicePane* first = form.Pane();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(form.BootloaderAction(), nullptr) << "the bootloader update goes with the first pane";
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.Form()->Caption, TVfhDelmaroMainForm::TitleText("Cordane", TVfcModuleInfo::Instance().VersionInfo()));

    // A read through the device marks the configuration modified, and the
    // form hears it.
    std::vector<std::uint8_t> image(TTestDevicePane::ImageSize, 0);
    image[1] = 7;
    TVfhCaDeviceIONotifyValue value;
    // One value serves all four notifications. Number changes its meaning with the kind of
    // notification: 40 is a percentage under vfhNotifyProgress, while under vfhNotifyFinished it
    // holds the job's result.
    value.Image = image;
    first->ControllerEvent(nullptr, vfhNotifyImage, value);
    first->ControllerEvent(nullptr, vfhNotifyStarted, value);
    value.Number = 40;
    first->ControllerEvent(nullptr, vfhNotifyProgress, value);
    ASSERT_NE(form.ProgressItem(), nullptr) << "a job with progress shows it";
    EXPECT_EQ(form.ProgressItem()->Value.ToInteger(), 40);
    EXPECT_TRUE(form.ProgressItem()->RightSnap);
    value.Number = vfhTaskSucceeded;
    // The end of the job does three things at once: the progress item goes, the status text gives
    // the outcome, and the form's title takes the mark of unsaved changes.
    first->ControllerEvent(nullptr, vfhNotifyFinished, value);
    EXPECT_TRUE(form.Modified());
    EXPECT_EQ(form.Form()->Caption,
              TVfhDelmaroMainForm::TitleText(first->GetCaption(), TVfcModuleInfo::Instance().VersionInfo(), true));
    EXPECT_EQ(form.ProgressItem(), nullptr) << "no job, no progress";
    ASSERT_NE(form.StatusTextItem(), nullptr);
    EXPECT_EQ(form.StatusTextItem()->Value.ToText(vfcTextDisplay), "Команда выполнена");
}

// Adds the dialog side: answering a question or a file dialog as the renderer would, and opening a
// pane that already has unsaved changes.
class MainFormReplace : public MainForm {
protected:
    // The renderer's answer to a dialog.
    void Answer(TVfpDialog* dialog, std::uint8_t result, TVfpDialogFileFilter* filter = nullptr)
    {
        VfcInTransaction(Renderer,
                         [&] { Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(dialog, result, filter)); });
        // The condition is never true, so this simply runs the main thread for 50 ms. Many answers
        // are expected to change nothing, which leaves no event to wait for; the time gives an
        // unwanted change its chance to happen. The same idiom recurs in the tests below.
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    // Opens a new pane and edits it. The form must have no unsaved changes when this is called, or
    // the press would bring up the question and form.Pane() would still be the old pane. The
    // pointer returned is dead once the pane is replaced.
    TVfhSoCaDevicePane* ModifiedPane(TVfhDelmaroMainForm& form, std::uint16_t account)
    {
        Press(ActionOf(TTestDevicePane::Type));
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        TVfhSoCaDevicePane* pane = form.Pane();
        VfcInTransaction(pane->Client(), [&] {
            pane->Device()->Account = account;
            pane->Device()->Serial = "00:0C:18:01:02:03";
            pane->Client().UpdateInstance(pane->Device());
        });
        // The edit alone has to reach the form: no job has run and nothing was reported by a
        // device.
        EXPECT_TRUE(form.Modified());
        return pane;
    }
};

// Goes through every answer in turn on one pane: cancel, yes with the save dialog cancelled, yes
// with a failed write, yes with a successful write, and finally no. The first three must leave the
// same pane open and modified, so each stage starts from the state the one before it left.
TEST_F(MainFormReplace, AModifiedConfigurationIsReplacedOnlyWhenTheUserSaysSo)
{
    TVfhDelmaroMainForm& form = Make();
    TVfhSoCaDevicePane* pane = ModifiedPane(form, 5);

    // Cancel keeps it.
    Press(ActionOf(TTestDevicePane::Type));
    ASSERT_NE(form.ReplaceQuestion(), nullptr);
    TVfpDialogConfirmation* question = form.ReplaceQuestion()->Model();
    EXPECT_EQ(question->Message, "Конфигурация не сохранена.\n\rСохранить изменения?");
    EXPECT_EQ(question->Buttons, vfpButtonsYesNoCancel);
    EXPECT_EQ(form.Pane(), pane) << "nothing goes before the answer";
    Answer(question, vfpResultCancelled);
    EXPECT_EQ(form.Pane(), pane);
    EXPECT_TRUE(form.Modified());

    // Saving first, with the save dialog cancelled, keeps it as well.
    Press(ActionOf(TTestDevicePane::Type));
    Answer(form.ReplaceQuestion()->Model(), vfpResultYes);
    // The save dialog belongs to the pane's own save action and stays the same object through the
    // repeated attempts below, so the pointer is reused until the pane is replaced.
    TVfpDialogFileSave* save = pane->SaveAction()->Dialog();
    Answer(save, vfpResultCancelled);
    EXPECT_EQ(form.Pane(), pane);
    EXPECT_TRUE(form.Modified());

    // Saved where the file cannot be written (the renderer says why), it
    // stays, unsaved.
    TVfpDialogFileFilter* configuration = nullptr;
    // Filters are instances of their own that point back to their dialog, and the open dialog may
    // have some too. Both the dialog and the order are compared to find this dialog's first
    // format, which an accepted answer has to name.
    for (auto* f : Models<TVfpDialogFileFilter>())
        if (f->DialogFile == save && f->Order == 0) configuration = f;
    ASSERT_NE(configuration, nullptr);
    Press(ActionOf(TTestDevicePane::Type));
    Answer(form.ReplaceQuestion()->Model(), vfpResultYes);
    Answer(save, vfpResultAccepted, configuration);
    ASSERT_EQ(Models<TVfpDialogSaveExecute>().size(), 1u) << "the configuration went to be saved";
    TVfpDialogSaveExecute* request = Models<TVfpDialogSaveExecute>()[0];
    EXPECT_EQ(form.Pane(), pane) << "nothing goes before the file is written";
    // A failed write is reported by an event that names the request. The renderer does not delete
    // the request in this case; the server side does, as the check for an empty list below shows.
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogSaveFailedEvent>(request, "папка «/nowhere» не существует"));
    });
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(form.Pane(), pane);
    EXPECT_TRUE(form.Modified());
    EXPECT_TRUE(Models<TVfpDialogSaveExecute>().empty());

    // Saved, it is replaced once the file is written.
    Press(ActionOf(TTestDevicePane::Type));
    Answer(form.ReplaceQuestion()->Model(), vfpResultYes);
    Answer(save, vfpResultAccepted, configuration);
    ASSERT_EQ(Models<TVfpDialogSaveExecute>().size(), 1u) << "the configuration went to be saved";
    // A new attempt makes a new request. The previous one was removed after the failure, so its
    // pointer must not be used again.
    request = Models<TVfpDialogSaveExecute>()[0];
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(form.Pane(), pane) << "nothing goes before the file is written";
    // Here the renderer deletes the request itself, and that reports success. Only now may the
    // form go on with the replacement it had put off.
    VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(request); });
    // From here on the old pane is gone: its address serves for comparison only and must not be
    // followed.
    ASSERT_TRUE(Pump.PumpUntil([&] { return form.Pane() != pane; }));
    EXPECT_FALSE(form.Modified());

    // Not saving replaces it; the title's mark of unsaved changes comes
    // with the change and goes with the configuration.
    const auto& version = TVfcModuleInfo::Instance().VersionInfo();
    EXPECT_EQ(form.Form()->Caption, TVfhDelmaroMainForm::TitleText("Cordane", version));
    pane = ModifiedPane(form, 6);
    EXPECT_EQ(form.Form()->Caption, TVfhDelmaroMainForm::TitleText(pane->GetCaption(), version, true));
    Press(ActionOf(TTestDevicePane::Type));
    Answer(form.ReplaceQuestion()->Model(), vfpResultNo);
    ASSERT_TRUE(Pump.PumpUntil([&] { return form.Pane() != pane; }));
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.Form()->Caption, TVfhDelmaroMainForm::TitleText("Cordane", version));
}

// A configuration that cannot be saved (it holds a failing value) is not
// offered a save that must fail: the question says why, and its default
// keeps the configuration; "OK" goes on without it. Mended, the usual
// question comes back.
TEST_F(MainFormReplace, AConfigurationThatCannotBeSavedIsNotOfferedASave)
{
    TVfhDelmaroMainForm& form = Make();
    TVfhSoCaDevicePane* pane = ModifiedPane(form, 5);
    TTestPaneItem* item = nullptr;
    // The first call adds the item and later ones rename it. The item belongs to the pane's client
    // and goes with the pane, so this must not be called after the pane has been replaced.
    const auto name = [&](const char* text) {
        VfcInTransaction(pane->Client(), [&] {
            if (!item) item = pane->Client().AddInstance(std::make_unique<TTestPaneItem>());
            item->Name = text;
            pane->Client().UpdateInstance(item);
        });
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    };
    name("");
    // Both checks are preconditions. Unless the client is really in the invalid state and saving
    // is disabled, the press below would bring up the usual question and the rest would test the
    // wrong case.
    ASSERT_EQ(pane->Client().State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    ASSERT_FALSE(pane->SaveAction()->GetEnabled());

    Press(ActionOf(TTestDevicePane::Type));
    ASSERT_NE(form.ReplaceQuestion(), nullptr);
    TVfpDialogConfirmation* question = form.ReplaceQuestion()->Model();
    EXPECT_EQ(question->Message,
              "Конфигурация не сохранена.\n\rКонфигурация содержит ошибки и не может быть сохранена. Исправьте их "
              "или откажитесь от сохранения.\n\rПродолжить без сохранения?");
    EXPECT_EQ(question->Buttons, vfpButtonsOkCancel);
    // With Cancel as the default, a hasty Enter keeps the configuration. In the usual question the
    // default is Yes, which does not lose it either, since it saves first.
    EXPECT_EQ(question->DefaultButton, vfpDefaultCancel);
    Answer(question, vfpResultCancelled);
    EXPECT_EQ(form.Pane(), pane);
    EXPECT_EQ(form.ErrorBox(), nullptr) << "no second box";
    EXPECT_TRUE(form.Modified());

    // Mended, it can be saved: the usual question, saving by default.
    name("Исправлен");
    Press(ActionOf(TTestDevicePane::Type));
    // The question is fetched again after each press, because its text, buttons and default depend
    // on whether the configuration can be saved at that moment.
    question = form.ReplaceQuestion()->Model();
    EXPECT_EQ(question->Message, TVfhDelmaroMainForm::ReplaceQuestionText);
    EXPECT_EQ(question->Buttons, vfpButtonsYesNoCancel);
    EXPECT_EQ(question->DefaultButton, vfpDefaultYes);
    Answer(question, vfpResultCancelled);
    EXPECT_EQ(form.Pane(), pane);

    // Failing again, "OK" drops it.
    name("");
    Press(ActionOf(TTestDevicePane::Type));
    question = form.ReplaceQuestion()->Model();
    EXPECT_EQ(question->Buttons, vfpButtonsOkCancel);
    // For this question vfpResultAccepted means going on without saving. The usual question
    // expresses the same choice as vfpResultNo.
    Answer(question, vfpResultAccepted);
    ASSERT_TRUE(Pump.PumpUntil([&] { return form.Pane() != pane; }));
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.ErrorBox(), nullptr);
}

// A new configuration's save dialog starts in the folder the last
// configuration was saved to, before any save in the one the last file was
// opened from; a save the renderer could not write remembers nothing, and a
// remembered folder that is gone leaves the dialog the bare name.
TEST_F(MainFormReplace, TheSaveDialogStartsWhereTheLastSaveWent)
{
    TMemorySettings::Texts().clear();
    VfhSetSettingsOpener(&TMemorySettings::Open);
    // The settings opener is set for the whole process. A destructor puts it back even when an
    // ASSERT leaves the test early, so later tests do not read these in-memory settings.
    struct TSettingsBack {
        ~TSettingsBack()
        {
            VfhSetSettingsOpener(nullptr);
            TMemorySettings::Texts().clear();
        }
    } settingsBack;
    const std::filesystem::path opened = Lines / "открытые";
    const std::filesystem::path saved = Lines / "сохранённые";
    std::filesystem::create_directories(opened);
    std::filesystem::create_directories(saved);
    // Stored before the form is made, as if a file had been opened from this folder in an earlier
    // run. No save folder is stored yet.
    SaveOpenFolder(opened.string());

    TVfhDelmaroMainForm& form = Make();
    // Opens a new configuration and waits until the pane is a different one. This works only while
    // the open configuration has no unsaved changes; otherwise the press would ask first and the
    // wait would fail.
    const auto fresh = [&] {
        TVfhSoCaDevicePane* before = form.Pane();
        Press(ActionOf(TTestDevicePane::Type));
        EXPECT_TRUE(Pump.PumpUntil([&] { return form.Pane() && form.Pane() != before; }));
        return form.Pane();
    };
    const auto offered = [&] { return form.Pane()->SaveAction()->Dialog()->Filename; };
    TVfhSoCaDevicePane* pane = fresh();
    ASSERT_NE(pane, nullptr);
    // The bare name offered for a new configuration, without the folder. It is kept because later
    // new configurations of the same type are expected to be offered the same name under other
    // folders.
    const std::string name = std::filesystem::path(offered()).filename().string();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(offered(), (opened / name).string()) << "no save yet: where the last file was opened";
    // Edited: only a configuration holding something of the user's is saved.
    VfcInTransaction(pane->Client(), [&] {
        pane->Device()->Account = 5;
        pane->Client().UpdateInstance(pane->Device());
    });
    ASSERT_TRUE(form.Modified());
    // The edit may change the file name offered, so only the folder is compared here.
    EXPECT_EQ(std::filesystem::path(offered()).parent_path(), opened) << "a new name keeps the folder";

    // The user picks another folder in the dialog; the renderer fails to
    // write there, then writes.
    TVfpDialogFileSave* save = pane->SaveAction()->Dialog();
    TVfpDialogFileFilter* configuration = nullptr;
    for (auto* f : Models<TVfpDialogFileFilter>())
        if (f->DialogFile == save && f->Order == 0) configuration = f;
    ASSERT_NE(configuration, nullptr);
    // Plays one save up to the point where the renderer would write the file, and returns the
    // request still waiting, or null if there is none. The caller decides whether that write fails
    // or succeeds.
    const auto saveTo = [&](const std::filesystem::path& file) {
        Press(*pane->SaveAction());
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        VfcInTransaction(Renderer, [&] {
            // The chosen path has to be in the dialog before the answer is sent, since the
            // accepted answer names only the dialog and the filter and the path is taken from the
            // dialog.
            save->Filename = file.string();
            Renderer.UpdateInstance(save);
        });
        Answer(save, vfpResultAccepted, configuration);
        const auto requests = Models<TVfpDialogSaveExecute>();
        EXPECT_EQ(requests.size(), 1u) << "the configuration went to be saved";
        return requests.empty() ? nullptr : requests[0];
    };
    TVfpDialogSaveExecute* request = saveTo(saved / "склад.dlc");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Filename, (saved / "склад.dlc").string());
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogSaveFailedEvent>(request, "нет места на диске"));
    });
    Pump.PumpUntil([&] { return Models<TVfpDialogSaveExecute>().empty(); });
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(LoadSaveFolder(), "") << "a failed save remembers no folder";

    request = saveTo(saved / "склад.dlc");
    ASSERT_NE(request, nullptr);
    VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(request); });
    // Deleting the request is not the end of it: the pane must also have noticed the success and
    // taken the file as its own before the remembered folder can be checked.
    ASSERT_TRUE(Pump.PumpUntil([&] { return !pane->SavePending() && pane->FileChosen(); }));
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(LoadSaveFolder(), saved.string());

    // The next new configuration is offered the folder saved to, not the
    // one opened from.
    fresh();
    EXPECT_EQ(offered(), (saved / name).string());

    // A remembered folder removed since: the name alone.
    std::filesystem::remove_all(saved);
    fresh();
    EXPECT_EQ(offered(), name);
}

TEST_F(MainFormReplace, AFileOpenedOverAModifiedConfigurationWaitsForTheAnswer)
{
    // Must come before Make, because the helper builds a form of its own and the next Make
    // destroys it.
    const std::string file = SavedConfiguration();
    TVfhDelmaroMainForm& form = Make();
    TVfhSoCaDevicePane* pane = ModifiedPane(form, 9);
    TVfpDialogFileOpen* dialog = form.OpenAction()->Dialog();
    VfcInTransaction(Renderer, [&] {
        // The name is set before the result event is made, since the event takes the file's
        // contents from the dialog's Filename as it is constructed.
        dialog->Filename = file;
        Renderer.UpdateInstance(dialog);
        Renderer.AddInstance(std::make_unique<TVfpDialogOpenFileResultEvent>(dialog, vfpResultAccepted, nullptr));
    });
    ASSERT_NE(form.ReplaceQuestion(), nullptr);
    EXPECT_EQ(form.Pane(), pane);
    Answer(form.ReplaceQuestion()->Model(), vfpResultNo);
    ASSERT_TRUE(Pump.PumpUntil([&] { return form.Pane() != pane; }));
    // 42 comes from the saved file, whereas the replaced configuration had 9, so this shows that
    // the file really was opened and not just a new pane.
    EXPECT_EQ(form.Pane()->Device()->Account, 42);
    EXPECT_FALSE(form.Modified());
}

TEST_F(MainFormReplace, NothingIsReplacedWhileADeviceJobRuns)
{
    TVfhDelmaroMainForm& form = Make();
    Press(ActionOf(TTestDevicePane::Type));
    TVfhSoCaDevicePane* pane = form.Pane();
    TVfhCaDeviceIONotifyValue value;
    // The pane is told that a job has started, with no job behind it. Opening a file or creating a
    // pane in the middle of a job would take away the pane the job reports to, so the actions stay
    // disabled until the finished notification.
    pane->ControllerEvent(nullptr, vfhNotifyStarted, value);
    EXPECT_FALSE(form.OpenAction()->GetEnabled());
    for (auto& action : form.CreateActions()) EXPECT_FALSE(action->GetEnabled());
    value.Number = vfhTaskSucceeded;
    pane->ControllerEvent(nullptr, vfhNotifyFinished, value);
    EXPECT_TRUE(form.OpenAction()->GetEnabled());
    for (auto& action : form.CreateActions()) EXPECT_TRUE(action->GetEnabled());
}

TEST_F(MainForm, AFileThatFitsNoFormatKeepsTheOpenPane)
{
    TVfhDelmaroMainForm& form = Make();
    Press(ActionOf(TTestDevicePane::Type));
    TVfhSoCaDevicePane* pane = form.Pane();
    const std::string title = form.Form()->Caption;
    const TVfcByteDynArray junk = {1, 2, 3, 4, 5};
    // The message is part of what is checked, so the exception is caught by hand. It also has to
    // come out through the transaction to the caller, and leave the pane and the title as they
    // were.
    try {
        VfcInTransaction(Server, [&] { form.OpenFile("/tmp/junk.dlc", junk); });
        ADD_FAILURE() << "a junk file opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Неизвестный формат файла\n/tmp/junk.dlc");
    }
    EXPECT_EQ(form.Pane(), pane);
    EXPECT_EQ(form.Form()->Caption, title);
}

// Refused on the start page, a file leaves the bootloader update offered
// and working; the file opened next takes it away.
TEST_F(MainForm, AFileRefusedOnTheStartPageKeepsTheBootloaderUpdate)
{
    const std::string file = SavedConfiguration();
    TVfcByteDynArray bytes;
    // Read before the form is made. OpenFile takes the path and the contents separately, so the
    // reading and the opening can be tested apart.
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    TVfhDelmaroMainForm& form = Make();
    ASSERT_NE(form.BootloaderAction(), nullptr);
    const TVfcByteDynArray junk = {1, 2, 3, 4, 5};
    EXPECT_THROW(VfcInTransaction(Server, [&] { form.OpenFile("/tmp/junk.dlc", junk); }), Exception);
    EXPECT_EQ(form.Pane(), nullptr);
    ASSERT_NE(form.BootloaderAction(), nullptr) << "the refused file took the bootloader update";
    EXPECT_TRUE(form.BootloaderAction()->GetEnabled());

    VfcInTransaction(Server, [&] { form.OpenFile(file, bytes); });
    ASSERT_NE(form.Pane(), nullptr);
    EXPECT_EQ(form.BootloaderAction(), nullptr);
}

// What the process has read from files and pipes so far.
std::uint64_t BytesReadByTheProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// A file that cannot be read says why in the user's words and names the
// file; one too large for any configuration is refused before it is read,
// on the command line's road and on the open dialog's alike.
TEST_F(MainForm, OpenRefusalsNameTheFileAndAFileOverTheCapIsNeverRead)
{
    TVfhDelmaroMainForm& form = Make();
    const std::string missing = (Lines.Path() / "missing.dlc").string();
    TVfcByteDynArray bytes;
    try {
        TVfhDelmaroMainForm::ReadWholeFile(missing, bytes);
        ADD_FAILURE() << "a missing file was read";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "Невозможно открыть файл \"" + missing + "\".\nФайл не найден.");
    }

    const std::string huge = (Lines.Path() / "huge.dlc").string();
    {
        std::ofstream out(huge, std::ios::binary);
        // Seeking past the end and writing one byte gives a file of 104857601 bytes (100 << 20,
        // plus one) almost at once; on file systems with holes it takes up hardly any disk. The
        // block closes the stream so that the size is in place before the checks.
        out.seekp(100 << 20);
        out.put('\0');
    }
    // Taken after the file is written and used again after the dialog's part, so a single
    // difference covers both roads.
    const std::uint64_t before = BytesReadByTheProcess();
    try {
        TVfhDelmaroMainForm::ReadWholeFile(huge, bytes);
        ADD_FAILURE() << "a file of 100 MB was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Неизвестный формат файла\n" + huge);
    }
    EXPECT_TRUE(bytes.empty());

    TVfpDialogFileOpen* dialog = form.OpenAction()->Dialog();
    EXPECT_EQ(static_cast<std::uint32_t>(dialog->MaxSize), TVfhDelmaroMainForm::MaxOpenFileSize);
    dialog->Filename = huge;
    // Constructing the event is what checks the size and reads the file, so it is made here as a
    // local and never added to the storage.
    TVfpDialogOpenFileResultEvent chosen(dialog, vfpResultAccepted, nullptr);
    EXPECT_TRUE(chosen.Oversized);
    EXPECT_TRUE(chosen.Data.empty());
    // The allowance is 1048576 bytes, about a hundredth of the file. It leaves room for unrelated
    // reads, such as the counter's own, but not for the file's contents.
    EXPECT_LT(BytesReadByTheProcess() - before, std::uint64_t(1) << 20) << "read before the size was checked";

    // A file under the cap is read whole.
    const std::string saved = SavedConfiguration();
    TVfhDelmaroMainForm::ReadWholeFile(saved, bytes);
    EXPECT_FALSE(bytes.empty());
}

TEST_F(MainForm, AFileNamedAtStartIsOpenAtOnceAndTheBootloaderIsNotOffered)
{
    const std::string file = SavedConfiguration();
    TVfhDelmaroMainForm& form = Make({file});
    ASSERT_NE(form.Pane(), nullptr);
    EXPECT_EQ(form.BootloaderAction(), nullptr);
    EXPECT_EQ(form.Pane()->Device()->Account, 42);
    EXPECT_FALSE(form.Modified()) << "an opened, unchanged configuration is not modified";
    EXPECT_EQ(form.Form()->Caption,
              TVfhDelmaroMainForm::TitleText("Cordane - saved.dlrc", TVfcModuleInfo::Instance().VersionInfo()));

    // A file that cannot be read fails the start.
    Drop();
    EXPECT_THROW(VfcInTransaction(Server, [&] {
        Form = std::make_unique<TVfhDelmaroMainForm>(Server, std::vector<std::string>{file + ".missing"},
                                                     Scanner.get());
    }),
                 EOSError);
}

TEST_F(MainForm, TheBootloaderUpdateLocksTheActionsAndReportsItsEnd)
{
    TVfhDelmaroMainForm& form = Make();
    // Counts the enabled actions: five create actions, the open action and the bootloader update
    // make 7. A result of 0 or 7 means that all were locked or released together. It needs the
    // bootloader action, so no pane may be open.
    auto enabled = [&] {
        int count = 0;
        for (auto& a : form.CreateActions()) count += a->GetEnabled();
        return count + form.OpenAction()->GetEnabled() + form.BootloaderAction()->GetEnabled();
    };
    form.BootloaderProgress(vfhBootloaderStarted, 0, {});
    EXPECT_EQ(enabled(), 0);
    form.BootloaderProgress(vfhBootloaderProgress, 55, {});
    ASSERT_NE(form.ProgressItem(), nullptr);
    EXPECT_EQ(form.ProgressItem()->Value.ToInteger(), 55);
    // The first argument is a set of flags: the end of the update and the presence of a text come
    // in one call. Below, adding the error flag to the same pair is what brings up the message box
    // besides the status text.
    form.BootloaderProgress(vfhBootloaderFinished | vfhBootloaderText, 0, "Succeeded");
    EXPECT_EQ(enabled(), 7);
    EXPECT_EQ(form.ProgressItem(), nullptr);
    EXPECT_EQ(form.StatusTextItem()->Value.ToText(vfcTextDisplay), "Succeeded");
    EXPECT_EQ(form.ErrorBox(), nullptr) << "success shows no box";

    form.BootloaderProgress(vfhBootloaderStarted, 0, {});
    form.BootloaderProgress(vfhBootloaderFinished | vfhBootloaderText | vfhBootloaderError, 0, "Failed");
    EXPECT_EQ(form.StatusTextItem()->Value.ToText(vfcTextDisplay), "Failed");
    ASSERT_NE(form.ErrorBox(), nullptr);
    EXPECT_EQ(form.ErrorBox()->Model()->Message, "Failed");
    EXPECT_EQ(form.ErrorBox()->Model()->MessageType, vfpMessageError);
    EXPECT_EQ(form.ErrorBox()->Model()->Buttons, vfpButtonsOk);
    EXPECT_EQ(enabled(), 7);
}

// Runs a whole update over a pseudo-terminal: the form's action opens the slave side as a serial
// port, and a simulated bootloader answers from the other side.
TEST_F(MainForm, TheBootloaderActionUploadsAChosenFileThroughTheChosenPort)
{
    SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
    TPtyPair pty;
    TSimulatedDevice device(TSimulatedDevice::Framing::T5B);
    TSimulatedBootloader bootloader;
    // The bootloader may have no answer to a request. It is turned into empty bytes, so that
    // nothing is sent back.
    device.Answer = [&](const TPtyPair::TBytes& r) { return bootloader.Answer(r).value_or(TPtyPair::TBytes{}); };
    pty.StartResponder([&](const TPtyPair::TBytes& chunk) { return device.Handle(chunk); });

    TVfhDelmaroMainForm& form = Make();
    TVfhSoActionDeviceBootloaderFirmwareUpdate& action = *form.BootloaderAction();
    Source->Plug(pty.SlavePath());
    const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(pty.SlavePath());
    // The update opens the line itself: the scanner's probe must have let go
    // of it, which its hardware manager does after the probe has left the list.
    ASSERT_TRUE(Pump.PumpUntil([&] {
        return action.PortLookup().GetPort() == port && Scanner->Probes().empty() &&
               TVfhCaDeviceIOManager::Instance()->FinalizingExternals() == 0;
    }));
    EXPECT_TRUE(action.UpdateControl()->Enabled);

    const auto file = Lines / "firmware.bin";
    const auto bytes = MakeFirmwareFile(1500);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the action reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Press(action);
    VfcInTransaction(Renderer, [&] {
        // The press leaves a request to show the file dialog. The test takes it away as the
        // renderer would and then answers the dialog with the chosen file.
        for (TObject* o : Renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo())) Renderer.DeleteInstance(o);
        action.Dialog()->Filename = file.string();
        Renderer.UpdateInstance(action.Dialog());
        Renderer.AddInstance(std::make_unique<TVfpDialogOpenFileResultEvent>(action.Dialog(), vfpResultAccepted, nullptr));
    });
    ASSERT_TRUE(Pump.PumpUntil([] { return TVfhCaBootloaderFirmwareUpdate::Running() == 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(form.StatusTextItem()->Value.ToText(vfcTextDisplay), "Succeeded");
    EXPECT_TRUE(form.OpenAction()->GetEnabled());
    EXPECT_EQ(form.ProgressItem(), nullptr);
    EXPECT_EQ(form.ErrorBox(), nullptr);
    // The file is parsed again to get at its first block, because the bootloader receives the
    // block's data and not the file as it lies on disk.
    const TVfhNativeMdFirmware firmware(bytes.data(), bytes.size());
    EXPECT_EQ(bootloader.Received(), firmware.GetBlock(0).Data);
    // The responder's callbacks use the device and the bootloader, which are declared after the
    // pty and so destroyed before it. It has to stop while they still exist.
    pty.StopResponder();
    SetJobDiagnosticWriter(nullptr);
}

TEST_F(MainForm, AConnectActionCreatesThePaneAndConnectsAtOnceOverItsPort)
{
    SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
    RegisterLocalConnectionClasses();
    // A static pointer, so that a pane made through the factory can reach this test's scanner. It
    // must be set before the press creates the pane.
    TTestDevicePane::Scanner = Scanner.get();
    TSimulatedPanelLine line(TTestDevicePane::Type, TTestDevicePane::ImageSize);
    line.Start();
    TVfhDelmaroMainForm& form = Make();
    Source->Plug(line.Path());
    const std::uint32_t port = line.PortNumber();
    // Waits until the port is known and its own probe is over, so that the line is not held by a
    // probe when the pane connects, and no late result interferes with the device reported below.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Scanner->Ports()[port] && Scanner->Probes().empty(); }));
    // The probe's answer, as the scanner reports a panel of the type on the line.
    TVfhDelmaroMainForm::TActionCreateDevice& action = ActionOf(TTestDevicePane::Type);
    Scanner->DeviceFound(static_cast<std::uint8_t>(port), GetDeviceDescriptor(TTestDevicePane::Type));
    ASSERT_TRUE(Pump.PumpUntil([&] { return action.Port() == port; }));

    Press(action);
    TVfhSoCaDevicePane* pane = form.Pane();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->ConnectAction(), nullptr);
    // Pressing an action that has a port fills in the connection as well: the channel and the port
    // are already chosen when the pane appears, and the connection follows without another press.
    EXPECT_EQ(pane->ConnectAction()->GetChannel(), 1) << "the serial channel is chosen";
    EXPECT_EQ(pane->ConnectAction()->GetSerialPort(), port);
    ASSERT_TRUE(Pump.PumpUntil([&] { return pane->StateFlags() & TVfhSoCaDevicePane::StateConnected; }));
    EXPECT_TRUE(pane->ConnectAction()->GetConnected());

    // The pane is closed while the simulated line still answers, and the static scanner pointer is
    // cleared only after the pane that may use it has gone.
    Drop();
    TTestDevicePane::Scanner = nullptr;
    line.Stop();
    SetJobDiagnosticWriter(nullptr);
}

} // namespace
} // namespace Vek::Testing
