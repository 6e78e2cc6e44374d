/*
 * Checks the focus balloon against an active window with two line edits, one with a tool tip and
 * one without. Each test creates its own balloon while the plain field has the focus, so it starts
 * hidden, then moves the focus and looks at what is shown, where it lies or which events still get
 * through. The balloon is a local of the test, since its constructor asserts that no other exists.
 */
#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <QVBoxLayout>

namespace Vek {
namespace {

class VprApplicationHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&FWindow);
        FHinted = new QLineEdit(&FWindow);
        FHinted->setToolTip("Номер зоны|Номер зоны от 1 до 64, под которым она известна панели");
        FPlain = new QLineEdit(&FWindow);
        layout->addWidget(FHinted);
        layout->addWidget(FPlain);
        FWindow.move(100, 100);
        FWindow.show();
        FWindow.activateWindow();
        // Keyboard focus belongs to the active window; without the wait a later setFocus() might
        // not move the balloon.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        FPlain->setFocus();
    }

    QWidget FWindow;
    QLineEdit* FHinted = nullptr;
    QLineEdit* FPlain = nullptr;
};

TEST_F(VprApplicationHintTest, FollowsTheFocusShowingTheShortPartOfTheHint)
{
    TVprApplicationHint hint;
    EXPECT_EQ(TVprApplicationHint::Current(), &hint);
    FHinted->setFocus();
    ASSERT_TRUE(hint.Shown());
    EXPECT_EQ(hint.Control(), FHinted);
    EXPECT_EQ(hint.Text(), QString("Номер зоны"));
    EXPECT_TRUE(hint.isVisible());
    // HintRect starts 3 right of and 5 below the control's lower left corner, then widens by the
    // padding of 5 and 3, which gives an offset of -2 and +2.
    const QPoint below = FHinted->mapToGlobal(QPoint(3 - 5, FHinted->height() + 5 - 3));
    EXPECT_EQ(hint.geometry().topLeft(), below);
    // MaxWidth limits the text alone; the padding adds 5 on either side, 240 in all.
    EXPECT_LE(hint.width(), TVprApplicationHint::MaxWidth + 10);

    FPlain->setFocus();
    EXPECT_FALSE(hint.Shown());
    EXPECT_FALSE(hint.isVisible());
    EXPECT_EQ(hint.Control(), nullptr);
}

// The balloon of the upper field lies over the field below it. A click
// there goes, as the window system sends it, to the topmost window under the
// pointer that takes input (a tool tip is above the others): it must reach
// the field beneath, not the balloon.
TEST_F(VprApplicationHintTest, NeverTakesAClickMeantForTheControlBeneath)
{
    TVprApplicationHint hint;
    FHinted->setFocus();
    ASSERT_TRUE(hint.Shown());
    const QRect plain(FPlain->mapToGlobal(QPoint(0, 0)), FPlain->size());
    const QRect both = hint.geometry() & plain;
    ASSERT_FALSE(both.isEmpty()) << "the balloon covers the field below";
    const QPoint at = both.center();
    QWindow* target = nullptr;
    // Windows transparent for input are passed over, so the balloon can become the target only if
    // it lost that flag.
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->geometry().contains(at) && !(w->flags() & Qt::WindowTransparentForInput))
            if (!target || w->type() == Qt::ToolTip) target = w;
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(at));
    QApplication::processEvents();
    EXPECT_TRUE(FPlain->hasFocus());
    EXPECT_FALSE(hint.Shown());
}

// Counts the mouse hint requests that reach a widget.
struct TToolTipCounter : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) ++Count;
        return false;
    }
};

TEST_F(VprApplicationHintTest, HoldsBackMouseHintsWhileShown)
{
    TVprApplicationHint hint;
    TToolTipCounter counter;
    FPlain->installEventFilter(&counter);
    FHinted->setFocus();
    ASSERT_TRUE(hint.Shown());
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), FPlain->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(FPlain, &help);
    // The balloon's filter sits on the application and runs before the filters of the widget, so a
    // held back event does not get to the counter.
    EXPECT_EQ(counter.Count, 0);

    FPlain->setFocus();
    QCoreApplication::sendEvent(FPlain, &help);
    EXPECT_EQ(counter.Count, 1);
    FPlain->removeEventFilter(&counter);
}

} // namespace
} // namespace Vek
