// The program's window on a real X display with a window manager, the keys
// typed through the display as a person types them. Offscreen every key
// reaches the window it is sent to at once; on a display the keyboard stays
// with the window that had it until the window manager hands it to the one
// just shown, and what is typed meanwhile is sent to the old one.
//
// The test starts its own X server (Xvfb, on a display it picks free),
// window manager (evilwm) and, under them, this same test program again for
// the body (VEK_ON_X_DISPLAY set), and stops them all at its end. It skips
// only where no X server can be started, and not even there where
// VEK_DISPLAY_REQUIRED is set (tools/test.sh, which installs the server); the
// window manager and the typing tool (xdotool) missing is a failure. Setting
// VEK_SCREENSHOT_DIR saves a picture of the screen with the save dialog
// holding the typed name.
#include "UI/MainForm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Native/Conventional/Application/Devices.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

constexpr const char* OnDisplay = "VEK_ON_X_DISPLAY";

struct TPaneImageOnADisplay : TVfhSoCaDevicePane {
    static std::vector<std::uint8_t> Of(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray bytes;
        (pane.*(&TPaneImageOnADisplay::GenerateMemoryImage))(bytes);
        return {bytes.begin(), bytes.end()};
    }
};

// Runs xdotool against the display this program shows on, to its end.
void TypeOnTheDisplay(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(20000)) << "xdotool did not end";
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// True once the window manager has taken the window into a frame of its own.
bool ManagedByTheWindowManager(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.windowHandle()) return false;
    xcb_connection_t* display = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(display, xcb_query_tree(display, id), nullptr);
    if (!tree) return false;
    const bool framed = tree->parent != tree->root;
    std::free(tree);
    return framed;
}

void ScreenshotOfTheScreen(const QString& name)
{
    const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
    if (!dir || !*dir || !QGuiApplication::primaryScreen()) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Ctrl+S on a configuration never saved, the file's name and Enter typed at
// once: what is typed reaches the save dialog's name field in order and
// nothing of it the form, however late the dialog comes. The name is typed
// while the dialog is on its way, before the window manager has given it the
// keyboard (the program answers the first key only once the name is
// typed), and with a dialog 3 s late, part of it before the dialog is made.
// An absolute path is saved where it says, a plain name in the folder the
// dialog proposes.
TEST(ProgramWindowOnADisplay, TheKeysTypedAfterTheSaveKeyNameTheFile)
{
    if (!std::getenv(OnDisplay)) {
        // Here the display, its window manager and the body's run are made.
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const bool required = std::getenv("VEK_DISPLAY_REQUIRED") != nullptr;
        if (server.isEmpty()) {
            if (required) FAIL() << "no X server to start: Xvfb is not installed";
            GTEST_SKIP() << "no X server to start: Xvfb is not installed";
        }
        for (const char* tool : {"evilwm", "xdotool"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty())
                << tool << " is not installed (tools/setup-deps.sh installs it)";
        EnsureTestApplication();
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());

        // The server writes the display it found free on its standard output.
        QProcess x;
        x.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        QByteArray number;
        for (int i = 0; i < 300 && !number.contains('\n') && x.state() != QProcess::NotRunning; ++i)
            if (x.waitForReadyRead(100)) number += x.readAllStandardOutput();
        if (!number.contains('\n')) {
            x.kill();
            x.waitForFinished(5000);
            if (required) FAIL() << "the X server did not start: " << x.readAllStandardError().toStdString();
            GTEST_SKIP() << "the X server did not start: " << x.readAllStandardError().toStdString();
        }
        const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);

        QProcess manager;
        manager.setProcessEnvironment(environment);
        // Its default font is one a bare X server lacks; the server's own has it.
        manager.start(QStringLiteral("evilwm"), {QStringLiteral("-fn"), QStringLiteral("fixed")});
        EXPECT_TRUE(manager.waitForStarted(10000));

        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QString::fromUtf8(OnDisplay), QStringLiteral("1"));
        // As the platform connects, the X keyboard library's strndup reads
        // from the end of a buffer the display's library handed it, and the
        // address checker's interceptor (clang's runtime, not GCC's) reports
        // it as a read past that buffer. The read is the library's own, not
        // this program's: its calls alone are passed over.
        const QString suppressions = home.filePath(QStringLiteral("asan-suppressions"));
        {
            QFile file(suppressions);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("interceptor_via_lib:libxkbcommon-x11.so\n");
        }
        const QString checks = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (checks.isEmpty() ? QString() : checks + QStringLiteral(":")) +
                               QStringLiteral("suppressions=") + suppressions);
        // The dialog proposes the documents folder of a home of its own.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        QProcess body;
        body.setProcessEnvironment(environment);
        body.setProcessChannelMode(QProcess::MergedChannels);
        body.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=ProgramWindowOnADisplay.TheKeysTypedAfterTheSaveKeyNameTheFile")});
        const bool ended = body.waitForFinished(240000);
        if (!ended) body.kill();
        body.waitForFinished(5000);
        const std::string output = body.readAll().toStdString();
        EXPECT_TRUE(ended) << "the run on the display did not end:\n" << output;
        EXPECT_EQ(body.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        EXPECT_EQ(manager.state(), QProcess::Running) << "the window manager ended before the test: "
                                                      << manager.readAllStandardError().toStdString();

        for (QProcess* process : {&manager, &x}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        return;
    }

    // The body, on the display.
    QApplication* application = EnsureTestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    VprBindMainThread();
    RegisterWorkbenchUI();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    struct TProgram {
        TVfhCaDeviceIOSerialPortsScanner Scanner{std::make_unique<TTestSerialPortSource>()};
        std::unique_ptr<TVfhDelmaroUIMainForm> Window = std::make_unique<TVfhDelmaroUIMainForm>(
            std::vector<std::string>{}, &Scanner);
        ~TProgram()
        {
            Window.reset();
            TVfhCaDeviceIOManager::FreeInstance();
        }
    } program;
    TVfhDelmaroUIMainForm& window = *program.Window;
    window.resize(1100, 700);
    window.move(60, 60);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.MainForm() != nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return ManagedByTheWindowManager(window); }, std::chrono::seconds(20)))
        << "no window manager took the window";
    // The pointer rests on the window, where the dialog will come.
    const QPoint middle = window.mapToGlobal(window.rect().center());
    TypeOnTheDisplay({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y())});
    TVfhDelmaroMainForm& form = *window.MainForm();
    const auto press = [&](TVpsAction& action) {
        window.Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(action.Model()));
        QCoreApplication::processEvents();
    };
    TVfhDelmaroMainForm::TActionCreateDevice* cordane = nullptr;
    for (auto& a : form.CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == 85) cordane = a.get();
    ASSERT_NE(cordane, nullptr);

    struct TRow {
        const char* Name;
        QString Typed;
        int DialogAfterMs;
        bool Absolute;
    };
    const TRow rows[] = {
        {"a path, the dialog at once", folder.filePath(QStringLiteral("site/s3-site")), 0, true},
        {"a plain name, the dialog at once", QStringLiteral("cord-b"), 0, false},
        {"a path, the dialog 3 s late", folder.filePath(QStringLiteral("late/s4-site")), 3000, true},
    };
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("site"))));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("late"))));
    // Every configuration file under the test's folders.
    const auto files = [&] {
        QSet<QString> found;
        for (const QString& root : {folder.path(), QDir::homePath()})
            for (QDirIterator it(root, {QStringLiteral("*.dlc")}, QDir::Files, QDirIterator::Subdirectories);
                 it.hasNext();)
                found.insert(QFileInfo(it.next()).absoluteFilePath());
        return found;
    };
    std::uint16_t account = 0x0120;
    int scraps = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // A row that failed leaves its work unsaved: saved here, so that the
        // next new configuration does not ask about it.
        if (form.Modified()) {
            const std::string scrap = folder.filePath(QStringLiteral("scrap-%1.dlc").arg(++scraps)).toStdString();
            VfcInTransaction(*window.Client(), [&] { form.Pane()->Save(TVfhSoCaDevicePane::FilterConfiguration, scrap); });
            ASSERT_TRUE(WaitUntil([&] { return !form.Modified(); }));
        }
        // A new configuration, changed and never saved: Ctrl+S asks for a name.
        press(*cordane);
        ASSERT_NE(form.Pane(), nullptr);
        TVfhSoCaDevicePane& pane = *form.Pane();
        VfcInTransaction(pane.Client(), [&] {
            pane.Device()->Account = ++account;
            pane.Client().UpdateInstance(pane.Device());
        });
        QCoreApplication::processEvents();
        ASSERT_TRUE(form.Modified());
        const std::vector<std::uint8_t> image = TPaneImageOnADisplay::Of(pane);
        const QSet<QString> before = files();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

        const int cut = row.DialogAfterMs ? static_cast<int>(row.Typed.size() / 2) : 0;
        QString proposedFolder;
        QString shownName;
        QString leftOpen;
        // The second part of the name and Enter are typed while the dialog
        // is being shown, before it is on the screen: the program answers
        // them once it is, the display sends them to the window that has the
        // keyboard.
        struct TWatch : QObject {
            std::function<void(QFileDialog*)> Shown;
            std::function<void()> SaveKey;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show)
                    if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && Shown) {
                        auto shown = std::move(Shown);
                        Shown = nullptr;
                        shown(dialog);
                    }
                if (event->type() == QEvent::ShortcutOverride && SaveKey) {
                    const auto* key = static_cast<QKeyEvent*>(event);
                    if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier)) {
                        auto saveKey = std::move(SaveKey);
                        SaveKey = nullptr;
                        saveKey();
                    }
                }
                return false;
            }
        } watcher;
        watcher.Shown = [&](QFileDialog* dialog) {
            proposedFolder = dialog->directory().absolutePath();
            TypeOnTheDisplay({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("--"),
                  row.Typed.mid(cut)});
            // A look at the dialog with the name in it, before Enter is typed.
            if (std::getenv("VEK_SCREENSHOT_DIR"))
                QTimer::singleShot(0, dialog, [dialog, &shownName, picture = QStringLiteral("delmaro-save-dialog-%1")
                                                                               .arg(&row - rows + 1)] {
                    for (int i = 0; i < 200 && !dialog->isActiveWindow(); ++i) QTest::qWait(10);
                    QTest::qWait(300);
                    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        shownName = name->text();
                    ScreenshotOfTheScreen(picture);
                    TypeOnTheDisplay({QStringLiteral("key"), QStringLiteral("Return")});
                });
            else
                TypeOnTheDisplay({QStringLiteral("key"), QStringLiteral("Return")});
        };
        if (row.DialogAfterMs)
            // The program busy for a while before it makes the dialog,
            // answering all along; the first part of the name is typed then.
            watcher.SaveKey = [&] {
                window.Application()->Postpone(&watcher, [&] {
                    QEventLoop busy;
                    QTimer::singleShot(row.DialogAfterMs, &busy, &QEventLoop::quit);
                    QTimer::singleShot(row.DialogAfterMs / 3, &busy, [&] {
                        TypeOnTheDisplay({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                              QStringLiteral("--"), row.Typed.left(cut)});
                    });
                    busy.exec();
                });
            };
        application->installEventFilter(&watcher);
        // A dialog the keys never closed is closed, so that the test ends.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, &guard, [&leftOpen] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                    const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    leftOpen = name ? name->text() : QStringLiteral("(no field)");
                    dialog->reject();
                }
        });
        guard.start(row.DialogAfterMs + 15000);
        TypeOnTheDisplay({QStringLiteral("key"), QStringLiteral("ctrl+s")});

        ASSERT_TRUE(WaitUntil([&] { return !form.Modified() || !leftOpen.isEmpty(); },
                              std::chrono::milliseconds(row.DialogAfterMs + 20000)))
            << "neither saved nor left open";
        guard.stop();
        application->removeEventFilter(&watcher);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(leftOpen.isEmpty()) << "the dialog was left with the name \"" << leftOpen.toStdString() << "\"";
        const QString saved = (row.Absolute ? row.Typed : proposedFolder + QStringLiteral("/") + row.Typed) +
                              QStringLiteral(".dlc");
        EXPECT_TRUE(QFileInfo::exists(saved)) << "not saved as " << saved.toStdString();
        // Nothing else saved, anywhere.
        QStringList added = (files() - before).values();
        added.sort();
        EXPECT_EQ(added.join(QStringLiteral(", ")).toStdString(), QFileInfo(saved).absoluteFilePath().toStdString());
        // No key reached the form: the configuration is the one before the key.
        ASSERT_NE(form.Pane(), nullptr);
        EXPECT_EQ(TPaneImageOnADisplay::Of(*form.Pane()), image);
        EXPECT_FALSE(form.Modified());
        if (!shownName.isEmpty()) {
            EXPECT_EQ(shownName.toStdString(), row.Typed.toStdString()) << "the name field as the dialog showed it";
        }
    }
}

} // namespace
} // namespace Vek::Testing
