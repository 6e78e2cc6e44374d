#pragma once
#include "Frameworks/Core/Rtl/Delegate.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class QEvent;
class QWidget;

namespace Vek {

// What a mouse event was, numbered as the subscribers' masks count them
// (bit k of a mask asks for kind k).
enum class TVprMouseActionKind : std::uint8_t {
    None = 0,
    Move = 1,
    Leave = 2,
    Wheel = 3,
    LeftDoubleClick = 4,
    LeftDown = 5,
    LeftUp = 6,
    RightDoubleClick = 7,
    RightDown = 8,
    RightUp = 9,
    MiddleDoubleClick = 10,
    MiddleDown = 11,
    NcMove = 12,
    NcLeave = 13,
    NcLeftDoubleClick = 14,
    NcLeftDown = 15,
    NcLeftUp = 16,
    NcRightDoubleClick = 17,
    NcRightDown = 18,
    NcRightUp = 19,
    NcMiddleDoubleClick = 20,
    NcMiddleDown = 21,
    NcMiddleUp = 22,
};

inline constexpr std::uint32_t VprMouseMaskWheel = 1u << 3;
// Presses and double clicks of the left and right buttons (432).
inline constexpr std::uint32_t VprMouseMaskButtons = (1u << 4) | (1u << 5) | (1u << 7) | (1u << 8);

// Hit-test codes carried with an action.
inline constexpr std::uint32_t VprHitNowhere = 0;
inline constexpr std::uint32_t VprHitClient = 1;

struct TVprMouseActionInfo {
    TVprMouseActionKind Action = TVprMouseActionKind::None;
    QPoint Point;                 // pointer position on the screen
    QWidget* Window = nullptr;    // the widget under the pointer the event is for
    std::uint32_t HitTest = VprHitNowhere;
    std::int32_t WheelSteps = 0;  // wheel actions only
};

using TVprMouseActionCallback = Delegate<void(const TVprMouseActionInfo&)>;

// One subscriber of the mouse watch: the kinds it wants (bit k = kind k;
// kinds above 31 cannot be asked for) and whom to tell.
struct TVprMouseActionSubscription {
    TVprMouseActionCallback Callback;
    std::uint32_t Actions = 0;
};

// Notches of a wheel turn: the delta as a signed 16-bit number over 120,
// truncated toward zero (half a notch is no step).
std::int32_t VprWheelSteps(int delta) noexcept;

// Every mouse action in the program's windows, client and frame areas alike,
// told to the subscribers that asked for its kind. The watch (an application
// event filter) is installed with the first subscription and removed with the
// last. Events are seen where the window system hands them to a window, once
// per action, before any widget handles them; nothing is consumed.
class TVprMouse : public QObject {
public:
    static TVprMouse* Instance();

    TVprMouse();
    ~TVprMouse() override;

    // An unassigned callback is ignored. The same callback may be subscribed
    // twice and is then called twice.
    void Subscribe(std::uint32_t actions, TVprMouseActionCallback callback);
    // Removes the first subscription with this callback.
    void Unsubscribe(TVprMouseActionCallback callback);

    bool IsHooked() const noexcept { return FHooked; }
    std::size_t SubscriptionCount() const noexcept { return FSubscriptions.size(); }

    // The kind of an event, None for events that are no mouse action.
    static TVprMouseActionKind KindOf(const QEvent* event, bool receiverIsWindow) noexcept;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hook();
    void Unhook();
    void Dispatch(const TVprMouseActionInfo& info);

    std::vector<TVprMouseActionSubscription> FSubscriptions;
    bool FHooked = false;
};

// Modifier bits of a key combination.
inline constexpr std::uint16_t VprShiftShift = 1;
inline constexpr std::uint16_t VprShiftAlt = 2;
inline constexpr std::uint16_t VprShiftCtrl = 4;

using TVprKeyboardActionEvent = Delegate<void()>;

// One key combination and the controls it works.
class TVprKeyboardSubscription {
public:
    TVprKeyboardSubscription(int key, std::uint16_t shift) : Key(key), Shift(shift) {}

    std::vector<TVprKeyboardActionEvent> Events;
    std::vector<QPointer<QWidget>> Controls;   // not owned
    int Key;                                   // Qt key code
    std::uint16_t Shift;
};

// Tool-bar shortcuts wherever the focus is: a registered combination clicks the
// buttons among its controls and focuses the others, and the keystroke (press,
// repeat and release) goes no further.
class TVprKeyboard : public QObject {
public:
    static TVprKeyboard* Instance();

    TVprKeyboard();
    ~TVprKeyboard() override;

    // Nothing for an empty or unreadable text ("Ctrl+S", "F5", "Shift+Alt+X")
    // or a missing control.
    void Register(QWidget* control, std::string_view shortCut);
    // Removes the control's first occurrence from every combination; the
    // combinations themselves stay.
    void Unregister(QWidget* control);

    // Splits a shortcut text into key and modifier bits; false when it names no key.
    static bool ParseShortCut(std::string_view text, int& key, std::uint16_t& shift);

    const std::vector<std::unique_ptr<TVprKeyboardSubscription>>& Subscriptions() const noexcept
    {
        return FSubscriptions;
    }
    bool IsHooked() const noexcept { return FHooked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TVprKeyboardSubscription* Find(int key, std::uint16_t shift) const;
    static void Fire(TVprKeyboardSubscription& subscription);

    std::vector<std::unique_ptr<TVprKeyboardSubscription>> FSubscriptions;
    bool FHooked = false;
};

} // namespace Vek
