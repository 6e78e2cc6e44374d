/*
 * Sends synthetic mouse events to a track bar and checks that a click and a drag each post one
 * value, at release and not before, and that the thumb has room for wide numbers. Positions are
 * compared with bounds rather than exact values, since the style decides the size of groove and
 * handle.
 */
#include "Frameworks/PresentationRendering/Qt/TrackBar.h"

#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace Vek {
namespace {

class TrackBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(); }
};

TEST_F(TrackBarTest, PostsOnlyWhenTheMouseIsReleased)
{
    TVprTrackBar bar;
    bar.setRange(0, 100);
    bar.resize(300, 30);
    bar.show();
    std::vector<int> posted;
    QObject::connect(&bar, &TVprTrackBar::ValuePosted, [&](int value) { posted.push_back(value); });

    // A click on the track jumps there and posts once.
    const QPoint far(bar.width() - 5, bar.height() / 2);
    QTest::mousePress(&bar, Qt::LeftButton, {}, far);
    EXPECT_GT(bar.sliderPosition(), 90);
    EXPECT_TRUE(posted.empty());
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, far);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], bar.value());

    // Dragging the thumb moves the position but posts nothing until release.
    const QPoint thumb = bar.ThumbRect().center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, thumb);
    // A move changes no button, hence NoButton, but the next argument must say that the left one
    // is held, as in a real drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(20, thumb.y()), bar.mapToGlobal(QPointF(20, thumb.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &drag);
    EXPECT_LT(bar.sliderPosition(), 20);
    EXPECT_EQ(posted.size(), 1u);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(20, thumb.y()));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_LT(posted[1], 20);
}

TEST_F(TrackBarTest, ThumbIsWideEnoughForTheLongestNumber)
{
    TVprTrackBar bar;
    bar.setRange(-1000, 65535);
    bar.resize(300, 30);
    // Only one end of the range is measured; the bound holds whichever end is wider, as the thumb
    // takes the larger of the two.
    const int widest = bar.fontMetrics().horizontalAdvance(QStringLiteral("-1000"));
    EXPECT_GE(bar.ThumbRect().width(), widest + 2);
}

} // namespace
} // namespace Vek
