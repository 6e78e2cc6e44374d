/*
 * Checks the pie in three ways: by pixels of an image rendered off screen, by the rectangles and
 * heights worked out for a given size, and by simulated mouse input on a shown widget. Render and
 * At serve the pixel tests, where At finds a point by its angle within the pie's rectangle. Many
 * expected numbers follow from the margin of 8 and the legend's minimum width of 100 in the
 * chart's code, so changing those constants breaks them.
 */
#include "Frameworks/PresentationRendering/Qt/Chart.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace Vek {
namespace {

TVprChartItem* Add(TVprChartPie& pie, const char* caption, int32_t value, QColor color, int32_t order)
{
    // The chart owns the item, and the pointer stays valid when SetOrder() sorts it to another
    // place.
    TVprChartItem* item = pie.AddItem();
    item->SetCaption(QString::fromUtf8(caption));
    item->SetValue(value);
    item->SetColor(color);
    item->SetOrder(order);
    return item;
}

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.render(&image);
    return image;
}

// The colour at `degrees` clockwise from 12 o'clock, `part` of the way out.
QColor At(const QImage& image, QRect pie, double degrees, double part = 0.6)
{
    // The same conversion as in the painting; 0.6 of the radius keeps the point off the centre and
    // the outline.
    const double a = degrees * M_PI / 180.0;
    const double r = pie.width() / 2.0 * part;
    const QPointF c = QRectF(pie).center();
    return image.pixelColor(QPointF(c.x() + r * std::sin(a), c.y() - r * std::cos(a)).toPoint());
}

TEST(ChartPie, SlicesRunClockwiseFromTwelveInOrderOfTheItems)
{
    TVprChartPie pie;
    pie.resize(400, 200);
    // Added out of order: the chart keeps them by Order.
    Add(pie, "c", 2, Qt::blue, 3);
    Add(pie, "a", 1, Qt::red, 1);
    Add(pie, "b", 1, Qt::green, 2);
    EXPECT_EQ(pie.Total(), 4);
    EXPECT_EQ(pie.Item(0)->Caption(), "a");
    const QImage image = Render(pie);
    // Without a legend the layout does not depend on the items, so the box also holds for the
    // second image.
    const QRect box = pie.Layout(pie.size()).Pie;
    // 90, 90 and 180 degrees.
    EXPECT_EQ(At(image, box, 45), QColor(Qt::red));
    EXPECT_EQ(At(image, box, 135), QColor(Qt::green));
    EXPECT_EQ(At(image, box, 200), QColor(Qt::blue));
    EXPECT_EQ(At(image, box, 340), QColor(Qt::blue));
    // Reordering moves the slices.
    pie.Item(2)->SetOrder(0);
    // The blue item of value 2 now takes 0 to 180 degrees and the red one 180 to 270.
    const QImage reordered = Render(pie);
    EXPECT_EQ(At(reordered, box, 45), QColor(Qt::blue));
    EXPECT_EQ(At(reordered, box, 200), QColor(Qt::red));
}

TEST(ChartPie, AllValuesZeroDrawsOnlyTheCircle)
{
    TVprChartPie pie;
    pie.resize(200, 200);
    Add(pie, "a", 0, Qt::red, 1);
    Add(pie, "b", 0, Qt::green, 2);
    const QImage image = Render(pie);
    const QRect box = pie.Layout(pie.size()).Pie;
    const QColor background = pie.palette().color(QPalette::Base);
    // A total of 0 skips slices and dividing lines, so the inside keeps the background.
    for (double degrees : {10.0, 100.0, 190.0, 280.0}) EXPECT_EQ(At(image, box, degrees), background);
    // The outline is there.
    EXPECT_NE(At(image, box, 90, 1.0), background);
}

TEST(ChartPie, TheLegendGoesBelowWhenThereIsNoRoomBeside)
{
    TVprChartPie pie;
    pie.SetShowLegend(true);
    Add(pie, "a", 1, Qt::red, 1);
    // Height 200: D = 184, and the legend needs D + 116 in width.
    struct TCase {
        int Width;
        bool Below;
    } cases[] = {{300, false}, {299, true}, {1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        const auto layout = pie.Layout(QSize(c.Width, 200));
        EXPECT_EQ(layout.Diameter, 184);
        EXPECT_EQ(layout.LegendBelow, c.Below);
        if (c.Below) {
            // The diameter plus the margins above and under the pie.
            EXPECT_EQ(layout.Legend.top(), 184 + 16);
            EXPECT_EQ(layout.Pie.left(), (c.Width - 184) / 2);
        } else {
            EXPECT_EQ(layout.Legend.left(), 184 + 16);
            EXPECT_EQ(layout.Pie.left(), 8);
        }
    }
    pie.SetPieLeft(false);
    const auto right = pie.Layout(QSize(400, 200));
    EXPECT_EQ(right.Pie.left(), 400 - 184 - 8);
    // QRect::right() is the last column inside, hence the - 1.
    EXPECT_EQ(right.Legend.right(), 400 - 184 - 16 - 1);
    // A radius limit shrinks the pie.
    pie.SetMaxRadius(60);
    EXPECT_EQ(pie.Layout(QSize(400, 200)).Diameter, 120);
}

TEST(ChartPie, PreferredHeightMakesRoomForALegendBelow)
{
    TVprChartPie pie;
    pie.SetMaxRadius(60);
    // Twice the radius plus both margins: 120 + 16.
    EXPECT_EQ(pie.PreferredHeight(400), 136);
    pie.SetShowLegend(true);
    pie.SetShowValues(true);
    for (int i = 0; i < 12; ++i) Add(pie, "entry", i, Qt::red, i);
    EXPECT_EQ(pie.EntryText(*pie.Item(3)), "entry - 3");
    // Beside the pie twelve entries are taller than it.
    const int beside = pie.PreferredHeight(400);
    EXPECT_GT(beside, 136);
    // Below it they add to its height.
    const int below = pie.PreferredHeight(200);
    // At 200 wide only 200 - 120 - 16 = 64 remain beside the pie, less than 100. Each entry adds
    // its text and a gap of 8, so twelve add more than 96.
    EXPECT_GT(below, 136 + 12 * 8);
    const auto layout = pie.Layout(QSize(200, below));
    // The last entry ends one margin above the height asked for, so nothing is cut off.
    EXPECT_EQ(layout.Entries.back().Text.bottom() + 1 + 8, below);
}

TEST(ChartPie, OnlyALegendEntryIsHotAndClickable)
{
    TVprChartPie pie;
    pie.resize(400, 200);
    pie.SetShowLegend(true);
    TVprChartItem* a = Add(pie, "first", 1, Qt::red, 1);
    TVprChartItem* b = Add(pie, "second", 1, Qt::green, 2);
    TVprChartItem* clicked = nullptr;
    pie.OnItemClick = [&](TVprChartItem* item) { clicked = item; };
    pie.show();
    const auto layout = pie.Layout(pie.size());
    // Over a slice: nothing.
    QTest::mouseMove(&pie, layout.Pie.center());
    EXPECT_EQ(pie.HotItem(), nullptr);
    QTest::mouseClick(&pie, Qt::LeftButton, {}, layout.Pie.center());
    EXPECT_EQ(clicked, nullptr);
    // Over the second entry's text, then its swatch.
    QTest::mouseMove(&pie, layout.Entries[1].Text.center());
    EXPECT_EQ(pie.HotItem(), b);
    EXPECT_EQ(pie.cursor().shape(), Qt::PointingHandCursor);
    // The click reports the item made hot by the move before it.
    QTest::mouseClick(&pie, Qt::LeftButton, {}, layout.Entries[1].Text.center());
    EXPECT_EQ(clicked, b);
    QTest::mouseMove(&pie, layout.Entries[0].Swatch.center());
    EXPECT_EQ(pie.HotItem(), a);
    // Removing the hot item leaves nothing hot.
    pie.RemoveItem(a);
    EXPECT_EQ(pie.HotItem(), nullptr);
    EXPECT_EQ(pie.Total(), 1);
    // Clearing the hot item also takes back the hand cursor.
    EXPECT_EQ(pie.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace Vek
