/*
 * Checks the clock's formatting, its choice of shorter texts, its timer interval and its painting.
 * The widget tests inject a fixed time source, so results do not depend on when they run, and call
 * Tick directly instead of waiting for the timer. Widths at which a text must shrink come from
 * font metrics rather than from fixed pixel counts.
 */
#include "Frameworks/PresentationRendering/Qt/Clock.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

namespace Vek {
namespace {

// Day, month, hour, minute and second all have one digit, so padded and unpadded forms differ.
// Sunday is also the day that Qt numbers 7 and the name table keeps at 0.
const QDateTime Sunday8March(QDate(2026, 3, 8), QTime(9, 5, 7));

TEST(Clock, FormatsWithItsOwnRussianNames)
{
    struct TCase {
        const char* Format;
        QDateTime Time;
        const char* Expected;
    } cases[] = {
        {"dddd, dd mmmm", Sunday8March, "Воскресенье, 08 Марта"},
        {"ddd, dd mmm", Sunday8March, "Вс, 08 Mар"},
        {"dd.mm", Sunday8March, "08.03"},
        {"hh:nn:ss", Sunday8March, "09:05:07"},
        {"h:n:s d.m.yy", Sunday8March, "9:5:7 8.3.26"},
        {"DDDD d MMMM yyyy", QDateTime(QDate(2025, 5, 1), QTime(23, 59)), "Четверг 1 Мая 2025"},
        {"'dd' \"mm\" dd", Sunday8March, "dd mm 08"},
        {"dddd", QDateTime(QDate(2026, 3, 14), QTime()), "Суббота"},
        {"mmmm", QDateTime(QDate(2026, 12, 1), QTime()), "Декабря"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(TVprClock::FormatDateTime(QString::fromUtf8(c.Format), c.Time).toStdString(), c.Expected);
    }
}

TEST(Clock, ANarrowClockShowsShorterFormsAndStillTicksEverySecond)
{
    TVprClock clock;
    clock.SetTimeSource([] { return Sunday8March; });
    const QFontMetrics timeMetrics(clock.TimeFont());
    const QFontMetrics dateMetrics(clock.DateFont());

    clock.resize(1000, 60);
    EXPECT_EQ(clock.TimeText(), "09:05:07");
    EXPECT_EQ(clock.DateText().toStdString(), "Воскресенье, 08 Марта");

    // One pixel less than the long text needs is enough to switch to the short one.
    clock.resize(timeMetrics.horizontalAdvance("09:05:07") - 1, 60);
    EXPECT_EQ(clock.TimeText(), "09:05");
    // The short text on show has no seconds, yet the interval follows the long format and stays at
    // 1000.
    clock.Tick();
    EXPECT_TRUE(clock.ShowsSeconds());
    EXPECT_EQ(clock.TimerInterval(), 1000);

    clock.resize(dateMetrics.horizontalAdvance(QString::fromUtf8("Воскресенье, 08 Марта")) - 1, 60);
    EXPECT_EQ(clock.DateText().toStdString(), "Вс, 08 Mар");
    clock.resize(dateMetrics.horizontalAdvance(QString::fromUtf8("Вс, 08 Mар")) - 1, 60);
    EXPECT_EQ(clock.DateText(), "08.03");
}

// At 45 seconds past the minute 15 remain, hence 15000 ms. The interval changes in Tick, so each
// new format is followed by a call to it.
TEST(Clock, WithoutSecondsTheNextTickLandsAtTheFullMinute)
{
    TVprClock clock;
    clock.SetTimeSource([] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0, 45)); });
    clock.SetLongTimeFormat("hh:nn");
    EXPECT_FALSE(clock.ShowsSeconds());
    clock.Tick();
    EXPECT_EQ(clock.TimerInterval(), 15000);
    clock.SetLongTimeFormat("hh:nn:ss");
    clock.Tick();
    EXPECT_EQ(clock.TimerInterval(), 1000);
}

TEST(Clock, PaintsBothLinesCentred)
{
    TVprClock clock;
    clock.SetTimeSource([] { return Sunday8March; });
    QFont big = clock.TimeFont();
    big.setPointSize(16);
    clock.SetTimeFont(big);
    EXPECT_EQ(clock.PreferredHeight(),
              QFontMetrics(big).height() + QFontMetrics(clock.DateFont()).height() + 14);
    clock.resize(300, clock.PreferredHeight());
    QImage image(clock.size(), QImage::Format_RGB32);
    clock.render(&image);
    const QColor background = clock.palette().color(QPalette::Window);
    // Ink in the middle of both lines, none in the 6 pixels above the time.
    int top = -1;
    // Starts as an empty range, left beyond right, so that the first inked pixel sets both.
    int left = image.width(), right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                if (top < 0) top = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(top, 6);
    // The middle of the ink should be near 300 / 2 = 150; glyph shapes and rounding get 8 pixels
    // of leeway.
    EXPECT_NEAR((left + right) / 2, 150, 8);
}

} // namespace
} // namespace Vek
