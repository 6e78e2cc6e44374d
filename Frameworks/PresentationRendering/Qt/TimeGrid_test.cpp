/*
 * Tests the time grid by sending it made-up mouse events and reading back its selection, snap
 * step, bars and painted pixels. The fixture builds a grid of seven lines that needs no scroll
 * bar, and its helpers turn a line and a clock time into a point, so that a test reads as a drag
 * or click between times. Auto-scrolling needs more lines than fit, so its test builds a grid of
 * its own and runs the event loop until the timer has moved the rows.
 */
#include "Frameworks/PresentationRendering/Qt/TimeGrid.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace Vek {
namespace {

// A week on a grid whose day is 1440 pixels wide: x = 23 + minute of the day.
class TimeGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FGrid.resize(24 + 1440, 20 * 7 + 20);
        for (const char* day : {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}) FGrid.AddLine(QString::fromUtf8(day));
        FGrid.OnSelectionChanged = [this](TVprTimeGrid*) { ++FChanges; };
        FGrid.show();
    }

    // 10:20 gives 23 + 620 = 643, which TimeAt must read back as 620 / 1440. Drawn positions from
    // TimeToX start at 24 instead.
    static int X(int hours, int minutes) { return 23 + hours * 60 + minutes; }
    static int Y(int line) { return 20 * (line + 1) + 10; }

    void Send(QEvent::Type type, QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        // Qt keeps the button that changed apart from the buttons held: a move changes none but
        // holds the left one, a release names the left one but no longer holds it.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(p), FGrid.mapToGlobal(QPointF(p)), button, buttons, modifiers);
        QApplication::sendEvent(&FGrid, &event);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        Send(QEvent::MouseButtonPress, from, modifiers);
        Send(QEvent::MouseMove, (from + to) / 2, modifiers);
        Send(QEvent::MouseMove, to, modifiers);
        Send(QEvent::MouseButtonRelease, to, modifiers);
    }
    void Click(QPoint p)
    {
        Send(QEvent::MouseButtonPress, p);
        Send(QEvent::MouseButtonRelease, p);
    }
    void ExpectSelection(int startLine, double start, int endLine, double end)
    {
        EXPECT_EQ(FGrid.GetSelectionStart().Line, startLine);
        // Scaled to minutes, so the tolerance is a millionth of a minute rather than of a day.
        EXPECT_NEAR(FGrid.GetSelectionStart().Time * 1440, start * 1440, 1e-6);
        EXPECT_EQ(FGrid.GetSelectionEnd().Line, endLine);
        EXPECT_NEAR(FGrid.GetSelectionEnd().Time * 1440, end * 1440, 1e-6);
    }

    TVprTimeGrid FGrid;
    int FChanges = 0;
};

TEST_F(TimeGridTest, MapsTimesAndPointsBothWays)
{
    EXPECT_EQ(FGrid.TimeToX(0), 24);
    // The end of the day falls on the last pixel, 1463 in a width of 1464, so the day spans 1439
    // steps.
    EXPECT_EQ(FGrid.TimeToX(1), 24 + 1439);
    EXPECT_EQ(FGrid.TimeToX(0.5), 24 + 720); // 719.5 goes to the even 720
    EXPECT_DOUBLE_EQ(FGrid.TimeAt(X(10, 20)), 620.0 / 1440);
    EXPECT_DOUBLE_EQ(FGrid.TimeAt(0), 0);
    EXPECT_DOUBLE_EQ(FGrid.TimeAt(5000), 1);
    EXPECT_EQ(FGrid.LineAt(0), 0);
    EXPECT_EQ(FGrid.LineAt(Y(3)), 3);
    EXPECT_EQ(FGrid.LineAt(10000), 6);
    EXPECT_EQ(FGrid.PreferredHeight(), 160);
    EXPECT_FALSE(FGrid.ScrollBarShown());
}

TEST_F(TimeGridTest, ADragSnapsToTheHourOrWithShiftToTheMinute)
{
    // To the nearest hour: 10:20 goes down to 10:00 and 14:40 up to 15:00. With Shift below, the
    // same drag keeps minutes 620 and 880.
    Drag({X(10, 20), Y(0)}, {X(14, 40), Y(2)});
    EXPECT_TRUE(FGrid.SelectionActive());
    ExpectSelection(0, 10 / 24.0, 2, 15 / 24.0);
    EXPECT_GT(FChanges, 0);

    Drag({X(10, 20), Y(0)}, {X(14, 40), Y(2)}, Qt::ShiftModifier);
    EXPECT_TRUE(FGrid.SelectionActive());
    EXPECT_EQ(FGrid.Step(), VprStepMinute);
    ExpectSelection(0, 620 / 1440.0, 2, 880 / 1440.0);

    // Dragged up and to the left, the corners come out ordered.
    Drag({X(14, 40), Y(5)}, {X(10, 20), Y(1)});
    ExpectSelection(1, 10 / 24.0, 5, 15 / 24.0);
    EXPECT_TRUE(FGrid.SelectionActive());
}

TEST_F(TimeGridTest, AVerticalOrTooShortDragSelectsNothing)
{
    // Without sideways movement there is no span of time, however many lines are crossed.
    Drag({X(10, 20), Y(0)}, {X(10, 20), Y(4)});
    EXPECT_FALSE(FGrid.SelectionActive());
    // Both corners snap to 10:00: an empty selection is no selection.
    Drag({X(10, 1), Y(0)}, {X(10, 20), Y(1)});
    EXPECT_FALSE(FGrid.SelectionActive());
}

TEST_F(TimeGridTest, AClickSelectsABarExactlyOrClearsTheSelection)
{
    int model = 0;
    // The bar runs from 10:10 to 12:13, off the hour at both ends, so the match below proves that
    // its times are taken over unsnapped.
    TVprInterval* bar = FGrid.Line(2)->AddInterval(610 / 1440.0, 733 / 1440.0, &model);
    Click({X(11, 0), Y(2)});
    EXPECT_EQ(FGrid.SelectedInterval(), bar);
    EXPECT_TRUE(FGrid.SelectionActive());
    EXPECT_EQ(FGrid.Step(), VprStepMinute);
    ExpectSelection(2, 610 / 1440.0, 2, 733 / 1440.0);

    Click({X(15, 0), Y(2)});
    EXPECT_EQ(FGrid.SelectedInterval(), nullptr);
    EXPECT_FALSE(FGrid.SelectionActive());
    // A click beside the bars also resets both corners, not just the active flag.
    ExpectSelection(0, 0, 0, 0);

    // A removed bar is no longer the selected one.
    Click({X(11, 0), Y(2)});
    FGrid.Line(2)->RemoveModel(&model);
    EXPECT_EQ(FGrid.Line(2)->Count(), 0u);
    EXPECT_EQ(FGrid.SelectedInterval(), nullptr);
}

TEST_F(TimeGridTest, ReadOnlyIgnoresTheMouse)
{
    FGrid.SetReadOnly(true);
    Drag({X(10, 20), Y(0)}, {X(14, 40), Y(2)});
    EXPECT_FALSE(FGrid.SelectionActive());
    // The counter would also catch a selection that was set and then cleared again.
    EXPECT_EQ(FChanges, 0);
}

TEST_F(TimeGridTest, SettingACornerSwitchesToMinutes)
{
    Drag({X(10, 20), Y(0)}, {X(14, 40), Y(2)});
    // 601 minutes is 10:01, a time the hour step left by the drag could not hold.
    FGrid.SetSelectionStart(0, 601 / 1440.0);
    EXPECT_EQ(FGrid.Step(), VprStepMinute);
    FGrid.SetSelectionEnd(2, 1);
    ExpectSelection(0, 601 / 1440.0, 2, 1);
    const int before = FChanges;
    FGrid.SetSelectionActive(false);
    // Setting the same state again must not notify, hence one change for two calls.
    FGrid.SetSelectionActive(false);
    EXPECT_EQ(FChanges, before + 1);
}

TEST_F(TimeGridTest, PaintsBarsAndDarkensTheSelection)
{
    FGrid.Line(1)->AddInterval(6 / 24.0, 8 / 24.0);
    auto render = [&] {
        QImage image(FGrid.size(), QImage::Format_RGB32);
        FGrid.render(&image);
        return image;
    };
    const QColor base = FGrid.palette().color(QPalette::Base);
    QImage plain = render();
    EXPECT_EQ(plain.pixelColor(X(4, 30), Y(1)), base);
    EXPECT_NE(plain.pixelColor(X(7, 0), Y(1)), base);

    Drag({X(2, 10), Y(3)}, {X(4, 50), Y(4)});
    const QImage selected = render();
    const QColor dark = selected.pixelColor(X(3, 30), Y(3));
    EXPECT_NEAR(dark.red(), base.red() * 0.6, 2);
    EXPECT_NEAR(dark.green(), base.green() * 0.6, 2);
    // The frame is black; outside the box nothing changed.
    EXPECT_EQ(selected.pixelColor(X(2, 0) + 1, Y(3)), QColor(Qt::black));
    EXPECT_EQ(selected.pixelColor(X(5, 30), Y(3)), plain.pixelColor(X(5, 30), Y(3)));
}

// Runs the event loop until done holds. It gives up after ten seconds, so a timer that never fires
// fails the test instead of hanging it.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(TimeGrid, HoldingThePointerAtTheBottomScrollsLineByLine)
{
    TVprTimeGrid grid;
    grid.resize(600, 100);
    // Twenty lines need 20 * 20 + 20 = 420 pixels and the grid has 100, so the scroll bar must
    // appear.
    for (int i = 0; i < 20; ++i) grid.AddLine(QString::number(i + 1));
    grid.show();
    ASSERT_TRUE(grid.ScrollBarShown());
    auto send = [&](QEvent::Type type, QPoint p) {
        QMouseEvent event(type, QPointF(p), grid.mapToGlobal(QPointF(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &event);
    };
    send(QEvent::MouseButtonPress, {100, 30});
    // Ten pixels above the bottom edge with lines left below starts the timer. The first step
    // waits 500 ms, the later ones 200 ms.
    send(QEvent::MouseMove, {200, 90});
    EXPECT_EQ(grid.AutoScrollInterval(), 500);
    ASSERT_TRUE(PumpUntil([&] { return grid.FirstVisibleLine() == 1; }));
    EXPECT_EQ(grid.AutoScrollInterval(), 200);
    ASSERT_TRUE(PumpUntil([&] { return grid.FirstVisibleLine() == 2; }));
    // Back in the middle the scrolling stops.
    send(QEvent::MouseMove, {200, 50});
    EXPECT_EQ(grid.AutoScrollInterval(), 0);
    send(QEvent::MouseButtonRelease, {200, 50});
    // Rows now show lines from 2 on.
    EXPECT_EQ(grid.LineAt(30), 2);
}

} // namespace
} // namespace Vek
