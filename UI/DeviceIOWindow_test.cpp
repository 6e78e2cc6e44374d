// The program's window against a simulated Cordane panel on a
// pseudo-terminal, offscreen: what the user is told when a connection cannot
// be made or is lost, when a write ends or is cut off, the question before a
// modified configuration is replaced, and the port list following the lines
// of VEK_SERIAL_PORTS. Setting VEK_SCREENSHOT_DIR saves pictures of the whole
// screen at the moments that matter (run under Xvfb with a window manager).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#include <utility>

#include "Application/IOController.h"
#include "CaCordane/Memorymap.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/StaticText.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/PaneJobHeard_test.h"
#include "Presentation/So/Settings.h"
#include "Testing/PanelOwnBytes.h"
#include "Testing/QuestionLists.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"
#include "UI/SerialLineWindow_test.h"
#include "Testing/QuietJobs.h"

namespace Vek::Testing {
namespace {

// The memory image a pane generates for what it holds: what the program
// writes to a panel.
struct TGeneratedImage : TVfhSoCaDevicePane {
    static std::vector<std::uint8_t> Of(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray bytes;
        (pane.*(&TGeneratedImage::GenerateMemoryImage))(bytes);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
};

class DeviceIOWindow : public SerialLineWindowFixture {
protected:
    void StopLines() override
    {
        if (Line) Line->Stop();
    }
    TVfhDelmaroMainForm::TActionCreateDevice& CordaneAction()
    {
        for (auto& a : Form().CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == 85) return *a;
        throw Exception("the Cordane panel is not offered");
    }
    // A simulated panel of the type on a line of its own; a Cordane holds
    // its factory image, as one straight from the factory does.
    void StartLine(std::uint16_t type = 85)
    {
        const auto& descriptor = GetDeviceDescriptor(type);
        Line = std::make_unique<TSimulatedPanelLine>(type, descriptor.GetMemorySize());
        if (type == 85) {
            const auto factory = VfhMemoryMapResource(VfhCordaneImage::ResourceName);
            Line->Panel.SetImage(std::vector<std::uint8_t>(factory.begin(), factory.end()));
        }
        Line->AnswerProbes = true;
        Line->Start();
    }
    std::uint32_t Plug(const std::string& path)
    {
        Source->Plug(path);
        const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(path);
        // The scanner's probe has the line to itself until it is done.
        EXPECT_TRUE(WaitUntil([&] { return Scanner->Ports()[port] && Scanner->Probes().empty(); },
                              std::chrono::seconds(10)));
        return port;
    }
    void NewCordanePane()
    {
        Press(CordaneAction());
        ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != nullptr; }));
    }
    // A Cordane panel on a line of its own, read by a new pane ("Новый"
    // connects to a line once it is found, and reads): the line's port.
    std::uint32_t PaneReadFromANewLine()
    {
        StartLine();
        const std::uint32_t port = Plug(Line->Path());
        EXPECT_TRUE(WaitUntil([&] { return CordaneAction().Port() == port; }, std::chrono::seconds(10)));
        NewCordanePane();
        EXPECT_TRUE(
            WaitUntil([&] { return Connected() && !Busy() && !Pane().Device()->Default; }, std::chrono::seconds(30)));
        return port;
    }
    // What a panel holds that the configurations made next do not come from
    // (users 3 and 4, an account of its own), made in a pane given up for a
    // new one, now on view.
    std::vector<std::uint8_t> AnotherPanelsImageThenANewPane();
    // The pane on view saved as a configuration file of the test's folder: its path.
    std::string SavedAs(const char* name)
    {
        const std::string file = Folder.filePath(QString::fromUtf8(name)).toStdString();
        InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)) && !Form().Modified(); }));
        return file;
    }
    void Modify(std::uint16_t account)
    {
        VfcInTransaction(Pane().Client(), [&] {
            Pane().Device()->Account = account;
            Pane().Client().UpdateInstance(Pane().Device());
        });
        QCoreApplication::processEvents();
    }
    // The text of the next message box, answered with the button.
    std::shared_ptr<QString> Answer(QMessageBox::StandardButton button, const char* screenshot = nullptr)
    {
        auto text = std::make_shared<QString>();
        AnswerModal<QMessageBox>(
            [this, text, button, screenshot](QMessageBox* box) {
                *text = box->text();
                if (screenshot) Screenshot(screenshot);
                box->button(button)->click();
            },
            3000);
        return text;
    }
    std::string StatusBar() const
    {
        return Form().StatusTextItem() ? Form().StatusTextItem()->Value.ToText(vfcTextDisplay) : std::string();
    }
    bool Connected() const { return Pane().StateFlags() & TVfhSoCaDevicePane::StateConnected; }
    // The trees and tables on view that take the user's input, and all those on view.
    std::pair<int, int> EditableTables() const
    {
        int enabled = 0, shown = 0;
        for (auto* view : Window->findChildren<QAbstractItemView*>())
            if (view->isVisible()) {
                ++shown;
                enabled += view->isEnabled() ? 1 : 0;
            }
        return {enabled, shown};
    }
    bool Busy() const { return Pane().StateFlags() & TVfhSoCaDevicePane::StateBusy; }
    void Connect(std::uint32_t port)
    {
        InPresentation([&] { Pane().ConnectSerial(port); });
        ASSERT_TRUE(WaitUntil([&] { return Connected(); }, std::chrono::seconds(15)));
    }
    // The whole screen, message boxes and the window manager's frames included.
    void Screenshot(const char* name)
    {
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        QPixmap shot;
        if (QGuiApplication::platformName() != "offscreen")
            if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
        if (shot.isNull()) shot = Window->grab();
        shot.save(QString::fromUtf8(dir) + "/" + name + ".png");
    }

    // What a panel holds: codes a technician gave users 1 and 2 and the
    // administrator some time before, keypad 1 reporting a firmware version
    // no configuration file carries, and bytes of its own where the
    // configuration holds none (the factory's turned by `mark`). Made in the
    // pane on view.
    std::vector<std::uint8_t> PanelHoldingCodes(const std::array<const char*, 3>& codes, std::uint16_t version,
                                                std::uint8_t mark)
    {
        VfcInTransaction(Pane().Client(), [&] {
            const std::int32_t ids[] = {1, 2, TVfhCordaneUser::Admin};
            for (std::size_t i = 0; i < codes.size(); ++i) {
                TVfhCordaneUser* user = nullptr;
                for (TObject* o : Pane().Client().GetInstances(TVfhCordaneUser::StaticClassInfo()))
                    if (static_cast<TVfhCordaneUser*>(o)->Id == ids[i]) user = static_cast<TVfhCordaneUser*>(o);
                if (!user) user = TVfhCordaneUser::Create(&Pane().Client(), Pane().Device(), ids[i]);
                Pane().Client().Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                    &Pane().Client(), user, TVfcDataAccessorString::FromValue(codes[i]));
            }
            for (TObject* o : Pane().Client().GetInstances(TVfhCordaneExpansionJorral::StaticClassInfo()))
                Pane().Client().Catalogue().GetMetadata(o)->GetAttributeByName("FirmwareVersion")->SetValue(
                    &Pane().Client(), o, TVfcDataAccessorOrdinal16U::FromValue(version));
        });
        const std::vector<std::uint8_t> image = ImageOverOwnBytes(Pane(), mark);
        EXPECT_NE(image, TGeneratedImage::Of(Pane())) << "no byte of the panel's own";
        return image;
    }
    // The Cordane offered on the port, or null.
    TVfhDelmaroMainForm::TActionCreateDevice* CordaneOfferedOn(std::uint32_t port)
    {
        for (auto& a : Form().CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == 85 && a->Port() == port) return a.get();
        return nullptr;
    }
    // Panel A (the fixture's line) on the first line, `other` (panel B,
    // another serial, its factory image) on the second, each offered: the
    // two ports.
    std::pair<std::uint32_t, std::uint32_t> TwoCordaneLines(TSimulatedPanelLine& other)
    {
        StartLine();
        const std::uint32_t first = Plug(Line->Path());
        const auto factory = VfhMemoryMapResource(VfhCordaneImage::ResourceName);
        other.Panel.SetImage(std::vector<std::uint8_t>(factory.begin(), factory.end()));
        other.Device.Serial = {1, 2, 3, 4, 5, 9};
        other.AnswerProbes = true;
        other.Start();
        const std::uint32_t second = Plug(other.Path());
        EXPECT_TRUE(WaitUntil([&] { return CordaneOfferedOn(first) && CordaneOfferedOn(second); },
                              std::chrono::seconds(10)));
        return {first, second};
    }
    // The pane saved as `file`, then disconnected.
    void SavedAndDisconnected(const std::string& file)
    {
        InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
        ASSERT_TRUE(WaitUntil([&] { return !Pane().SavePending(); }));
        InPresentation([&] { Pane().ToggleConnection(); });
        ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
    }
    // The program started again, both lines plugged (or not yet).
    void Restarted(TSimulatedPanelLine& other, bool plugged = true)
    {
        Window.reset();
        VfhSetHostSerialPortsScanner(nullptr);
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        Start();
        if (!plugged) return;
        Plug(Line->Path());
        Plug(other.Path());
    }

    // The offsets at which two images differ.
    static std::string Changed(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after)
    {
        std::string changed;
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
            if (before[i] != after[i]) changed += " " + std::to_string(i);
        return changed;
    }

    std::unique_ptr<TSimulatedPanelLine> Line;
};

TEST_F(DeviceIOWindow, ReplacingAModifiedConfigurationAsksAndCancelKeepsIt)
{
    Start();
    NewCordanePane();
    TVfhSoCaDevicePane* first = Form().Pane();
    // Nothing unsaved: a new configuration replaces it without a word.
    NewCordanePane();
    ASSERT_NE(Form().Pane(), first);
    first = Form().Pane();
    Modify(321);
    ASSERT_TRUE(Form().Modified());

    auto asked = Answer(QMessageBox::Cancel);
    Press(CordaneAction());
    ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }));
    EXPECT_EQ(*asked, QString("Конфигурация не сохранена.\nСохранить изменения?"));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Form().Pane(), first) << "cancel keeps the configuration";
    EXPECT_EQ(Pane().Device()->Account, 321);
    EXPECT_TRUE(Form().Modified());

    // Not saving replaces it.
    asked = Answer(QMessageBox::No);
    Press(CordaneAction());
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != first; }));
    EXPECT_FALSE(asked->isEmpty());
    EXPECT_EQ(Pane().Device()->Account, 0);
    EXPECT_FALSE(Form().Modified());
}

TEST_F(DeviceIOWindow, AConnectionThatCannotBeMadeEndsWithAMessage)
{
    Start();
    const std::string cordaneName(GetDeviceDescriptor(85).GetModelName());

    // A port whose line vanished after the panel on it was found: the
    // found device's button connects, and the user hears the port is gone.
    StartLine();
    const std::string link = Folder.filePath("ttyV85").toStdString();
    std::filesystem::create_symlink(Line->Path(), link);
    const std::uint32_t linked = Plug(link);
    ASSERT_TRUE(WaitUntil([&] { return CordaneAction().Port() == linked; }, std::chrono::seconds(10)));
    EXPECT_EQ(CordaneAction().Button()->Caption, cordaneName + " (ttyV85)");
    std::filesystem::remove(link);
    auto said = Answer(QMessageBox::Ok, "failed-connect");
    Press(CordaneAction());
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(said->toStdString(), std::string("Не удалось установить соединение с устройством.\nПорт ttyV85 не найден: устройство "
                             "отключено или линия закрыта."));
    EXPECT_FALSE(Connected());
    EXPECT_EQ(StatusBar(), "Не удалось установить соединение с устройством");
    EXPECT_FALSE(Pane().ConnectAction()->GetConnected());

    // A panel that does not answer.
    Line->Panel.Mode = TSimulatedGildoran::Fault::Silent;
    const std::uint32_t silent = Plug(Line->Path());
    said = Answer(QMessageBox::Ok);
    InPresentation([&] { Pane().ConnectSerial(silent); });
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(said->toStdString(), std::string("Не удалось установить соединение с устройством.\nУстройство не отвечает."));
    EXPECT_FALSE(Connected());

    // A device of another type.
    Line->Stop();
    StartLine(144);
    const std::uint32_t other = Plug(Line->Path());
    bool shownConnected = false;
    said = Answer(QMessageBox::Ok);
    InPresentation([&] { Pane().ConnectSerial(other); });
    ASSERT_TRUE(WaitUntil(
        [&] {
            shownConnected = shownConnected || Connected();
            return !said->isEmpty();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(said->toStdString(), std::string("Не удалось установить соединение с устройством.\nОтветило устройство "
                                            "другого типа: " +
                                            std::string(GetDeviceDescriptor(144).GetModelName()) + "."));
    EXPECT_FALSE(shownConnected);
}

TEST_F(DeviceIOWindow, AFinishedWriteSaysItClosedTheConnectionAndLocksNothingAfterwards)
{
    Start();
    StartLine();
    const std::uint32_t port = Plug(Line->Path());
    NewCordanePane();
    Connect(port);
    // The new pane may have read the panel on connecting.
    EXPECT_TRUE(StatusBar() == "Соединение с устройством установлено" ||
                StatusBar() == "Настройки вычитаны из устройства")
        << StatusBar();
    Modify(0x1234);
    // Paced slowly enough that the running job is still there to be looked
    // at on a loaded machine.
    Line->BytesPerSecond = 4000;
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return Busy(); }));
    // Nothing may replace the pane under a running job.
    EXPECT_FALSE(Form().OpenAction()->GetEnabled());
    EXPECT_FALSE(CordaneAction().GetEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(30)));
    EXPECT_EQ(StatusBar(), "Настройки записаны в устройство, соединение завершено");
    EXPECT_TRUE(Form().OpenAction()->GetEnabled());
    EXPECT_TRUE(CordaneAction().GetEnabled());
    Screenshot("finished-write");
}

TEST_F(DeviceIOWindow, AWriteCutOffByAHangUpSaysSo)
{
    Start();
    StartLine();
    const std::uint32_t port = Plug(Line->Path());
    NewCordanePane();
    Connect(port);
    ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(30)));
    // The title names the panel read, by its serial, and keeps it through the cut.
    const QString serial = QStringLiteral("01-02-03-04-05-06");
    EXPECT_NE(Window->windowTitle().indexOf(serial), -1) << Window->windowTitle().toStdString();
    // An edit to write: the panel holds everything else already.
    Modify(0x0321);
    Line->BytesPerSecond = 4000;
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return Line->Panel.MemoryWrites() >= 2; }, std::chrono::seconds(30)));
    auto said = Answer(QMessageBox::Ok, "cut-write");
    Line->Stop();
    Line->Pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(20)));
    const std::string name = TVfhMcSerialPortRegistry::Instance().DisplayName(port);
    EXPECT_TRUE(said->startsWith(QString::fromStdString("Не удалось записать настройки в устройство.\nПорт " + name +
                                                        " закрыт: устройство отключено.\nЗапись прервана")))
        << said->toStdString();
    EXPECT_TRUE(said->contains("частично записанная конфигурация")) << said->toStdString();
    EXPECT_EQ(StatusBar(), "Не удалось записать настройки в устройство");
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(Connected());
    EXPECT_NE(Window->windowTitle().indexOf(serial), -1) << "after the cut: " << Window->windowTitle().toStdString();
}

// What a new pane shows of a connected panel is the panel's: for every panel
// family, "Новый -> <family> (port)" reads what the panel holds, so a write
// afterwards never puts factory defaults over it. The panel holds an image
// the program wrote to it, with an account of the user's.
TEST_F(DeviceIOWindow, EveryPanelFamilysNewPaneReadsThePanelItConnectsTo)
{
    Start();
    std::vector<std::uint16_t> panels;
    for (auto& a : Form().CreateActions())
        if (a->Descriptor().Kind == vfhPaneKindPanel) panels.push_back(a->Descriptor().Descriptor->GetTypeId());
    ASSERT_GE(panels.size(), 10u);
    for (std::uint16_t type : panels) {
        SCOPED_TRACE(std::string(GetDeviceDescriptor(type).GetModelName()));
        auto create = [&](std::uint32_t withPort) {
            TVpsAction* action = nullptr;
            for (auto& a : Form().CreateActions())
                if (a->Descriptor().Descriptor->GetTypeId() == type && a->Port() == withPort) action = a.get();
            ASSERT_NE(action, nullptr) << "no action for port " << withPort;
            const TVfhSoCaDevicePane* previous = Form().Pane();
            if (previous && Form().Modified()) Answer(QMessageBox::No);
            Press(*action);
            ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Form().Pane() != previous; }));
        };
        // The panel holds what the program writes for a new configuration
        // with an account of the user's.
        ASSERT_NO_FATAL_FAILURE(create(0));
        Modify(0x2580);
        if (type == 148) {
            // A new Gravet's group 1 has no account, which its image refuses.
            VfcInTransaction(Pane().Client(), [&] {
                for (TObject* o : Pane().Client().GetInstances(TVfhGravetGroup::StaticClassInfo()))
                    if (auto* group = static_cast<TVfhGravetGroup*>(o); group->Id == 1) {
                        group->Account = 0x2580;
                        Pane().Client().UpdateInstance(group);
                    }
            });
        }
        if (Line) {
            // The line goes from the scanner before its terminal is freed:
            // the next line may get the same path.
            const std::uint32_t old = Line->PortNumber();
            Source->Unplug(Line->Path());
            ASSERT_TRUE(WaitUntil([&] { return !Scanner->Ports()[old]; }, std::chrono::seconds(10)));
            Line->Stop();
        }
        StartLine(type);
        Line->Panel.SetImage(TGeneratedImage::Of(Pane()));
        const std::uint32_t port = Plug(Line->Path());
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (auto& a : Form().CreateActions())
                    if (a->Descriptor().Descriptor->GetTypeId() == type && a->Port() == port) return true;
                return false;
            },
            std::chrono::seconds(10)));

        // "Новый -> <family> (port)": the new pane shows it.
        ASSERT_NO_FATAL_FAILURE(create(port));
        EXPECT_TRUE(WaitUntil([&] { return Connected() && Pane().Device()->Account == 0x2580 && !Busy(); },
                              std::chrono::seconds(30)))
            << "the new pane shows account " << Pane().Device()->Account << "; " << StatusBar();
        EXPECT_EQ(StatusBar(), "Настройки вычитаны из устройства");
        EXPECT_FALSE(Pane().Device()->Default);
        InPresentation([&] { Pane().ToggleConnection(); });
        ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
    }
}

// The settings a new pane reads on connecting are read as "Вычитать" reads
// them: the status says so, a progress bar runs, nothing can be edited that
// the read would overwrite, and the connect toggle breaks the read off.
TEST_F(DeviceIOWindow, TheReadOnConnectingShowsItsProgressLocksEditingAndCanBeBrokenOff)
{
    Start();
    StartLine();
    const std::uint32_t port = Plug(Line->Path());
    ASSERT_TRUE(WaitUntil([&] { return CordaneAction().Port() == port; }, std::chrono::seconds(10)));
    // A slow line: the read takes seconds.
    Line->BytesPerSecond = 4000;
    NewCordanePane();
    ASSERT_TRUE(WaitUntil([&] { return Busy(); }, std::chrono::seconds(15))) << StatusBar();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(StatusBar(), "Вычитка настроек из устройства...");
    EXPECT_NE(Form().ProgressItem(), nullptr) << "no progress bar";
    EXPECT_TRUE(Pane().ConnectAction()->GetEnabled()) << "nothing breaks the read off";
    EXPECT_GT(EditableTables().second, 0);
    EXPECT_EQ(EditableTables().first, 0) << "editing is open while the read runs";
    Screenshot("connect-read-running");
    int progress = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            progress = std::max(progress, Pane().Progress());
            return !Busy();
        },
        std::chrono::seconds(60)));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_GT(progress, 0) << "the bar never moved";
    EXPECT_TRUE(Connected());
    EXPECT_FALSE(Pane().Device()->Default);
    EXPECT_EQ(StatusBar(), "Настройки вычитаны из устройства");
    EXPECT_EQ(Form().ProgressItem(), nullptr);
    EXPECT_EQ(EditableTables().first, EditableTables().second) << "editing stays locked after the read";
    Screenshot("connect-read-done");

    // "Вычитать" locks editing the same way.
    Press(*Pane().ReadAction());
    ASSERT_TRUE(WaitUntil([&] { return Busy(); }, std::chrono::seconds(15)));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(EditableTables().first, 0) << "editing is open while \"Вычитать\" runs";
    ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(60)));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(EditableTables().first, EditableTables().second);

    // Broken off: a new pane reading on connecting, the toggle pressed.
    NewCordanePane();
    ASSERT_TRUE(WaitUntil([&] { return Busy(); }, std::chrono::seconds(15))) << StatusBar();
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(15))) << StatusBar();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(StatusBar(), "Вычитка настроек прервана");
    Screenshot("connect-read-broken-off");
    EXPECT_TRUE(Pane().Device()->Default) << "nothing read";
    EXPECT_EQ(Form().ProgressItem(), nullptr);
    EXPECT_EQ(EditableTables().first, EditableTables().second);
}

// "Вычитать" over unsaved work asks first, as a new configuration does:
// "Отмена" keeps the work, "Нет" reads over it.
TEST_F(DeviceIOWindow, ReadingOverUnsavedWorkAsksFirst)
{
    Start();
    StartLine();
    const std::uint32_t port = Plug(Line->Path());
    ASSERT_TRUE(WaitUntil([&] { return CordaneAction().Port() == port; }, std::chrono::seconds(10)));
    NewCordanePane();
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy() && !Pane().Device()->Default; },
                          std::chrono::seconds(30)));
    const std::uint16_t held = Pane().Device()->Account;
    Modify(0x4321);
    ASSERT_TRUE(Form().Modified());

    auto asked = Answer(QMessageBox::Cancel, "read-asks-first");
    Press(*Pane().ReadAction());
    ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }));
    EXPECT_EQ(*asked, QString("Конфигурация не сохранена.\nСохранить изменения?"));
    WaitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_FALSE(Busy()) << "read although cancelled";
    EXPECT_EQ(Pane().Device()->Account, 0x4321);
    EXPECT_TRUE(Form().Modified());

    // Paced, the read is seen running.
    Line->BytesPerSecond = 20000;
    asked = Answer(QMessageBox::No);
    {
        TPaneJobHeard heard(Pane());
        Press(*Pane().ReadAction());
        ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }));
        ASSERT_TRUE(WaitUntil([&] { return heard.Started; }, std::chrono::seconds(15)));
    }
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && StatusBar() == "Настройки вычитаны из устройства"; },
                          std::chrono::seconds(60)))
        << StatusBar();
    EXPECT_EQ(Pane().Device()->Account, held);
    EXPECT_FALSE(Form().Modified());
    InPresentation([&] { Pane().ToggleConnection(); });
}

// What was just read from the panel or written to it is no unsaved work: a
// new configuration replaces it without a question. Saving it stays open; a
// change of the user's counts, and putting the value back undoes it.
TEST_F(DeviceIOWindow, ReadOrWrittenIsNoUnsavedWorkAndPuttingAChangeBackUndoesIt)
{
    Start();
    StartLine();
    const std::uint32_t port = Plug(Line->Path());
    ASSERT_TRUE(WaitUntil([&] { return CordaneAction().Port() == port; }, std::chrono::seconds(10)));
    // "Новый -> Cordane (port)" reads the panel on connecting.
    NewCordanePane();
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Pane().Device()->Default; }, std::chrono::seconds(30)));
    EXPECT_FALSE(Form().Modified()) << "read on connecting";
    EXPECT_TRUE(Pane().SaveAction()->GetEnabled());
    const std::uint16_t account = Pane().Device()->Account;

    // Paced, the read is seen running: the read on connecting left the same
    // text, so its end alone would not tell this read's end.
    Line->BytesPerSecond = 20000;
    {
        TPaneJobHeard heard(Pane());
        Press(*Pane().ReadAction());
        ASSERT_TRUE(WaitUntil([&] { return heard.Started; }, std::chrono::seconds(15)));
    }
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && StatusBar() == "Настройки вычитаны из устройства"; },
                          std::chrono::seconds(60)))
        << StatusBar();
    Line->BytesPerSecond = 0;
    EXPECT_FALSE(Form().Modified()) << "just read";
    EXPECT_TRUE(Pane().SaveAction()->GetEnabled()) << "what was read may be saved";

    // The window hears of a change in a later pass of its event loop.
    Modify(0x4321);
    EXPECT_TRUE(WaitUntil([&] { return Form().Modified(); }, std::chrono::seconds(5))) << "the user's change";
    Modify(account);
    EXPECT_TRUE(WaitUntil([&] { return !Form().Modified(); }, std::chrono::seconds(5))) << "the change put back";
    EXPECT_TRUE(Pane().SaveAction()->GetEnabled());

    Modify(0x4321);
    ASSERT_TRUE(WaitUntil([&] { return Form().Modified(); }, std::chrono::seconds(5)));
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && StatusBar().rfind("Настройки записаны в устройство", 0) == 0; },
                          std::chrono::seconds(60)))
        << StatusBar();
    EXPECT_FALSE(Form().Modified()) << "just written";

    // No question: a new configuration replaces what the panel holds.
    const TVfhSoCaDevicePane* written = Form().Pane();
    // Should the question come, Cancel keeps the pane; the answerer is put
    // out of work once this is seen, so it can touch no later box.
    auto asked = std::make_shared<QString>();
    auto armed = std::make_shared<bool>(true);
    AnswerModal<QMessageBox>(
        [asked, armed](QMessageBox* box) {
            if (!*armed) return;
            *asked = box->text();
            if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) cancel->click();
        },
        300);
    Press(CordaneAction());
    EXPECT_TRUE(WaitUntil([&] { return Form().Pane() != written; }));
    EXPECT_TRUE(asked->isEmpty()) << asked->toStdString();
    *armed = false;
    if (Form().Pane() && Connected()) InPresentation([&] { Pane().ToggleConnection(); });
}

// Unsaved work is what the user changed: connecting a saved pane leaves it
// saved (and named after its file); a change of the user's is unsaved.
TEST_F(DeviceIOWindow, ConnectingIsNoUnsavedWorkAndAUsersChangeIs)
{
    Start();
    StartLine();
    const std::uint32_t port = Plug(Line->Path());
    NewCordanePane();
    Modify(0x1357);
    Connect(port);
    ASSERT_TRUE(WaitUntil([&] { return Pane().WriteAction()->GetEnabled(); }));
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(60))) << StatusBar();
    const std::string file = Folder.filePath("panel.dlc").toStdString();
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return !Form().Modified(); }));

    Connect(port);
    // A few polls of the running connection.
    WaitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_FALSE(Form().Modified()) << "connecting alone";
    EXPECT_EQ(Pane().FileName(), file) << "the saved file's name gave way to the device's";
    // The user's own change is unsaved work.
    Modify(0x2468);
    EXPECT_TRUE(Form().Modified());
}

// What the connection tells of the panel (its serial, its firmware, the
// states it clears as it ends) is no change of the technician's: a new pane
// connected and disconnected twice holds nothing unsaved, and another
// "Новый" asks nothing.
TEST_F(DeviceIOWindow, ConnectingAndDisconnectingLeaveAnUntouchedPaneUnmodified)
{
    Start();
    StartLine();
    const std::uint32_t port = Plug(Line->Path());
    NewCordanePane();
    for (int round = 0; round < 2; ++round) {
        Connect(port);
        ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(60))) << StatusBar();
        WaitUntil([] { return false; }, std::chrono::milliseconds(700));
        InPresentation([&] { Pane().ToggleConnection(); });
        ASSERT_TRUE(WaitUntil([&] { return !Connected(); }, std::chrono::seconds(15)));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_FALSE(Pane().StateFlags() & TVfhSoCaDevicePane::StateModified) << "round " << round;
    }
    EXPECT_FALSE(Form().Modified());
    TVfhSoCaDevicePane* first = &Pane();
    // A question would be turned down; the answerer gives up within this
    // test, so that it never answers the next test's message.
    auto asked = std::make_shared<QString>();
    AnswerModal<QMessageBox>(
        [asked](QMessageBox* box) {
            *asked = box->text();
            box->reject();
        },
        100);
    NewCordanePane();
    EXPECT_TRUE(WaitUntil([&] { return &Pane() != first; }, std::chrono::seconds(5)));
    WaitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(*asked, QString());
}

// A lost reply is asked again: a panel on a lossy line is offered as a
// connected one is, and a pane made before keeps the line it has.
TEST_F(DeviceIOWindow, APanelOnALossyLineIsOfferedAndAnOpenPaneKeepsItsLine)
{
    Start();
    StartLine();
    const std::uint32_t first = Plug(Line->Path());
    ASSERT_TRUE(WaitUntil([&] { return CordaneAction().Port() == first; }, std::chrono::seconds(10)));
    NewCordanePane();
    InPresentation([&] { Pane().ConnectAction()->SetSerialPort(first); });

    TSimulatedPanelLine lossy(85, 6882);
    lossy.AnswerProbes = true;
    lossy.ProbeDevice.Mode = TSimulatedDevice::Failure::DropFirstReply;
    lossy.Start();
    const std::uint32_t second = Plug(lossy.Path());
    EXPECT_TRUE(WaitUntil([&] { return Scanner->FoundDescriptor(static_cast<std::uint8_t>(second)) != nullptr; },
                          std::chrono::seconds(10)))
        << "the lossy line's panel was never found";
    EXPECT_EQ(Pane().ConnectAction()->GetSerialPort(), first) << "the pane's line changed by itself";
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    lossy.Stop();
}

// Two panels of one family on two lines are both offered, each under its
// line; the second's action goes with its line.
TEST_F(DeviceIOWindow, TwoPanelsOfOneFamilyOnTwoLinesAreBothOffered)
{
    Start();
    StartLine();
    const std::uint32_t first = Plug(Line->Path());
    TSimulatedPanelLine other(85, 6882);
    other.AnswerProbes = true;
    other.Start();
    const std::uint32_t second = Plug(other.Path());
    auto offered = [&] {
        std::vector<std::uint32_t> ports;
        for (auto& a : Form().CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == 85) ports.push_back(a->Port());
        return ports;
    };
    EXPECT_TRUE(WaitUntil([&] { return offered() == std::vector<std::uint32_t>{first, second}; },
                          std::chrono::seconds(10)));
    const std::string name(GetDeviceDescriptor(85).GetModelName());
    std::vector<std::string> captions;
    for (auto& a : Form().CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == 85) captions.push_back(a->Button()->Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{name + " (" + TVfhMcSerialPortRegistry::Instance().DisplayName(first) + ")",
                                                  name + " (" + TVfhMcSerialPortRegistry::Instance().DisplayName(second) + ")"}));
    Screenshot("two-panels-offered");

    // The second line's action makes a pane on its line.
    for (auto& a : Form().CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == 85 && a->Port() == second) Press(*a);
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Connected(); }, std::chrono::seconds(15)));
    EXPECT_EQ(Pane().Controller()->PortName(), TVfhMcSerialPortRegistry::Instance().DisplayName(second));
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));

    Source->Unplug(other.Path());
    EXPECT_TRUE(WaitUntil([&] { return offered() == std::vector<std::uint32_t>{first}; }, std::chrono::seconds(10)));
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    other.Stop();
}

// The lines of VEK_SERIAL_PORTS are read again as udev's are: a path that
// goes is no longer offered, one that comes back is probed again.
TEST_F(DeviceIOWindow, ASerialPortsPathThatGoesAndComesBackIsDroppedAndProbedAgain)
{
    StartLine();
    const std::string link = Folder.filePath("ttyV85").toStdString();
    std::filesystem::create_symlink(Line->Path(), link);
    const char* before = std::getenv("VEK_SERIAL_PORTS");
    const std::string saved = before ? before : "";
    ::setenv("VEK_SERIAL_PORTS", link.c_str(), 1);
    struct TRestore {
        std::string Value;
        bool Had;
        ~TRestore()
        {
            if (Had) ::setenv("VEK_SERIAL_PORTS", Value.c_str(), 1);
            else ::unsetenv("VEK_SERIAL_PORTS");
        }
    } restore{saved, before != nullptr};

    Start(std::make_unique<TVfhCaSystemSerialPortSource>());
    const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(link);
    const std::string cordaneName(GetDeviceDescriptor(85).GetModelName());
    ASSERT_TRUE(WaitUntil([&] { return CordaneAction().Port() == port; }, std::chrono::seconds(10)));
    EXPECT_EQ(CordaneAction().Button()->Caption, cordaneName + " (ttyV85)");

    std::filesystem::remove(link);
    ASSERT_TRUE(WaitUntil([&] { return !Scanner->Ports()[port]; }, std::chrono::seconds(10)));
    EXPECT_EQ(CordaneAction().Port(), 0);
    EXPECT_EQ(CordaneAction().Button()->Caption, cordaneName);

    std::filesystem::create_symlink(Line->Path(), link);
    // Found again only if probed again.
    ASSERT_TRUE(WaitUntil([&] { return CordaneAction().Port() == port; }, std::chrono::seconds(10)));
    EXPECT_EQ(CordaneAction().Button()->Caption, cordaneName + " (ttyV85)");
}

// The technician's port is his: the line of the pane's port pulled out, the
// pane keeps that port, shows it as absent and says so when asked to
// connect; the line back, it connects again. Another line, even one listed
// first, never takes its place.
TEST_F(DeviceIOWindow, APanesPortStaysChosenWhileItsLineIsOutAndConnectsOnceItIsBack)
{
    Start();
    StartLine();
    TSimulatedPanelLine first(85, 6882);
    first.Start();
    const std::uint32_t other = Plug(first.Path());
    // Made before the panel's line is found, the pane is not connected at once.
    NewCordanePane();
    const std::string link = Folder.filePath("ttyV85").toStdString();
    std::filesystem::create_symlink(Line->Path(), link);
    const std::uint32_t port = Plug(link);
    ASSERT_LT(other, port) << "the other line must be listed first";
    InPresentation([&] { Pane().ConnectAction()->SetSerialPort(port); });
    ASSERT_FALSE(Connected());
    ASSERT_EQ(Pane().ConnectAction()->GetSerialPort(), port);
    auto shown = [&] { return Pane().ConnectAction()->PortLookup()->Control()->Value.ToText(vfcTextDisplay); };

    // Pulled out.
    std::filesystem::remove(link);
    Source->Unplug(link);
    ASSERT_TRUE(WaitUntil([&] { return !Scanner->Ports()[port]; }, std::chrono::seconds(10)));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Pane().ConnectAction()->GetSerialPort(), port) << "the port jumped to another line";
    EXPECT_EQ(shown(), std::string("ttyV85") + TVfhEditorHostSerialPorts::AbsentSuffix);
    Screenshot("port-absent");
    auto said = Answer(QMessageBox::Ok);
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(said->toStdString(), std::string("Не удалось установить соединение с устройством.\nПорт ttyV85 не найден: "
                                               "устройство отключено или линия закрыта."));
    EXPECT_FALSE(Connected());

    // Back in: the same port, usable again.
    std::filesystem::create_symlink(Line->Path(), link);
    EXPECT_EQ(Plug(link), port);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(shown(), "ttyV85");
    Connect(port);
    EXPECT_EQ(Pane().Controller()->PortName(), "ttyV85");
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    first.Stop();
}

// A line pulled out while the panel's settings are read, on connecting as
// by "Вычитать": the connection was made, so what failed is the read, and
// the window says so, with the reason, until the technician acts.
TEST_F(DeviceIOWindow, ALinePulledDuringAReadSaysTheReadFailed)
{
    Start();
    for (const bool onConnecting : {true, false}) {
        SCOPED_TRACE(onConnecting ? "read on connecting" : "\"Вычитать\"");
        StartLine();
        const std::uint32_t port = Plug(Line->Path());
        const std::string name = TVfhMcSerialPortRegistry::Instance().DisplayName(port);
        if (onConnecting) {
            // A new pane reads the panel on connecting.
            Line->BytesPerSecond = 4000;
            NewCordanePane();
            InPresentation([&] { Pane().ConnectSerial(port); });
        } else {
            if (Form().Modified()) Answer(QMessageBox::No);
            NewCordanePane();
            Connect(port);
            ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(60)));
            Line->BytesPerSecond = 4000;
            Press(*Pane().ReadAction());
        }
        // Well into the read: the panel answered and sent part of its settings.
        ASSERT_TRUE(WaitUntil([&] { return Busy() && Pane().Progress() > 0; }, std::chrono::seconds(30)))
            << StatusBar();
        auto said = Answer(QMessageBox::Ok, onConnecting ? "read-cut-on-connecting" : nullptr);
        Line->Stop();
        Line->Pty.CloseMaster();
        ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty(); }, std::chrono::seconds(20)));
        ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(20)));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(said->toStdString(),
                  "Не удалось вычитать настройки из устройства.\nПорт " + name + " закрыт: устройство отключено.");
        EXPECT_EQ(StatusBar(), "Не удалось вычитать настройки из устройства");
        if (onConnecting) {
            EXPECT_TRUE(Pane().Device()->Default) << "a part of the settings was taken";
        }
        Source->Unplug(Line->Path());
        ASSERT_TRUE(WaitUntil([&] { return !Scanner->Ports()[port]; }, std::chrono::seconds(10)));
    }
}

// The module's pane shows no settings: its page says what can be done with
// the module here, naming the ribbon's buttons.
TEST_F(DeviceIOWindow, TheModulesPageSaysWhatToDo)
{
    Start();
    TVpsAction* create = nullptr;
    for (auto& a : Form().CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == 770) create = a.get();
    ASSERT_NE(create, nullptr);
    Press(*create);
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != nullptr; }));
    QString shown;
    ASSERT_TRUE(WaitUntil([&] {
        for (auto* widget : Window->findChildren<QWidget*>())
            if (auto* text = dynamic_cast<TVprStaticText*>(widget); text && text->isVisible()) shown = text->Text();
        return !shown.isEmpty();
    })) << "the page is blank";
    for (const char* named : {"«Соединиться»", "«Вычитать события»", "«Обновить ПО»"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(named))) << named << " in: " << shown.toStdString();
    Screenshot("module-page");
}

// How a successful write ends is the family's rule, the same whether the
// configuration came from a file or from "Новый": a wired panel's write ends
// the connection and says so, a radio panel's keeps it.
TEST_F(DeviceIOWindow, AWriteEndsTheConnectionByTheFamilysRuleWhereverTheConfigurationCameFrom)
{
    Start();
    struct TCase {
        std::uint16_t Type;
        bool Keeps;
    };
    for (const TCase c : {TCase{85, false}, TCase{147, true}}) {
        SCOPED_TRACE(std::string(GetDeviceDescriptor(c.Type).GetModelName()));
        auto newPane = [&] {
            const TVfhSoCaDevicePane* before = Form().Pane();
            if (Form().Modified()) Answer(QMessageBox::No);
            // Once the line is found, its action connects at once.
            TVpsAction* create = nullptr;
            for (auto& a : Form().CreateActions())
                if (!create && a->Descriptor().Descriptor->GetTypeId() == c.Type) create = a.get();
            ASSERT_NE(create, nullptr);
            Press(*create);
            ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Form().Pane() != before; }));
        };
        ASSERT_NO_FATAL_FAILURE(newPane());
        // The panel holds what a new configuration writes.
        StartLine(c.Type);
        Line->Panel.SetImage(TGeneratedImage::Of(Pane()));
        const std::uint32_t port = Plug(Line->Path());
        // Each write has an account of its own to send: a write that finds
        // the panel holding everything sends nothing and ends otherwise.
        std::uint16_t account = 0x1230;
        auto writeAndSee = [&](const char* origin) {
            SCOPED_TRACE(origin);
            Connect(port);
            ASSERT_TRUE(WaitUntil([&] { return !Busy() && Pane().WriteAction()->GetEnabled(); },
                                  std::chrono::seconds(30)));
            Modify(++account);
            const int writes = Line->Panel.MemoryWrites();
            Press(*Pane().WriteAction());
            ASSERT_TRUE(WaitUntil([&] { return Line->Panel.MemoryWrites() > writes && !Busy(); },
                                  std::chrono::seconds(60)));
            // A dropped connection has ended once the status says so (the
            // default codes a radio panel's configuration keeps named after).
            const std::string written = c.Keeps ? "Настройки записаны в устройство"
                                                : "Настройки записаны в устройство, соединение завершено";
            const auto said = [&] {
                const std::string status = StatusBar();
                return status == written || status.rfind(written + "; коды по умолчанию: ", 0) == 0;
            };
            ASSERT_TRUE(WaitUntil([&] { return said() && Connected() == c.Keeps; }, std::chrono::seconds(10)))
                << StatusBar() << (Connected() ? ", connected" : ", not connected");
            if (Connected()) InPresentation([&] { Pane().ToggleConnection(); });
            ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
        };
        ASSERT_NO_FATAL_FAILURE(newPane());
        ASSERT_NO_FATAL_FAILURE(writeAndSee("new"));
        const std::string file = Folder.filePath("written.dlc").toStdString();
        InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
        TVfcByteDynArray bytes;
        TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
        const TVfhSoCaDevicePane* before = Form().Pane();
        InPresentation([&] { Form().OpenFile(file, bytes); });
        ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != before; }));
        ASSERT_TRUE(Pane().StateFlags() & TVfhSoCaDevicePane::StateOpenedFromFile);
        ASSERT_NO_FATAL_FAILURE(writeAndSee("opened file"));
        Source->Unplug(Line->Path());
        ASSERT_TRUE(WaitUntil([&] { return !Scanner->Ports()[port]; }, std::chrono::seconds(10)));
        Line->Stop();
        std::filesystem::remove(file);
    }
}

// A site's configuration kept as a file and written back on another day, in
// the window: a panel whose users 1 and 2 and administrator hold codes is
// read, the configuration saved; the program closes and starts again, opens
// the file, connects to the same panel and writes. The file holds what the
// panel holds, its codes included: the write sends nothing, and says so.
TEST_F(DeviceIOWindow, AFileOfAReadWrittenBackAfterARestartKeepsThePanelsCodes)
{
    Start();
    NewCordanePane();
    // What the panel holds: codes given by a technician some time before.
    const std::vector<std::uint8_t> held = PanelHoldingCodes({"135790", "246802", "975310"}, 0x0204, 0x5A);
    StartLine();
    Line->Panel.SetImage(held);
    std::uint32_t port = Plug(Line->Path());

    // Read, with the users shown, and saved.
    // Once the line is found, "Новый" connects at once, and a new pane reads.
    Answer(QMessageBox::No);
    NewCordanePane();
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(StatusBar(), "Настройки вычитаны из устройства");
    InPresentation([&] {
        Pane().FolderTree()->SelectKind(7);
        for (TObject* o : Pane().Client().GetInstances(TVfhCordaneExpansionJorral::StaticClassInfo()))
            Pane().GetFormManager()->OpenFormFor(o);
    });
    Screenshot("write-back-1-read-keypad");
    InPresentation([&] { Pane().FolderTree()->SelectKind(14); });
    Screenshot("write-back-1-read");
    const std::string file = Folder.filePath("site.dlc").toStdString();
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));

    // Another day: the program starts again and opens the file.
    Window.reset();
    VfhSetHostSerialPortsScanner(nullptr);
    Scanner.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    Start();
    port = Plug(Line->Path());
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != nullptr; }));
    InPresentation([&] { Pane().FolderTree()->SelectKind(14); });
    Connect(port);
    Screenshot("write-back-2-opened");
    const int writes = Line->Panel.MemoryWrites();

    // The write reads the panel first; broken off then, it says that
    // nothing was written, and nothing was.
    Line->BytesPerSecond = 4000;
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return Busy() && StatusBar() == "Вычитка настроек из устройства..."; },
                          std::chrono::seconds(10)))
        << StatusBar();
    auto said = Answer(QMessageBox::Ok, "write-back-2-broken-off");
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty() && !Connected(); }, std::chrono::seconds(20)));
    EXPECT_EQ(said->toStdString(),
              "Запись настроек прервана.\nНичего не записано: настройки устройства не были вычитаны перед записью.");
    EXPECT_EQ(Line->Panel.MemoryWrites(), writes);
    Line->BytesPerSecond = 0;
    Connect(port);
    // The file holds what the panel held, codes included: the write finds
    // nothing to change and sends nothing (a code the file lost would be
    // sent, and change the panel).
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(60))) << StatusBar();
    EXPECT_EQ(StatusBar(), "Изменений нет: запись не требуется, соединение завершено");
    EXPECT_EQ(Line->Panel.MemoryWrites(), writes);
    Screenshot("write-back-3-written");
    const std::vector<std::uint8_t> after = Line->Panel.Image();
    std::string changed;
    for (std::size_t i = 0; i < held.size() && i < after.size(); ++i)
        if (held[i] != after[i]) changed += " " + std::to_string(i);
    EXPECT_EQ(changed, "") << "offsets the write changed";
}

// The users with a code and the account a Cordane pane shows, as the
// technician reads them in the list: "<id>:<code>".
std::string CordaneUsersAndAccount(TVfhSoCaDevicePane& pane)
{
    std::vector<std::string> users;
    for (TObject* o : pane.Client().GetInstances(TVfhCordaneUser::StaticClassInfo())) {
        auto* user = static_cast<TVfhCordaneUser*>(o);
        users.push_back(std::to_string(user->Id) + ":" + user->Code);
    }
    std::sort(users.begin(), users.end());
    std::string text = "account " + std::to_string(pane.Device()->Account) + ";";
    for (const std::string& u : users) text += " " + u;
    return text;
}

void SetCordaneCodes(TVfhSoCaDevicePane& pane, std::initializer_list<std::pair<int, const char*>> codes)
{
    TVfcStorageAbstractClient& client = pane.Client();
    VfcInTransaction(client, [&] {
        for (const auto& [id, code] : codes) {
            TVfhCordaneUser* user = nullptr;
            for (TObject* o : client.GetInstances(TVfhCordaneUser::StaticClassInfo()))
                if (static_cast<TVfhCordaneUser*>(o)->Id == id) user = static_cast<TVfhCordaneUser*>(o);
            if (!user) user = TVfhCordaneUser::Create(&client, pane.Device(), id);
            client.Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                &client, user, TVfcDataAccessorString::FromValue(code));
        }
    });
}

std::vector<std::uint8_t> DeviceIOWindow::AnotherPanelsImageThenANewPane()
{
    NewCordanePane();
    SetCordaneCodes(Pane(), {{3, "333333"}, {4, "444444"}});
    Modify(0x0777);
    const std::vector<std::uint8_t> held = TGeneratedImage::Of(Pane());
    Answer(QMessageBox::No);
    NewCordanePane();
    EXPECT_FALSE(Form().Modified());
    return held;
}

// With no panel on a line, a new configuration is made (users 1 and 2 with
// codes) and saved; the panel is plugged in and the pane connects to it.
// The configuration is the technician's, not the factory's: connecting
// reads nothing over it, the title still names its file with nothing
// unsaved, and the panel holds what it held.
TEST_F(DeviceIOWindow, ASavedNewConfigurationIsNotReplacedByThePanelsOnConnecting)
{
    Start();
    const std::vector<std::uint8_t> held = AnotherPanelsImageThenANewPane();

    SetCordaneCodes(Pane(), {{1, "135790"}, {2, "246802"}});
    Modify(0x0123);
    const std::string made = CordaneUsersAndAccount(Pane());
    const std::string file = Folder.filePath("site.dlc").toStdString();
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    ASSERT_FALSE(Form().Modified());
    const std::string title = Window->windowTitle().toStdString();
    EXPECT_NE(title.find("site.dlc"), std::string::npos) << title;
    InPresentation([&] { Pane().FolderTree()->SelectKind(14); });
    Screenshot("saved-new-1-saved");

    StartLine();
    Line->Panel.SetImage(held);
    const std::uint32_t port = Plug(Line->Path());
    Connect(port);
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30)));
    Screenshot("saved-new-2-connected");
    EXPECT_EQ(CordaneUsersAndAccount(Pane()), made) << "the technician's users and account are shown";
    EXPECT_FALSE(Pane().StateFlags() & TVfhSoCaDevicePane::StateHeldByDevice) << "nothing was read";
    EXPECT_NE(StatusBar(), "Настройки вычитаны из устройства");
    EXPECT_EQ(Window->windowTitle().toStdString(), title) << "the file, with nothing unsaved";
    EXPECT_EQ(Line->Panel.Image(), held) << "the panel holds what it held";
}

// A configuration saved to a file, then replaced by a read of another panel:
// the title names the panel read, as a read pane's does, not the file whose
// content is gone from the screen, and the save offers that panel's name;
// saved again, it names the file again.
TEST_F(DeviceIOWindow, AReadOverAFilesConfigurationTitlesThePanelRead)
{
    Start();
    NewCordanePane();
    Modify(0x0777);
    const std::vector<std::uint8_t> other = TGeneratedImage::Of(Pane());
    Answer(QMessageBox::No);
    NewCordanePane();
    Modify(0x0123);
    const std::string file = Folder.filePath("site.dlc").toStdString();
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    ASSERT_NE(Window->windowTitle().indexOf(QStringLiteral("site.dlc")), -1) << Window->windowTitle().toStdString();

    StartLine();
    Line->Panel.SetImage(other);
    const std::uint32_t port = Plug(Line->Path());
    Connect(port);
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30)));
    InPresentation([&] { Pane().ReadSettings(); });
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && StatusBar() == "Настройки вычитаны из устройства"; },
                          std::chrono::seconds(30)))
        << StatusBar();
    ASSERT_EQ(Pane().Device()->Account, 0x0777) << "the other panel was read";
    const QString title = Window->windowTitle();
    EXPECT_EQ(title.indexOf(QStringLiteral("site.dlc")), -1) << title.toStdString();
    EXPECT_NE(title.indexOf(QStringLiteral("Cordane-0777")), -1) << title.toStdString();
    // The save offers the panel's own name beside the file, never the file.
    const std::string offered = Pane().SaveAction()->Dialog()->Filename;
    EXPECT_EQ(offered.rfind(Folder.filePath("Cordane-0777").toStdString(), 0), 0u) << offered;

    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    EXPECT_TRUE(WaitUntil([&] { return Window->windowTitle().indexOf(QStringLiteral("site.dlc")) != -1; }))
        << Window->windowTitle().toStdString();
}

// Saved into a folder that does not exist, the file is not written: one
// box says why in the user's words, and the configuration stays unsaved
// under the name it had, with "Сохранить шаблон" offered; saved then where
// it can be, it takes the file's name.
TEST_F(DeviceIOWindow, ASaveThatCannotBeWrittenSaysWhyAndLeavesTheConfigurationUnsaved)
{
    Start();
    NewCordanePane();
    Modify(0x0123);
    ASSERT_TRUE(Form().Modified());
    const QString before = Window->windowTitle();
    const QString folder = Folder.filePath(QStringLiteral("нет такой папки"));
    const std::string file = (folder + QStringLiteral("/site.dlc")).toStdString();

    auto boxes = std::make_shared<std::vector<QString>>();
    auto titleWhileShown = std::make_shared<QString>();
    AnswerModal<QMessageBox>(
        [this, boxes, titleWhileShown](QMessageBox* box) {
            boxes->push_back(box->text());
            *titleWhileShown = Window->windowTitle();
            Screenshot("save-failed-1-box");
            box->button(QMessageBox::Ok)->click();
        },
        3000);
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return !boxes->empty(); }));
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(boxes->size(), 1u) << "said once";
    EXPECT_EQ(boxes->front(), QStringLiteral("Не удалось сохранить файл «site.dlc»: папка «%1» не существует.").arg(folder));
    EXPECT_EQ(*titleWhileShown, before) << "the title never named a file that is not there";
    EXPECT_EQ(Window->windowTitle(), before);
    EXPECT_TRUE(Window->windowTitle().contains(QLatin1Char('*')));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(Form().Modified());
    EXPECT_TRUE(Pane().SaveAction()->GetEnabled()) << "Сохранить шаблон";
    Screenshot("save-failed-2-after");

    // Ctrl+S asks for a file again; saved where it can be, the title names it.
    const QString good = Folder.filePath(QStringLiteral("site.dlc"));
    auto offered = std::make_shared<bool>(false);
    AnswerModal<QFileDialog>(
        [good, offered](QFileDialog* dialog) {
            *offered = true;
            dialog->selectFile(good);
            static_cast<QDialog*>(dialog)->accept();
        },
        3000);
    Press(*Pane().SaveAction());
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(good); }, std::chrono::seconds(30)));
    EXPECT_TRUE(*offered);
    ASSERT_TRUE(WaitUntil([&] { return !Form().Modified(); }));
    EXPECT_TRUE(Window->windowTitle().contains(QStringLiteral("site.dlc")));
    EXPECT_FALSE(Pane().SaveAction()->GetEnabled());
    Screenshot("save-failed-3-saved");
}

// A panel read over the second of two lines and saved: after a restart the
// file opens with that line chosen, not the family's first, and the open
// dialog starts in the file's folder. A line no longer offered gives way to
// the family's first.
TEST_F(DeviceIOWindow, AnOpenedFileTakesTheLineItsPanelWasOnAndTheOpenDialogItsFolder)
{
    Start();
    StartLine();
    const std::uint32_t first = Plug(Line->Path());
    TSimulatedPanelLine other(85, 6882);
    const auto factory = VfhMemoryMapResource(VfhCordaneImage::ResourceName);
    other.Panel.SetImage(std::vector<std::uint8_t>(factory.begin(), factory.end()));
    other.AnswerProbes = true;
    other.Start();
    const std::uint32_t second = Plug(other.Path());
    const auto offeredOn = [&](std::uint32_t port) -> TVfhDelmaroMainForm::TActionCreateDevice* {
        for (auto& a : Form().CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == 85 && a->Port() == port) return a.get();
        return nullptr;
    };
    ASSERT_TRUE(WaitUntil([&] { return offeredOn(first) && offeredOn(second); }, std::chrono::seconds(10)));
    Press(*offeredOn(second));
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Connected() && !Busy(); }, std::chrono::seconds(30)))
        << StatusBar();
    EXPECT_EQ(Pane().Controller()->PortName(), TVfhMcSerialPortRegistry::Instance().DisplayName(second));
    const QString folder = Folder.filePath(QStringLiteral("объект"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string file = (folder + QStringLiteral("/site.dlc")).toStdString();
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));

    const auto restart = [&] {
        Window.reset();
        VfhSetHostSerialPortsScanner(nullptr);
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        Start();
    };
    // The folder the open dialog starts in: it is shown and given up.
    const auto startFolder = [&] {
        auto shown = std::make_shared<QString>();
        AnswerModal<QFileDialog>(
            [shown](QFileDialog* dialog) {
                *shown = dialog->directory().absolutePath();
                dialog->reject();
            },
            3000);
        Press(*Form().OpenAction());
        EXPECT_TRUE(WaitUntil([&] { return !shown->isEmpty(); }, std::chrono::seconds(10)));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        return *shown;
    };
    // The file chosen in the open dialog, as the dialog answers.
    const auto open = [&] {
        TVprApplication& renderer = *Window->Application();
        TVfpDialogFileOpen* dialog = Form().OpenAction()->Dialog();
        renderer.InChange([&] {
            dialog->Filename = file;
            renderer.PresentationClient().UpdateInstance(dialog);
            renderer.PresentationClient().AddInstance(
                std::make_unique<TVfpDialogOpenFileResultEvent>(dialog, vfpResultAccepted, dialog->Filter));
        });
        EXPECT_TRUE(WaitUntil([&] { return Form().Pane() != nullptr; }, std::chrono::seconds(10)));
    };
    restart();
    Plug(Line->Path());
    Plug(other.Path());
    open();
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_EQ(Pane().ConnectAction()->GetSerialPort(), second) << "the line the panel was read over";
    Screenshot("opened-file-line");

    restart();
    Plug(Line->Path());
    // The program's memory of the dialog's folder went with the restart;
    // the per-user settings keep it.
    EXPECT_EQ(Form().OpenAction()->Dialog()->Filename, folder.toStdString() + "/");
    EXPECT_EQ(startFolder(), folder) << "the folder the last file was opened from";
    open();
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_EQ(Pane().ConnectAction()->GetSerialPort(), first) << "the remembered line is not offered";
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    other.Stop();
}

// A file is remembered on the line its own panel was seen on, the panel its
// configuration came from. Panel A on the first line is read and saved; the
// file, opened, is connected to panel B (another serial) on the second line
// and written there. After a restart the file offers the first line again:
// writing it over B changed what the pane held, not the file.
TEST_F(DeviceIOWindow, AnOpenedFileOffersItsOwnPanelsLineNotTheLineItWasWrittenOver)
{
    Start();
    TSimulatedPanelLine other(85, 6882);
    const auto [first, second] = TwoCordaneLines(other);
    Press(*CordaneOfferedOn(first));
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Connected() && !Busy(); }, std::chrono::seconds(30)))
        << StatusBar();
    Modify(0x0123);
    const std::string file = Folder.filePath(QStringLiteral("склад.dlc")).toStdString();
    const std::string firstLine = TVfhMcSerialPortRegistry::Instance().PathOf(first);
    SavedAndDisconnected(file);
    EXPECT_EQ(LoadFileLine(file), firstLine) << "the line panel A was read over";

    // The file opened and written over panel B.
    const std::vector<std::uint8_t> heldByB = other.Panel.Image();
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    const TVfhSoCaDevicePane* read = Form().Pane();
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != read; }));
    Connect(second);
    ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(LoadFileLine(file), firstLine) << "another panel's line, on connecting";
    // Neither panel holds a user: the write over B asks nothing.
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(60))) << StatusBar();
    EXPECT_EQ(StatusBar(), "Настройки записаны в устройство, соединение завершено");
    EXPECT_NE(heldByB, other.Panel.Image()) << "the write reached panel B";
    EXPECT_EQ(LoadFileLine(file), firstLine) << "the line of the panel written over";

    Restarted(other);
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_EQ(Pane().ConnectAction()->GetSerialPort(), first) << "the line panel A was seen on";
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    other.Stop();
}

// A file copied or renamed offers the line its panel was last seen on: panel
// B on the second line is read and saved; after a restart, the file opened
// under another name offers the second line, not the family's first.
TEST_F(DeviceIOWindow, ARenamedFileOffersItsPanelsLine)
{
    Start();
    TSimulatedPanelLine other(85, 6882);
    const auto [first, second] = TwoCordaneLines(other);
    Press(*CordaneOfferedOn(second));
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Connected() && !Busy(); }, std::chrono::seconds(30)))
        << StatusBar();
    const std::string file = Folder.filePath(QStringLiteral("склад.dlc")).toStdString();
    SavedAndDisconnected(file);

    Restarted(other);
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    const std::string renamed = Folder.filePath(QStringLiteral("склад, копия.dlc")).toStdString();
    InPresentation([&] { Form().OpenFile(renamed, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_NE(Pane().ConnectAction()->GetSerialPort(), first) << "the family's first line offered";
    EXPECT_EQ(Pane().ConnectAction()->GetSerialPort(), second);

    // The program started with the file, which opens before the first scan
    // lists the lines: its panel's line is offered once it is listed.
    Restarted(other, false);
    InPresentation([&] { Form().OpenFile(renamed, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);
    Plug(Line->Path());
    Plug(other.Path());
    const std::uint32_t panelsLine = second;
    EXPECT_TRUE(WaitUntil([&] { return Pane().ConnectAction()->GetSerialPort() == panelsLine; }))
        << "offered: " << Pane().ConnectAction()->GetSerialPort();
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    other.Stop();
}

// Items the technician meets after a line drops mid-write, and with a file
// written to another panel, in the window. A panel whose users 1 and 2 and
// administrator hold codes (keypad 1 at firmware 2.4) is read by a new pane;
// the write of an edit is cut off a third of the way (the panel stops taking
// chunks); the box says to write again; the edit taken back, the same pane
// writes again: the panel holds what it held, codes included. The configuration saved and written to a second panel
// (another serial, other codes, keypad at 3.5) asks first, after reading that
// panel, naming the codes it cannot carry; "Да" changes only those codes there.
TEST_F(DeviceIOWindow, AWriteCutOffAndAFileWrittenToAnotherPanelChangeOnlyWhatTheySay)
{
    Start();
    NewCordanePane();
    const std::vector<std::uint8_t> held = PanelHoldingCodes({"135790", "246802", "975310"}, 0x0204, 0x5A);
    const std::vector<std::uint8_t> otherHeld = PanelHoldingCodes({"112233", "445566", "778899"}, 0x0305, 0xA5);
    StartLine();
    Line->Panel.SetImage(held);
    const std::uint32_t port = Plug(Line->Path());
    Answer(QMessageBox::No);
    NewCordanePane();
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(StatusBar(), "Настройки вычитаны из устройства");
    InPresentation([&] { Pane().FolderTree()->SelectKind(14); });
    // The title names the panel read, by its serial.
    const QString serial = QStringLiteral("01-02-03-04-05-06");
    EXPECT_NE(Window->windowTitle().indexOf(serial), -1) << Window->windowTitle().toStdString();

    // The technician's edit, written: a third of the way through the write
    // the panel stops taking chunks.
    const std::uint16_t account = Pane().Device()->Account;
    Modify(account + 1);
    Line->Panel.FaultAfter = Line->Panel.MemoryWrites() + 14;
    Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto said = Answer(QMessageBox::Ok, "cut-1-write-cut-off");
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !said->isEmpty() && !Busy(); }, std::chrono::seconds(60))) << StatusBar();
    EXPECT_NE(said->indexOf("запишите настройки еще раз"), -1) << said->toStdString();
    // The configuration is still the one read from that panel: the title keeps its serial.
    EXPECT_NE(Window->windowTitle().indexOf(serial), -1) << "after the cut: " << Window->windowTitle().toStdString();

    // The line is back; the technician takes his edit back, and the same
    // pane writes again, reading the panel first: what the cut write left
    // there is his own, and goes.
    Line->Panel.Mode = TSimulatedGildoran::Fault::None;
    EXPECT_NE(Changed(held, Line->Panel.Image()), "") << "the cut write reached the panel";
    Modify(account);
    if (!Connected()) Connect(port);
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(60))) << StatusBar();
    EXPECT_EQ(StatusBar(), "Настройки записаны в устройство, соединение завершено");
    Screenshot("cut-2-written-again");
    EXPECT_EQ(Changed(held, Line->Panel.Image()), "") << "offsets the second write changed";

    // The configuration kept as a file, written to another panel.
    const std::string file = Folder.filePath("site.dlc").toStdString();
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    auto other = std::make_unique<TSimulatedPanelLine>(85, GetDeviceDescriptor(85).GetMemorySize());
    other->Device.Serial = {1, 2, 3, 4, 5, 9};
    other->Panel.SetImage(otherHeld);
    other->AnswerProbes = true;
    other->Start();
    const std::uint32_t otherPort = Plug(other->Path());
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    const TVfhSoCaDevicePane* read = Form().Pane();
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != read; }));
    Connect(otherPort);
    ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(30)));
    auto asked = Answer(QMessageBox::Yes, "other-1-question");
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }, std::chrono::seconds(30))) << StatusBar();
    // Users 1 and 2, whom the panel keeps only with a code, are removed; the
    // administrator stays, his code blank.
    EXPECT_NE(asked->indexOf("поэтому будут удалены пользователи: 1\u00A0«"), -1) << asked->toStdString();
    EXPECT_NE(asked->indexOf(QString::fromStdString("будут записаны пустыми: " + std::to_string(TVfhCordaneUser::Admin) +
                                                    "\u00A0«Админ.»")),
              -1)
        << asked->toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(60))) << StatusBar();
    EXPECT_EQ(StatusBar(), "Настройки записаны в устройство, соединение завершено");
    Screenshot("other-2-written");
    // Only the codes named changed there, to blank, and the records of the
    // users named removed: keypad 1's version stays 3.5, and every byte of
    // the panel's own stays.
    const std::vector<std::uint8_t> after = other->Panel.Image();
    const auto removedRecord = [](std::size_t i, std::uint32_t n) {
        for (const TVfhImageTable& table : {VfhCordaneImage::Map.Users, VfhCordaneImage::Map.UserNames})
            if (i >= table.Whole(n).Offset && i < table.Whole(n).End()) return true;
        return false;
    };
    std::string changed;
    for (std::size_t i = 0; i < otherHeld.size() && i < after.size(); ++i) {
        if (otherHeld[i] == after[i]) continue;
        bool named = false;
        for (std::int32_t id : ListedUsers(asked->toStdString(), "будут записаны пустыми: ")) {
            const TVfhImageField code = VfhCordaneImage::Users.Field(std::uint32_t(id), VfhCordaneImage::UserRecord::Code);
            named = named || (i >= code.Offset && i < code.End() && after[i] == VfhNoCodeByte);
        }
        for (std::int32_t id : ListedUsers(asked->toStdString(), "будут удалены пользователи: "))
            named = named || removedRecord(i, std::uint32_t(id));
        if (!named) changed += " " + std::to_string(i);
    }
    EXPECT_EQ(changed, "") << "offsets changed other than the codes and users named";
    EXPECT_NE(Changed(otherHeld, after), "") << "the codes named stayed";
    Source->Unplug(other->Path());
    other->Stop();
}

// A file saved from a panel, opened again on the next visit and that panel
// read: the pane still holds the file's configuration, its title names the
// file and the save offers it.
TEST_F(DeviceIOWindow, AReadOfTheFilesOwnPanelKeepsTheFilesName)
{
    Start();
    const std::uint32_t port = PaneReadFromANewLine();
    const std::string file = SavedAs("site.dlc");
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !Connected(); }, std::chrono::seconds(15)));

    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    const TVfhSoCaDevicePane* before = Form().Pane();
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != before; }));
    Connect(port);
    ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(30)));
    InPresentation([&] { Pane().ReadSettings(); });
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && StatusBar() == "Настройки вычитаны из устройства"; },
                          std::chrono::seconds(30)))
        << StatusBar();
    EXPECT_NE(Window->windowTitle().indexOf(QStringLiteral("site.dlc")), -1) << Window->windowTitle().toStdString();
    EXPECT_EQ(Pane().SaveAction()->Dialog()->Filename, file);
    InPresentation([&] { Pane().ToggleConnection(); });
}

// A pane holding a file, its own edit written: the panel holds the edit, the
// file does not. The title keeps "*" and another configuration asks first,
// until the pane is saved.
TEST_F(DeviceIOWindow, WrittenFromAFileThePaneStaysUnsavedUntilTheFileHoldsIt)
{
    Start();
    PaneReadFromANewLine();
    const std::string file = SavedAs("site.dlc");
    Modify(0x0246);
    ASSERT_TRUE(WaitUntil([&] { return Form().Modified(); }, std::chrono::seconds(5)));
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && StatusBar().rfind("Настройки записаны в устройство", 0) == 0; },
                          std::chrono::seconds(60)))
        << StatusBar();
    EXPECT_TRUE(Form().Modified()) << "the file does not hold what the panel took";
    // The title marks unsaved work after the file's name, the program's version after it.
    EXPECT_TRUE(Window->windowTitle().contains(QStringLiteral("site.dlc*"))) << Window->windowTitle().toStdString();

    const TVfhSoCaDevicePane* written = Form().Pane();
    auto asked = Answer(QMessageBox::Cancel);
    Press(CordaneAction());
    EXPECT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }, std::chrono::seconds(5))) << "no question";
    EXPECT_EQ(Form().Pane(), written);

    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    EXPECT_TRUE(WaitUntil([&] { return !Form().Modified(); }));
    EXPECT_FALSE(Window->windowTitle().contains(QLatin1Char('*'))) << Window->windowTitle().toStdString();
}

// Ctrl+U, then Enter at once: the write reads the panel and asks before it
// removes the users the panel holds. The Enter was typed before the question
// was shown: it answers nothing, and the question waits, nothing sent.
TEST_F(DeviceIOWindow, AnEnterTypedAfterTheWriteKeyNeverAnswersTheWritesQuestion)
{
    Start();
    const std::vector<std::uint8_t> held = AnotherPanelsImageThenANewPane();
    SetCordaneCodes(Pane(), {{1, "135790"}});
    Modify(0x0123);
    SavedAs("site.dlc");
    StartLine();
    Line->Panel.SetImage(held);
    Connect(Plug(Line->Path()));
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && Pane().WriteAction()->GetEnabled(); }, std::chrono::seconds(30)));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));

    const int writes = Line->Panel.MemoryWrites();
    const auto focus = [&]() -> QWidget* {
        return QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(Window.get());
    };
    // The question runs its own loop under the test's wait: what it shows is
    // looked at from inside that loop, half a second after it came (anything
    // held would have reached it by then), and it is answered "Нет" there.
    struct {
        QString Text;
        bool Seen = false;
        bool StillOpen = false;
        int Writes = -1;
        std::string Status;
    } asked;
    AnswerModal<QMessageBox>(
        [&](QMessageBox* box) {
            asked.Text = box->text();
            QPointer<QMessageBox> question = box;
            QTimer::singleShot(500, Window.get(), [&, question] {
                asked.StillOpen = question && question->isVisible();
                asked.Writes = Line->Panel.MemoryWrites();
                asked.Status = StatusBar();
                asked.Seen = true;
                if (asked.StillOpen) question->button(QMessageBox::No)->click();
            });
        },
        3000);
    QTest::keyClick(focus(), Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return asked.Seen; }, std::chrono::seconds(30))) << "no question; " << StatusBar();
    EXPECT_NE(asked.Text.indexOf(QStringLiteral("Записать настройки?")), -1) << asked.Text.toStdString();
    EXPECT_TRUE(asked.StillOpen) << "the Enter answered the question";
    EXPECT_EQ(asked.Writes, writes);
    EXPECT_EQ(asked.Status, "Настройки вычитаны из устройства, запись ждёт ответа на вопрос");
    ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(10))) << StatusBar();
    EXPECT_EQ(Line->Panel.Image(), held);
    if (Connected()) InPresentation([&] { Pane().ToggleConnection(); });
}

} // namespace
} // namespace Vek::Testing
