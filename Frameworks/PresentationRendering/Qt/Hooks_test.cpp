/*
 * Checks the wheel arithmetic, the mouse watch and the shortcut keyboard by sending synthetic Qt
 * events and comparing what the recorders and controls saw. Mouse events go to the QWindow behind
 * a shown widget, because the watch works where the window system hands events over; key events go
 * straight to a line edit. Tests that need a watch or a keyboard build a local one instead of
 * calling Instance(), so registrations do not leak from one test to the next. The fixtures hold
 * QWidget members, so a QApplication must exist before they are constructed.
 */
#include "Frameworks/PresentationRendering/Qt/Hooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace Vek {
namespace {

// Keeps a copy of every action it is told about. Callback() binds this object's address, so the
// recorder must not move or die while subscribed. Unsubscribe is given a freshly made delegate and
// relies on it comparing equal to the one subscribed.
struct TRecorder {
    std::vector<TVprMouseActionInfo> Seen;
    void OnAction(const TVprMouseActionInfo& info) { Seen.push_back(info); }
    TVprMouseActionCallback Callback() { return TVprMouseActionCallback::Bind<&TRecorder::OnAction>(this); }
};

TEST(VprWheelSteps, WholeNotchesTruncatedTowardZero)
{
    // Truncation shows on both sides of zero: 119 and -60 give 0. The lowest 16-bit value, -32768
    // / 120 = -273.07, gives -273.
    const struct { int Delta; int Steps; } cases[] = {
        {-120, -1}, {360, 3}, {60, 0}, {-60, 0}, {119, 0}, {240, 2}, {-32768, -273},
    };
    for (const auto& c : cases) EXPECT_EQ(VprWheelSteps(c.Delta), c.Steps) << c.Delta;
}

class VprMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FWidget.resize(200, 100);
        FWidget.show();
        // windowHandle() is null until the native window exists, which show() brings about. A
        // fatal failure here keeps the test body from sending to a null receiver.
        ASSERT_NE(FWidget.windowHandle(), nullptr);
    }

    void Send(QEvent::Type type, Qt::MouseButton button)
    {
        QPointF local(10, 10);
        // The widget is a top-level one, so its local position is also the window position. Qt's
        // buttons() holds the state after the event: a press includes its own button, a release no
        // longer does.
        QMouseEvent event(type, local, FWidget.mapToGlobal(local), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QCoreApplication::sendEvent(FWidget.windowHandle(), &event);
    }
    void SendWheel(int delta)
    {
        QPointF local(20, 20);
        // The turn goes into the vertical angle delta; the pixel delta stays empty.
        QWheelEvent event(local, FWidget.mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(FWidget.windowHandle(), &event);
    }

    QWidget FWidget;
};

// The mask is 16 + 32 + 128 + 256 = 432, bits 4, 5, 7 and 8. Of the ten events sent, the two
// releases (6, 9), the middle press (11), the move (1), the frame press (15) and the wheel (3)
// have no bit set, which leaves four.
TEST_F(VprMouseTest, ButtonMaskSeesPressesAndDoubleClicksOnly)
{
    TVprMouse mouse;
    TRecorder recorder;
    mouse.Subscribe(VprMouseMaskButtons, recorder.Callback());
    ASSERT_EQ(VprMouseMaskButtons, 432u);

    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton);
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    Send(QEvent::MouseButtonPress, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, Qt::RightButton);
    Send(QEvent::MouseButtonDblClick, Qt::RightButton);
    Send(QEvent::MouseButtonPress, Qt::MiddleButton);
    Send(QEvent::MouseMove, Qt::NoButton);
    Send(QEvent::NonClientAreaMouseButtonPress, Qt::LeftButton);
    SendWheel(120);

    std::vector<TVprMouseActionKind> kinds;
    for (const auto& i : recorder.Seen) kinds.push_back(i.Action);
    using K = TVprMouseActionKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::LeftDown, K::LeftDoubleClick, K::RightDown, K::RightDoubleClick}));
    ASSERT_FALSE(recorder.Seen.empty());
    EXPECT_EQ(recorder.Seen[0].Window, &FWidget);
    EXPECT_EQ(recorder.Seen[0].HitTest, VprHitClient);
    EXPECT_EQ(recorder.Seen[0].Point, FWidget.mapToGlobal(QPoint(10, 10)));
    // The recorder is declared after the watch and so destroyed before it; the subscription has to
    // go while both are alive.
    mouse.Unsubscribe(recorder.Callback());
}

TEST_F(VprMouseTest, WheelCarriesItsStepsAndTheWidgetUnderThePointer)
{
    TVprMouse mouse;
    auto* child = new QWidget(&FWidget);
    // The child covers the point (20, 20) that SendWheel uses. The event is still sent to the
    // top-level window, so the watch itself has to find the child for Window.
    child->setGeometry(0, 0, 100, 100);
    child->show();
    TRecorder recorder;
    mouse.Subscribe(VprMouseMaskWheel, recorder.Callback());
    SendWheel(360);
    SendWheel(-120);
    // Half a notch is still reported, with 0 steps, so three actions arrive; the button press
    // after it is outside the wheel mask.
    SendWheel(60);
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    ASSERT_EQ(recorder.Seen.size(), 3u);
    EXPECT_EQ(recorder.Seen[0].WheelSteps, 3);
    EXPECT_EQ(recorder.Seen[1].WheelSteps, -1);
    EXPECT_EQ(recorder.Seen[2].WheelSteps, 0);
    EXPECT_EQ(recorder.Seen[0].Window, child);
    mouse.Unsubscribe(recorder.Callback());
}

TEST_F(VprMouseTest, HookLivesExactlyWhileSubscriptionsExist)
{
    TVprMouse mouse;
    TRecorder recorder;
    // An unassigned callback must neither be stored nor install the filter.
    mouse.Subscribe(VprMouseMaskButtons, TVprMouseActionCallback());
    EXPECT_EQ(mouse.SubscriptionCount(), 0u);
    EXPECT_FALSE(mouse.IsHooked());

    mouse.Subscribe(VprMouseMaskButtons, recorder.Callback());
    mouse.Subscribe(VprMouseMaskButtons, recorder.Callback());
    EXPECT_TRUE(mouse.IsHooked());
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(recorder.Seen.size(), 2u) << "a callback subscribed twice is called twice";

    // Takes away one of the two equal subscriptions. The next press therefore adds one action (2
    // to 3), and after the second removal a press adds none.
    mouse.Unsubscribe(recorder.Callback());
    EXPECT_TRUE(mouse.IsHooked());
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(recorder.Seen.size(), 3u);

    mouse.Unsubscribe(recorder.Callback());
    EXPECT_FALSE(mouse.IsHooked());
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(recorder.Seen.size(), 3u);
}

// A window with one button and two line edits. Focus starts on FOther, so a shortcut that focuses
// FEdit makes a visible change, and FClicks counts what reached the button.
class VprKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&FWindow);
        FButton = new QPushButton("Сохранить", &FWindow);
        FEdit = new QLineEdit(&FWindow);
        FOther = new QLineEdit(&FWindow);
        layout->addWidget(FButton);
        layout->addWidget(FEdit);
        layout->addWidget(FOther);
        QObject::connect(FButton, &QPushButton::clicked, [this] { ++FClicks; });
        FWindow.show();
        // hasFocus() is true only in the active window, so the window is activated before focus is
        // set.
        QApplication::setActiveWindow(&FWindow);
        FOther->setFocus();
    }

    QWidget FWindow;
    QPushButton* FButton = nullptr;
    QLineEdit* FEdit = nullptr;
    QLineEdit* FOther = nullptr;
    int FClicks = 0;
};

TEST_F(VprKeyboardTest, ParsesShortCutTexts)
{
    const struct { const char* Text; bool Ok; int Key; std::uint16_t Shift; } cases[] = {
        {"Ctrl+S", true, Qt::Key_S, VprShiftCtrl},
        {"F5", true, Qt::Key_F5, 0},
        {"Shift+Alt+X", true, Qt::Key_X, VprShiftShift | VprShiftAlt},
        {"Ctrl+Shift+Del", true, Qt::Key_Delete, VprShiftCtrl | VprShiftShift},
        {"", false, 0, 0},
        {"Ctrl+", false, 0, 0},
        {"Нечто", false, 0, 0},
    };
    for (const auto& c : cases) {
        int key = 0;
        std::uint16_t shift = 0;
        EXPECT_EQ(TVprKeyboard::ParseShortCut(c.Text, key, shift), c.Ok) << c.Text;
        // After a failed parse the outputs are not part of the contract, so they are not compared.
        if (!c.Ok) continue;
        EXPECT_EQ(key, c.Key) << c.Text;
        EXPECT_EQ(shift, c.Shift) << c.Text;
    }
}

TEST_F(VprKeyboardTest, OneCombinationClicksTheButtonAndFocusesTheOtherControl)
{
    TVprKeyboard keyboard;
    keyboard.Register(FButton, "Ctrl+S");
    keyboard.Register(FEdit, "Ctrl+S");
    // These three calls must register nothing: an empty text, a null control, and a text with
    // modifiers but no key.
    keyboard.Register(FEdit, "");
    keyboard.Register(nullptr, "Ctrl+Q");
    keyboard.Register(FEdit, "Ctrl+");
    ASSERT_EQ(keyboard.Subscriptions().size(), 1u);
    EXPECT_EQ(keyboard.Subscriptions()[0]->Controls.size(), 2u);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::sendEvent(FOther, &press);
    EXPECT_EQ(FClicks, 1);
    EXPECT_TRUE(FEdit->hasFocus());
    EXPECT_TRUE(FOther->text().isEmpty()) << "the keystroke is consumed";

    // Sent to FEdit because the press has moved the focus there.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::sendEvent(FEdit, &release);
    EXPECT_EQ(FClicks, 1) << "the release does nothing";

    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QString(), true);
    QCoreApplication::sendEvent(FEdit, &repeat);
    EXPECT_EQ(FClicks, 2) << "an auto-repeated press fires again";
}

// Counts the key presses that reach a widget.
struct TKeyCounter : QObject {
    int Presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A filter on the widget runs after those on the application object, so a press counted
        // here was not consumed by an application-wide filter. Returning false lets it go on to
        // the widget.
        if (event->type() == QEvent::KeyPress) ++Presses;
        return false;
    }
};

TEST_F(VprKeyboardTest, ExtraModifierOrUnavailableControlsDoNothing)
{
    TVprKeyboard keyboard;
    // A combination no form of the program registers: the application's own
    // keyboard keeps those its forms did, after they close.
    keyboard.Register(FButton, "Ctrl+K");
    TKeyCounter counter;
    FOther->installEventFilter(&counter);

    // Modifiers must match exactly: Ctrl+Shift+K is not Ctrl+K.
    QKeyEvent extra(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(FOther, &extra);
    EXPECT_EQ(FClicks, 0);
    EXPECT_EQ(counter.Presses, 1) << "an unregistered combination passes on";

    FButton->setEnabled(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::sendEvent(FOther, &press);
    EXPECT_EQ(FClicks, 0);
    EXPECT_EQ(counter.Presses, 1) << "consumed although nothing could be clicked";

    FButton->setEnabled(true);
    FButton->hide();
    QCoreApplication::sendEvent(FOther, &press);
    EXPECT_EQ(FClicks, 0) << "a hidden button is not clicked";

    FButton->show();
    // The combination now has no controls but still swallows its keystroke, so the counter stays
    // at 1.
    keyboard.Unregister(FButton);
    ASSERT_EQ(keyboard.Subscriptions().size(), 1u) << "combinations stay after their controls leave";
    QCoreApplication::sendEvent(FOther, &press);
    EXPECT_EQ(FClicks, 0);
    EXPECT_EQ(counter.Presses, 1);
    FOther->removeEventFilter(&counter);
}

TEST_F(VprKeyboardTest, AControlDestroyedWhileRegisteredIsSkipped)
{
    TVprKeyboard keyboard;
    auto* doomed = new QPushButton("x", &FWindow);
    keyboard.Register(doomed, "F7");
    keyboard.Register(FButton, "F7");
    // The dead button stands first in the control list, and its QPointer turns null on deletion.
    // The press has to step over it to reach FButton.
    delete doomed;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QCoreApplication::sendEvent(FOther, &press);
    EXPECT_EQ(FClicks, 1);
}

} // namespace
} // namespace Vek
