// What a receiver's write may replace, in the program's window, offscreen,
// against simulated receivers on a pseudo-terminal: a pane that never read
// its receiver says what the write would delete or set, and asks with "Нет"
// the default; what the connection tells of the receiver is no change of
// the technician's; a changed receiver's question on leaving does not write
// on Enter. Setting VEK_SCREENSHOT_DIR saves pictures of the window.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QMessageBox>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>

#include "CaCarvex/Presentation/Pane.h"
#include "CaDunmar/Presentation/Pane.h"
#include "CaOstrel/Presentation/Pane.h"
#include "CaVossic/Presentation/Pane.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Dunmar/Application/Dunmar.h"
#include "Native/Ostrel/Application/Ostrel.h"
#include "Presentation/So/ReceiverWrite.h"
#include "UI/ReceiverWindowFixture_test.h"

namespace Vek::Testing {
namespace {

using TAccount = TSimulatedCarvex::TAccount;
using TBytes = TSimulatedCarvex::TBytes;

// What a receiver on the bench holds: five accounts, its own address
// 56.0.0.5 and events server port 30002, its bridge at protocol 0 with
// option 1.
struct TReceiverHeld {
    std::vector<std::uint16_t> Accounts;
    TBytes Settings;
    TBytes Bridge;
    std::uint16_t BridgeAccount;
    bool operator==(const TReceiverHeld&) const = default;
};

class ReceiverWrites : public ReceiverWindow {
protected:
    // `phones`: each account holds a phone number, else none.
    void StartHeldLine(std::uint16_t type, bool phones = true)
    {
        std::vector<TAccount> accounts;
        for (std::uint8_t i = 1; i <= 5; ++i) {
            accounts.push_back(TSimulatedCarvex::Account(std::uint16_t(0x0100 + i), {1, 2, 3, 4, 5, i}));
            if (phones) accounts.back().Phone1 = "+7900111220" + std::to_string(i);
        }
        StartLine(type, accounts);
        Line->Receiver.SetReceiverSettings({4, 4, 56, 0, 0, 5, 26, 2, 0x32, 0x75});
        Line->Receiver.SetBridgeSettings({1, 1, 0, 5, 1, 1});
        Line->Receiver.SetBridgeAccount(0x0777);
        Line->Receiver.SetupMode = true;
    }
    TReceiverHeld Held() const
    {
        return {Line->Receiver.AccountNumbers(), Line->Receiver.ReceiverSettings(), Line->Receiver.BridgeSettings(),
                Line->Receiver.BridgeAccount()};
    }
    // "Записать" pressed; the question it asks, answered with the button
    // (empty when none was asked before the pane was idle again).
    QString Write(TVfhSoCaDevicePane& pane, QMessageBox::StandardButton button, bool* noIsDefault = nullptr,
                  const char* screenshot = nullptr)
    {
        EXPECT_TRUE(WaitUntil([&] { return pane.WriteAction()->GetEnabled(); }, std::chrono::seconds(30)));
        auto asked = std::make_shared<QString>();
        // The answerer outlives a write that asked nothing: once this call
        // is over it leaves the next write's question to that write's own.
        auto mine = std::make_shared<bool>(true);
        AnswerModal<QMessageBox>(
            [asked, mine, button, noIsDefault, screenshot](QMessageBox* box) {
                if (!*mine) return;
                *asked = box->text();
                if (noIsDefault) *noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
                const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
                if (screenshot && dir && *dir) box->grab().save(QString::fromUtf8(dir) + "/" + screenshot + ".png");
                box->button(button)->click();
            },
            3000);
        TBusyHeard heard;
        const auto handler = TVfhSoCaDevicePaneChangedEvent::Bind<&TBusyHeard::Changed>(&heard);
        pane.AddChangedHandler(handler);
        Press(pane.WriteAction());
        // The press asks, or runs the write's job at once: the question
        // answered, or the job's end, is the press's end.
        EXPECT_TRUE(WaitUntil([&] { return !asked->isEmpty() || (heard.Busy && !Has(pane, TVfhSoCaDevicePane::StateBusy)); },
                              std::chrono::seconds(60)));
        // "Да" then runs the write.
        if (!asked->isEmpty() && button == QMessageBox::Yes) {
            EXPECT_TRUE(WaitUntil([&] { return heard.Busy && !Has(pane, TVfhSoCaDevicePane::StateBusy); },
                                  std::chrono::seconds(60)));
        }
        pane.RemoveChangedHandler(handler);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        *mine = false;
        return *asked;
    }
    // Whether the pane went busy (a job of its ran) since it was heard.
    struct TBusyHeard {
        bool Busy = false;
        void Changed(TVfhSoCaDevicePane* pane, std::uint8_t)
        {
            if (pane->StateFlags() & TVfhSoCaDevicePane::StateBusy) Busy = true;
        }
    };
    TVfhSoCaDevicePane& CreateOf(std::uint16_t type)
    {
        switch (type) {
        case VfhCarvexTypeId: return Create<TVfhSoCaCarvexPane>(type);
        case VfhVossicTypeId: return Create<TVfhSoCaVossicPane>(type);
        case VfhOstrelTypeId: return Create<TVfhSoCaOstrelPane>(type);
        default: return Create<TVfhSoCaDunmarPane>(type);
        }
    }
    // The pane lets go of the line, which then goes.
    void EndLine(TVfhSoCaDevicePane& pane)
    {
        if (Has(pane, TVfhSoCaDevicePane::StateConnected)) Disconnect(pane);
        Source->Unplug(Line->Pty.SlavePath());
        Line->Stop();
        Line.reset();
    }
    // The settings page on view.
    void ShowSettingsPage()
    {
        for (QTabBar* bar : Window->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).startsWith(QStringLiteral("Настройки устройства"))) bar->setCurrentIndex(i);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    // A card line on view whose value reads `shown`: the card and the line.
    // Card nil when none.
    struct TCardLine {
        TVprCardView* Card = nullptr;
        TVprCardView::TValueAt Line;
    };
    TCardLine CardLineShowing(const QString& shown)
    {
        // The card view is no QObject class of its own: found among the scroll areas.
        for (auto* area : Window->findChildren<QAbstractScrollArea*>()) {
            auto* card = dynamic_cast<TVprCardView*>(area);
            if (!card || !card->isVisible() || !card->DataModel()) continue;
            TVprGridDataModel* model = card->DataModel();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    if (model->index(row, column).data().toString() != shown) continue;
                    const int record = model->index(row, column).data(TVprGridDataModel::RecordRole).toInt();
                    if (!card->SetCurrentLine(record, column)) continue;
                    return {card, card->CurrentLine()};
                }
        }
        return {};
    }
    void Disconnect(TVfhSoCaDevicePane& pane)
    {
        pane.ToggleConnection();
        ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
};

// A new pane of every receiver family, connected and never read: "Записать"
// would delete every account the receiver serves (Carvex, Vossic) or blank
// its address and port (Dunmar), or change its bridge (Ostrel). It says
// what it would do and asks with "Нет" the default; "Нет" sends nothing.
// Read first, the write keeps what the receiver held and asks nothing.
TEST_F(ReceiverWrites, ANewPaneNeverReadAsksBeforeItsWriteAndAReadKeepsWhatTheReceiverHolds)
{
    struct TCase {
        std::uint16_t Type;
        const char* Says;
    } const cases[] = {
        {VfhCarvexTypeId, "Все аккаунты, которые обслуживает приемник, будут удалены"},
        {VfhVossicTypeId, "Все аккаунты, которые обслуживает приемник, будут удалены"},
        {VfhOstrelTypeId, "Формат данных - с символом 0x0: Да"},
        {VfhDunmarTypeId, "Останутся как в приемнике (в конфигурации не заданы): IP адрес"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type);
        StartHeldLine(c.Type);
        const TReceiverHeld before = Held();
        TVfhSoCaDevicePane& pane = CreateOf(c.Type);
        ConnectSerial(pane, Line->PortNumber());

        bool noIsDefault = false;
        const std::string shot = "receiver-write-question-" + std::to_string(c.Type);
        const QString asked = Write(pane, QMessageBox::No, &noIsDefault, shot.c_str());
        ASSERT_FALSE(asked.isEmpty()) << "the write went without a word";
        EXPECT_TRUE(asked.startsWith(TVfhSoReceiverWriteGuard::SNotRead)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QString::fromUtf8(c.Says))) << asked.toStdString();
        EXPECT_TRUE(asked.endsWith(TVfhSoReceiverWriteGuard::SQuestion)) << asked.toStdString();
        EXPECT_TRUE(noIsDefault) << "Enter would replace the receiver's settings";
        EXPECT_EQ(Held(), before) << "\"Нет\" sent something";
        EXPECT_TRUE(Has(pane, TVfhSoCaDevicePane::StateConnected));
        EXPECT_EQ(pane.StatusText(), TVfhSoReceiverWriteGuard::SCancelled) << "after \"Нет\"";

        // Read, then written back unchanged: no question, and the receiver
        // keeps its accounts, its address and port, its bridge.
        RunJob(pane, pane.ReadAction(), [&] { return Has(pane, TVfhSoCaDevicePane::StateHeldByDevice); });
        EXPECT_EQ(Write(pane, QMessageBox::No), QString()) << "asked over what was read";
        EXPECT_EQ(Held().Accounts, before.Accounts);
        const TBytes settings = Held().Settings;
        const TBytes address{4, 4, 56, 0, 0, 5};
        EXPECT_NE(std::search(settings.begin(), settings.end(), address.begin(), address.end()), settings.end())
            << "the receiver's own address was lost";
        EndLine(pane);
    }
}

// The bridge's protocol and option byte as the receiver holds them: the pane
// edits only the zero-ended messages bit (0x20). Agreeing to a write over a
// receiver never read sends that bit as the configuration holds it and
// leaves the protocol and the other bits the receiver's; read and written
// back unchanged, a receiver at protocol 0 with options 1 and other bits
// holds them as before.
TEST_F(ReceiverWrites, TheBridgeComesBackAsTheReceiverHeldIt)
{
    // Tags 1 (protocol) and 5 (options): the write adds what the receiver did not report.
    auto protocolAndOptions = [&] {
        TBytes out;
        const TBytes b = Line->Receiver.BridgeSettings();
        for (std::size_t i = 0; i + 2 < b.size(); i += 2u + b[i + 1])
            if (b[i] == 1 || b[i] == 5) out.insert(out.end(), {b[i], b[i + 1], b[i + 2]});
        return out;
    };
    for (std::uint16_t type : {VfhOstrelTypeId, VfhDunmarTypeId}) {
        SCOPED_TRACE(type);
        StartHeldLine(type);
        Line->Receiver.SetBridgeSettings({1, 1, 3, 5, 1, 0x41});
        auto& pane = static_cast<TVfhSoCaOstrelPane&>(CreateOf(type));
        ConnectSerial(pane, Line->PortNumber());
        const std::string shot = "receiver-bridge-" + std::to_string(type);
        EXPECT_FALSE(Write(pane, QMessageBox::Yes, nullptr, (shot + "-question").c_str()).isEmpty());
        EXPECT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateHeldByDevice); }));
        EXPECT_EQ(protocolAndOptions(), (TBytes{1, 1, 3, 5, 1, 0x61})) << "never read: the bit alone";

        const TBytes held{1, 1, 0, 5, 1, 0xC1};
        Line->Receiver.SetBridgeSettings(held);
        // Held by the device since the write: the read is over once its options are in.
        RunJob(pane, pane.ReadAction(), [&] { return !pane.Receiver()->UseZeroTerminatedMessages; });
        // The settings page on view, for the pictures.
        for (QTabBar* bar : Window->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).startsWith(QStringLiteral("Настройки устройства"))) bar->setCurrentIndex(i);
        Screenshot((shot + "-read").c_str());
        EXPECT_EQ(Write(pane, QMessageBox::No), QString());
        EXPECT_EQ(protocolAndOptions(), held) << "read and written back unchanged";
        Screenshot((shot + "-written").c_str());

        VfcInTransaction(pane.Client(), [&] {
            pane.Receiver()->UseZeroTerminatedMessages = true;
            pane.Client().UpdateInstance(pane.Receiver());
        });
        EXPECT_EQ(Write(pane, QMessageBox::No), QString());
        EXPECT_EQ(protocolAndOptions(), (TBytes{1, 1, 0, 5, 1, 0xE1})) << "the edited bit alone";
        EndLine(pane);
    }
}

// A GPRS receiver that reports no access point does not hold one: an access
// point typed after the read is not sent, and the write's status says so
// instead of claiming everything went.
TEST_F(ReceiverWrites, AnAccessPointTheReceiverDoesNotHoldIsNamedAfterTheWrite)
{
    StartHeldLine(VfhOstrelTypeId);
    auto& pane = static_cast<TVfhSoCaOstrelPane&>(CreateOf(VfhOstrelTypeId));
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return pane.StatusText() == "Настройки вычитаны из устройства"; });
    VfcInTransaction(pane.Client(), [&] {
        pane.Receiver()->Ethernet->AccessPoint = "internet";
        pane.Client().UpdateInstance(pane.Receiver()->Ethernet);
    });
    EXPECT_EQ(Write(pane, QMessageBox::No), QString()) << "read first: nothing to ask";
    EXPECT_EQ(pane.StatusText(),
              "Настройки записаны в устройство. Не записано, устройство этого не хранит: Точка доступа");
    Screenshot("receiver-access-point-not-held");
    const TBytes settings = Line->Receiver.ReceiverSettings();
    const std::string_view internet = "internet";
    EXPECT_EQ(std::search(settings.begin(), settings.end(), internet.begin(), internet.end()), settings.end());
    EndLine(pane);
}

// A new GPRS or Ethernet receiver pane never read holds blanks nobody typed:
// the Ethernet receiver's own address 0.0.0.0 and server port 0, and both
// receivers' bridge account 0000. "Да" leaves the receiver's own (sent,
// they would cut it off or change the account its events carry), the
// question names them as kept, names the access point once, and says what
// the one setting it cannot leave out (no server) cuts off. The write that
// left them out does not make them known: the next "Записать" on the same
// connection, after an account is added, asks nothing and leaves them out
// again. The receiver holds 56.0.0.5, server port 30002 and bridge account
// 0777 before, after "Да" and after the next write.
TEST_F(ReceiverWrites, ANeverReadReceiverKeepsItsAddressServerPortAndBridgeAccountOverEveryWrite)
{
    struct TCase {
        std::uint16_t Type;
        const char* Kept;
        const char* Shot;
    } const cases[] = {
        {VfhOstrelTypeId,
         "Останутся как в приемнике (в конфигурации не заданы): Точка доступа, Пользователь, Пароль, Режим моста, "
         "Аккаунт моста.",
         "ostrel"},
        {VfhDunmarTypeId,
         "Останутся как в приемнике (в конфигурации не заданы): IP адрес, Порт сервера, Режим моста, Аккаунт моста.",
         "dunmar"},
    };
    const TBytes address{4, 4, 56, 0, 0, 5};
    const TBytes serverPort{26, 2, 0x32, 0x75};
    auto holds = [&](const TBytes& kept) {
        const TBytes settings = Held().Settings;
        return std::search(settings.begin(), settings.end(), kept.begin(), kept.end()) != settings.end();
    };
    // The GPRS receiver's access point, its password and login.
    const TBytes accessPoint{23, 8, 'i', 'n', 't', 'e', 'r', 'n', 'e', 't', 24, 2, 'p', 'w', 25, 2, 'l', 'g'};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type);
        StartHeldLine(c.Type);
        const bool gprs = c.Type == VfhOstrelTypeId;
        if (gprs) {
            TBytes settings = Held().Settings;
            settings.insert(settings.end(), accessPoint.begin(), accessPoint.end());
            Line->Receiver.SetReceiverSettings(settings);
        }
        const TReceiverHeld before = Held();
        ASSERT_TRUE(holds(address) && holds(serverPort));
        ASSERT_TRUE(!gprs || holds(accessPoint));
        ASSERT_EQ(before.BridgeAccount, 0x0777);
        auto& pane = static_cast<TVfhSoCaOstrelPane&>(CreateOf(c.Type));
        if (!gprs) {
            // A login and password typed, the GSM receiver then turned off:
            // the write leaves the receiver's own, and the question says
            // why, never that the configuration holds none.
            auto* dunmar = static_cast<TVfhDunmar*>(pane.Receiver());
            VfcInTransaction(pane.Client(), [&] {
                dunmar->GprsReceiverAccessPointLogin = "user";
                dunmar->GprsReceiverAccessPointPassword = "secret";
                pane.Client().UpdateInstance(dunmar);
            });
        }
        ConnectSerial(pane, Line->PortNumber());
        const std::string shot = std::string(c.Shot) + "-never-read";
        const QString asked = Write(pane, QMessageBox::Yes, nullptr, (shot + "-question").c_str());
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_FALSE(asked.contains(QStringLiteral("0.0.0.0"))) << asked.toStdString();
        EXPECT_FALSE(asked.contains(QStringLiteral("Аккаунт: 0000"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QString::fromUtf8(c.Kept))) << asked.toStdString();
        EXPECT_EQ(asked.count(QStringLiteral("Точка доступа")), 1) << asked.toStdString();
        if (c.Type == VfhDunmarTypeId) {
            EXPECT_TRUE(asked.contains(QStringLiteral("Приемник перестанет отправлять события на сервер по Ethernet")))
                << asked.toStdString();
            EXPECT_TRUE(asked.contains(QString::fromUtf8(TVfhSoCaDunmarPane::SGsmOff))) << asked.toStdString();
            EXPECT_FALSE(asked.contains(QStringLiteral("Пользователь, Пароль"))) << asked.toStdString();
        }
        ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateHeldByDevice); }, std::chrono::seconds(30)));
        EXPECT_EQ(Held().BridgeAccount, 0x0777) << "\"Да\" changed the bridge account";
        EXPECT_TRUE(holds(address)) << "\"Да\" changed the address";
        EXPECT_TRUE(holds(serverPort)) << "\"Да\" changed the server port";
        EXPECT_TRUE(!gprs || holds(accessPoint)) << "\"Да\" changed the access point";
        EXPECT_EQ(Held().Accounts, before.Accounts);
        Screenshot((shot + "-written").c_str());

        // An account added, then written on the same connection: nothing to
        // ask, and the blanks stay out.
        VfcInTransaction(pane.Client(), [&] {
            auto account = std::make_unique<TVfhOstrelAccount>(pane.Receiver());
            account->Account = 0x0201;
            account->SerialText = "0A:0B:0C:0D:0E:0F";
            pane.Client().AddInstance(std::move(account));
        });
        ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateModified); }));
        const TReceiverHeld written = Held();
        EXPECT_EQ(Write(pane, QMessageBox::No), QString()) << "asked again over what the first write sent";
        // The receiver held all the write would send: it says so, not that
        // it wrote.
        EXPECT_TRUE(pane.StatusText().starts_with("Изменений нет: запись не требуется")) << pane.StatusText();
        EXPECT_EQ(Held(), written);
        EXPECT_EQ(Held().BridgeAccount, 0x0777) << "the next write changed the bridge account";
        EXPECT_TRUE(holds(address)) << "the next write changed the address";
        EXPECT_TRUE(holds(serverPort)) << "the next write changed the server port";
        EXPECT_TRUE(!gprs || holds(accessPoint)) << "the next write changed the access point";
        EndLine(pane);
    }
}

// The Carvex and Vossic question before a write over a receiver never read
// names all that "Да" changes, and "Да" changes just that (the bridge
// account the new pane holds, 0000, nobody typed: the receiver keeps its
// 0777, and the question names it as kept): the accounts go,
// the four outgoing numbers the configuration lacks become empty ones (the
// receiver's fifth and sixth stay fifth and sixth, "111".."666" before,
// four empty ones and "555", "666" after), the bridge takes the
// configuration's mode, RS232 values and time-out, the receiver its name. The RS232 and Ethernet test periods are named apart.
TEST_F(ReceiverWrites, TheCarvexQuestionNamesAllThatYesChanges)
{
    const std::vector<std::string> six{"111", "222", "333", "444", "555", "666"};
    for (std::uint16_t type : {VfhCarvexTypeId, VfhVossicTypeId}) {
        SCOPED_TRACE(type);
        StartHeldLine(type);
        Line->Receiver.SetPhoneNumbers(six);
        // Sur-Gard over RS232 at 38400 Bd, a 45 s heartbeat, a 200 s time-out.
        Line->Receiver.SetBridgeSettings({1, 1, 2, 2, 3, 0x00, 0x96, 0x00, 3, 1, 45, 5, 1, 0x01, 6, 1, 200});
        Line->Receiver.SetReceiverSettings({4, 4, 56, 0, 0, 5, 11, 5, 's', 'k', 'l', 'a', 'd'});
        TVfhSoCaDevicePane& pane = CreateOf(type);
        ConnectSerial(pane, Line->PortNumber());
        const std::string shot = "carvex-never-read-question-" + std::to_string(type);
        const QString asked = Write(pane, QMessageBox::Yes, nullptr, shot.c_str());
        ASSERT_FALSE(asked.isEmpty());
        for (const char* says : {"Все аккаунты, которые обслуживает приемник, будут удалены", "Режим моста: Не используется",
                                 "Контроль доставки извещений: 1 мин", "Описание: dev.name",
                                 "Останутся как в приемнике (в конфигурации не заданы): Аккаунт моста.",
                                 "Скорость передачи данных: 115200", "Исходящий телефонный №1: —",
                                 "Исходящие номера, которых нет в конфигурации («—»), станут в приемнике пустыми; "
                                 "номера после четвертого останутся как в приемнике, на своих местах.",
                                 "Тестовый период RS232: ", "Тестовый период Ethernet: "})
            EXPECT_TRUE(asked.contains(QString::fromUtf8(says))) << says << "\n" << asked.toStdString();
        // Only the accounts are deleted; no test period is left unnamed.
        EXPECT_EQ(asked.count(QStringLiteral("будут удалены")), 1) << asked.toStdString();
        EXPECT_FALSE(asked.contains(QStringLiteral("Тестовый период:"))) << asked.toStdString();
        // A new pane's blank account is not sent: no value to name.
        EXPECT_FALSE(asked.contains(QStringLiteral("Аккаунт моста: "))) << asked.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return Line->Receiver.AccountNumbers().empty(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
        // After "Да": what the question named.
        EXPECT_EQ(Line->Receiver.PhoneNumbers(), (std::vector<std::string>{"", "", "", "", "555", "666"}));
        EXPECT_EQ(Line->Receiver.BridgeAccount(), 0x0777) << "the receiver's own bridge account";
        const TBytes bridge = Line->Receiver.BridgeSettings();
        EXPECT_EQ(bridge, (TBytes{1, 1, 0, 2, 3, 0x00, 0xC2, 0x01, 3, 1, 0, 5, 1, 0x01, 6, 1, 60}));
        const TBytes settings = Held().Settings;
        const std::string_view name = "dev.name";
        EXPECT_NE(std::search(settings.begin(), settings.end(), name.begin(), name.end()), settings.end());
        EndLine(pane);
    }
}

// A Carvex or Vossic receiver read and written back unchanged holds what it
// held: its six outgoing numbers, its bridge account at protocol 0, its
// accounts and network settings, and the status says nothing needed
// writing. A server typed that the receiver does not report is not
// written, and the status says so.
TEST_F(ReceiverWrites, ACarvexReadWrittenBackChangesNothingAndAServerItDoesNotHoldIsNamed)
{
    const std::vector<std::string> six{"111", "222", "333", "444", "555", "666"};
    for (std::uint16_t type : {VfhCarvexTypeId, VfhVossicTypeId}) {
        SCOPED_TRACE(type);
        StartHeldLine(type);
        Line->Receiver.SetPhoneNumbers(six);
        // Every bridge field reported: the write sends those it lacks.
        Line->Receiver.SetBridgeSettings({1, 1, 0, 2, 3, 0x00, 0xC2, 0x01, 3, 1, 0, 5, 1, 0x01, 6, 1, 60});
        auto& pane = static_cast<TVfhSoCaCarvexPane&>(CreateOf(type));
        ConnectSerial(pane, Line->PortNumber());
        RunJob(pane, pane.ReadAction(), [&] { return pane.StatusText() == "Настройки вычитаны из устройства"; });
        const TReceiverHeld before = Held();
        EXPECT_EQ(Write(pane, QMessageBox::No), QString()) << "read first: nothing to ask";
        EXPECT_EQ(Held(), before) << "protocol 0, account 0777: as held";
        EXPECT_EQ(Line->Receiver.PhoneNumbers(), six);
        EXPECT_TRUE(pane.StatusText().starts_with("Изменений нет: запись не требуется")) << pane.StatusText();
        ShowSettingsPage();
        Screenshot(("carvex-read-written-back-" + std::to_string(type)).c_str());

        // The receiver reports no server (the bench's settings hold only its
        // address and server port): a server typed is not written.
        VfcInTransaction(pane.Client(), [&] {
            pane.Receiver()->Ethernet->Server1 = VfhIPv4(10, 0, 0, 1);
            pane.Client().UpdateInstance(pane.Receiver()->Ethernet);
        });
        EXPECT_EQ(Write(pane, QMessageBox::No), QString());
        EXPECT_TRUE(QString::fromStdString(pane.StatusText())
                        .startsWith(QStringLiteral("Изменений нет: запись не требуется. Не записано, устройство этого не хранит: ")))
            << pane.StatusText();
        EXPECT_TRUE(QString::fromStdString(pane.StatusText()).contains(QStringLiteral("Сервер 1: адрес")))
            << pane.StatusText();
        EXPECT_EQ(Held().Settings, before.Settings);
        Screenshot(("carvex-server-not-held-" + std::to_string(type)).c_str());
        EndLine(pane);
    }
}

// A Carvex or Vossic receiver whose accounts hold no phone number (panels
// that report over Ethernet or GPRS) is read and written back as it stands:
// the pane refuses nothing, "Записать" is open, and the receiver keeps its
// accounts without phones.
TEST_F(ReceiverWrites, AccountsWithoutAPhoneAreWrittenBackAsRead)
{
    for (std::uint16_t type : {VfhCarvexTypeId, VfhVossicTypeId}) {
        SCOPED_TRACE(type);
        StartHeldLine(type, false);
        // Every bridge field reported: the write sends none it lacks.
        Line->Receiver.SetBridgeSettings({1, 1, 0, 2, 3, 0x00, 0xC2, 0x01, 3, 1, 0, 5, 1, 0x01, 6, 1, 60});
        const std::vector<TAccount> records = Line->Receiver.AccountRecords();
        auto& pane = static_cast<TVfhSoCaCarvexPane&>(CreateOf(type));
        ConnectSerial(pane, Line->PortNumber());
        RunJob(pane, pane.ReadAction(), [&] { return pane.StatusText() == "Настройки вычитаны из устройства"; });
        EXPECT_TRUE(pane.ValidationMessages().empty()) << "the strip refuses what was read";
        EXPECT_TRUE(WaitUntil([&] { return pane.WriteAction()->GetEnabled(); })) << "\"Записать\" stays closed";
        const TReceiverHeld before = Held();
        EXPECT_EQ(Write(pane, QMessageBox::No), QString());
        EXPECT_EQ(Held(), before);
        EXPECT_EQ(Line->Receiver.AccountRecords(), records);
        EndLine(pane);
    }
}

// The GPRS and Ethernet receivers show the bridge protocol they hold: a
// receiver at ContactID (1) shows it, with the reason on its line that the
// write keeps it; written back unchanged it stays 1. Chosen on the card, the
// one protocol the form offers (Sur-Gard ContactID) is written.
TEST_F(ReceiverWrites, TheBridgeProtocolShownIsHeldAndTheOneChosenIsWritten)
{
    for (std::uint16_t type : {VfhOstrelTypeId, VfhDunmarTypeId}) {
        SCOPED_TRACE(type);
        StartHeldLine(type);
        Line->Receiver.SetBridgeSettings({1, 1, 1, 5, 1, 0x21});
        auto& pane = static_cast<TVfhSoCaOstrelPane&>(CreateOf(type));
        ConnectSerial(pane, Line->PortNumber());
        RunJob(pane, pane.ReadAction(), [&] { return pane.StatusText() == "Настройки вычитаны из устройства"; });
        ShowSettingsPage();
        const TCardLine held = CardLineShowing(QStringLiteral("ContactID"));
        ASSERT_NE(held.Card, nullptr) << "the card does not show the protocol held";
        EXPECT_NE(CardLineShowing(QStringLiteral("«ContactID» не предлагается: запись его не изменит")).Card, nullptr)
            << "the card does not say what the write does with it";
        const std::string shot = "receiver-protocol-" + std::to_string(type);
        Screenshot((shot + "-held").c_str());
        EXPECT_EQ(Write(pane, QMessageBox::No), QString());
        EXPECT_EQ(Line->Receiver.BridgeByte(1), 1) << "written back unchanged";

        // Chosen on the card as the technician does: its list offers one.
        ASSERT_TRUE(held.Card->EditValue(held.Line));
        auto* box = qobject_cast<QComboBox*>(held.Card->Editor());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->count(), 1);
        box->setCurrentIndex(box->findText(QStringLiteral("Sur-Gard ContactID")));
        held.Card->CloseEditor(true);
        ASSERT_TRUE(WaitUntil([&] { return pane.Receiver()->Protocol == VfhOstrelOfferedProtocol; }));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_NE(CardLineShowing(QStringLiteral("Sur-Gard ContactID")).Card, nullptr);
        EXPECT_NE(CardLineShowing(QStringLiteral("Как показан")).Card, nullptr);
        Screenshot((shot + "-chosen").c_str());
        EXPECT_EQ(Write(pane, QMessageBox::No), QString());
        EXPECT_EQ(Line->Receiver.BridgeByte(1), 2) << "the chosen protocol was not written";
        EndLine(pane);
    }
}

// "Да" to the question writes the configuration as it is: the user was told.
TEST_F(ReceiverWrites, AgreeingToTheQuestionWritesTheConfiguration)
{
    StartHeldLine(VfhCarvexTypeId);
    TVfhSoCaDevicePane& pane = CreateOf(VfhCarvexTypeId);
    ConnectSerial(pane, Line->PortNumber());
    const QString asked = Write(pane, QMessageBox::Yes);
    EXPECT_FALSE(asked.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Line->Receiver.AccountNumbers().empty(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(Has(pane, TVfhSoCaDevicePane::StateHeldByDevice));
    // Written, the pane holds what the receiver holds: the next write asks nothing.
    EXPECT_EQ(Write(pane, QMessageBox::No), QString());
}

// The line drops while the technician reads the question before a write
// over a receiver never read: whatever he answers then, nothing reaches the
// receiver, and the status says so after what the loss said.
TEST_F(ReceiverWrites, AWriteAnsweredAfterTheLineWentWritesNothingAndSaysSo)
{
    const struct {
        std::uint16_t Type;
        QMessageBox::StandardButton Answer;
    } cases[] = {{VfhCarvexTypeId, QMessageBox::Yes}, {VfhDunmarTypeId, QMessageBox::No}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        StartHeldLine(c.Type);
        TVfhSoCaDevicePane& pane = CreateOf(c.Type);
        ConnectSerial(pane, Line->PortNumber());
        const TReceiverHeld before = Held();
        // What reached the receiver by the time of the answer: the line is
        // gone then, and nothing may follow.
        std::size_t sent = 0;
        auto seen = AnswerOnceTheLineWent(pane, [&](QWidget* modal) {
            sent = Line->Device.Requests().size();
            AnswerQuestion(modal, c.Answer);
        });
        ASSERT_TRUE(WaitUntil([&] { return pane.WriteAction()->GetEnabled(); }, std::chrono::seconds(30)));
        Press(pane.WriteAction());
        ASSERT_TRUE(WaitUntil([&] { return seen->Answered; }, std::chrono::seconds(60))) << pane.StatusText();
        EXPECT_TRUE(QString::fromStdString(seen->Question).startsWith(TVfhSoReceiverWriteGuard::SNotRead))
            << seen->Question;
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(pane.StatusText(), "Соединение с устройством потеряно: ничего не записано");
        EXPECT_EQ(Held(), before);
        EXPECT_EQ(Line->Device.Requests().size(), sent) << "something was sent after the answer";
        EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateBusy));
        EndLine(pane);
    }
}

// What the connection tells of the receiver (its serial, its firmware, the
// states it clears as it ends) is no change of the technician's: connected
// and disconnected twice, an untouched pane holds nothing unsaved, and
// another "Новый" asks nothing.
TEST_F(ReceiverWrites, ConnectingAndDisconnectingLeaveAnUntouchedPaneUnmodified)
{
    for (std::uint16_t type : {VfhDunmarTypeId, VfhCarvexTypeId}) {
        SCOPED_TRACE(type);
        StartHeldLine(type);
        Line->Receiver.SetStateReport({15, 3, 0, 0, 0});
        TVfhDelmaroMainForm& form = *Window->MainForm();
        TVfhSoCaDevicePane& pane = CreateOf(type);
        for (int round = 0; round < 2; ++round) {
            // What the connection tells (the receiver's type and firmware,
            // the Carvex line cards) has come once the receiver answered
            // the first request and the next one followed the answer.
            const std::size_t sent = Line->Device.Requests().size();
            ConnectSerial(pane, Line->PortNumber());
            ASSERT_TRUE(WaitUntil([&] { return Line->Device.Requests().size() >= sent + 2; }, std::chrono::seconds(30)));
            Disconnect(pane);
            QCoreApplication::processEvents();
            EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateModified)) << "round " << round;
        }
        EXPECT_FALSE(form.Modified());

        auto asked = std::make_shared<QString>();
        // Nothing is to be asked: the answerer must not live on to answer
        // the next test's question.
        auto mine = std::make_shared<bool>(true);
        AnswerModal<QMessageBox>(
            [asked, mine](QMessageBox* box) {
                if (!*mine) return;
                *asked = box->text();
                box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click()
                                                 : box->button(QMessageBox::No)->click();
            },
            2000);
        TVfhSoCaDevicePane* first = &pane;
        CreateOf(type);
        EXPECT_TRUE(WaitUntil([&] { return form.Pane() != first; }, std::chrono::seconds(5)));
        *mine = false;
        EXPECT_EQ(*asked, QString());
        EndLine(*form.Pane());
    }
}

// A changed receiver left for another pane asks whether to write; Enter
// (the default) keeps the pane and writes nothing.
TEST_F(ReceiverWrites, TheQuestionOnLeavingAChangedReceiverDoesNotWriteOnEnter)
{
    StartHeldLine(VfhOstrelTypeId);
    TVfhDelmaroMainForm& form = *Window->MainForm();
    auto& pane = static_cast<TVfhSoCaOstrelPane&>(CreateOf(VfhOstrelTypeId));
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Has(pane, TVfhSoCaDevicePane::StateHeldByDevice); });
    auto* receiver = pane.Receiver();
    VfcInTransaction(pane.Client(), [&] {
        receiver->Ethernet->AccessPoint = "internet.apn";
        pane.Client().UpdateInstance(receiver->Ethernet);
    });
    ASSERT_TRUE(WaitUntil([&] { return form.Modified(); }));
    const TReceiverHeld before = Held();

    auto defaultIsYes = std::make_shared<int>(-1);
    AnswerModal<QMessageBox>([defaultIsYes](QMessageBox* box) {
        *defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
        // Enter presses the default button.
        box->defaultButton()->click();
    });
    TVfhSoCaDevicePane* first = &pane;
    CreateOf(VfhOstrelTypeId);
    ASSERT_TRUE(WaitUntil([&] { return *defaultIsYes != -1; }));
    EXPECT_EQ(*defaultIsYes, 0);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(form.Pane(), first);
    EXPECT_EQ(Held(), before);
}

} // namespace
} // namespace Vek::Testing
