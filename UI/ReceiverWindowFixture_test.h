#pragma once
// A receiver in the program's window, offscreen: the window over a scanner of
// the test's own lines, a simulated receiver on a pseudo-terminal and on UDP
// loopback, and the user's moves (a "Новый" action, an action pressed, a
// channel chosen). Setting VEK_SCREENSHOT_DIR saves pictures of the window
// (look at them under Xvfb).
#include <gtest/gtest.h>

#include <cstdio>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"
#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/LostLineRoad.h"
#include "Testing/SimulatedCarvex.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"

namespace Vek::Testing {

class ReceiverWindow : public ::testing::Test {
protected:
    static void IgnoreDiagnostic(int, std::string_view) {}
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        VprBindMainThread();
        RegisterWorkbenchUI();
    }
    void SetUp() override
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        ASSERT_TRUE(Folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        auto source = std::make_unique<TTestSerialPortSource>();
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        // The panes' connect actions list the lines of this scanner.
        VfhSetHostSerialPortsScanner(Scanner.get());
        Window = std::make_unique<TVfhDelmaroUIMainForm>(std::vector<std::string>{}, Scanner.get());
        Window->resize(1280, 800);
        Window->show();
        ASSERT_TRUE(WaitUntil([&] { return Window->MainForm() != nullptr; }));
    }
    void TearDown() override
    {
        // A chain still waiting for a window is no business of the next test's.
        *Live = false;
        Window.reset();
        VfhSetHostSerialPortsScanner(nullptr);
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        if (Line) Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }
    template <class F>
    void InPresentation(F&& f)
    {
        VfcInTransaction(*Window->Client(), std::forward<F>(f));
        QCoreApplication::processEvents();
    }
    void Screenshot(const char* name)
    {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (dir && *dir) Window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // The pane of the type, made through its "Новый" action.
    template <class T>
    T& Create(std::uint16_t type)
    {
        TVfhDelmaroMainForm& form = *Window->MainForm();
        TVpsAction* create = nullptr;
        for (auto& a : form.CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == type) create = a.get();
        EXPECT_NE(create, nullptr);
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(create->Model()));
        EXPECT_TRUE(WaitUntil([&] { return form.Pane() != nullptr; }));
        return static_cast<T&>(*form.Pane());
    }
    void Press(TVpsAction* action)
    {
        ASSERT_NE(action, nullptr);
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(action->Model()));
    }
    static bool Has(TVfhSoCaDevicePane& pane, std::uint8_t flag) { return pane.StateFlags() & flag; }
    // The ribbon's "Дополнительно" of the pane ("Аккаунты: 3").
    std::string AdditionalInfo(TVfhSoCaDevicePane& pane)
    {
        for (TObject* o : Window->Client()->GetInstances(TVfpActionControl::StaticClassInfo())) {
            auto* control = static_cast<TVfpActionControl*>(o);
            if (control->Caption == "Дополнительно" && control->Action == pane.DeviceInformation())
                return control->Value.IsEmpty() ? std::string() : control->Value.ToText(vfcTextDisplay);
        }
        return "<none>";
    }
    // Presses the action and waits until the pane is idle with the job's outcome.
    void RunJob(TVfhSoCaDevicePane& pane, TVpsAction* action, const std::function<bool()>& done)
    {
        ASSERT_TRUE(WaitUntil([&] { return action->GetEnabled(); }, std::chrono::seconds(30)));
        Press(action);
        ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy) && done(); },
                              std::chrono::seconds(60)));
    }
    // The receiver leaves setup mode and the user presses "Записать": what
    // the message box then says.
    std::string WriteOutsideSetupMode(TVfhSoCaDevicePane& pane)
    {
        Line->Receiver.SetupMode = false;
        QString said;
        AnswerModal<QMessageBox>([&](QMessageBox* box) {
            said = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        RunJob(pane, pane.WriteAction(), [&] { return !said.isEmpty(); });
        return said.toStdString();
    }
    static constexpr const char* NothingWrittenOutsideSetupMode =
        "Не удалось записать настройки в устройство.\n"
        "Приемник не находится в режиме программирования.\n"
        "Ничего не записано. Переведите приемник в режим программирования и запишите настройки еще раз.";
    // A simulated receiver of the type with the accounts, on a line the
    // scanner lists (and on UDP loopback).
    void StartLine(std::uint16_t type, const std::vector<TSimulatedCarvex::TAccount>& accounts)
    {
        Line = std::make_unique<TSimulatedCarvexLine>(type);
        Line->Receiver.SetAccountRecords(accounts);
        Line->Start();
        Line->StartUdp();
        Source->Plug(Line->Pty.SlavePath());
        ASSERT_TRUE(WaitUntil([&] { return Scanner->Ports()[Line->PortNumber()] && Scanner->Probes().empty(); },
                              std::chrono::seconds(60)));
    }
    // Chooses the connect action's channel (1 COM, 2 UDP) as the user does.
    void SelectChannel(TVfhSoCaDevicePane& pane, std::int32_t channel)
    {
        InPresentation([&] {
            TVfcStorageAbstractClient& client = *Window->Client();
            auto* channels = static_cast<TVfpEditorLookup*>(pane.ConnectAction()->ChannelControl()->Editor);
            for (TObject* o : client.GetInstances(TVfpEditorLookupItem::StaticClassInfo()))
                if (static_cast<TVfpEditorLookupItem*>(o)->Editor == channels &&
                    static_cast<TVfpEditorLookupItem*>(o)->Order == channel)
                    channels->SelectedItem = static_cast<TVfpEditorLookupItem*>(o);
            client.UpdateInstance(channels);
        });
    }
    // The ribbon's editor beside the caption ("IP адрес"), nil when none is on view.
    template <class W>
    W* RibbonField(const QString& caption)
    {
        for (auto* label : Window->findChildren<QLabel*>()) {
            if (label->text() != caption || !label->isVisible() || !label->parentWidget()) continue;
            for (auto* editor : label->parentWidget()->findChildren<W*>())
                if (editor->isVisible()) return editor;
        }
        return nullptr;
    }
    // Types the text into the ribbon's field as the user does, over what it shows.
    void TypeIntoRibbon(const QString& caption, const QString& text)
    {
        QWidget* field = RibbonField<QLineEdit>(caption);
        if (!field) field = RibbonField<QAbstractSpinBox>(caption);
        ASSERT_NE(field, nullptr) << caption.toStdString();
        QApplication::setActiveWindow(Window.get());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    // Connects over UDP to the address and port, typed into the ribbon.
    void ConnectUdp(TVfhSoCaDevicePane& pane, std::uint16_t port, const char* address = "127.0.0.1")
    {
        TVfhSoActionDeviceConnect& connect = *pane.ConnectAction();
        SelectChannel(pane, 2);
        // The channel's change brings the remembered address back; the user types over it.
        if (RibbonField<QLineEdit>(QStringLiteral("IP адрес")) || RibbonField<QAbstractSpinBox>(QStringLiteral("IP адрес"))) {
            TypeIntoRibbon(QStringLiteral("IP адрес"), QString::fromLatin1(address));
            TypeIntoRibbon(QStringLiteral("IP порт"), QString::number(port));
        } else {
            // A ribbon not on view (a module's pane after its firmware ended the
            // connection): the address goes in as the editor keeps it.
            unsigned a = 0, b = 0, c = 0, d = 0;
            ASSERT_EQ(std::sscanf(address, "%u.%u.%u.%u", &a, &b, &c, &d), 4) << address;
            InPresentation([&] {
                TVfcStorageAbstractClient& client = *Window->Client();
                connect.IpAddressControl()->SetValue(TVfcDataAccessorOrdinal32S::FromValue(
                    std::int32_t(VfhIPv4Address(std::uint8_t(a), std::uint8_t(b), std::uint8_t(c), std::uint8_t(d)))));
                connect.IpPortControl()->SetValue(TVfcDataAccessorOrdinal32S::FromValue(std::int32_t(port)));
                client.UpdateInstance(connect.IpAddressControl());
                client.UpdateInstance(connect.IpPortControl());
            });
        }
        ASSERT_TRUE(WaitUntil([&] { return connect.GetIpPort() == port; })) << connect.GetIpPort();
        ASSERT_EQ(connect.GetChannel(), 2);
        pane.ToggleConnection();
        ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)))
            << "not connected to " << address << ":" << port;
    }
    void ConnectSerial(TVfhSoCaDevicePane& pane, std::uint32_t port)
    {
        SelectChannel(pane, 1);
        pane.ConnectSerial(port);
        ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)));
    }

    // The modal window a press opens is left open while the receiver stops
    // answering; once the pane has said the line is lost, in a box over it,
    // `answer` answers the first one (TLostLineSeen tells what was seen).
    std::shared_ptr<TLostLineSeen> AnswerOnceTheLineWent(TVfhSoCaDevicePane& pane,
                                                         std::function<void(QWidget*)> answer)
    {
        return Testing::AnswerOnceTheLineWent(
            pane, Line->Receiver, true, Live, [this](const char* name) { Screenshot(name); }, std::move(answer));
    }
    // As AnswerOnceTheLineWent, and then the text of the message box that
    // follows the answer (answered "OK"; empty until it came). A command
    // refused for the lost line says so while the answer is still being
    // handled, under the wait for the answer: the box is watched for from
    // the answer on, or nothing would close it.
    struct TAnsweredAndTold {
        std::shared_ptr<TLostLineSeen> Seen;
        std::shared_ptr<std::string> Told = std::make_shared<std::string>();
    };
    TAnsweredAndTold AnswerOnceTheLineWentAndHear(TVfhSoCaDevicePane& pane, std::function<void(QWidget*)> answer)
    {
        TAnsweredAndTold road;
        road.Seen = AnswerOnceTheLineWent(pane, [this, told = road.Told, answer](QWidget* modal) {
            answer(modal);
            AnswerModal<QMessageBox>(
                [this, told](QMessageBox* box) {
                    *told = box->text().toStdString();
                    if (*Live) Screenshot("nothing-sent");
                    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
                    else box->reject();
                },
                6000);
        });
        return road;
    }

    std::shared_ptr<bool> Live = std::make_shared<bool>(true);
    QTemporaryDir Folder;
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroUIMainForm> Window;
    std::unique_ptr<TSimulatedCarvexLine> Line;
};

} // namespace Vek::Testing
