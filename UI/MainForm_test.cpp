// The program's window as the program starts it, offscreen, with the
// families it registers (the Cordane panel): start, title, a new pane, the
// unsaved-changes question, save and open, and a start that fails. Setting
// VEK_SCREENSHOT_DIR saves pictures of the window empty, with a new pane
// and during a read (look at them under Xvfb as a user would).
#include "UI/MainForm.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QFileDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "Application/IOController.h"
#include "CaCordane/Memorymap.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Conventional/Application/Devices.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

class ProgramWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        VprBindMainThread();
        RegisterWorkbenchUI();
    }

    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::make_unique<TTestSerialPortSource>());
    }
    void TearDown() override
    {
        Window.reset();
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
    }

    TVfhDelmaroUIMainForm& Start(std::vector<std::string> parameters = {})
    {
        Window = std::make_unique<TVfhDelmaroUIMainForm>(std::move(parameters), Scanner.get());
        Window->resize(1100, 700);
        Window->show();
        EXPECT_TRUE(WaitUntil([&] { return Window->MainForm() != nullptr; }));
        return *Window;
    }
    TVfhDelmaroMainForm& Form() const { return *Window->MainForm(); }
    // Runs f as a server reaction inside the window's presentation client.
    template <class F>
    void InPresentation(F&& f)
    {
        VfcInTransaction(*Window->Client(), std::forward<F>(f));
        QCoreApplication::processEvents();
    }
    // The user presses an action's button.
    void Press(TVpsAction& action)
    {
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(action.Model()));
        QCoreApplication::processEvents();
    }
    TVfhDelmaroMainForm::TActionCreateDevice& CordaneAction()
    {
        for (auto& a : Form().CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == 85) return *a;
        throw Exception("the Cordane panel is not offered");
    }
    void Modify(std::uint16_t account)
    {
        TVfhSoCaDevicePane& pane = *Form().Pane();
        VfcInTransaction(pane.Client(), [&] {
            pane.Device()->Account = account;
            pane.Device()->Serial = "00:0C:18:01:02:03";
            pane.Client().UpdateInstance(pane.Device());
        });
        QCoreApplication::processEvents();
    }
    void Screenshot(const char* name)
    {
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        Window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }

    QTemporaryDir Folder;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroUIMainForm> Window;
};

TEST_F(ProgramWindow, StartsWithTheTitleAndClosesAtOnceWithoutAPane)
{
    TVfhDelmaroUIMainForm& window = Start();
    EXPECT_EQ(window.windowTitle().toStdString(),
              TVfhDelmaroMainForm::TitleText("", TVfcModuleInfo::Instance().VersionInfo()));
    EXPECT_EQ(window.StartCount(), 1);
    EXPECT_NE(Form().BootloaderAction(), nullptr);
    Screenshot("delmaro-empty");
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ProgramWindow, AModifiedConfigurationAsksBeforeTheWindowCloses)
{
    TVfhDelmaroUIMainForm& window = Start();
    Press(CordaneAction());
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(),
              TVfhDelmaroMainForm::TitleText("Cordane", TVfcModuleInfo::Instance().VersionInfo()));
    Screenshot("delmaro-pane");
    // Not modified yet: it would close at once; modify it first. The title
    // marks the unsaved change.
    Modify(255);
    ASSERT_TRUE(Form().Modified());
    const std::string caption = Form().Pane()->GetCaption();
    EXPECT_EQ(window.windowTitle().toStdString(),
              TVfhDelmaroMainForm::TitleText(caption, TVfcModuleInfo::Instance().VersionInfo(), true));
    EXPECT_TRUE(window.windowTitle().contains(QString::fromStdString(caption + "*")));
    Screenshot("delmaro-pane-modified");

    // The question before a replacement: keep the work in a file, drop it, or stay.
    QString asked;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QString("Конфигурация не сохранена.\nСохранить изменения?"));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible()) << "Cancel keeps the window";
    ASSERT_NE(Form().Pane(), nullptr);

    // Enter gives the default answer, which saves: the save dialog comes,
    // and giving it up keeps the window and the work.
    asked.clear();
    QAbstractButton* byDefault = nullptr;
    auto saveOffered = std::make_shared<bool>(false);
    AnswerModal<QMessageBox>([&, saveOffered](QMessageBox* box) {
        asked = box->text();
        byDefault = box->defaultButton();
        AnswerModal<QFileDialog>([saveOffered](QFileDialog* dialog) {
            *saveOffered = true;
            dialog->reject();
        });
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(WaitUntil([&] { return *saveOffered; }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_NE(byDefault, nullptr);
    EXPECT_TRUE(window.isVisible()) << "Enter closed the window without saving";
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_TRUE(Form().Modified());

    asked.clear();
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(window.close()) << "asked again";
    ASSERT_TRUE(WaitUntil([&] { return !window.isVisible(); }));
    EXPECT_FALSE(asked.isEmpty());
}

// Ctrl+N opens the "Новый" list wherever the focus is in the window and
// whichever tab of the ribbon is in front: a receiver's pane has three tabs,
// and its channel box, port, address and mode fields take the focus.
TEST_F(ProgramWindow, TheNewKeyOpensTheListWhereverTheFocusIs)
{
    TVfhDelmaroUIMainForm& window = Start();
    for (auto& a : Form().CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == VfhCarvexTypeId) Press(*a);
    ASSERT_NE(Form().Pane(), nullptr);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QMenu* list = nullptr;
    for (auto* button : window.findChildren<QToolButton*>())
        if (button->menu() && button->text().contains(QStringLiteral("Новый"))) list = button->menu();
    ASSERT_NE(list, nullptr);
    QTabBar* tabs = nullptr;
    for (auto* bar : window.findChildren<QTabBar*>())
        if (bar->count() > 1 && bar->tabText(0) == QStringLiteral("Главная")) tabs = bar;
    ASSERT_NE(tabs, nullptr) << "the ribbon's tabs";
    int opened = 0;
    // The list runs its own loop while open: it is closed as soon as it shows.
    QObject::connect(list, &QMenu::aboutToShow, list, [&opened, list] {
        ++opened;
        QMetaObject::invokeMethod(list, &QMenu::close, Qt::QueuedConnection);
    });
    const auto pressed = [&](QWidget* field) {
        // A closed list leaves no window active offscreen: the window is made
        // active again, as it stays on a desktop.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const int before = opened;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : field, Qt::Key_N, Qt::ControlModifier);
        return WaitUntil([&] { return opened > before; }, std::chrono::seconds(2));
    };
    int fields = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tabs->tabText(tab).toStdString());
        for (QWidget* field : window.findChildren<QWidget*>()) {
            tabs->setCurrentIndex(tab);
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            if (!field->isVisible() || !(field->focusPolicy() & Qt::TabFocus)) continue;
            SCOPED_TRACE(field->metaObject()->className());
            ++fields;
            EXPECT_TRUE(pressed(field));
            EXPECT_EQ(tabs->currentIndex(), 0) << "the list opens under its button, on the first tab";
        }
    }
    EXPECT_GT(fields, 10);
}

TEST_F(ProgramWindow, ASavedConfigurationOpensAgainAndClosesWithoutAQuestion)
{
    TVfhDelmaroUIMainForm& window = Start();
    Press(CordaneAction());
    Modify(77);
    const std::string file = Folder.filePath("panel.dlrc").toStdString();
    // The save goes through the renderer, which writes the file.
    InPresentation([&] { Form().Pane()->Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    EXPECT_FALSE(Form().Modified());

    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_EQ(Form().Pane()->Device()->Account, 77);
    EXPECT_FALSE(Form().Modified()) << "an opened, unchanged configuration is not modified";
    EXPECT_EQ(window.windowTitle().toStdString(),
              TVfhDelmaroMainForm::TitleText("Cordane - panel.dlrc", TVfcModuleInfo::Instance().VersionInfo()));

    InPresentation([&] { Form().Pane()->Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, file); });
    EXPECT_FALSE(Form().Modified());
    EXPECT_TRUE(window.close()) << "nothing unsaved: no question";
    EXPECT_FALSE(window.isVisible());
}

// A configuration opened from a file offers "Сохранить шаблон" at once,
// though nothing is unsaved. Changed, then replaced by another file opened
// over it, "Да" keeps the change in the file it came from: no save dialog,
// no question about replacing that file, and the other file opens.
TEST_F(ProgramWindow, YesKeepsAnOpenedFilesChangesInThatFileBeforeAnotherOpens)
{
    Start();
    Press(CordaneAction());
    const std::string first = Folder.filePath("first.dlc").toStdString();
    const std::string second = Folder.filePath("second.dlc").toStdString();
    for (const auto& saved : {std::pair{0x0011, first}, std::pair{0x0022, second}}) {
        const std::string& file = saved.second;
        Modify(std::uint16_t(saved.first));
        InPresentation([&] { Form().Pane()->Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)) && !Form().Modified(); }));
    }
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(first, bytes);
    InPresentation([&] { Form().OpenFile(first, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_FALSE(Form().Modified());
    EXPECT_TRUE(Form().Pane()->SaveAction()->GetEnabled()) << "Сохранить шаблон";

    Modify(0x0099);
    ASSERT_TRUE(Form().Modified());
    auto asked = std::make_shared<QString>();
    auto saveOffered = std::make_shared<bool>(false);
    auto overwriteAsked = std::make_shared<bool>(false);
    AnswerModal<QFileDialog>([second](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(second));
        static_cast<QDialog*>(dialog)->accept();
    });
    AnswerModal<QMessageBox>([asked, saveOffered, overwriteAsked](QMessageBox* box) {
        *asked = box->text();
        // Whatever comes after "Да" is no part of it. The watchers give up
        // after twenty looks, long before this test ends.
        AnswerModal<QFileDialog>(
            [saveOffered](QFileDialog* dialog) {
                *saveOffered = true;
                dialog->reject();
            },
            20);
        AnswerModal<QMessageBox>(
            [overwriteAsked](QMessageBox* next) {
                *overwriteAsked = true;
                next->reject();
            },
            20);
        box->button(QMessageBox::Yes)->click();
    });
    Press(*Form().OpenAction());
    ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Form().Pane()->Device()->Account == 0x0022; },
                          std::chrono::seconds(10)))
        << asked->toStdString();
    EXPECT_EQ(*asked, QString("Конфигурация не сохранена.\nСохранить изменения?"));
    QTest::qWait(1500);
    EXPECT_FALSE(*saveOffered) << "a save dialog came";
    EXPECT_FALSE(*overwriteAsked) << "a question came after \"Да\"";

    TVfhDelmaroMainForm::ReadWholeFile(first, bytes);
    InPresentation([&] { Form().OpenFile(first, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_EQ(Form().Pane()->Device()->Account, 0x0099) << "the change did not reach the file it came from";
}

// "Сохранить шаблон" proposes the file the configuration came from, in its
// folder; a configuration that came from no file is proposed under the
// device's own name.
TEST_F(ProgramWindow, SaveProposesTheOpenedFilesNameAndTheDevicesNameWithoutAFile)
{
    Start();
    Press(CordaneAction());
    Modify(0x00FF);
    const QString device = QStringLiteral("Cordane-00FF-00-0C-18-01-02-03");
    const auto proposed = [&] {
        auto answer = std::make_shared<QString>();
        AnswerModal<QFileDialog>([answer](QFileDialog* dialog) {
            const QStringList chosen = dialog->selectedFiles();
            *answer = chosen.isEmpty() ? QStringLiteral("(none)") : chosen.first();
            dialog->reject();
        });
        Press(*Form().Pane()->SaveAction());
        EXPECT_TRUE(WaitUntil([&] { return !answer->isEmpty(); }));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        return *answer;
    };
    EXPECT_EQ(QFileInfo(proposed()).fileName(), device);

    const QString folder = Folder.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string file = (folder + QStringLiteral("/склад-12.dlc")).toStdString();
    InPresentation([&] { Form().Pane()->Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);
    // A change of the user's, also of what the device's name is made of.
    Modify(0x0123);
    ASSERT_TRUE(Form().Pane()->SaveAction()->GetEnabled());
    EXPECT_EQ(proposed(), QString::fromStdString(file));
}

// The keys typed at once after Ctrl+S are the file's name: they reach the
// save dialog's name field, however soon they come and however late the
// dialog does (the window busy with something else for 3 s first, answering
// all along, the rest of the name typed while it waits), and Enter saves
// under that name in the folder the dialog proposes.
TEST_F(ProgramWindow, TheKeysTypedAfterTheSaveKeyNameTheFile)
{
    struct TRow {
        const char* Name;
        int DialogAfterMs;
        const char* Saved;
    };
    const TRow rows[] = {{"at once", 0, "cordA"}, {"after 3 s", 3000, "cordB"}};
    TVfhDelmaroUIMainForm& window = Start();
    Press(CordaneAction());
    Modify(0x00FF);
    const QString folder = Folder.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string file = (folder + QStringLiteral("/panel.dlc")).toStdString();
    InPresentation([&] { Form().Pane()->Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
    InPresentation([&] { Form().OpenFile(file, bytes); });
    ASSERT_NE(Form().Pane(), nullptr);

    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Modify(row.DialogAfterMs ? 0x0456 : 0x0123);
        ASSERT_TRUE(Form().Pane()->SaveAction()->GetEnabled());
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // A dialog the keys never reached is closed, so that the test ends.
        QString leftOpen;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, &guard, [&leftOpen] {
            QFileDialog* dialog = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) dialog = d;
            if (dialog) {
                const QStringList chosen = dialog->selectedFiles();
                leftOpen = chosen.isEmpty() ? QStringLiteral("(none)") : chosen.first();
                dialog->reject();
            }
        });
        guard.start(row.DialogAfterMs + 3000);
        const auto focus = [&]() -> QWidget* {
            return QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        };
        const QString name = QString::fromUtf8(row.Saved);
        // What the window does before the dialog is made, queued before the key.
        if (row.DialogAfterMs)
            Window->Application()->Postpone(this, [&row] {
                QEventLoop busy;
                QTimer::singleShot(row.DialogAfterMs, &busy, &QEventLoop::quit);
                busy.exec();
            });
        QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClicks(focus(), name.left(3));
        const auto rest = [&] {
            QTest::keyClicks(focus(), name.mid(3));
            QTest::keyClick(focus(), Qt::Key_Return);
        };
        if (row.DialogAfterMs) QTimer::singleShot(row.DialogAfterMs * 2 / 3, &window, rest);
        else rest();
        const QString saved = folder + QStringLiteral("/") + name + QStringLiteral(".dlc");
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(saved) || !leftOpen.isEmpty(); },
                              std::chrono::milliseconds(row.DialogAfterMs + 8000)))
            << "no file saved";
        EXPECT_TRUE(QFileInfo::exists(saved)) << "the dialog was left with " << leftOpen.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/") + name.mid(3) + QStringLiteral(".dlc")));
        guard.stop();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
}

// The start-up check (VEK_EXIT_WHEN_IDLE) quits by closing the window: with
// a file named at start that must not ask.
TEST_F(ProgramWindow, AFileNamedAtStartClosesWithoutAQuestion)
{
    TVfhDelmaroUIMainForm& first = Start();
    Press(CordaneAction());
    Modify(12);
    const std::string file = Folder.filePath("start.dlc").toStdString();
    InPresentation([&] { Form().Pane()->Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
    first.close();
    Window.reset();

    TVfhDelmaroUIMainForm& window = Start({file});
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_EQ(Form().Pane()->Device()->Account, 12);
    EXPECT_FALSE(Form().Modified());
    EXPECT_TRUE(window.close()) << "nothing unsaved: no question";
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ProgramWindow, AReadShowsItsProgressInTheStatusBar)
{
    TVfhDelmaroUIMainForm& window = Start();
    Press(CordaneAction());
    TVfhSoCaDevicePane& pane = *Form().Pane();
    TVfhCaDeviceIONotifyValue value;
    InPresentation([&] {
        pane.ControllerEvent(nullptr, vfhNotifyStarted, value);
        value.Number = 40;
        pane.ControllerEvent(nullptr, vfhNotifyProgress, value);
    });
    ASSERT_NE(Form().ProgressItem(), nullptr);
    Screenshot("delmaro-read");
    InPresentation([&] {
        value.Number = vfhTaskSucceeded;
        pane.ControllerEvent(nullptr, vfhNotifyFinished, value);
    });
    EXPECT_EQ(Form().ProgressItem(), nullptr);
    (void)window;
}

// A remote configuration whose image does not fit its panel is refused
// after its pane was made: what that pane put into the presentation (its
// action icons among it) goes with the refused transaction, so a good file
// opens after it and the window goes without touching any of it again.
TEST_F(ProgramWindow, AFileRefusedAsTheFirstPaneLeavesNothingBehindForTheNextOne)
{
    Start();
    const TVfhNativeMdRemoteEeprom::TSerial serial{0x00, 0x0C, 0x18, 0x01, 0x02, 0x03};
    const std::vector<std::uint8_t> bad =
        TVfhNativeMdRemoteEeprom(85, 42, serial, std::vector<std::uint8_t>(100, 0)).SaveToBytes();
    EXPECT_ANY_THROW(InPresentation([&] { Form().OpenFile("bad.dlrc", bad); }));
    EXPECT_EQ(Form().Pane(), nullptr);

    std::span<const std::uint8_t> factory = VfhCordaneImage::FactoryImage();
    const std::vector<std::uint8_t> good = TVfhNativeMdRemoteEeprom(85, 42, serial, factory).SaveToBytes();
    InPresentation([&] { Form().OpenFile("good.dlrc", good); });
    ASSERT_NE(Form().Pane(), nullptr);
    EXPECT_TRUE(Form().Pane()->StateFlags() & TVfhSoCaDevicePane::StateOpenedFromFile);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    Window.reset();
}

TEST_F(ProgramWindow, AFileThatFailsAtStartIsShownOnceAndTheStartGoesOnWithoutIt)
{
    auto window = std::make_unique<TVfhDelmaroUIMainForm>(
        std::vector<std::string>{Folder.filePath("missing.dlc").toStdString()}, Scanner.get());
    std::vector<std::string> errors;
    window->OnStartError = [&](const std::string& text) { errors.push_back(text); };
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return window->MainForm() != nullptr; }));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(window->StartCount(), 2);
    EXPECT_NE(window->MainForm()->BootloaderAction(), nullptr) << "the second start goes as one without a file";
    Window = std::move(window);
}

} // namespace
} // namespace Vek::Testing
