#include "Frameworks/PresentationRendering/Renderers/HeldKeys.h"

#include "Frameworks/PresentationRendering/Classes/Application.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace Vek {

namespace {

class THeldKeys : public QObject, public QAbstractNativeEventFilter {
public:
    static void Begin(QWidget* form, TVprApplication& application)
    {
        if (!form || Current) return;
        Current = new THeldKeys(form);
        // The command's dialog runs in a call it queued: once the calls
        // queued so far have run, the dialog was shown and closed, or the
        // command ended without it.
        QPointer<THeldKeys> held = Current;
        application.Postpone(Current, [held] {
            if (held) held->Finish();
        });
    }

private:
    static inline THeldKeys* Current = nullptr;

    struct TKey {
        QPointer<QObject> Target;
        std::unique_ptr<QKeyEvent> Event;
    };
    // A key press or release as the display sent it (32 bytes).
    using TDisplayKey = xcb_key_press_event_t;
    static constexpr xcb_window_t NoWindow = XCB_WINDOW_NONE;

    explicit THeldKeys(QWidget* form) : FForm(form)
    {
        qApp->installEventFilter(this);
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection()) {
            FDisplay = x11->connection();
            qApp->installNativeEventFilter(this);
        }
    }
    ~THeldKeys() override
    {
        if (Current == this) Current = nullptr;
        if (FDisplay) qApp->removeNativeEventFilter(this);
    }

    static xcb_window_t DisplayWindow(const QWidget* widget)
    {
        const QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
        return window && window->handle() ? static_cast<xcb_window_t>(window->winId()) : NoWindow;
    }

    // The dialog has the keyboard: its own window gets what is typed next.
    bool Settled() const
    {
        return FDialog && FDialog->isVisible() && FDialog->isActiveWindow() &&
               QGuiApplication::focusWindow() == FDialog->windowHandle();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (FDone) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::FocusIn) {
            auto* dialog = qobject_cast<QFileDialog*>(watched);
            if (!dialog) dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog && !FDialog) FDialog = dialog;
            // Handed over once the dialog has settled (its field focused
            // as it does on its activation).
            if (Settled() && !FFinishQueued) {
                FFinishQueued = true;
                QTimer::singleShot(0, this, [this] { Finish(); });
            }
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys in another window are that window's own; once the dialog is
        // here, every key waits for the held ones, so that they keep their order.
        if (!widget || !FForm || (!FDialog && widget->window() != FForm->window())) return false;
        // Typed while held, a command's key is a key like any other.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        FKeys.push_back({widget, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                                             key->isAutoRepeat(), key->count())});
        return true;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* generic = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = generic->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = reinterpret_cast<const TDisplayKey*>(message);
        if (generic->response_type & 0x80) {
            // One of the held keys on its way back: the toolkit takes it now.
            if (!FSent.empty() && SameKey(FSent.front(), *key)) {
                FSent.pop_front();
                if (FSent.empty()) QTimer::singleShot(0, this, [this] { SendDisplayKeys(); });
            }
            return false;
        }
        // Before the hand-over every key of the form's window is held; after
        // it, a key waits only behind held keys not yet back.
        if (!Holds(key->event) || (FDone && FDisplayKeys.empty() && FSent.empty())) return false;
        FDisplayKeys.push_back(*key);
        return true;
    }

    // The form's window, and once the dialog is here any window of the
    // program's: the list the dialog's name field opens as a name is typed
    // takes the keyboard for itself while it shows.
    bool Holds(xcb_window_t window) const
    {
        if (window == DisplayWindow(FForm)) return true;
        if (!FDialog) return false;
        const QWindowList windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(), [window](const QWindow* w) {
            return w->handle() && static_cast<xcb_window_t>(w->winId()) == window;
        });
    }

    static bool SameKey(const TDisplayKey& a, const TDisplayKey& b)
    {
        return (a.response_type & 0x7f) == (b.response_type & 0x7f) && a.detail == b.detail && a.time == b.time &&
               a.state == b.state;
    }

    // Sends the held display keys back as typed in the dialog, or, with no
    // dialog shown, where they were typed; the hold ends once none is left.
    void SendDisplayKeys()
    {
        if (!FDone || !FSent.empty()) return;
        if (FDisplayKeys.empty()) {
            deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        const xcb_window_t dialog =
            FDialog && FDialog->isVisible() && modal == FDialog ? DisplayWindow(FDialog) : NoWindow;
        const xcb_window_t form = DisplayWindow(FForm);
        const xcb_window_t question = modal && modal != FDialog ? DisplayWindow(modal) : NoWindow;
        for (TDisplayKey key : FDisplayKeys) {
            if (dialog != NoWindow) {
                key.event = dialog;
                key.child = NoWindow;
            } else if (FDialogShown) {
                // Meant for a dialog that has gone, or that a question now
                // covers: neither the form nor the question gets them. Keys
                // typed in either once it had the keyboard are its own.
                const bool own = FHandedOver && ((key.event == form && !modal) ||
                                                 (key.event == question && question != NoWindow));
                if (!own) continue;
            }
            FSent.push_back(key);
            const xcb_void_cookie_t sent = xcb_send_event_checked(FDisplay, 0, key.event, XCB_EVENT_MASK_NO_EVENT,
                                                                  reinterpret_cast<const char*>(&key));
            // A window gone in between refuses the key, which then never
            // comes back: waited for, it would hold the form's keys for good.
            if (xcb_generic_error_t* refused = xcb_request_check(FDisplay, sent)) {
                std::free(refused);
                FSent.pop_back();
            }
        }
        FDisplayKeys.clear();
        FHandedOver = true;
        xcb_flush(FDisplay);
        if (FSent.empty()) deleteLater();
    }

    void Finish()
    {
        if (FDone) return;
        FDone = true;
        if (Current == this) Current = nullptr;
        qApp->removeEventFilter(this);
        FDialogShown = FDialog != nullptr;
        QPointer<QLineEdit> name = FDialog ? FDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name && FDialog->isVisible() && (!FKeys.empty() || !FDisplayKeys.empty())) {
            name->setFocus();
            name->selectAll();
            // The file the dialog offers is also chosen in its list, and the
            // dialog lets a typed name unchoose it only while the field has
            // the focus of an active window: a dialog still on its way to
            // the front would take the offered file, not the name typed.
            if (auto* files = FDialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                if (files->selectionModel()) files->selectionModel()->clearSelection();
        }
        for (TKey& key : FKeys) {
            QObject* target = nullptr;
            if (FDialog && FDialog->isVisible()) {
                // As typed in the dialog: a Tab moves on, Enter accepts.
                QWidget* focus = QApplication::focusWidget();
                target = focus && focus->window() == FDialog ? focus : name.data();
            } else if (!FDialogShown && !QApplication::activeModalWidget()) {
                target = key.Target.data();
            }
            if (target) QCoreApplication::sendEvent(target, key.Event.get());
        }
        FKeys.clear();
        if (FDisplay) SendDisplayKeys();
        else deleteLater();
    }

    QPointer<QWidget> FForm;
    QPointer<QFileDialog> FDialog;
    std::vector<TKey> FKeys;
    // Under X: the display's keys held, and those sent back not yet returned.
    xcb_connection_t* FDisplay = nullptr;
    std::vector<TDisplayKey> FDisplayKeys;
    std::deque<TDisplayKey> FSent;
    bool FFinishQueued = false;
    bool FHandedOver = false;
    bool FDialogShown = false;
    bool FDone = false;
};

} // namespace

void VprHoldKeysForFileDialog(QWidget* form, TVprApplication& application) { THeldKeys::Begin(form, application); }

} // namespace Vek
