// A device command confirmed after its line went, in the program's window
// (offscreen) against a simulated Gravet on a pseudo-terminal: the panel
// stops answering while the technician is asked, "Соединение с устройством
// потеряно" opens over the question, and the answer that then comes sends
// nothing and says so, in the status and in a box, for a factory reset, a
// firmware update and a write. Setting VEK_SCREENSHOT_DIR saves pictures of
// the moments that matter (look at them under Xvfb). A file that is no
// firmware, chosen over a line that is there, is refused in words too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaGravet/GravetImageFixture.h"
#include "CaGravet/Memorymap.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Testing/LostLineRoad.h"
#include "Testing/PaneImage.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

using namespace PanelRoundTripSteps;

class CommandOverALostLine : public PanelWindow {
protected:
    void TearDown() override
    {
        // A chain still waiting (for a box that should never come) is no
        // business of the next test's, nor of a pane gone.
        *Live = false;
        PanelWindow::TearDown();
        Host.reset();
        if (Line) Line->Stop();
    }
    void StartGravet()
    {
        Line = std::make_unique<TSimulatedPanelLine>(148, VfhGravetImage::ImageSize);
        TGravetImageModel factory;
        Line->Panel.SetImage(factory.Generate());
        Line->Start();
        Host = std::make_unique<THostScanner>(*Scanner);
        PlugLine(*Scanner, *Source, *Line);
    }
    std::string StatusBar() const
    {
        auto* form = Window->MainForm();
        return form->StatusTextItem() ? form->StatusTextItem()->Value.ToText(vfcTextDisplay) : std::string();
    }
    void Press(TVpsAction& action)
    {
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(action.Model()));
        QCoreApplication::processEvents();
    }
    // The modal window the action opens is left open; the panel then stops
    // answering, the pane hears the connection is lost (`lostBox`: and says
    // so in a box over it, answered "OK"), and only then is the first one
    // answered by `answer`.
    std::shared_ptr<TLostLineSeen> AnswerOnceTheLineWent(TVfhSoCaDevicePane& pane, bool lostBox,
                                                         std::function<void(QWidget*)> answer)
    {
        return Testing::AnswerOnceTheLineWent(pane, Line->Panel, lostBox, Live,
                                              [this](const char* name) { Screenshot(name); }, std::move(answer));
    }
    // The next message box's text, answered "OK"; empty until it came.
    std::shared_ptr<std::string> Told()
    {
        return ToldOverTheLostLine(Live, [this](const char* name) { Screenshot(name); });
    }
    // Validation asks every group of a new Gravet configuration for an account.
    static void GiveGroupsAccounts(TVfhSoCaDevicePane& pane)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            for (TObject* group : client.GetInstances(TVfhGravetGroup::StaticClassInfo()))
                client.Catalogue().GetMetadata(group)->GetAttributeByName("Account")->SetValue(
                    &client, group, TVfcDataAccessorOrdinal32S::FromValue(0x04D2));
        });
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    std::shared_ptr<bool> Live = std::make_shared<bool>(true);
    std::unique_ptr<TSimulatedPanelLine> Line;
    std::unique_ptr<THostScanner> Host;
};

constexpr const char* kNothingSent = NothingSentOverALostLine;

TEST_F(CommandOverALostLine, AFactoryResetConfirmedAfterTheLineWentSendsNothingAndSaysSo)
{
    StartGravet();
    ASSERT_FALSE(HasFatalFailure());
    TVfhSoCaDevicePane* pane = ConnectedPane(148, Line->PortNumber());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->FactorySettingsAction(), nullptr);

    auto seen = AnswerOnceTheLineWent(*pane, true, [](QWidget* modal) { AnswerQuestion(modal, QMessageBox::Yes); });
    Press(*pane->FactorySettingsAction());
    ASSERT_TRUE(WaitUntil([&] { return seen->Answered; }, std::chrono::seconds(60))) << StatusBar();
    EXPECT_EQ(seen->Question, "Восстановить заводские настройки?");
    EXPECT_EQ(seen->Lost.rfind("Соединение с устройством потеряно", 0), 0u) << seen->Lost;
    auto told = Told();
    ASSERT_TRUE(WaitUntil([&] { return !told->empty(); }, std::chrono::seconds(10))) << StatusBar();
    EXPECT_EQ(*told, std::string("Не удалось восстановить заводские настройки.\n") + kNothingSent + ".");
    EXPECT_EQ(StatusBar(), kNothingSent);
    EXPECT_EQ(Line->Panel.FactoryResets(), 0);
    EXPECT_FALSE(pane->StateFlags() & TVfhSoCaDevicePane::StateBusy);
}

// The file chosen after the line went: nothing of it reaches the panel.
TEST_F(CommandOverALostLine, AFirmwareFileChosenAfterTheLineWentSendsNothingAndSaysSo)
{
    StartGravet();
    ASSERT_FALSE(HasFatalFailure());
    TVfhSoCaDevicePane* pane = ConnectedPane(148, Line->PortNumber());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->FirmwareAction(), nullptr);
    const std::string firmware = Folder.filePath("panel.bin").toStdString();
    {
        std::ofstream out(firmware, std::ios::binary);
        out << std::string(64, '\x5A');
    }

    auto seen = AnswerOnceTheLineWent(*pane, true, [firmware](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(firmware));
        static_cast<QDialog*>(dialog)->accept();
    });
    Press(*pane->FirmwareAction());
    ASSERT_TRUE(WaitUntil([&] { return seen->Answered; }, std::chrono::seconds(60))) << StatusBar();
    auto told = Told();
    ASSERT_TRUE(WaitUntil([&] { return !told->empty(); }, std::chrono::seconds(10))) << StatusBar();
    EXPECT_EQ(*told, std::string("Не удалось обновить микропрограмму устройства.\n") + kNothingSent + ".");
    EXPECT_EQ(StatusBar(), kNothingSent);
    EXPECT_TRUE(Line->Panel.FirmwarePieces().empty());
}

// A file that is no firmware, chosen over a line that is there: the box
// says in the program's words that nothing went, and nothing reached the
// panel, which stays connected.
TEST_F(CommandOverALostLine, AFileThatIsNoFirmwareIsRefusedInWordsAndSendsNothing)
{
    StartGravet();
    ASSERT_FALSE(HasFatalFailure());
    TVfhSoCaDevicePane* pane = ConnectedPane(148, Line->PortNumber());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->FirmwareAction(), nullptr);
    const std::string notes = Folder.filePath("notes.bin").toStdString();
    {
        std::ofstream out(notes, std::ios::binary);
        out << "not a firmware image";
    }
    AnswerModal<QFileDialog>([notes](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(notes));
        static_cast<QDialog*>(dialog)->accept();
    });
    auto told = Told();
    Press(*pane->FirmwareAction());
    ASSERT_TRUE(WaitUntil([&] { return !told->empty(); }, std::chrono::seconds(30))) << StatusBar();
    EXPECT_EQ(*told, "Не удалось обновить микропрограмму устройства.\nУказанный файл не содержит микропрограмму: ничего "
                     "не отправлено.");
    EXPECT_TRUE(Line->Panel.FirmwarePieces().empty());
    EXPECT_TRUE(pane->StateFlags() & TVfhSoCaDevicePane::StateConnected);
    EXPECT_FALSE(pane->StateFlags() & TVfhSoCaDevicePane::StateBusy);
}

// A write whose question is answered "Да" after the line went: the panel
// was read for it and nothing was written.
TEST_F(CommandOverALostLine, AWriteConfirmedAfterTheLineWentWritesNothingAndSaysSo)
{
    // A panel whose user 5 holds a code: a new configuration's write asks.
    std::vector<std::uint8_t> held;
    {
        TVfhSoCaDevicePane& earlier = NewPane(148);
        GiveGroupsAccounts(earlier);
        TVfcStorageAbstractClient& client = earlier.Client();
        VfcInTransaction(client, [&] {
            TObject* user = TVfhGravetUser::Create(&client, earlier.Device(), 5);
            client.Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                &client, user, TVfcDataAccessorString::FromValue("135791"));
        });
        const TVfcByteDynArray image = TPaneImage::Of(earlier);
        held.assign(image.begin(), image.end());
    }
    Line = std::make_unique<TSimulatedPanelLine>(148, VfhGravetImage::ImageSize);
    Line->Panel.SetImage(held);
    Line->Start();
    Host = std::make_unique<THostScanner>(*Scanner);
    PlugLine(*Scanner, *Source, *Line);
    ASSERT_FALSE(HasFatalFailure());
    // A new configuration, edited: connecting reads nothing over it.
    TVfhSoCaDevicePane& pane = NewPane(148);
    GiveGroupsAccounts(pane);
    InPresentation([&] { pane.ConnectSerial(Line->PortNumber()); });
    ASSERT_TRUE(WaitUntil([&] { return (pane.StateFlags() & TVfhSoCaDevicePane::StateConnected) &&
                                       !(pane.StateFlags() & TVfhSoCaDevicePane::StateBusy); },
                          std::chrono::seconds(30)));
    const int writes = Line->Panel.MemoryWrites();

    // The pane is busy with the write: the loss is the write's to tell.
    auto seen = AnswerOnceTheLineWent(pane, false, [](QWidget* modal) { AnswerQuestion(modal, QMessageBox::Yes); });
    Press(*pane.WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return seen->Answered; }, std::chrono::seconds(60))) << StatusBar();
    EXPECT_NE(seen->Question.find("Записать настройки?"), std::string::npos) << seen->Question;
    ASSERT_TRUE(WaitUntil([&] { return !(pane.StateFlags() & TVfhSoCaDevicePane::StateBusy); },
                          std::chrono::seconds(10)));
    EXPECT_EQ(StatusBar(), "Соединение с устройством потеряно: ничего не записано");
    EXPECT_EQ(Line->Panel.MemoryWrites(), writes);
    EXPECT_EQ(Line->Panel.Image(), held);
}

} // namespace
} // namespace Vek::Testing
