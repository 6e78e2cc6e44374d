/*
 * Exercises the Cordane pane as a whole against a server, a renderer and, in the last tests, a
 * simulated panel on a serial line. The base fixture makes a default pane around its own port
 * scanner, and a second pane holds whatever a test opens or reads back. Edits go through
 * transactions on the pane's client, and results are read from the pane's flags, its generated
 * memory image or the objects the renderer received. The fixture on a line adds helpers that
 * connect, press an action and pump the event loop until the job is over.
 */
#include "CaCordane/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Application/IOController.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/PaneJobHeard_test.h"
#include "Application/IOScanner.h"
#include "Testing/TestSerialPortSource.h"
#include "CaCordane/Memorymap.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Presentation/So/Forms/Settings.h"
#include "Native/Cordane/Presentation/So/Forms/Zone.h"
#include "Testing/QuietJobs.h"

namespace Vek::Testing {
namespace {

// The Cordane pane whose connect action lists the lines of the test's own
// serial-port scanner, not the machine's.
class TTestCordanePane : public TVfhSoCaCordanePane {
    VEK_CLASS(TTestCordanePane, TVfhSoCaCordanePane)
public:
    // Static because Create passes a pane nothing but the application and the channel. The fixture
    // sets it before making a pane and clears it before the scanner is freed.
    static inline TVfhCaDeviceIOSerialPortsScanner* Scanner = nullptr;
    using TVfhSoCaCordanePane::TVfhSoCaCordanePane;
    using TVfhSoCaCordanePane::CreateConnectionJob;
    using TVfhSoCaCordanePane::CreateMemoryMapDownloadJob;

protected:
    std::unique_ptr<TVfhSoActionDeviceConnect> CreateConnectAction(std::uint8_t initialChannel, std::uint8_t channels,
                                                                   std::uint8_t order) override
    {
        return std::make_unique<TVfhSoActionDeviceConnect>(PaneApplication(), initialChannel, channels, order, Scanner);
    }
};

// Owns the scanner and up to two panes. TearDown releases them in a fixed order and does not leave
// it to the members' destructors.
class CordanePane : public ServerFixture {
protected:
    TMainThreadPump Pump;
    // Points into the source that Scanner owns, so it is valid only while Scanner lives.
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;

    static void SetUpTestSuite() { RegisterCordane(); }

    void SetUp() override
    {
        auto source = std::make_unique<TTestSerialPortSource>();
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr
        // empty.
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        // Has to come before Make, as the pane hands this pointer to the connect action it
        // creates.
        TTestCordanePane::Scanner = Scanner.get();
        Pane = Make();
    }
    void TearDown() override
    {
        // The panes go first, since their connect actions hold the scanner that is freed below.
        // Destroying a pane changes the server's objects and so runs in a transaction. The loop
        // takes pointers because unique_ptr cannot be copied.
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
        TTestCordanePane::Scanner = nullptr;
        Scanner.reset();
    }

    std::unique_ptr<TVfhSoCaDevicePane> Make()
    {
        return VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::Create<TTestCordanePane>(Root(), 0); });
    }
    static TVfhSoCaCordanePane& Cordane(std::unique_ptr<TVfhSoCaDevicePane>& pane)
    {
        // An unchecked cast: the pane must be a Cordane one. Tests that open a pane from bytes
        // establish this with dynamic_cast before they use it.
        return static_cast<TVfhSoCaCordanePane&>(*pane);
    }
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        // Searches all instances of the class in the pane's client and gives null when none has
        // the id.
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
        return nullptr;
    }
    void RenameZone(TVfhSoCaDevicePane& pane, std::int32_t id, const char* name)
    {
        VfcInTransaction(pane.Client(), [&] {
            TVfhCordaneZone* zone = ById<TVfhCordaneZone>(pane, id);
            zone->Name = name;
            // The name is written straight into the object, so this call is what tells the client
            // of the change.
            pane.Client().UpdateInstance(zone);
        });
    }
    // Saves the pane and takes the bytes from the newest save dialog the renderer received;
    // nothing is read back from the disk. With no dialog the expectation fails and the result is
    // empty, so the caller does not index into an empty list.
    std::vector<std::uint8_t> Saved(const char* filter, const char* name)
    {
        VfcInTransaction(Server, [&] { Pane->Save(filter, name); });
        auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        EXPECT_FALSE(saves.empty());
        return saves.empty() ? std::vector<std::uint8_t>{}
                             : static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    }
    std::vector<std::uint8_t> Image(std::unique_ptr<TVfhSoCaDevicePane>& pane)
    {
        TVfcByteDynArray image;
        Cordane(pane).GenerateMemoryImage(image);
        return image;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(CordanePane, ANewPaneHoldsTheDefaultPanelAndEveryLayoutAndIsNotModified)
{
    // The factory makes the Cordane pane for type 85.
    std::unique_ptr<TVfhSoCaDevicePane> made =
        VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(85, Root()); });
    EXPECT_EQ(&made->GetClassInfo(), &TVfhSoCaCordanePane::StaticClassInfo());
    VfcInTransaction(Server, [&] { made.reset(); });

    auto* panel = dynamic_cast<TVfhCordane*>(Pane->Device());
    ASSERT_NE(panel, nullptr);
    // A default zone is attached to the panel itself and not to an expansion module.
    EXPECT_EQ(ById<TVfhCordaneZone>(*Pane, 4)->Device, panel);
    EXPECT_NE(ById<TVfhCordaneUser>(*Pane, 61), nullptr);
    EXPECT_FALSE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);

    std::set<std::int32_t> ids;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        const std::int32_t id = static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId;
        // The client may hold configurations outside the family, so only the Cordane range is
        // counted. The set makes 72 a number of distinct ids.
        if (id >= 19200 && id <= 19315) ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 72u);
    // The generated image has the size that the pane data declares as ImageSize.
    EXPECT_EQ(Image(Pane).size(), 6882u);
}

TEST_F(CordanePane, EditsAreComparedWithTheKeptConfigurationOnceAPassOfTheEventLoop)
{
    // The main form's title star follows what the pane tells of its state.
    struct TStates {
        int Marked = 0;
        void On(TVfhSoCaDevicePane* pane, std::uint8_t kind)
        {
            // The bool adds 1 for a state notification that arrives while the modified flag is
            // set. Other kinds of change, and state changes with the flag clear, add nothing.
            Marked += kind == TVfhSoCaDevicePane::vfhPaneChangedState &&
                      (pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
        }
    } states;
    Pane->AddChangedHandler(TVfhSoCaDevicePaneChangedEvent::Bind<&TStates::On>(&states));
    auto modified = [&] { return (Pane->StateFlags() & TVfhSoCaDevicePane::StateModified) != 0; };
    // Writes the account in a transaction of its own, so two calls in a row are two separate edits
    // for the pane to compare.
    auto account = [&](decltype(TVfhNativeDevice::Account) value) {
        VfcInTransaction(Pane->Client(), [&] {
            Pane->Device()->Account = value;
            Pane->Client().UpdateInstance(Pane->Device());
        });
    };
    const auto kept = Pane->Device()->Account;
    // An edit undone before the pass leaves nothing to mark.
    account(255);
    account(kept);
    Pump.PumpOnce();
    EXPECT_FALSE(modified());
    EXPECT_EQ(states.Marked, 0) << "the mark never came and went";
    // Edits are compared in the pass after them, together.
    account(254);
    account(253);
    EXPECT_FALSE(modified()) << "not compared yet";
    Pump.PumpOnce();
    EXPECT_TRUE(modified());
    EXPECT_GT(states.Marked, 0);
    // Whatever asks for unsaved work compares what is pending first.
    account(kept);
    EXPECT_TRUE(modified()) << "not compared yet";
    // The question itself runs the pending comparison. The account is back at its first value, so
    // the answer is no and the modified flag is cleared without a pass of the event loop.
    EXPECT_FALSE(Pane->HoldsUnsavedWork());
    EXPECT_FALSE(modified());
    account(250);
    EXPECT_TRUE(Pane->HoldsUnsavedWork());
    // The pane outlives this function, while the handler points to the local states object, so it
    // has to be taken off before the function returns.
    Pane->RemoveChangedHandler(TVfhSoCaDevicePaneChangedEvent::Bind<&TStates::On>(&states));
}

TEST_F(CordanePane, ARemoteConfigurationCarriesTheWholeGeneratedImage)
{
    RenameZone(*Pane, 1, "Холл");
    VfcInTransaction(Pane->Client(), [&] {
        // A remote configuration names the panel by account and serial.
        Pane->Device()->Account = 0x0042;
        Pane->Device()->Serial = "00:0C:18:01:02:03";
        Pane->Client().UpdateInstance(Pane->Device());
    });
    // The modified flag is set in the pass after an edit, so without this pump the next check
    // would still see the old state.
    Pump.PumpOnce();
    ASSERT_TRUE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    std::vector<std::uint8_t> bytes = Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/cordane.dlrc");
    TVfhNativeMdRemoteEeprom remote = TVfhNativeMdRemoteEeprom::CreateFromBytes(bytes);
    EXPECT_EQ(remote.GetDeviceType(), 85);
    EXPECT_EQ(remote.GetImage().size(), 6882u);
    // Compares all the bytes with a freshly generated image, so a save that carried just the
    // edited parts would fail.
    EXPECT_EQ(remote.GetImage(), Image(Pane));

    // It opens again as a Cordane pane whose model gives the same image.
    Opened =
        VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), bytes, "r.dlrc", false); });
    // Fatal on purpose: the lines that follow dereference the opened pane.
    ASSERT_NE(dynamic_cast<TVfhSoCaCordanePane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhCordaneZone>(*Opened, 1)->Name, "Холл");
}

TEST_F(CordanePane, AConfigurationFileOpensAsTheSameModel)
{
    RenameZone(*Pane, 2, "Коридор 2");
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Account = 0x1234;
        Pane->Client().UpdateInstance(Pane->Device());
    });
    std::vector<std::uint8_t> bytes = Saved(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/cordane.dlc");
    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), bytes, "c.dlc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaCordanePane*>(Opened.get()), nullptr);
    EXPECT_TRUE(Opened->StateFlags() & TVfhSoCaDevicePane::StateOpenedFromFile);
    EXPECT_EQ(ById<TVfhCordaneZone>(*Opened, 2)->Name, "Коридор 2");
    EXPECT_EQ(Opened->Device()->Account, 0x1234);
    // Equal images cover the settings that the checks above do not name one by one.
    EXPECT_EQ(Image(Opened), Image(Pane));
}

} // namespace
} // namespace Vek::Testing

namespace Vek::Testing {
namespace {

TEST_F(CordanePane, OnlyTheSerialChannelMakesAConnection)
{
    // Were the UDP channel offered, choosing it would make no job.
    auto& pane = static_cast<TTestCordanePane&>(*Pane);
    // Builds the action directly with channel 2 chosen and UDP among its channels.
    auto udp = VfcInTransaction(Server, [&] {
        return std::make_unique<TVfhSoActionDeviceConnect>(
            Root(), 2, TVfhSoActionDeviceConnect::ChannelSerial | TVfhSoActionDeviceConnect::ChannelUdp,
            0, Scanner.get());
    });
    // Makes sure the action really stands on UDP. On another channel a null job would prove
    // nothing about this one.
    ASSERT_EQ(udp->GetChannel(), 2);
    EXPECT_EQ(pane.CreateConnectionJob(*udp), nullptr);
    EXPECT_EQ(Pane->ConnectionJob(), nullptr);
    VfcInTransaction(Server, [&] { udp.reset(); });
}

// A user whose PIN is too short: the strip warns in the warning look and shows
// the PIN as its field does, hidden, and the user's form marks the field.
TEST_F(CordanePane, TheStripWarnsAboutAShortPinWithoutShowingIt)
{
    TVfhCordaneUser* user = ById<TVfhCordaneUser>(*Pane, 61);
    ASSERT_NE(user, nullptr);
    VfcInTransaction(Pane->Client(), [&] {
        // Four characters where the field wants six. The strip shows a bullet for each of them, so
        // the expected text has four.
        user->Code = "1234";
        Pane->Client().UpdateInstance(user);
    });
    auto* strip = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
    ASSERT_NE(strip, nullptr);
    const std::string text = strip->Model()->Text;
    EXPECT_EQ(text.find("1234"), std::string::npos) << text;
    EXPECT_NE(text.find("PIN Код: \u2022\u2022\u2022\u2022 — "), std::string::npos) << text;
    EXPECT_EQ(strip->Model()->TextType, 2);
    // The strip and the form's tab name the user as the user list does, not
    // by the class caption and number.
    EXPECT_NE(text.find("Админ., PIN Код: "), std::string::npos) << text;
    EXPECT_EQ(text.find("Хозорган"), std::string::npos) << text;

    // The user's form marks the failing field and says why in its hint; a PIN
    // of six digits clears the mark.
    TVpsForm* form = VfcInTransaction(Server, [&] { return Pane->GetFormManager()->OpenFormFor(user); });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetTitle(), "Админ.");
    // Looks the cell up anew at each call, so the checks hold even if an update replaces the cell
    // object. Cells without a grid field are passed over.
    auto pinCell = [&]() -> const TVfpGridItemField* {
        for (TObject* o : Renderer.GetInstances(TVfpGridItemField::StaticClassInfo())) {
            auto* cell = static_cast<TVfpGridItemField*>(o);
            if (cell->GridField && cell->GridField->Caption == "PIN Код") return cell;
        }
        return nullptr;
    };
    ASSERT_NE(pinCell(), nullptr);
    EXPECT_TRUE(pinCell()->Invalid);
    EXPECT_EQ(pinCell()->Hint, "Введите 6 символов");
    VfcInTransaction(Pane->Client(), [&] {
        user->Code = "123456";
        Pane->Client().UpdateInstance(user);
    });
    ASSERT_NE(pinCell(), nullptr);
    EXPECT_FALSE(pinCell()->Invalid);
    EXPECT_EQ(pinCell()->Hint, "");
    // With the PIN corrected there is nothing left to warn about, and the strip itself is gone,
    // not merely emptied.
    EXPECT_EQ(Pane->SecondControl(), nullptr);
}

TEST_F(CordanePane, OpensOnTheSettingsCardWithTheUnitListHidden)
{
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    TVpsForm* form = nullptr;
    // FindOpenForm hands the form back through its second argument. The assertion keeps the cast
    // below from running on a null pointer.
    ASSERT_TRUE(Pane->FindOpenForm(TVfhCordaneSoFormSettings::StaticClassInfo(), form));
    EXPECT_EQ(static_cast<TVfhCordaneSoFormSettings*>(form)->Card()->Columns()->Count(), 48u);
}

// The program's road: edit in the forms, write to a panel on a serial line,
// read it back into a new pane.
class CordanePaneOnALine : public CordanePane {
protected:
    std::unique_ptr<TSimulatedPanelLine> Line;

    void SetUp() override
    {
        // Jobs on the line write diagnostics; they are dropped here, and TearDown puts the writer
        // back to null.
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        Line = std::make_unique<TSimulatedPanelLine>();
        std::span<const std::uint8_t> factory = VfhCordaneImage::FactoryImage();
        // The panel starts from the factory image, so a later match with edited values can come
        // only from a write.
        Line->Panel.SetImage(std::vector<std::uint8_t>(factory.begin(), factory.end()));
        Line->Start();
        // The base SetUp creates Source and Scanner, so the line can be plugged in only after it.
        CordanePane::SetUp();
        // The line is plugged in: the scanner lists it and the connect action
        // offers it. Its probe (in the other framing, which the panel leaves
        // unanswered) is over before a pane opens the line.
        Source->Plug(Line->Path());
        ASSERT_TRUE(Pump.PumpUntil([&] { return Scanner->Ports()[Line->PortNumber()] && Scanner->Probes().empty(); },
                                   std::chrono::seconds(60)));
    }
    void TearDown() override
    {
        // Reverse order of use: the panes let go of their connections first, then the shared IO
        // manager is freed, and the line stops last, when nobody should be talking to it.
        CordanePane::TearDown();
        TVfhCaDeviceIOManager::FreeInstance();
        Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }
    void Press(TVpsAction* action)
    {
        ASSERT_NE(action, nullptr);
        // Adds an execute event for the action's model to the renderer, the way a click arrives
        // from the client. It returns at once; the work is done when the loop is pumped.
        VfcInTransaction(Renderer,
                         [&] { Renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(action->Model())); });
    }
    static bool Has(TVfhSoCaDevicePane& pane, std::uint8_t flag) { return pane.StateFlags() & flag; }
    void Connect(TVfhSoCaDevicePane& pane)
    {
        pane.ConnectSerial(Line->PortNumber());
        // Connecting goes on in the background, so the flag is awaited and not read straight after
        // the call.
        ASSERT_TRUE(Pump.PumpUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected); },
                                   std::chrono::seconds(30)));
    }
    void RunJob(TVfhSoCaDevicePane& pane, TVpsAction* action)
    {
        // Paced, the job's frames take the time a real line gives them.
        struct TPaced {
            TSimulatedPanelLine& Line;
            // Takes the pacing off on every way out, including the early return of a failed
            // ASSERT_TRUE.
            ~TPaced() { Line.BytesPerSecond = 0; }
        } paced{*Line};
        Line->BytesPerSecond = 20000;
        // Has to listen before the press, or a job that starts at once could be missed.
        TPaneJobHeard heard(pane);
        Press(action);
        // Waiting for the start comes first. The pane is not yet busy right after the press, so
        // the wait below would otherwise end before the job had begun.
        ASSERT_TRUE(Pump.PumpUntil([&] { return heard.Started; }, std::chrono::seconds(30)));
        // A question the write asks after its read is answered as the
        // technician answers it.
        ASSERT_TRUE(Pump.PumpUntil(
            [&] {
                // Answering sits inside the polled condition because a question can come up at any
                // moment of the job, and an unanswered one would keep the pane busy until the wait
                // runs out.
                AnswerEveryQuestionYes(Renderer);
                return !Has(pane, TVfhSoCaDevicePane::StateBusy);
            },
            std::chrono::seconds(60)));
    }
    // Sets an attribute in the form's own client, as its editor does.
    void EditInForm(TVpsForm* form, const char* attribute, const std::string& text)
    {
        TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
        VfcInTransaction(client, [&] {
            // Finds the attribute by name in the catalogue and sets it from text, so the
            // conversion to the attribute's own type is part of what is tested.
            TVfcMetadataAttribute* a = client.Catalogue().GetMetadata(form->Instance())->GetAttributeByName(attribute);
            a->SetValue(&client, form->Instance(), TVfcDataAccessorString::FromValue(text));
        });
    }
};

TEST_F(CordanePaneOnALine, AZoneNamedInItsFormIsWrittenToThePanelAndReadBack)
{
    TVpsFormManager& forms = *Pane->GetFormManager();
    TVpsForm* zoneForm =
        VfcInTransaction(Server, [&] { return forms.OpenFormFor(ById<TVfhCordaneZone>(*Pane, 1)); });
    ASSERT_NE(dynamic_cast<TVfhCordaneSoFormZone*>(zoneForm), nullptr);
    EditInForm(zoneForm, "Name", "Склад");
    TVpsForm* codeForm =
        VfcInTransaction(Server, [&] { return forms.OpenFormFor(ById<TVfhCordaneUser>(*Pane, 61)); });
    ASSERT_NE(codeForm, nullptr);
    EditInForm(codeForm, "Code", "739182");
    // The edits were made through the forms' clients. Seeing them in the pane's own objects shows
    // that they arrive without a separate save.
    EXPECT_EQ(ById<TVfhCordaneZone>(*Pane, 1)->Name, "Склад");
    EXPECT_EQ(ById<TVfhCordaneUser>(*Pane, 61)->Code, "739182");

    Connect(*Pane);
    RunJob(*Pane, Pane->WriteAction());
    EXPECT_FALSE(Has(*Pane, TVfhSoCaDevicePane::StateConnected)) << "a successful write drops the connection";
    // The panel holds the new code (written over what it held).
    const std::vector<std::uint8_t> held = Line->Panel.Image();
    // The code is held two digits to a byte, so "739182" becomes 0x73, 0x91, 0x82. The search
    // covers the whole image and does not depend on where the code lies.
    constexpr std::uint8_t code[] = {0x73, 0x91, 0x82};
    EXPECT_NE(std::search(held.begin(), held.end(), std::begin(code), std::end(code)), held.end());

    Opened = Make();
    // A fresh pane does not know the name yet, so finding it after the read proves that it came
    // from the panel.
    EXPECT_NE(ById<TVfhCordaneZone>(*Opened, 1)->Name, "Склад");
    // The second pane uses the same port, which the first one released when its write succeeded.
    Connect(*Opened);
    RunJob(*Opened, Opened->ReadAction());
    // What was just read is what the panel holds: no unsaved work, yet it may be saved.
    EXPECT_FALSE(Has(*Opened, TVfhSoCaDevicePane::StateModified));
    EXPECT_TRUE(Has(*Opened, TVfhSoCaDevicePane::StateHeldByDevice));
    EXPECT_EQ(ById<TVfhCordaneZone>(*Opened, 1)->Name, "Склад");
    // Codes are write-only: the read shows them masked.
    EXPECT_EQ(ById<TVfhCordaneUser>(*Opened, 61)->Code, "******");
}

TEST_F(CordanePaneOnALine, AMemoryMapDownloadOffersThePanelsWholeImageForSaving)
{
    Connect(*Pane);
    // The flag and the model image are noted before the download, to be compared with the state
    // after it.
    const bool modified = Has(*Pane, TVfhSoCaDevicePane::StateModified);
    const std::vector<std::uint8_t> model = Image(Pane);
    auto& pane = static_cast<TTestCordanePane&>(*Pane);
    ASSERT_NE(pane.CreateMemoryMapDownloadJob("Кордан.map"), nullptr);
    auto saves = [&] { return Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()); };
    ASSERT_TRUE(Pump.PumpUntil([&] { return !saves().empty(); }, std::chrono::seconds(60)));
    auto* save = static_cast<TVfpDialogSaveExecute*>(saves().back());
    EXPECT_EQ(save->Filename, "Кордан.map");
    EXPECT_EQ(save->Mode, TVfpDialogSaveExecute::AskBeforeOverwrite);
    EXPECT_EQ(save->Data, Line->Panel.Image());
    // Only a copy was saved: the model and the connection are as they were.
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(*Pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    EXPECT_TRUE(Has(*Pane, TVfhSoCaDevicePane::StateConnected));
    EXPECT_EQ(Has(*Pane, TVfhSoCaDevicePane::StateModified), modified);
    EXPECT_EQ(Image(Pane), model);
}

} // namespace
} // namespace Vek::Testing
