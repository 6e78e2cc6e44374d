// The device pane against a simulated panel at the far end of a
// pseudo-terminal: its actions pressed as the renderer presses them, its
// jobs running in the application's hardware manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Application/Events.h"
#include "Native/Conventional/Presentation/So/Forms/Events.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/TestPane_test.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TempDir.h"
#include "Testing/TestSerialPortSource.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Testing/QuietJobs.h"

namespace Vek::Testing {
namespace {

// Hears every state change of a pane.
struct THeardStates {
    std::function<void()> Check;
    void On(TVfhSoCaDevicePane*, std::uint8_t kind)
    {
        if (kind == TVfhSoCaDevicePane::vfhPaneChangedState) Check();
    }
    TVfhSoCaDevicePaneChangedEvent Handler() { return TVfhSoCaDevicePaneChangedEvent::Bind<&THeardStates::On>(this); }
};

class PaneDeviceIO : public ServerFixture {
protected:
    TMainThreadPump Pump;
    TempDir Lines;
    std::unique_ptr<TSimulatedPanelLine> Line;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhSoCaDevicePane> Pane;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        TTestDevicePane::Register();
        Line = std::make_unique<TSimulatedPanelLine>(TTestDevicePane::Type, TTestDevicePane::ImageSize);
        Line->Start();
        TTestDevicePane::LinePort = Line->PortNumber();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::make_unique<TTestSerialPortSource>());
        TTestDevicePane::Scanner = Scanner.get();
        Pane = VfcInTransaction(Server, [&] {
            return TVfhSoDevicePaneFactory::Instance()->CreatePane(TTestDevicePane::Type, Root());
        });
    }
    void TearDown() override
    {
        if (Pane) VfcInTransaction(Server, [&] { Pane.reset(); });
        TTestDevicePane::Scanner = nullptr;
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        TTestDevicePane::LinePort = 0;
        Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }
    // What the renderer posts when the user uses an action's control.
    void Press(TVpsAction* action)
    {
        ASSERT_NE(action, nullptr);
        VfcInTransaction(Renderer, [&] { Renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(action->Model())); });
    }
    bool Has(std::uint8_t flag) const { return Pane->StateFlags() & flag; }
    void Connect()
    {
        Pane->ConnectSerial(Line->PortNumber());
        ASSERT_TRUE(Pump.PumpUntil([&] { return Has(TVfhSoCaDevicePane::StateConnected); }));
    }
    std::vector<std::string> ErrorBoxes()
    {
        std::vector<std::string> out;
        for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo())) {
            auto* box = static_cast<TVfpDialogConfirmation*>(o);
            if (box->MessageType == vfpMessageError) out.push_back(box->Message);
        }
        return out;
    }
};

TEST_F(PaneDeviceIO, AReadIsNoUnsavedWorkAndEnablesSaving)
{
    std::vector<std::uint8_t> image(TTestDevicePane::ImageSize, 0);
    image[0] = 0x04;
    image[1] = 0xD2;
    Line->Panel.SetImage(image);
    EXPECT_FALSE(Pane->ReadAction()->GetEnabled());
    EXPECT_FALSE(Pane->SaveAction()->GetEnabled());
    EXPECT_TRUE(Pane->ConnectAction()->GetEnabled());
    Connect();
    EXPECT_TRUE(Pane->ConnectAction()->GetConnected());
    EXPECT_TRUE(Pane->ReadAction()->GetEnabled());
    // A panel of this type is read on connecting while the model is at factory defaults.
    EXPECT_EQ(Pane->Device()->Account, 1234);
    image[0] = 0x16;
    image[1] = 0x2E;
    Line->Panel.SetImage(image);
    // The device reports its firmware version on connecting: the model changed.
    EXPECT_EQ(Pane->Device()->FirmwareVersion, 0x0102);

    // A slow line, so that the read is still running when the test looks: a
    // fast one may start and end between two looks.
    Line->BytesPerSecond = 4000;
    Press(Pane->ReadAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Has(TVfhSoCaDevicePane::StateBusy); }));
    EXPECT_FALSE(Pane->ReadAction()->GetEnabled());
    // The connect toggle breaks the read off.
    EXPECT_TRUE(Pane->ConnectAction()->GetEnabled());
    EXPECT_EQ(Pane->StatusText(), "Вычитка настроек из устройства...");
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateModified));
    EXPECT_TRUE(Has(TVfhSoCaDevicePane::StateHeldByDevice));
    EXPECT_EQ(Pane->StatusText(), "Настройки вычитаны из устройства");
    EXPECT_EQ(Pane->Device()->Account, 5678);
    EXPECT_FALSE(Pane->Device()->Default);
    EXPECT_TRUE(Pane->SaveAction()->GetEnabled());
    EXPECT_TRUE(ErrorBoxes().empty());

    // Pressing the toggle again disconnects.
    Press(Pane->ConnectAction());
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateConnected));
    EXPECT_EQ(Pane->StatusText(), "Соединение с устройством завершено");
    EXPECT_EQ(Pane->ConnectionJob(), nullptr);
    EXPECT_FALSE(Pane->ReadAction()->GetEnabled());
}

TEST_F(PaneDeviceIO, AnImageTheFamilyRefusesEndsTheReadAsFailed)
{
    std::vector<std::uint8_t> image(TTestDevicePane::ImageSize, 0);
    Line->Panel.SetImage(image);
    Connect();
    ASSERT_FALSE(Pane->Device()->Default) << "read on connecting";
    image[2] = 0xEE;
    Line->Panel.SetImage(image);
    Press(Pane->ReadAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !ErrorBoxes().empty(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateBusy));
    EXPECT_EQ(Pane->StatusText(), "Не удалось вычитать настройки из устройства");
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Не удалось вычитать настройки из устройства.\nОбраз не подходит."});
    EXPECT_EQ(Pane->Device()->Account, 0);
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateModified));
    EXPECT_TRUE(Pane->ReadAction()->GetEnabled());
}

TEST_F(PaneDeviceIO, ARefusedReadSaysSoInTheStatusAndABox)
{
    Connect();
    // The connection's first type poll follows its check at once; refused, it
    // would end the connection (and cancel the read) instead. The next poll
    // comes seconds later.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Line->RequestTimes(0x02).size() >= 2; }));
    Line->Panel.Mode = TSimulatedGildoran::Fault::Refuse;
    Press(Pane->ReadAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !ErrorBoxes().empty(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateBusy));
    EXPECT_EQ(Pane->StatusText(), "Не удалось вычитать настройки из устройства");
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Не удалось вычитать настройки из устройства.\n"
                                                     "Устройство отказалось выполнить команду (код 10)."});
}

// Every way a connection can fail to come about ends with the reason, and
// the pane never looks connected on the way: no read can start.
TEST_F(PaneDeviceIO, AConnectionThatCannotBeMadeIsNeverShownConnectedAndSaysWhy)
{
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        std::string Reason;
    };
    const std::string gonePath = (Lines.Path() / "ttyGone").string();
    const std::vector<TCase> cases = {
        {"vanished port",
         [&] { TTestDevicePane::LinePort = TVfhMcSerialPortRegistry::Instance().NumberOf(gonePath); },
         "Порт ttyGone не найден: устройство отключено или линия закрыта."},
        {"silent device",
         [this] {
             TTestDevicePane::LinePort = Line->PortNumber();
             Line->Panel.Mode = TSimulatedGildoran::Fault::Silent;
         },
         "Устройство не отвечает."},
        {"another type",
         [this] {
             Line->Stop();
             Line = std::make_unique<TSimulatedPanelLine>(TTestWirelessPane::Type, TTestWirelessPane::ImageSize);
             Line->Start();
             TTestDevicePane::LinePort = Line->PortNumber();
         },
         "Ответило устройство другого типа: " +
             std::string(GetDeviceDescriptor(TTestWirelessPane::Type).GetModelName()) + "."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        VfcInTransaction(Server, [&] { Pane.reset(); });
        VfcInTransaction(Renderer, [&] {
            for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo())) Renderer.DeleteInstance(o);
        });
        Pane = VfcInTransaction(Server, [&] {
            return TVfhSoDevicePaneFactory::Instance()->CreatePane(TTestDevicePane::Type, Root());
        });
        c.Arrange();
        bool shownConnected = false;
        THeardStates heard{[&] {
            shownConnected = shownConnected || Has(TVfhSoCaDevicePane::StateConnected) ||
                             Pane->ReadAction()->GetEnabled();
        }};
        Pane->AddChangedHandler(heard.Handler());
        Pane->ConnectSerial(Line->PortNumber());
        EXPECT_EQ(Pane->StatusText(), "Установка соединения с устройством...");
        ASSERT_TRUE(Pump.PumpUntil([&] { return Pane->ConnectionJob() == nullptr; }, std::chrono::seconds(30)));
        Pane->RemoveChangedHandler(heard.Handler());
        EXPECT_FALSE(shownConnected);
        EXPECT_FALSE(Pane->ConnectAction()->GetConnected());
        EXPECT_EQ(Pane->StatusText(), "Не удалось установить соединение с устройством");
        EXPECT_EQ(ErrorBoxes(),
                  std::vector<std::string>{"Не удалось установить соединение с устройством.\n" + c.Reason});
        EXPECT_EQ(Pane->Device()->FirmwareVersion, 0) << "nothing of another device is taken";
    }
}

TEST_F(PaneDeviceIO, ALostConnectionSaysSo)
{
    Connect();
    // A new pane reads the panel's settings on connecting.
    EXPECT_EQ(Pane->StatusText(), "Настройки вычитаны из устройства");
    Line->Stop();
    Line->Pty.CloseMaster();
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)));
    EXPECT_EQ(Pane->StatusText(), "Соединение с устройством потеряно");
    const std::string port = TVfhMcSerialPortRegistry::Instance().DisplayName(Line->PortNumber());
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Соединение с устройством потеряно.\nПорт " + port +
                                                     " закрыт: устройство отключено."});
}

TEST_F(PaneDeviceIO, AWriteThatSucceedsSaysSoAndThatItClosedTheConnection)
{
    Connect();
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Account = 0x0A0B;
        Pane->Client().UpdateInstance(Pane->Device());
    });
    Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Has(TVfhSoCaDevicePane::StateBusy); })) << Pane->StatusText();
    EXPECT_EQ(Pane->StatusText(), "Запись настроек в устройство...");
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateConnected); });
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateConnected));
    EXPECT_EQ(Pane->StatusText(), "Настройки записаны в устройство, соединение завершено");
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(Line->Panel.Image()[1], 0x0B);
}

TEST_F(PaneDeviceIO, AWriteCutOffByAHangUpSaysTheConfigurationMayBePartlyWritten)
{
    Connect();
    // A line slow enough to be cut in the middle of the image.
    Line->BytesPerSecond = 4000;
    Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Line->Panel.MemoryWrites() >= 2; }, std::chrono::seconds(30)));
    Line->Stop();
    Line->Pty.CloseMaster();
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateConnected));
    EXPECT_EQ(Pane->StatusText(), "Не удалось записать настройки в устройство");
    const auto boxes = ErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "one message for the write and the connection it lost";
    const std::string port = TVfhMcSerialPortRegistry::Instance().DisplayName(Line->PortNumber());
    EXPECT_EQ(boxes[0].rfind("Не удалось записать настройки в устройство.\nПорт " + port +
                                 " закрыт: устройство отключено.\nЗапись прервана",
                             0),
              0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("частично записанная конфигурация"), std::string::npos) << boxes[0];
}

TEST_F(PaneDeviceIO, APaneWhoseConnectionEndedGoesQuietlyOutsideATransaction)
{
    Connect();
    Press(Pane->ConnectAction());
    ASSERT_FALSE(Has(TVfhSoCaDevicePane::StateConnected));
    EXPECT_NO_THROW(Pane.reset());
    EXPECT_EQ(Server.Depth(), 0);
}

TEST_F(PaneDeviceIO, TheEventLogToggleReadsIntoThePinnedLogForm)
{
    Connect();
    for (std::uint8_t i = 0; i < 3; ++i) Line->Panel.AddHarvelLogRecord({0, 1, 0x11, 0x20, 1, 0, std::uint8_t(i + 1)});
    Line->Panel.SetStateReport({15, 3, 0, 0, 0});
    ASSERT_TRUE(Pane->EventsLogAction()->GetEnabled());
    Press(Pane->EventsLogAction());
    TVpsForm* form = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhSoFormEventsLog::StaticClassInfo(), form));
    EXPECT_TRUE(form->Pinned());
    EXPECT_TRUE(Pane->EventsLogAction()->GetChecked());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateReadingLog) && CountModel<TVfpGridItem>() == 3; },
                               std::chrono::seconds(30)));
    EXPECT_FALSE(Pane->EventsLogAction()->GetChecked());
    EXPECT_EQ(Pane->LogPosition(), 3u);
    // The records reach the pane's store as well, as event history with the
    // texts and colours of their descriptors, and the history form shows them so.
    const auto events = Pane->Client().GetInstances(TVfhEvent::StaticClassInfo());
    ASSERT_EQ(events.size(), 3u);
    auto* history = VfcInTransaction(Server, [&] {
        auto* f = new TVfhSoFormEvents(*Pane->GetFormManager());
        f->Open();
        return f;
    });
    ASSERT_EQ(history->Report()->Rows()->Count(), 3u);
    std::set<std::string> texts;
    std::set<std::uint32_t> colours;
    for (TObject* e : events) {
        auto* event = static_cast<TVfhEvent*>(e);
        EXPECT_FALSE(event->Text.empty());
        texts.insert(event->Text);
        colours.insert(event->Color);
    }
    std::set<std::string> shownTexts;
    for (TObject* o : Renderer.GetInstances(TVfpGridItemField::StaticClassInfo())) {
        auto* cell = static_cast<TVfpGridItemField*>(o);
        if (cell->GridItem->Grid == history->Report()->Model() && texts.count(cell->Value.ToText(vfcTextDisplay)))
            shownTexts.insert(cell->Value.ToText(vfcTextDisplay));
    }
    EXPECT_EQ(shownTexts, texts);
    for (TObject* o : Renderer.GetInstances(TVfpGridItem::StaticClassInfo())) {
        auto* row = static_cast<TVfpGridItem*>(o);
        if (row->Grid != history->Report()->Model()) continue;
        EXPECT_TRUE(colours.count(static_cast<std::uint32_t>(row->BackgroundColor)) ||
                    colours.count(static_cast<std::uint32_t>(row->TextColor)));
    }
    VfcInTransaction(Server, [&] { Pane->GetFormManager()->FreeItem(history->ItemLink()); });

    // The next read starts where the last one stopped, in the same form.
    Press(Pane->EventsLogAction());
    TVpsForm* again = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhSoFormEventsLog::StaticClassInfo(), again));
    EXPECT_EQ(again, form);
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateReadingLog); }, std::chrono::seconds(30)));
    EXPECT_EQ(Pane->LogPosition(), 3u);
    EXPECT_EQ(Pane->LogPosition(), 3u);
}

// A device type that offers more: the image read on connecting, factory
// settings behind a question, and the register-expansions toggle.
class WirelessPaneDeviceIO : public PaneDeviceIO {
protected:
    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        TTestWirelessPane::Register();
        Line = std::make_unique<TSimulatedPanelLine>(TTestWirelessPane::Type, TTestWirelessPane::ImageSize);
        std::vector<std::uint8_t> image(TTestWirelessPane::ImageSize, 0);
        image[1] = 77;
        Line->Panel.SetImage(image);
        Line->Start();
        TTestDevicePane::LinePort = Line->PortNumber();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::make_unique<TTestSerialPortSource>());
        TTestDevicePane::Scanner = Scanner.get();
        Pane = VfcInTransaction(Server, [&] {
            return TVfhSoDevicePaneFactory::Instance()->CreatePane(TTestWirelessPane::Type, Root());
        });
    }
    // The renderer's answer to the latest question of a confirmed action.
    void Answer(TVpsActionButtonConfirmation* action, std::uint8_t result)
    {
        ASSERT_NE(action->Confirmation(), nullptr);
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(action->Confirmation(), result, nullptr));
        });
    }
};

TEST_F(WirelessPaneDeviceIO, ConnectingReadsTheImageOfADefaultModel)
{
    EXPECT_NE(Pane->FactorySettingsAction(), nullptr);
    EXPECT_NE(Pane->RegisterExpansionsAction(), nullptr);
    EXPECT_NE(Pane->FirmwareAction(), nullptr);
    EXPECT_EQ(Pane->RestartAction(), nullptr);
    EXPECT_EQ(Pane->SetTimeAction(), nullptr);
    Connect();
    EXPECT_EQ(Pane->Device()->Account, 77);
    EXPECT_FALSE(Pane->Device()->Default);
    // What the device holds is no unsaved work, and it may be saved.
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateModified));
    EXPECT_TRUE(Has(TVfhSoCaDevicePane::StateHeldByDevice));
    EXPECT_TRUE(Pane->SaveAction()->GetEnabled());
}

// An image the family refuses while connecting: the connection stands, the
// user hears that the settings were not read and why (a reader's failed
// check is told as settings not recognised, never as an assertion), and the
// pane stays as it was and usable: a read can be asked for again.
TEST_F(WirelessPaneDeviceIO, AnImageRefusedWhileConnectingSaysSoAndKeepsTheConnection)
{
    struct TCase {
        std::uint8_t Mark;
        std::string Reason;
    };
    const TCase cases[] = {
        {0xEE, "Образ не подходит"},
        {0xEF, "Настройки в устройстве не распознаны: их образ не подходит к устройству этого типа."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reason);
        std::vector<std::uint8_t> image(TTestWirelessPane::ImageSize, 0);
        image[1] = 77;
        image[2] = c.Mark;
        Line->Panel.SetImage(image);
        Connect();
        ASSERT_TRUE(Pump.PumpUntil([&] { return !ErrorBoxes().empty(); }, std::chrono::seconds(10)))
            << Pane->StatusText() << "; account " << Pane->Device()->Account;
        EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Не удалось вычитать настройки из устройства.\n" + c.Reason});
        EXPECT_TRUE(Has(TVfhSoCaDevicePane::StateConnected));
        EXPECT_EQ(Pane->StatusText(), "Не удалось вычитать настройки из устройства");
        EXPECT_TRUE(Pane->Device()->Default);
        EXPECT_EQ(Pane->Device()->Account, 0);
        EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateModified));
        EXPECT_TRUE(Pane->ReadAction()->GetEnabled());
        // Once the device holds what the family reads, a read takes it.
        image[2] = 0;
        Line->Panel.SetImage(image);
        Press(Pane->ReadAction());
        ASSERT_TRUE(Pump.PumpUntil([&] { return Pane->Device()->Account == 77 && !Has(TVfhSoCaDevicePane::StateBusy); },
                                   std::chrono::seconds(30)));
        EXPECT_EQ(Pane->StatusText(), "Настройки вычитаны из устройства");
        // Back to factory defaults, connected afresh, for the next case.
        Press(Pane->ConnectAction());
        ASSERT_FALSE(Has(TVfhSoCaDevicePane::StateConnected));
        VfcInTransaction(Server, [&] { Pane.reset(); });
        VfcInTransaction(Renderer, [&] {
            for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo())) Renderer.DeleteInstance(o);
        });
        Pane = VfcInTransaction(Server, [&] {
            return TVfhSoDevicePaneFactory::Instance()->CreatePane(TTestWirelessPane::Type, Root());
        });
    }
}

TEST_F(WirelessPaneDeviceIO, FactorySettingsRunOnlyOnYes)
{
    Connect();
    ASSERT_TRUE(Pane->FactorySettingsAction()->GetEnabled());
    Press(Pane->FactorySettingsAction());
    EXPECT_EQ(Pane->FactorySettingsAction()->Confirmation()->Message, "Восстановить заводские настройки?");
    Answer(Pane->FactorySettingsAction(), vfpResultNo);
    Pump.PumpOnce();
    EXPECT_EQ(Line->Panel.FactoryResets(), 0);

    Press(Pane->FactorySettingsAction());
    Answer(Pane->FactorySettingsAction(), vfpResultYes);
    ASSERT_TRUE(Pump.PumpUntil([&] { return Line->Panel.FactoryResets() == 1; }, std::chrono::seconds(30)));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    EXPECT_EQ(Pane->StatusText(), "Заводские настройки восстановлены, соединение завершено");
}

TEST_F(WirelessPaneDeviceIO, TheRegistrationToggleStartsAndStopsTheSearch)
{
    Connect();
    TVpsActionButtonBoolean* toggle = Pane->RegisterExpansionsAction();
    ASSERT_TRUE(toggle->GetEnabled());
    // The connection's type polls may come in between: look for the record
    // among everything the panel heard since the mark.
    const auto sentSince = [&](std::size_t mark, const std::vector<std::uint8_t>& record) {
        const auto requests = Line->Panel.Requests();
        return std::find(requests.begin() + std::ptrdiff_t(std::min(mark, requests.size())), requests.end(), record) !=
               requests.end();
    };
    std::size_t mark = Line->Panel.Requests().size();
    Press(toggle);
    EXPECT_TRUE(toggle->GetChecked());
    EXPECT_EQ(toggle->Control()->Caption, "Остановить регистрацию");
    ASSERT_TRUE(Pump.PumpUntil([&] { return sentSince(mark, {0x2E, 6, 21}); }));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }));
    // A busy pane keeps the toggle usable while it is on.
    EXPECT_TRUE(toggle->GetEnabled());

    mark = Line->Panel.Requests().size();
    Pane->StopRegisterExpansions();
    EXPECT_FALSE(toggle->GetChecked());
    EXPECT_EQ(toggle->Control()->Caption, "Регистрация модулей и датчиков");
    ASSERT_TRUE(Pump.PumpUntil([&] { return sentSince(mark, {0x2E, 6, 17}); }));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }));

    // Losing the connection switches the toggle off.
    Press(toggle);
    EXPECT_TRUE(toggle->GetChecked());
    Press(Pane->ConnectAction());
    EXPECT_FALSE(toggle->GetChecked());
    EXPECT_FALSE(toggle->GetEnabled());
}

} // namespace
} // namespace Vek::Testing

namespace Vek::Testing {
namespace {

// While the settings are written nothing can be edited (the write's image is
// made already), and the connect toggle breaks the write off: the user hears
// how much of it the device confirmed, as a cut line tells it, that the
// device may hold part of it, and the connection's end keeps that.
TEST_F(PaneDeviceIO, AWriteLocksEditingAndTheConnectToggleBreaksItOff)
{
    // A whole write, to learn how many chunks one takes.
    Connect();
    Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy) &&
                                            !Has(TVfhSoCaDevicePane::StateConnected); },
                               std::chrono::seconds(30)));
    const int chunks = Line->Panel.MemoryWrites();
    ASSERT_GT(chunks, 3);
    const auto writesSent = [&] {
        int n = 0;
        for (const auto& r : Line->Panel.Requests()) n += r.size() > 3 && r[0] == 0x91 && r[3] == 0x09 ? 1 : 0;
        return n;
    };

    Connect();
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }));
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Account = 0x7777;
        Pane->Client().UpdateInstance(Pane->Device());
    });
    // A third of the chunks goes through, then the panel holds its answer
    // (the panel counts its writes over its life).
    const int confirmed = chunks / 3;
    Line->Panel.FaultAfter = chunks + confirmed;
    Line->Panel.Mode = TSimulatedGildoran::Fault::SilentMidWrite;
    Press(Pane->WriteAction());
    // The next chunk went out: every one before it was answered.
    ASSERT_TRUE(Pump.PumpUntil([&] { return writesSent() > chunks + confirmed; }, std::chrono::seconds(30)));
    ASSERT_TRUE(Has(TVfhSoCaDevicePane::StateBusy));
    EXPECT_TRUE(Pane->FolderTreeSplitter()->Model()->Locked) << "editing is open while the write runs";
    ASSERT_TRUE(Pane->ConnectAction()->GetEnabled()) << "nothing breaks the write off";

    Press(Pane->ConnectAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateBusy));
    EXPECT_FALSE(Pane->FolderTreeSplitter()->Model()->Locked);
    EXPECT_EQ(Pane->StatusText(), "Запись настроек прервана");
    const int share = confirmed * 100 / chunks;
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Запись настроек прервана.\nЗапись прервана на " +
                                                     std::to_string(share) +
                                                     " %. В устройстве может остаться частично записанная "
                                                     "конфигурация: запишите настройки еще раз."});
    EXPECT_TRUE(Has(TVfhSoCaDevicePane::StateModified)) << "what was not written is still the user's";
}

// A write whose last chunk the device never confirms tells the share it did
// confirm, never 100 %; a line that then stops answering ends the connection
// without a word over the failed write's.
TEST_F(PaneDeviceIO, AWriteCutAtItsLastChunkTellsWhatTheDeviceConfirmed)
{
    Connect();
    Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy) &&
                                            !Has(TVfhSoCaDevicePane::StateConnected); },
                               std::chrono::seconds(30)));
    const int chunks = Line->Panel.MemoryWrites();
    ASSERT_GT(chunks, 1);

    Connect();
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }));
    // The panel counts its writes over its life: all but the last chunk of this one go through.
    Line->Panel.FaultAfter = 2 * chunks - 1;
    Line->Panel.Mode = TSimulatedGildoran::Fault::SilentMidWrite;
    Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Has(TVfhSoCaDevicePane::StateBusy); }));
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(60)));
    EXPECT_EQ(Pane->StatusText(), "Не удалось записать настройки в устройство");
    auto boxes = ErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string told = "Запись прервана на ";
    const std::size_t at = boxes[0].find(told);
    ASSERT_NE(at, std::string::npos) << boxes[0];
    const int percent = std::stoi(boxes[0].substr(at + told.size()));
    EXPECT_LT(percent, 100) << boxes[0];
    EXPECT_GT(percent, 0) << boxes[0];

    Line->Panel.Mode = TSimulatedGildoran::Fault::Silent;
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)));
    EXPECT_EQ(Pane->StatusText(), "Не удалось записать настройки в устройство");
    EXPECT_EQ(ErrorBoxes(), boxes);
}

} // namespace
} // namespace Vek::Testing
