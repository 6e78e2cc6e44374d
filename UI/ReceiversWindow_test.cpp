// The GPRS and Ethernet receivers and the Tormel module in the program's
// window, offscreen: made from "Новый", connected to simulated devices on a
// pseudo-terminal and on UDP loopback; accounts read, a remote panel armed
// and read into a remote configuration, an account removed; the module's
// type polled and its firmware uploaded. Setting VEK_SCREENSHOT_DIR saves
// pictures of the pages (look at them under Xvfb).
#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "CaDunmar/Presentation/Pane.h"
#include "CaOstrel/Presentation/FormAccount.h"
#include "CaOstrel/Presentation/Pane.h"
#include "CaTormel/Presentation/Controller.h"
#include "CaTormel/Presentation/Pane.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Events.h"
#include "Native/Conventional/Presentation/So/Forms/Events.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Dunmar/Application/Dunmar.h"
#include "Native/Ostrel/Application/Ostrel.h"
#include "Native/Tormel/Application/Tormel.h"
#include "Testing/FirmwareFile.h"
#include "Testing/LoopbackPeers.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/ReceiverWindowFixture_test.h"
#include "UI/RibbonFits_test.h"

namespace Vek::Testing {
namespace {

using TAccount = TSimulatedCarvex::TAccount;
// The simulated receiver's log records carry this panel's serial.
constexpr TSimulatedCarvex::TSerial PanelSerial{6, 5, 4, 3, 2, 1};

TAccount Record(std::uint16_t number, const TSimulatedCarvex::TSerial& serial)
{
    return TSimulatedCarvex::Account(number, serial);
}

class ReceiversWindow : public ReceiverWindow {
protected:
    std::vector<TAccount> ThreeAccounts()
    {
        return {Record(0x0010, PanelSerial), Record(0x0011, {1, 2, 3, 4, 5, 7}), Record(0x00AB, {1, 2, 3, 4, 5, 8})};
    }
    // The GPRS receiver reports its access point, its user and password
    // (none set): the write sends one typed only to a receiver that has it.
    void ReportAccessPoint()
    {
        TSimulatedCarvex::TBytes settings = Line->Receiver.ReceiverSettings();
        settings.insert(settings.end(), {23, 0, 24, 0, 25, 0});
        Line->Receiver.SetReceiverSettings(settings);
    }
    static TVfhOstrelAccount* Account(TVfhSoCaDevicePane& pane, std::uint16_t number)
    {
        for (TObject* o : pane.Client().GetInstances(TVfhOstrelAccount::StaticClassInfo()))
            if (static_cast<TVfhOstrelAccount*>(o)->Account == number) return static_cast<TVfhOstrelAccount*>(o);
        return nullptr;
    }
    TVfhOstrelSoCaFormAccount* OpenPage(TVfhSoCaDevicePane& pane, TVfhOstrelAccount* account)
    {
        TVpsForm* form = nullptr;
        InPresentation([&] { form = pane.GetFormManager()->OpenFormFor(account); });
        return dynamic_cast<TVfhOstrelSoCaFormAccount*>(form);
    }
    // What the renderer posts when the user clicks a tool button.
    void Click(TVpsToolButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return !button->GetDisabled(); }, std::chrono::seconds(30)));
        Window->Application()->PostEvent(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
    }
    std::size_t Requests(const TSimulatedDevice& device, std::uint8_t opcode)
    {
        std::size_t n = 0;
        for (const auto& r : device.Requests()) n += !r.empty() && r[0] == opcode ? 1 : 0;
        return n;
    }
};

TEST_F(ReceiversWindow, TheNewGroupOffersTheReceiversBeforeThePanelsAndTheModuleAfter)
{
    std::vector<std::uint16_t> order;
    for (auto& a : Window->MainForm()->CreateActions()) order.push_back(a->Descriptor().Descriptor->GetTypeId());
    const auto at = [&](std::uint16_t type) { return std::find(order.begin(), order.end(), type) - order.begin(); };
    EXPECT_LT(at(VfhDunmarTypeId), at(VfhOstrelTypeId));
    EXPECT_LT(at(VfhOstrelTypeId), at(85));
    EXPECT_EQ(order.back(), VfhTormelTypeId);
}

TEST_F(ReceiversWindow, AGprsReceiverReadsArmsReadsAPanelAndRemovesAnAccount)
{
    StartLine(VfhOstrelTypeId, ThreeAccounts());
    Line->Receiver.SetRemote(85, TSimulatedCarvex::TBytes(PanelSerial.begin(), PanelSerial.end()),
                             std::vector<std::uint8_t>(6882, 0x5A));
    auto record = &TSimulatedCarvex::LogRecord;
    for (std::uint8_t i = 0; i < 3; ++i) Line->Receiver.AddLogRecord(record(std::uint8_t(100 + i)));
    Line->Receiver.SetStateReport({15, 3, 0, 0, 0});

    auto& pane = Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    EXPECT_EQ(pane.ConnectAction()->IpAddressControl(), nullptr) << "a serial line only";
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
    EXPECT_EQ(AdditionalInfo(pane), "Аккаунты: 3");
    ASSERT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 3u);

    TVfhOstrelSoCaFormAccount* page = OpenPage(pane, Account(pane, 0x0010));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCaption(), "0010");

    // The journal, were it closed, comes back pinned with the log.
    TVpsForm* journal = nullptr;
    ASSERT_TRUE(pane.FindOpenForm(TVfhSoFormEvents::StaticClassInfo(), journal));
    InPresentation([&] {
        journal->PinToggle()->SetChecked(false);
        journal->RequestClose();
    });
    ASSERT_FALSE(pane.FindOpenForm(TVfhSoFormEvents::StaticClassInfo(), journal));

    // The events of this panel's serial, as the log brings them.
    pane.ToggleEventsLog();
    ASSERT_TRUE(pane.FindOpenForm(TVfhSoFormEvents::StaticClassInfo(), journal));
    EXPECT_TRUE(journal->Pinned());
    ASSERT_TRUE(WaitUntil([&] { return page->Events()->Rows()->Count() == 3; }, std::chrono::seconds(30)));
    pane.ToggleEventsLog();
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateReadingLog); }, std::chrono::seconds(30)));
    InPresentation([&] { page->Activate(); });
    Screenshot("ostrel-account");

    InPresentation([&] {
        page->GroupEditor()->Editor()->SetValue(TVfcDataAccessorOrdinal32S::FromValue(std::int32_t(5)));
        Window->Client()->UpdateInstance(page->GroupEditor()->Editor());
    });
    Click(page->ArmButton());
    ASSERT_TRUE(WaitUntil([&] { return !Line->Receiver.RemoteCommands().empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(Line->Receiver.RemoteCommands().front(), (TSimulatedCarvex::TBytes{12, 5}));

    const QString path = Folder.path() + "/panel.dlrc";
    AnswerModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        },
        3000);
    Click(page->DownloadButton());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(path); }, std::chrono::seconds(60)));
    std::ifstream in(path.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const TVfhNativeMdRemoteEeprom remote = TVfhNativeMdRemoteEeprom::CreateFromBytes(bytes);
    EXPECT_EQ(remote.GetDeviceType(), 85);
    EXPECT_EQ(remote.GetAccount(), 0x0010);

    // The panel fetches its firmware once, actively: mode 0, period 0.
    InPresentation([&] {
        page->AddressEditor()->Editor()->SetValue(TVfcDataAccessorString::FromValue(std::string("ftp://fw.host/x.bin")));
        Window->Client()->UpdateInstance(page->AddressEditor()->Editor());
    });
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    Click(page->FirmwareButton());
    ASSERT_TRUE(WaitUntil([&] { return Line->Receiver.RemoteCommands().size() == 2; }, std::chrono::seconds(30)));
    const TSimulatedCarvex::TBytes firmware = Line->Receiver.RemoteCommands().back();
    EXPECT_EQ(firmware.front(), 7);
    const std::string host = "fw.host";
    EXPECT_NE(std::search(firmware.begin(), firmware.end(), host.begin(), host.end()), firmware.end());

    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    AnswerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    Click(page->DeleteButton());
    ASSERT_TRUE(WaitUntil([&] { return AdditionalInfo(pane) == "Аккаунты: 2"; }, std::chrono::seconds(30)));
    EXPECT_EQ(Account(pane, 0x0010), nullptr);
    EXPECT_EQ(Line->Receiver.AccountNumbers(), (std::vector<std::uint16_t>{0x0011, 0x00AB}));
}

// "Удалить" on an account's page removes the account in the receiver
// itself, which a monitoring station cannot undo: the page asks first, says
// so, and sends nothing unless the user agrees.
TEST_F(ReceiversWindow, DeletingAnAccountOnItsPageAsksFirstAndSaysTheReceiverLosesIt)
{
    StartLine(VfhOstrelTypeId, ThreeAccounts());
    auto& pane = Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
    TVfhOstrelSoCaFormAccount* page = OpenPage(pane, Account(pane, 0x0010));
    ASSERT_NE(page, nullptr);
    const std::vector<std::uint16_t> held{0x0010, 0x0011, 0x00AB};
    const auto deletes = [&] { return Line->Specific(0x40).size(); };

    QString asked;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    Click(page->DeleteButton());
    ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }, std::chrono::seconds(10))) << "the page asks first";
    EXPECT_TRUE(asked.contains(QStringLiteral("удалить"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("в самом приемнике"))) << asked.toStdString();
    // "Нет": nothing reaches the receiver, nothing leaves the list.
    EXPECT_FALSE(WaitUntil([&] { return deletes() > 0 || Has(pane, TVfhSoCaDevicePane::StateBusy); },
                           std::chrono::milliseconds(1500)));
    EXPECT_EQ(deletes(), 0u);
    EXPECT_EQ(Line->Receiver.AccountNumbers(), held);
    EXPECT_NE(Account(pane, 0x0010), nullptr);

    // "Да": the receiver loses it, and so does the list.
    AnswerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    Click(page->DeleteButton());
    ASSERT_TRUE(WaitUntil([&] { return Account(pane, 0x0010) == nullptr; }, std::chrono::seconds(30)));
    EXPECT_EQ(Line->Receiver.AccountNumbers(), (std::vector<std::uint16_t>{0x0011, 0x00AB}));
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 2u);
}

// "Удалить" on an account's page asks first; the line drops while the
// technician reads the question, and his "Да" then sends nothing, says so
// and leaves the account where it was, in the receiver and in the list.
TEST_F(ReceiversWindow, AnAccountRemovalConfirmedAfterTheLineWentSendsNothingAndSaysSo)
{
    for (std::uint16_t type : {VfhOstrelTypeId, VfhDunmarTypeId}) {
        SCOPED_TRACE(type);
        StartLine(type, ThreeAccounts());
        ASSERT_FALSE(HasFatalFailure());
        TVfhSoCaOstrelPane& pane = type == VfhOstrelTypeId ? Create<TVfhSoCaOstrelPane>(type)
                                                           : Create<TVfhSoCaDunmarPane>(type);
        ConnectSerial(pane, Line->PortNumber());
        RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
        TVfhOstrelSoCaFormAccount* page = OpenPage(pane, Account(pane, 0x0010));
        ASSERT_NE(page, nullptr);
        const std::vector<std::uint16_t> held = Line->Receiver.AccountNumbers();

        auto [seen, told] =
            AnswerOnceTheLineWentAndHear(pane, [](QWidget* modal) { AnswerQuestion(modal, QMessageBox::Yes); });
        Click(page->DeleteButton());
        ASSERT_TRUE(WaitUntil([seen = seen] { return seen->Answered; }, std::chrono::seconds(60))) << pane.StatusText();
        EXPECT_NE(seen->Question.find("в самом приемнике"), std::string::npos) << seen->Question;
        EXPECT_EQ(seen->Lost.rfind("Соединение с устройством потеряно", 0), 0u) << seen->Lost;
        ASSERT_TRUE(WaitUntil([told = told] { return !told->empty(); }, std::chrono::seconds(10))) << pane.StatusText();
        EXPECT_EQ(*told, NothingSentOverALostLine);
        EXPECT_TRUE(Line->Specific(0x40).empty()) << "a removal reached the receiver";
        EXPECT_EQ(Line->Receiver.AccountNumbers(), held);
        EXPECT_NE(Account(pane, 0x0010), nullptr) << "the account left the list";
        EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateBusy));

        Source->Unplug(Line->Pty.SlavePath());
        Line->Stop();
        Line.reset();
    }
}

// A technician waiting at the receiver for a site's test alarm sees it come
// in: the log is read to its last record, the status then says it is being
// watched, a record the receiver takes later shows by itself, and turning
// the mode off stops the polling.
TEST_F(ReceiversWindow, TheLogIsWatchedLiveUntilTheModeIsTurnedOff)
{
    StartLine(VfhOstrelTypeId, ThreeAccounts());
    for (std::uint8_t i = 0; i < 3; ++i) Line->Receiver.AddLogRecord(TSimulatedCarvex::LogRecord(std::uint8_t(100 + i)));
    Line->Receiver.SetStateReport({15, 3, 0, 0, 0});
    auto& pane = Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    ConnectSerial(pane, Line->PortNumber());
    const auto events = [&] { return pane.Client().GetInstances(TVfhEvent::StaticClassInfo()).size(); };
    const auto status = [&] { return Window->MainForm()->StatusTextItem()->Value.ToText(vfcTextDisplay); };
    const auto logReads = [&] { return Requests(Line->Device, 0xDB); };
    const std::string watched = "Журнал событий вычитан, новые события отображаются по мере поступления";

    ASSERT_TRUE(WaitUntil([&] { return pane.EventsLogAction()->GetEnabled(); }, std::chrono::seconds(30)));
    Press(pane.EventsLogAction());
    ASSERT_TRUE(WaitUntil([&] { return status() == watched; }, std::chrono::seconds(30))) << status();
    EXPECT_EQ(events(), 3u);
    EXPECT_TRUE(Has(pane, TVfhSoCaDevicePane::StateReadingLog));
    EXPECT_TRUE(pane.EventsLogAction()->GetChecked()) << "the mode stays on";

    // The site's test alarm reaches the receiver: it shows without a press.
    Line->Receiver.AddLogRecord(TSimulatedCarvex::LogRecord(103));
    Line->Receiver.SetStateReport({15, 4, 0, 0, 0});
    ASSERT_TRUE(WaitUntil([&] { return events() == 4; }, std::chrono::seconds(30)));
    EXPECT_EQ(status(), watched);
    Screenshot("ostrel-log-watched");

    Press(pane.EventsLogAction());
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateReadingLog); }, std::chrono::seconds(30)));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(status(), "Журнал событий вычитан");
    EXPECT_FALSE(pane.EventsLogAction()->GetChecked());
    const std::size_t asked = logReads();
    EXPECT_FALSE(WaitUntil([&] { return logReads() > asked; }, std::chrono::milliseconds(2500)))
        << "the receiver is no longer polled for its log";
}

// A settings read while the log is watched says its own outcome; turning the
// watch off afterwards still says the log was read whole, not broken off.
TEST_F(ReceiversWindow, StoppingAWatchedLogAfterASettingsReadSaysTheLogWasRead)
{
    StartLine(VfhOstrelTypeId, ThreeAccounts());
    for (std::uint8_t i = 0; i < 2; ++i) Line->Receiver.AddLogRecord(TSimulatedCarvex::LogRecord(std::uint8_t(100 + i)));
    Line->Receiver.SetStateReport({15, 2, 0, 0, 0});
    auto& pane = Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    ConnectSerial(pane, Line->PortNumber());
    const auto status = [&] { return Window->MainForm()->StatusTextItem()->Value.ToText(vfcTextDisplay); };
    const std::string watched = "Журнал событий вычитан, новые события отображаются по мере поступления";

    ASSERT_TRUE(WaitUntil([&] { return pane.EventsLogAction()->GetEnabled(); }, std::chrono::seconds(30)));
    Press(pane.EventsLogAction());
    ASSERT_TRUE(WaitUntil([&] { return status() == watched; }, std::chrono::seconds(30))) << status();
    RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
    ASSERT_TRUE(Has(pane, TVfhSoCaDevicePane::StateReadingLog)) << "the log is still watched";
    EXPECT_NE(status(), watched) << "the read says its own outcome";

    Press(pane.EventsLogAction());
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateReadingLog); }, std::chrono::seconds(30)));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(status(), "Журнал событий вычитан");
}

// Connecting to a receiver, reading its settings and reading its log change
// nothing the user made (the receivers keep no configuration files to
// compare): another "Новый" replaces the pane without asking to save.
TEST_F(ReceiversWindow, ConnectingAndReadingTheLogLeaveNothingUnsaved)
{
    StartLine(VfhOstrelTypeId, ThreeAccounts());
    for (std::uint8_t i = 0; i < 3; ++i) Line->Receiver.AddLogRecord(TSimulatedCarvex::LogRecord(std::uint8_t(100 + i)));
    Line->Receiver.SetStateReport({15, 3, 0, 0, 0});
    TVfhDelmaroMainForm& form = *Window->MainForm();
    auto& pane = Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    ConnectSerial(pane, Line->PortNumber());
    // Each after the pass that compares what came with the kept configuration.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateModified)) << "after connecting";
    RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateModified)) << "after reading the settings";

    pane.ToggleEventsLog();
    const auto events = [&] { return pane.Client().GetInstances(TVfhEvent::StaticClassInfo()).size(); };
    ASSERT_TRUE(WaitUntil([&] { return events() >= 3; }, std::chrono::seconds(30)));
    pane.ToggleEventsLog();
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateReadingLog); }, std::chrono::seconds(30)));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateModified)) << "after reading the log";
    EXPECT_FALSE(form.Modified());

    // Another "Новый" asks nothing. A question, were one asked, is answered
    // "Нет"; the watch ends with the test.
    auto asked = std::make_shared<QString>();
    auto look = std::make_shared<std::function<void()>>();
    *look = [asked, look] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *asked = box->text();
            box->button(QMessageBox::No)->click();
            return;
        }
        QTimer::singleShot(10, [look] { if (*look) (*look)(); });
    };
    QTimer::singleShot(0, [look] { if (*look) (*look)(); });
    TVfhSoCaDevicePane* first = &pane;
    Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    const bool replaced = WaitUntil([&] { return form.Pane() && form.Pane() != first; }, std::chrono::seconds(10));
    *look = nullptr;
    EXPECT_TRUE(replaced);
    EXPECT_EQ(*asked, QString());
}

// The GPRS receiver refuses settings outside setup mode before it takes
// any, whether they go by its initial settings or by its bridge: the user
// hears why, what to do, and that nothing was written.
TEST_F(ReceiversWindow, AGprsReceiverWriteOutsideSetupModeSaysSoAndThatNothingWasWritten)
{
    StartLine(VfhOstrelTypeId, ThreeAccounts());
    ReportAccessPoint();
    auto& pane = Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
    auto* receiver = static_cast<TVfhOstrel*>(pane.Device());
    struct TCase {
        const char* Name;
        std::function<void()> Change;
    };
    const TCase cases[] = {
        {"access point",
         [&] {
             receiver->Ethernet->AccessPoint = "internet.apn";
             pane.Client().UpdateInstance(receiver->Ethernet);
         }},
        {"bridge option",
         [&] {
             receiver->UseZeroTerminatedMessages = !receiver->UseZeroTerminatedMessages;
             pane.Client().UpdateInstance(receiver);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto settings = Line->Receiver.ReceiverSettings();
        const auto bridge = Line->Receiver.BridgeSettings();
        VfcInTransaction(pane.Client(), c.Change);
        EXPECT_EQ(WriteOutsideSetupMode(pane), NothingWrittenOutsideSetupMode);
        EXPECT_EQ(Line->Receiver.ReceiverSettings(), settings);
        EXPECT_EQ(Line->Receiver.BridgeSettings(), bridge);

        // In setup mode the same write goes through.
        Line->Receiver.SetupMode = true;
        if (!Has(pane, TVfhSoCaDevicePane::StateConnected)) ConnectSerial(pane, Line->PortNumber());
        RunJob(pane, pane.WriteAction(), [&] {
            return Line->Receiver.ReceiverSettings() != settings || Line->Receiver.BridgeSettings() != bridge;
        });
    }
}

// A receiver keeps its settings in itself, not in a file: leaving one that
// holds changes asks about writing them to it; "Отмена" stays, "Да" writes
// them and only then lets the pane go.
TEST_F(ReceiversWindow, LeavingAChangedReceiverAsksAboutWritingAndWritesFirst)
{
    StartLine(VfhOstrelTypeId, ThreeAccounts());
    ReportAccessPoint();
    Line->Receiver.SetupMode = true;
    TVfhDelmaroMainForm& form = *Window->MainForm();
    auto& pane = Create<TVfhSoCaOstrelPane>(VfhOstrelTypeId);
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
    auto* receiver = static_cast<TVfhOstrel*>(pane.Device());
    const auto settings = Line->Receiver.ReceiverSettings();
    const auto bridge = Line->Receiver.BridgeSettings();
    const auto written = [&] {
        return Line->Receiver.ReceiverSettings() != settings || Line->Receiver.BridgeSettings() != bridge;
    };
    VfcInTransaction(pane.Client(), [&] {
        receiver->Ethernet->AccessPoint = "internet.apn";
        pane.Client().UpdateInstance(receiver->Ethernet);
    });
    ASSERT_TRUE(WaitUntil([&] { return form.Modified(); }));
    TVpsAction* create = nullptr;
    for (auto& a : form.CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == VfhOstrelTypeId) create = a.get();
    ASSERT_NE(create, nullptr);
    TVfhSoCaDevicePane* first = &pane;

    auto asked = std::make_shared<QString>();
    AnswerModal<QMessageBox>([asked](QMessageBox* box) {
        *asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    Press(create);
    ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }));
    EXPECT_EQ(*asked, QString("Изменения не записаны в устройство.\nЗаписать изменения?"));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(form.Pane(), first) << "Отмена keeps the receiver";
    EXPECT_FALSE(written());

    asked->clear();
    AnswerModal<QMessageBox>([asked](QMessageBox* box) {
        *asked = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    Press(create);
    ASSERT_TRUE(WaitUntil([&] { return form.Pane() != first; }, std::chrono::seconds(60)));
    EXPECT_FALSE(asked->isEmpty());
    EXPECT_TRUE(written()) << "the pane went without writing";
}

TEST_F(ReceiversWindow, AnEthernetReceiverOverUdpReadsItsAccountsAndShowsItsSettings)
{
    StartLine(VfhDunmarTypeId, ThreeAccounts());
    Line->Receiver.SetReceiverSettings({14, 4, 10, 0, 0, 7, 26, 2, 0x39, 0x30, 23, 3, 'a', 'p', 'n'});
    auto& pane = Create<TVfhSoCaDunmarPane>(VfhDunmarTypeId);
    ConnectUdp(pane, Line->UdpPort());
    RunJob(pane, pane.ReadAction(), [&] { return Account(pane, 0x00AB) != nullptr; });
    EXPECT_EQ(AdditionalInfo(pane), "Аккаунты: 3");
    auto* dunmar = static_cast<TVfhDunmar*>(pane.Device());
    EXPECT_TRUE(dunmar->UseEthernetServer);
    EXPECT_TRUE(dunmar->UseGprsReceiver);

    TVpsForm* settings = nullptr;
    ASSERT_TRUE(pane.FindOpenForm(TFormCommunicationSettings::StaticClassInfo(), settings));
    InPresentation([&] { settings->Activate(); });
    Screenshot("dunmar-settings");
}

TEST_F(ReceiversWindow, TheModuleIsPolledOnBothChannelsAndItsFirmwareEndsTheConnection)
{
    TSimulatedPanelLine line(VfhTormelTypeId, 460);
    line.Start();
    Source->Plug(line.Path());
    ASSERT_TRUE(WaitUntil([&] { return Scanner->Ports()[line.PortNumber()] && Scanner->Probes().empty(); },
                          std::chrono::seconds(60)));
    auto& pane = Create<TVfhSoCaTormelPane>(VfhTormelTypeId);
    // No settings form: the only page says what can be done with the module.
    TVpsForm* page = nullptr;
    ASSERT_TRUE(pane.FindOpenForm(TVpsForm::StaticClassInfo(), page));
    EXPECT_NE(dynamic_cast<TVfhSoCaTormelController::TFormHint*>(page), nullptr);
    EXPECT_EQ(page->Instance(), nullptr);
    Screenshot("tormel");
    ConnectSerial(pane, line.PortNumber());
    const std::size_t first = Requests(line.Device, 0x02);
    ASSERT_TRUE(WaitUntil([&] { return Requests(line.Device, 0x02) > first; }, std::chrono::seconds(5)));

    const QString path = Folder.path() + "/module.bin";
    {
        const auto file = MakeFirmwareFile();
        std::ofstream out(path.toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    Press(pane.FirmwareAction());
    ASSERT_TRUE(WaitUntil([&] { return !line.Panel.FirmwarePieces().empty() && !Has(pane, TVfhSoCaDevicePane::StateConnected); },
                          std::chrono::seconds(60)));
    line.Stop();

    // The same module over UDP loopback.
    TSimulatedGildoran module(VfhTormelTypeId, 460);
    TSimulatedDevice device(TSimulatedDevice::Framing::T54);
    device.Answer = [&](const TSimulatedGildoran::TBytes& r) { return module.Answer(r).value_or(TSimulatedGildoran::TBytes{}); };
    TLoopbackUdpPeer udp;
    udp.StartResponder([&](const TPeerBytes& datagram) { return device.Handle(datagram); });
    ConnectUdp(pane, udp.Port());
    const std::size_t before = Requests(device, 0x02);
    ASSERT_TRUE(WaitUntil([&] { return Requests(device, 0x02) > before; }, std::chrono::seconds(5)));
    InPresentation([&] { pane.ToggleConnection(); });
    udp.StopResponder();
}

// Connected, with the receiver's serial number and version on view, every
// group of the ribbon fits a window 1280 pixels wide.
class ConnectedReceiverRibbon : public ReceiverWindow, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(ConnectedReceiverRibbon, FitsAWindow1280Wide)
{
    const std::uint16_t type = GetParam();
    StartLine(type, {Record(0x0010, PanelSerial)});
    ASSERT_FALSE(HasFatalFailure());
    auto& pane = Create<TVfhSoCaDevicePane>(type);
    ConnectSerial(pane, Line->PortNumber());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    Screenshot(("ribbon-connected-" + std::to_string(type)).c_str());
    ExpectRibbonFitsWidth(*Window, "connected", 1280);
}

INSTANTIATE_TEST_SUITE_P(Receivers, ConnectedReceiverRibbon,
                         ::testing::Values(VfhCarvexTypeId, VfhOstrelTypeId, VfhDunmarTypeId));

} // namespace
} // namespace Vek::Testing
