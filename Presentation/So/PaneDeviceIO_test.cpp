// The device pane against a simulated panel at the far end of a
// pseudo-terminal: its actions pressed as the renderer presses them, its
// jobs running in the application's hardware manager.
#include <gtest/gtest.h>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/TestPane_test.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {
namespace {

void IgnoreDiagnostic(int, std::string_view) {}

class PaneDeviceIO : public ServerFixture {
protected:
    TMainThreadPump Pump;
    std::unique_ptr<TSimulatedPanelLine> Line;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhSoCaDevicePane> Pane;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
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
        VfcInTransaction(Server, [&] { Pane.reset(); });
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

TEST_F(PaneDeviceIO, AReadMarksThePaneModifiedAndEnablesSaving)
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
    // The device reports its firmware version on connecting: the model changed.
    EXPECT_EQ(Pane->Device()->FirmwareVersion, 0x0102);

    Press(Pane->ReadAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Has(TVfhSoCaDevicePane::StateBusy); }));
    EXPECT_FALSE(Pane->ReadAction()->GetEnabled());
    EXPECT_FALSE(Pane->ConnectAction()->GetEnabled());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    EXPECT_TRUE(Has(TVfhSoCaDevicePane::StateModified));
    EXPECT_EQ(Pane->StatusText(), "");
    EXPECT_EQ(Pane->Device()->Account, 1234);
    EXPECT_FALSE(Pane->Device()->Default);
    EXPECT_TRUE(Pane->SaveAction()->GetEnabled());
    EXPECT_TRUE(ErrorBoxes().empty());

    // Pressing the toggle again disconnects.
    Press(Pane->ConnectAction());
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateConnected));
    EXPECT_EQ(Pane->ConnectionJob(), nullptr);
    EXPECT_FALSE(Pane->ReadAction()->GetEnabled());
}

TEST_F(PaneDeviceIO, AnImageTheFamilyRefusesEndsTheReadAsFailed)
{
    std::vector<std::uint8_t> image(TTestDevicePane::ImageSize, 0);
    image[2] = 0xEE;
    Line->Panel.SetImage(image);
    Connect();
    Press(Pane->ReadAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !ErrorBoxes().empty(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateBusy));
    EXPECT_EQ(Pane->StatusText(), "Невозможно выполнить команду");
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Образ не подходит"});
    EXPECT_TRUE(Pane->Device()->Default);
    EXPECT_EQ(Pane->Device()->Account, 0);
    EXPECT_TRUE(Pane->ReadAction()->GetEnabled());
}

TEST_F(PaneDeviceIO, ARefusedReadSaysSoInTheStatusAndABox)
{
    Connect();
    Line->Panel.Mode = TSimulatedGildoran::Fault::Refuse;
    Press(Pane->ReadAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !ErrorBoxes().empty(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Has(TVfhSoCaDevicePane::StateBusy));
    EXPECT_EQ(Pane->StatusText(), "Невозможно выполнить команду");
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Невозможно выполнить команду"});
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
    // The records reach the pane's store as well, as event history.
    EXPECT_EQ(Pane->Client().GetInstances(TVfhEvent::StaticClassInfo()).size(), 3u);

    // The next read starts where the last one stopped, in the same form.
    Press(Pane->EventsLogAction());
    TVpsForm* again = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhSoFormEventsLog::StaticClassInfo(), again));
    EXPECT_EQ(again, form);
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Has(TVfhSoCaDevicePane::StateReadingLog); }, std::chrono::seconds(30)));
    EXPECT_EQ(Pane->LogPosition(), 3u);
    EXPECT_EQ(CountModel<TVfpGridItem>(), 3u);
}

} // namespace
} // namespace Vek::Testing
