/*
 * Watches the application's event stream through Qt event filters and turns it into mouse actions
 * for subscribed callbacks and shortcut hits for registered controls. TVprMouse classifies an
 * event with KindOf, fills in an info record and hands it to Dispatch, which tests the action
 * against a subscriber's bit mask; its filter is installed while there are subscribers.
 * TVprKeyboard parses shortcut text into a key and modifier pair, looks up incoming keystrokes by
 * that pair and fires the match. The mouse side observes and lets events continue, whereas the
 * keyboard side swallows a keystroke that matches.
 */
#include "Frameworks/PresentationRendering/Qt/Hooks.h"

#include "Frameworks/Core/Rtl/Synchronization.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace Vek {

namespace {

TVfcSingletonSlot GMouseSlot;
TVfcSingletonSlot GKeyboardSlot;

// Buttons other than these three map to None, which makes the filter ignore the event.
TVprMouseActionKind ButtonKind(Qt::MouseButton button, TVprMouseActionKind left, TVprMouseActionKind right,
                               TVprMouseActionKind middle)
{
    switch (button) {
    case Qt::LeftButton: return left;
    case Qt::RightButton: return right;
    case Qt::MiddleButton: return middle;
    default: return TVprMouseActionKind::None;
    }
}

// The widget of a window-system window that lies under a point of that window.
QWidget* WidgetAt(QWindow* window, const QPointF& position)
{
    // A window without a matching top-level widget yields null, so receivers of the info must be
    // ready for an empty Window. Where no child covers the point, the top-level widget itself is
    // the answer.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window) continue;
        QWidget* child = top->childAt(position.toPoint());
        return child ? child : top;
    }
    return nullptr;
}

// Shortcut registration and key lookup both go through this reduction, which is what makes their
// values comparable. Modifiers other than these three are dropped, so Ctrl+Meta+S is looked up as
// Ctrl+S.
std::uint16_t ShiftOf(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= VprShiftShift;
    if (modifiers & Qt::AltModifier) shift |= VprShiftAlt;
    if (modifiers & Qt::ControlModifier) shift |= VprShiftCtrl;
    return shift;
}

bool IsAvailable(const QWidget* control)
{
    return control && control->isVisible() && control->isEnabled();
}

} // namespace

// Keeps the low 16 bits as a signed value, then divides by 120 and truncates toward zero: 240
// gives 2, -120 gives -1, and 60 gives 0. Partial steps are not accumulated between calls.
std::int32_t VprWheelSteps(int delta) noexcept
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(delta)) / 120;
}

// ---------------------------------------------------------------------------

TVprMouse* TVprMouse::Instance() { return EnsureSingleton<TVprMouse>(GMouseSlot); }

TVprMouse::TVprMouse() { FSubscriptions.reserve(2); }

TVprMouse::~TVprMouse() { Unhook(); }

// Entries are not checked for duplicates: a callback added twice is called twice when both masks
// match, and needs two Unsubscribe calls, since each removes just the first entry found.
void TVprMouse::Subscribe(std::uint32_t actions, TVprMouseActionCallback callback)
{
    if (!callback) return;
    FSubscriptions.push_back({callback, actions});
    if (!FHooked) Hook();
}

void TVprMouse::Unsubscribe(TVprMouseActionCallback callback)
{
    auto it = std::find_if(FSubscriptions.begin(), FSubscriptions.end(),
                           [&](const TVprMouseActionSubscription& s) { return s.Callback == callback; });
    if (it == FSubscriptions.end()) return;
    FSubscriptions.erase(it);
    // The filter goes with the last subscriber, so an idle object costs nothing per event; the
    // next Subscribe installs it again.
    if (FSubscriptions.empty()) Unhook();
}

void TVprMouse::Hook()
{
    // Without an application there is nothing to watch yet; the next
    // subscription tries again.
    if (!QCoreApplication::instance()) return;
    // A filter on the application object sees events for its objects before they do, so no window
    // or widget has to be hooked individually.
    QCoreApplication::instance()->installEventFilter(this);
    FHooked = true;
}

void TVprMouse::Unhook()
{
    // The application may already be gone when the destructor gets here, hence the second test.
    if (FHooked && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    FHooked = false;
}

// The receiver decides as much as the event type: Leave counts for non-window receivers,
// everything else for windows. Without that split, one action would be reported again as it
// travels through the widgets.
TVprMouseActionKind TVprMouse::KindOf(const QEvent* event, bool receiverIsWindow) noexcept
{
    using K = TVprMouseActionKind;
    switch (event->type()) {
    case QEvent::Leave:
        // A widget's own leave: the pointer left that control's area.
        return receiverIsWindow ? K::None : K::Leave;
    case QEvent::MouseMove: return receiverIsWindow ? K::Move : K::None;
    case QEvent::Wheel: return receiverIsWindow ? K::Wheel : K::None;
    default: break;
    }
    if (!receiverIsWindow) return K::None;
    // Evaluated lazily because the cast is valid only for mouse events; the cases that call it
    // have already established the type.
    auto button = [&] { return static_cast<const QMouseEvent*>(event)->button(); };
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: return ButtonKind(button(), K::LeftDoubleClick, K::RightDoubleClick, K::MiddleDoubleClick);
    case QEvent::MouseButtonPress: return ButtonKind(button(), K::LeftDown, K::RightDown, K::MiddleDown);
    // A middle release has no kind of its own.
    case QEvent::MouseButtonRelease: return ButtonKind(button(), K::LeftUp, K::RightUp, K::None);
    case QEvent::NonClientAreaMouseMove: return K::NcMove;
    case QEvent::NonClientAreaMouseButtonDblClick:
        return ButtonKind(button(), K::NcLeftDoubleClick, K::NcRightDoubleClick, K::NcMiddleDoubleClick);
    case QEvent::NonClientAreaMouseButtonPress: return ButtonKind(button(), K::NcLeftDown, K::NcRightDown, K::NcMiddleDown);
    case QEvent::NonClientAreaMouseButtonRelease: return ButtonKind(button(), K::NcLeftUp, K::NcRightUp, K::NcMiddleUp);
    default: return K::None;
    }
}

bool TVprMouse::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events reach the window first and are then handed to its widgets
    // (and their parents): watching the window sees each action once.
    auto* window = qobject_cast<QWindow*>(watched);
    TVprMouseActionKind kind = KindOf(event, window != nullptr);
    if (kind == TVprMouseActionKind::None) return false;

    TVprMouseActionInfo info;
    info.Action = kind;
    if (window) {
        QPointF local;
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            local = wheel->position();
            info.Point = wheel->globalPosition().toPoint();
            info.WheelSteps = VprWheelSteps(wheel->angleDelta().y());
        } else {
            // KindOf returns None for a window's Leave, so whatever gets here besides the wheel is
            // a mouse event and the cast holds.
            auto* mouse = static_cast<QMouseEvent*>(event);
            local = mouse->position();
            info.Point = mouse->globalPosition().toPoint();
        }
        info.Window = WidgetAt(window, local);
        // Depends on the order of the enumerators: kinds numbered below NcMove are reported as
        // client hits, and NcMove and those after it as nowhere.
        info.HitTest = static_cast<std::uint8_t>(kind) < static_cast<std::uint8_t>(TVprMouseActionKind::NcMove)
                           ? VprHitClient
                           : VprHitNowhere;
    } else {
        info.Window = qobject_cast<QWidget*>(watched);
        // A Leave event carries no position, so the current cursor position is used.
        info.Point = QCursor::pos();
        info.HitTest = VprHitClient;
    }
    Dispatch(info);
    // Never consumes the event; subscribers observe the action but cannot block it.
    return false;
}

void TVprMouse::Dispatch(const TVprMouseActionInfo& info)
{
    auto bit = static_cast<std::uint32_t>(info.Action);
    // The mask has 32 bits, and shifting by 32 or more would be undefined.
    if (bit > 31) return;
    // Subscribers may not change the list while it is dispatched; the bound
    // on both the count at entry and the current size keeps a careless one
    // from reading past the end.
    const std::size_t count = FSubscriptions.size();
    for (std::size_t i = 0; i < count && i < FSubscriptions.size(); ++i) {
        // Taken by copy so that the entry in hand stays valid even if the callback makes the
        // vector reallocate.
        TVprMouseActionSubscription s = FSubscriptions[i];
        if (!s.Callback) continue;
        if (s.Actions & (1u << bit)) s.Callback(info);
    }
}

// ---------------------------------------------------------------------------

TVprKeyboard* TVprKeyboard::Instance() { return EnsureSingleton<TVprKeyboard>(GKeyboardSlot); }

TVprKeyboard::TVprKeyboard()
{
    FSubscriptions.reserve(32);
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        FHooked = true;
    }
}

TVprKeyboard::~TVprKeyboard()
{
    if (FHooked && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    FSubscriptions.clear();
}

// Returns false for empty or unrecognised text. Only the first chord of a sequence counts:
// "Ctrl+K, Ctrl+C" yields Key_K with VprShiftCtrl, the same as plain "Ctrl+K".
bool TVprKeyboard::ParseShortCut(std::string_view text, int& key, std::uint16_t& shift)
{
    if (text.empty()) return false;
    QKeySequence sequence = QKeySequence::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                                     QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) return false;
    QKeyCombination combination = sequence[0];
    key = combination.key();
    shift = ShiftOf(combination.keyboardModifiers());
    return key != 0;
}

// The result points to an object owned by a unique_ptr, so it survives growth of the vector.
TVprKeyboardSubscription* TVprKeyboard::Find(int key, std::uint16_t shift) const
{
    for (const auto& s : FSubscriptions)
        if (s->Key == key && s->Shift == shift) return s.get();
    return nullptr;
}

// Controls sharing a shortcut are collected under one subscription, in registration order, which
// is also the order in which Fire visits them. A null control or unparsable text is ignored.
void TVprKeyboard::Register(QWidget* control, std::string_view shortCut)
{
    int key = 0;
    std::uint16_t shift = 0;
    if (!control || !ParseShortCut(shortCut, key, shift)) return;
    TVprKeyboardSubscription* subscription = Find(key, shift);
    if (!subscription) {
        FSubscriptions.push_back(std::make_unique<TVprKeyboardSubscription>(key, shift));
        subscription = FSubscriptions.back().get();
        subscription->Controls.reserve(16);
    }
    subscription->Controls.emplace_back(control);
}

// Searches all shortcuts, as a control may be registered under several, and removes at most one
// entry from each. The subscription itself stays even with no controls left, so a click that
// unregisters its control does not destroy the object Fire is working on.
void TVprKeyboard::Unregister(QWidget* control)
{
    if (!control) return;
    for (auto& s : FSubscriptions) {
        auto it = std::find_if(s->Controls.begin(), s->Controls.end(),
                               [&](const QPointer<QWidget>& c) { return c.data() == control; });
        if (it != s->Controls.end()) s->Controls.erase(it);
    }
}

void TVprKeyboard::Fire(TVprKeyboardSubscription& subscription)
{
    for (const auto& e : subscription.Events)
        if (e) e();
    // Copy first: a click may register or unregister controls.
    std::vector<QPointer<QWidget>> controls = subscription.Controls;
    // Every available control is served, not just the first. The QPointer turns null if an earlier
    // click destroyed a later widget, and IsAvailable then skips it.
    for (const QPointer<QWidget>& c : controls) {
        QWidget* control = c.data();
        if (!IsAvailable(control)) continue;
        // Buttons are clicked; other controls merely receive focus, provided their policy accepts
        // it.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->click();
        else if (control->focusPolicy() != Qt::NoFocus)
            control->setFocus(Qt::ShortcutFocusReason);
    }
}

bool TVprKeyboard::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    TVprKeyboardSubscription* subscription = Find(keyEvent->key(), ShiftOf(keyEvent->modifiers()));
    if (!subscription) return false;
    // A consumed keystroke reaches no widget, so it is seen here only once.
    if (event->type() == QEvent::KeyPress) Fire(*subscription);
    // Press and release are both consumed, though only the press fires, so the focused widget does
    // not get a release without its press.
    return true;
}

} // namespace Vek
