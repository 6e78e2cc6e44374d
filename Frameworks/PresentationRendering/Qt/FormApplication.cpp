/*
 * Gives the program's main window its look, its remembered placement and its start and exit
 * sequence. Construction applies the look and queues a start; once the event loop runs, the
 * placement is restored and then the subclass initialises. A close request either passes,
 * depending on the settings, or opens a prompt, whose exit choice keeps the window open and queues
 * an exit request, as a lost store does. Destruction saves the placement before freeing the
 * rendering application. The desktop mode setting is read afresh where it is needed and affects
 * the frame, the fixed size and the prompt.
 */
#include "Frameworks/PresentationRendering/Qt/FormApplication.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Log.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"
#include "Frameworks/PresentationRendering/Qt/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyleFactory>
#include <QTimer>

namespace Vek {

namespace {

QPalette BluePalette()
{
    QPalette p;
    const QColor window(0xDF, 0xE8, 0xF3);
    const QColor base(0xFF, 0xFF, 0xFF);
    const QColor text(0x1E, 0x2B, 0x3A);
    const QColor button(0xD5, 0xE1, 0xF0);
    const QColor highlight(0x3A, 0x78, 0xC2);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0xF1, 0xF5, 0xFA));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE8));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x7F, 0x8C, 0x99));
    p.setColor(QPalette::Link, highlight);
    p.setColor(QPalette::Light, QColor(0xF4, 0xF8, 0xFC));
    p.setColor(QPalette::Midlight, QColor(0xE6, 0xEE, 0xF7));
    p.setColor(QPalette::Mid, QColor(0xA9, 0xBB, 0xD1));
    p.setColor(QPalette::Dark, QColor(0x7A, 0x91, 0xAD));
    p.setColor(QPalette::Shadow, QColor(0x4A, 0x5B, 0x70));
    // The calls above name no colour group and so set the disabled colours too. These overrides
    // must come after them or they would be overwritten.
    const QColor disabled(0x8E, 0x99, 0xA5);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

// Window states are flags that can be set together. Minimised is tested first, so a minimised
// window that is also maximised is stored as 1. LoadPlacement reads the same codes back.
std::uint32_t StateCode(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized) return 1;
    if (state & Qt::WindowMaximized) return 2;
    return 0;
}

} // namespace

QFont VprApplicationFont()
{
    QFont font;
    // The second family serves where the first is not installed.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    // A size in pixels keeps the text in proportion to the exit prompt, whose controls are placed
    // in pixels.
    font.setPixelSize(11);
    return font;
}

void VprInstallTranslations()
{
    // Qt's own dialogs (file dialogs, standard buttons) speak the program's
    // language; without the translation files they stay in English.
    static QTranslator* translator = nullptr;
    // The pointer is set after a successful load, so later calls return here, while a failed load
    // is tried again on the next call. Without an application object there is nothing to install
    // into.
    if (translator || !qApp) return;
    auto* loaded = new QTranslator(qApp);
    if (loaded->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(loaded);
        translator = loaded;
    } else {
        // The application is already the parent and would keep the unused translator until it
        // ends, one more for each failed call.
        delete loaded;
    }
}

void VprApplyApplicationLook()
{
    VprInstallTranslations();
    // The factory returns null for a style it does not have, and the current style then stays.
    // Changing the style can reset the palette, so the colours are set after it.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(BluePalette());
    QApplication::setFont(VprApplicationFont());
}

// ---------------------------------------------------------------------------

TVprFormClosePrompt::TVprFormClosePrompt(QWidget* parent, bool systemMenu) : QDialog(parent)
{
    // The customise flag switches off the default title bar parts, so the bar gets just those
    // listed here.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(QStringLiteral("Выход из приложения"));
    setFixedSize(310, 108);
    setFont(VprApplicationFont());

    auto* label = new QLabel(QStringLiteral("Выберите вариант выхода"), this);
    label->move(85, 25);
    label->adjustSize();

    // The buttons sit 16 pixels into the 57-pixel band at the bottom.
    const int top = 108 - 57 + 16;
    // The buttons start at 108 - 57 + 16 = 67 and end at 92, which leaves 16 pixels below. They
    // are 75 wide with gaps of 8, hence left edges at 35, 118 and 201. The click handler copies
    // its result code, because it runs after this constructor has returned; done() ends exec()
    // with that code.
    auto button = [&](const QString& text, int left, int result) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(left, top, 75, 25);
        QObject::connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    FExit = button(QStringLiteral("Выйти"), 35, VprCloseExit);
    FClose = button(QStringLiteral("Закрыть"), 118, VprCloseClose);
    FCancel = button(QStringLiteral("Отмена"), 201, VprCloseCancel);
    FExit->setDefault(true);
    FClose->setEnabled(systemMenu);
    setTabOrder(FExit, FClose);
    setTabOrder(FClose, FCancel);
    FExit->setFocus();
}

// ---------------------------------------------------------------------------

TVprFormApplication::TVprFormApplication(QWidget* parent) : QMainWindow(parent)
{
    VprApplyApplicationLook();
    setAttribute(Qt::WA_QuitOnClose);
    if (ReadDesktopMode())
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    // The program's one focus-hint balloon belongs to its main window.
    if (!TVprApplicationHint::Current()) new TVprApplicationHint(this);
    // The start is queued because a virtual call from this constructor would reach the base
    // Initialize, not the subclass's. By the time the event loop delivers it, the whole object is
    // built.
    PostStartMessage();
}

TVprFormApplication::~TVprFormApplication()
{
    // A destructor cannot pass the failure on: it goes to the diagnostic log.
    try {
        SavePlacement();
    } catch (const std::exception& e) {
        TVfcLog::Instance()->LogError(std::string("Saving the window placement failed: ") + e.what());
    }
    // The application holds a pointer to this window, so it is freed while the window still
    // exists.
    ReleaseApplication();
}

TVprApplication* TVprFormApplication::CreateApplication(TVfcStorage& storage, std::string text)
{
    // The previous application goes first, so two are not attached to the window at once.
    ReleaseApplication();
    FApplication = std::make_unique<TVprApplication>(this, storage, std::move(text));
    // The exit is queued, so the callback returns before ExitRequested runs. A subclass can then
    // release the application without destroying it in the middle of its own call.
    FApplication->OnStoreLost = [this] { PostExitMessage(); };
    return FApplication.get();
}

void TVprFormApplication::ReleaseApplication() { FApplication.reset(); }

bool TVprFormApplication::ReadDesktopMode()
{
    std::int32_t mode = 0;
    // A missing or unreadable setting counts as off, as does a value other than 1.
    return VprReadInteger(*VprFrameworkSettings(), "DesktopMode", mode) && mode == 1;
}

bool TVprFormApplication::IsDesktopMode() const { return ReadDesktopMode(); }

int TVprFormApplication::ReadClosePromptMode()
{
    std::int32_t mode = 1;
    // The value is set again because a stored number outside 0 to 2 has replaced the initial one:
    // a stored 3 gives 1.
    if (!VprReadInteger(*VprFrameworkSettings(), "ClosePromptMode", mode) || mode < 0 || mode > 2) mode = 1;
    return mode;
}

void TVprFormApplication::PostStartMessage()
{
    // The window is the call's context object, so Qt drops the call if the window is destroyed
    // before delivery.
    QMetaObject::invokeMethod(this, [this] { HandleStartMessage(); }, Qt::QueuedConnection);
}

void TVprFormApplication::PostExitMessage()
{
    QMetaObject::invokeMethod(this, [this] { HandleExitMessage(); }, Qt::QueuedConnection);
}

void TVprFormApplication::HandleStartMessage()
{
    // The placement comes first, so Initialize builds its content in a window that already has its
    // size.
    LoadPlacement();
    Initialize();
}

void TVprFormApplication::HandleExitMessage() { ExitRequested(); }

QRect VprWindowStartGeometry(const QRect& available, const QSize* stored, const QPoint& position)
{
    if (stored) return QRect(position, *stored);
    const int width = TVprFormApplication::DefaultWidth;
    const int height = TVprFormApplication::DefaultHeight;
    if (available.isEmpty()) return QRect(position, QSize(width, height));
    // The inner maximum keeps the default size as a floor and the outer minimum caps it at the
    // screen. A free area of 1920 x 1040 gives 1728 x 936, placed 96 from the left and 52 from the
    // top; 1366 x 640 gives 1229 x 600, as nine tenths of 640 is just 576; 640 x 480 is filled
    // completely.
    const QSize size(std::min(available.width(), std::max(width, available.width() * 9 / 10)),
                     std::min(available.height(), std::max(height, available.height() * 9 / 10)));
    return QRect(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

void TVprFormApplication::LoadPlacement()
{
    // These values stand when a setting is absent. State 2 makes a first start maximised.
    std::uint32_t height = DefaultHeight, width = DefaultWidth, left = 0, top = 0, state = 2;
    auto settings = VprProgramSettings();
    // Both are read whatever the first gives.
    const bool hasHeight = VprReadDword(*settings, "WindowHeight", height);
    const bool hasWidth = VprReadDword(*settings, "WindowWidth", width);
    const bool sized = hasHeight && hasWidth;
    VprReadDword(*settings, "WindowLeft", left);
    VprReadDword(*settings, "WindowTop", top);
    VprReadDword(*settings, "WindowState", state);
    // Positions are stored as unsigned values; a window left of or above the
    // screen's origin comes back with its negative position.
    const QPoint position(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top));
    // The size is capped before the cast, so a huge stored number cannot turn into a negative one.
    const QSize storedSize(static_cast<int>(std::min<std::uint32_t>(width, QWIDGETSIZE_MAX)),
                           static_cast<int>(std::min<std::uint32_t>(height, QWIDGETSIZE_MAX)));
    QScreen* screen = sized ? QGuiApplication::screenAt(position) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect geometry = VprWindowStartGeometry(screen ? screen->availableGeometry() : QRect(),
                                                  sized ? &storedSize : nullptr, position);

    // Setting the window state raises a change event during the call. The flag keeps changeEvent
    // from undoing the restored state in desktop mode.
    FApplyingPlacement = true;
    const bool desktop = ReadDesktopMode();
    if (desktop) {
        // An earlier load may have fixed the size, and resize would then be held to it, so the
        // limits are lifted first.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    resize(geometry.size());
    move(geometry.topLeft());
    // The size is fixed after the resize, so it is the restored size that gets locked.
    if (desktop) setFixedSize(size());
    // The state follows size and position, which thus become the normal geometry the window
    // returns to. An unknown code counts as maximised.
    switch (state) {
    case 0: setWindowState(Qt::WindowNoState); break;
    case 1: setWindowState(Qt::WindowMinimized); break;
    default: setWindowState(Qt::WindowMaximized); break;
    }
    FApplyingPlacement = false;
}

void TVprFormApplication::SavePlacement()
{
    auto settings = VprProgramSettings();
    if (!settings->isWritable()) return;
    VprWriteDwordChecked(*settings, "WindowState", StateCode(windowState()));
    VprWriteDwordChecked(*settings, "WindowHeight", static_cast<std::uint32_t>(height()));
    VprWriteDwordChecked(*settings, "WindowWidth", static_cast<std::uint32_t>(width()));
    // Left and top include the frame and the size does not, which matches move() and resize() in
    // LoadPlacement. A negative position wraps when stored: -8 becomes 4294967288, and the signed
    // cast on loading turns it back.
    VprWriteDwordChecked(*settings, "WindowLeft", static_cast<std::uint32_t>(x()));
    VprWriteDwordChecked(*settings, "WindowTop", static_cast<std::uint32_t>(y()));
}

int TVprFormApplication::RunClosePrompt()
{
    TVprFormClosePrompt prompt(this, !ReadDesktopMode());
    return prompt.exec();
}

void TVprFormApplication::FormCloseQuery(bool& canClose)
{
    // Desktop mode overrides the stored choice, so the prompt appears there even when the setting
    // is 0.
    const int mode = ReadDesktopMode() ? 1 : ReadClosePromptMode();
    canClose = mode == 0;
    if (mode != 1 && mode != 2) return;
    // Refusal is already in place, and the close choice alone lifts it. Dismissing the dialog with
    // Escape gives 0 rather than the cancel code and lands in the default branch, so the window
    // stays.
    switch (RunClosePrompt()) {
    case VprCloseClose: canClose = true; break;
    case VprCloseExit:
        // The window stays while the subclass ends its work.
        PostExitMessage();
        break;
    default: break;
    }
}

void TVprFormApplication::closeEvent(QCloseEvent* event)
{
    // It starts as true, so an override that leaves it untouched lets the window close.
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TVprFormApplication::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // This runs on each show event, so a subclass must expect it more than once in the window's
    // life.
    FormShow();
}

void TVprFormApplication::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The virtual query is asked here, not the setting, so a subclass can allow these changes.
    if (event->type() != QEvent::WindowStateChange || FApplyingPlacement || !IsDesktopMode()) return;
    // In desktop mode the window may be neither minimised nor restored from
    // its placement: the change is undone as soon as it is made.
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = windowState();
    const bool minimised = (now & Qt::WindowMinimized) && !(old & Qt::WindowMinimized);
    // Going from maximised to minimised is left to the first test; this one covers a return to
    // normal size.
    const bool restored = (old & Qt::WindowMaximized) && !(now & Qt::WindowMaximized) && !(now & Qt::WindowMinimized);
    // The undo waits for the event loop so that the current change finishes first. It raises a
    // change event of its own, but leaving the minimised state or becoming maximised again matches
    // neither test, so it does not repeat.
    if (minimised || restored)
        QMetaObject::invokeMethod(this, [this, old] { setWindowState(old); }, Qt::QueuedConnection);
}

} // namespace Vek
