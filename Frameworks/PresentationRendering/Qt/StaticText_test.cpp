/*
 * Checks how the text block splits lines, sizes itself, reacts to the mouse and paints. The
 * fixture shows a 300-pixel-wide widget with two lines and records each reported line index. Mouse
 * tests move first and click afterwards, because a click reports the line that the last move made
 * hot.
 */
#include "Frameworks/PresentationRendering/Qt/StaticText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <vector>

namespace Vek {
namespace {

// A CR followed by LF does not cut, since only the LF-then-CR order is a separator. Two separators
// in a row keep the empty line between them, while one at the end adds none.
TEST(VprStaticText, LinesAreCutAtLineFeedCarriageReturnOnly)
{
    const struct { const char* Text; QStringList Lines; } cases[] = {
        {"", {}},
        {"Одна строка", {"Одна строка"}},
        {"Первая\n\rВторая", {"Первая", "Вторая"}},
        {"Первая\r\nвсё ещё первая", {"Первая\r\nвсё ещё первая"}},
        {"Первая\n\r", {"Первая"}},
        {"А\n\r\n\rБ", {"А", "", "Б"}},
    };
    for (const auto& c : cases) EXPECT_EQ(TVprStaticText::SplitLines(QString::fromUtf8(c.Text)), c.Lines) << c.Text;
}

class VprStaticTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the width matters here; SetText replaces the height of 10 with the measured one.
        FText.resize(300, 10);
        FText.SetText(QString::fromUtf8("Зона 1 не настроена\n\rЗона 2 не настроена"));
        FText.SetOnClick([this](int line) { FClicks.push_back(line); });
        FText.show();
    }
    void Move(QPoint at)
    {
        // Sent straight to the widget, so the real pointer's position plays no part.
        QMouseEvent move(QEvent::MouseMove, at, FText.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&FText, &move);
    }
    void Click(QPoint at)
    {
        QTest::mousePress(&FText, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(&FText, Qt::LeftButton, Qt::NoModifier, at);
    }

    TVprStaticText FText;
    std::vector<int> FClicks;
};

TEST_F(VprStaticTextTest, TheTextStaysReadableOnADarkBand)
{
    // Custom colours left unset are black.
    FText.SetColorTop(QColor(0, 0, 0));
    FText.SetColorBottom(QColor(0, 0, 0));
    EXPECT_EQ(FText.TextColor(), QColor(Qt::white));
    // This colour's lightness is about 0.91, above the 0.5 limit, so black is expected.
    FText.SetColorTop(QColor(252, 235, 162));
    FText.SetColorBottom(QColor(252, 235, 162));
    EXPECT_EQ(FText.TextColor(), QColor(Qt::black));
}

TEST_F(VprStaticTextTest, HeightFollowsTheTextAndAnEmptyTextTakesNone)
{
    const int two = FText.height();
    // Strictly more than both margins, so the text itself must add height.
    EXPECT_GT(two, 2 * TVprStaticText::Margin);
    FText.SetText(QString::fromUtf8("Одна"));
    EXPECT_LT(FText.height(), two);
    FText.SetText(QString());
    EXPECT_EQ(FText.height(), 0);
}

TEST_F(VprStaticTextTest, ClickableLinesAreLinks)
{
    FText.SetClickable(true);
    // Switching the mode measures the text line by line, and the widget must already have taken
    // that height.
    EXPECT_EQ(FText.height(), FText.HeightFor(FText.width()));
    const QRect second = FText.LineRect(1);
    ASSERT_TRUE(second.isValid());
    EXPECT_GE(second.top(), FText.LineRect(0).bottom());

    Move(second.center());
    EXPECT_EQ(FText.HotLine(), 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Click(second.center());
    EXPECT_EQ(FClicks, std::vector<int>{1});

    // The last pixel row lies in the bottom margin, below both lines.
    Move(QPoint(FText.width() - 2, FText.height() - 1));
    EXPECT_EQ(FText.HotLine(), -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Click(QPoint(FText.width() - 2, FText.height() - 1));
    EXPECT_EQ(FClicks, std::vector<int>{1}) << "a click between the lines is no click";

    // Lights a line again, so that the leave event has a hot line and a cursor to clear.
    Move(FText.LineRect(0).center());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&FText, &leave);
    EXPECT_EQ(FText.HotLine(), -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(VprStaticTextTest, ReadOnlyTextIgnoresTheMouse)
{
    FText.SetClickable(false);
    // The point lies within the first line, so only the read-only mode can keep it from lighting.
    Move(QPoint(20, 12));
    EXPECT_EQ(FText.HotLine(), -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Click(QPoint(20, 12));
    EXPECT_TRUE(FClicks.empty());
}

TEST_F(VprStaticTextTest, KeepsItsOwnCopyOfTheIcon)
{
    QPixmap icon(24, 24);
    icon.fill(Qt::red);
    FText.SetIcon(icon);
    // Repainting the source afterwards would show through if the widget shared its pixels.
    icon.fill(Qt::blue);
    EXPECT_EQ(FText.Icon().toImage().pixel(5, 5), QColor(Qt::red).rgb());
    FText.SetColorTop(QColor(205, 221, 243));
    FText.SetColorBottom(QColor(205, 221, 243));
    QImage shown = FText.grab().toImage();
    // The icon starts at the margin and is centred vertically, so this point falls on it; the next
    // one, near the top right corner, shows bare band.
    EXPECT_EQ(shown.pixel(TVprStaticText::Margin + 2, FText.height() / 2), QColor(Qt::red).rgb());
    EXPECT_EQ(shown.pixel(FText.width() - 2, 1), QColor(205, 221, 243).rgb());
}

} // namespace
} // namespace Vek
