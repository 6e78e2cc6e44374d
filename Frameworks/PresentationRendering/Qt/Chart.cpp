/*
 * Keeps a list of valued items and draws them as a pie with an optional legend. An item's setters
 * report to the chart, which sorts again or recounts the total where needed and asks for a
 * repaint. Layout() works out the rectangles from a size and the current items and stores nothing;
 * painting and mouse handling both call it, so what is drawn and what can be hit agree. Moving
 * over the legend sets one hot item, which the painting emphasises and a click reports.
 */
#include "Frameworks/PresentationRendering/Qt/Chart.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Vek {

void TVprChartItem::SetCaption(const QString& caption)
{
    if (caption == FCaption) return;
    FCaption = caption;
    FChart.ItemChanged();
}

void TVprChartItem::SetValue(int32_t value)
{
    if (value == FValue) return;
    FValue = value;
    // The slices are shares of the total, so it has to be right before the next paint.
    FChart.Recount();
    FChart.ItemChanged();
}

void TVprChartItem::SetColor(QColor color)
{
    if (color == FColor) return;
    FColor = color;
    FChart.ItemChanged();
}

void TVprChartItem::SetTextColor(QColor color)
{
    if (color == FTextColor) return;
    FTextColor = color;
    FChart.ItemChanged();
}

void TVprChartItem::SetOrder(int32_t order)
{
    if (order == FOrder) return;
    FOrder = order;
    FChart.Sort();
    FChart.ItemChanged();
}

// ---------------------------------------------------------------------------

TVprChart::TVprChart(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and merely pointing at an
    // entry would not make it hot.
    setMouseTracking(true);
}

TVprChart::~TVprChart() = default;

TVprChartItem* TVprChart::AddItem()
{
    FItems.push_back(std::unique_ptr<TVprChartItem>(new TVprChartItem(*this)));
    // Taken before Sort(), after which the new item may no longer be the last. Sorting moves only
    // the owning pointers, so the address stays good.
    TVprChartItem* item = FItems.back().get();
    Sort();
    Recount();
    update();
    return item;
}

void TVprChart::RemoveItem(TVprChartItem* item)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& i) { return i.get() == item; });
    if (it == FItems.end()) return;
    // Must come before the erase, or FHotItem would point to a freed item.
    if (FHotItem == item) SetHotItem(nullptr);
    FItems.erase(it);
    Recount();
    update();
}

void TVprChart::SetShowLegend(bool show)
{
    if (show == FShowLegend) return;
    FShowLegend = show;
    update();
}

void TVprChart::SetShowValues(bool show)
{
    if (show == FShowValues) return;
    FShowValues = show;
    update();
}

void TVprChart::Sort()
{
    // Stable, so items with equal Order keep the sequence they had; a new item with Order 0 goes
    // behind the others with 0.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

void TVprChart::Recount()
{
    FTotal = 0;
    for (const auto& item : FItems) FTotal += item->Value();
}

void TVprChart::SetHotItem(TVprChartItem* item)
{
    if (item == FHotItem) return;
    FHotItem = item;
    if (item)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

// ---------------------------------------------------------------------------

namespace {

constexpr int Margin = 8;
constexpr int LegendMinWidth = 100;
constexpr int SwatchSize = 8;
constexpr int SwatchSpace = 16;

// Degrees clockwise from 12 o'clock to the Qt angle (counter-clockwise from
// 3 o'clock, in sixteenths of a degree).
int QtAngle(double clockwiseFromTop)
{
    // 0 gives 1440, 90 gives 0 and 180 gives -1440.
    return static_cast<int>(std::lround((90.0 - clockwiseFromTop) * 16));
}

} // namespace

TVprChartPie::TVprChartPie(QWidget* parent) : TVprChart(parent) {}

void TVprChartPie::SetMaxRadius(int radius)
{
    if (radius == FMaxRadius) return;
    FMaxRadius = radius;
    update();
}

void TVprChartPie::SetPieLeft(bool left)
{
    if (left == FPieLeft) return;
    FPieLeft = left;
    update();
}

int TVprChartPie::Diameter(QSize size) const
{
    // A 400 by 200 area gives 200 - 16 = 184; a maximum radius of 60 brings that down to 120. An
    // area smaller than the margins gives 0, not a negative size.
    int d = std::min(size.width(), size.height()) - 2 * Margin;
    if (FMaxRadius > 0) d = std::min(d, 2 * FMaxRadius);
    return std::max(d, 0);
}

QString TVprChartPie::EntryText(const TVprChartItem& item) const
{
    if (FShowValues) return QStringLiteral("%1 - %2").arg(item.Caption()).arg(item.Value());
    return item.Caption();
}

std::vector<TVprChartPie::TLegendEntry> TVprChartPie::Entries(int left, int right, int top) const
{
    std::vector<TLegendEntry> entries;
    const QFontMetrics metrics(font());
    const int textLeft = left + SwatchSpace;
    const int textWidth = std::max(right - Margin - textLeft, 1);
    int y = top;
    for (const auto& item : FItems) {
        // The huge height lets the text wrap into as many lines as it needs.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, EntryText(*item));
        const QRect text(textLeft, y, textWidth, std::max(bounds.height(), metrics.height()));
        const QRect swatch(left, text.top() + (text.height() - SwatchSize) / 2, SwatchSize, SwatchSize);
        entries.push_back({item.get(), swatch, text});
        // QRect::bottom() is the last row inside, hence the 1 before the gap.
        y = text.bottom() + 1 + Margin;
    }
    return entries;
}

TVprChartPie::TLayout TVprChartPie::Layout(QSize size) const
{
    TLayout layout;
    const int w = size.width();
    const int h = size.height();
    const int d = Diameter(size);
    layout.Diameter = d;
    // With a diameter of 184, a width of 300 leaves exactly 100 and the legend stays beside; 299
    // sends it below.
    layout.LegendBelow = w - d - 2 * Margin < LegendMinWidth;
    // These rectangles are built from two corners that both belong to them, which explains each -
    // 1.
    if (layout.LegendBelow)
        layout.Legend = QRect(QPoint(Margin, d + 2 * Margin), QPoint(w - Margin - 1, h - Margin - 1));
    else if (FPieLeft)
        layout.Legend = QRect(QPoint(d + 2 * Margin, Margin), QPoint(w - Margin - 1, h - Margin - 1));
    else
        layout.Legend = QRect(QPoint(Margin, Margin), QPoint(w - d - 2 * Margin - 1, h - Margin - 1));
    int x = FPieLeft ? Margin : w - d - Margin;
    // With no legend beside it the pie is centred, and FPieLeft has no effect.
    if (!FShowLegend || layout.LegendBelow) x = (w - d) / 2;
    layout.Pie = QRect(x, Margin, d, d);
    if (FShowLegend)
        layout.Entries = Entries(layout.Legend.left(), layout.Legend.right() + 1, layout.Legend.top());
    return layout;
}

int TVprChartPie::PreferredHeight(int width) const
{
    // Only the width and the radius limit the diameter here, as the height is what is being asked
    // for.
    int d = std::max(width - 2 * Margin, 0);
    if (FMaxRadius > 0) d = std::min(d, 2 * FMaxRadius);
    int height = d + 2 * Margin;
    if (FShowLegend && !FItems.empty()) {
        const bool below = width - d - 2 * Margin < LegendMinWidth;
        const int left = below ? Margin : (FPieLeft ? d + 2 * Margin : Margin);
        const int right = below ? width - Margin : (FPieLeft ? width - Margin : width - d - 2 * Margin);
        const auto entries = Entries(left, right, below ? d + 2 * Margin : 0);
        height = std::max(height, entries.back().Text.bottom() + 1 + Margin);
    }
    return height;
}

void TVprChartPie::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const TLayout layout = Layout(size());
    const QPen outline(palette().color(QPalette::ButtonText), 1);
    const QRectF pie(layout.Pie);

    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(pie);
    // Nothing to share out: only the circle.
    if (FTotal != 0) {
        // The angle at which each slice ends, kept so that the dividing lines are drawn after all
        // slices and not covered by them. Seven equal values get 51 degrees each and end at 357.
        std::vector<double> ends;
        double start = 0;
        for (const auto& item : FItems) {
            // Rounded to the nearest degree, halves to even; what does not add
            // up to 360 stays a gap or an overlap at 12 o'clock.
            const double sweep = std::nearbyint(double(item->Value()) / double(FTotal) * 360.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(item->Color());
            painter.drawPie(pie, QtAngle(start), -static_cast<int>(sweep * 16));
            if (item.get() == FHotItem) {
                painter.setPen(QPen(palette().color(QPalette::ButtonText), 3));
                painter.setBrush(Qt::NoBrush);
                painter.drawArc(pie, QtAngle(start), -static_cast<int>(sweep * 16));
            }
            start += sweep;
            ends.push_back(start);
        }
        // A single slice has no neighbour to be divided from.
        if (FItems.size() >= 2) {
            const QPointF centre = pie.center();
            const double radius = pie.width() / 2;
            for (size_t i = 0; i < ends.size(); ++i) {
                // Line i lies between slice i and the next, and the last one wraps round to the
                // first, so a hot slice gets both of its sides thick.
                const bool hot = FItems[i].get() == FHotItem || FItems[(i + 1) % FItems.size()].get() == FHotItem;
                painter.setPen(QPen(palette().color(QPalette::ButtonText), hot ? 3 : 1));
                const double a = ends[i] * M_PI / 180.0;
                // Clockwise from the top with y growing downwards: 90 degrees gives (radius, 0),
                // the 3 o'clock point.
                painter.drawLine(centre, centre + QPointF(radius * std::sin(a), -radius * std::cos(a)));
            }
        }
    }

    if (!FShowLegend) return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TLegendEntry& entry : layout.Entries) {
        painter.setPen(outline);
        painter.setBrush(entry.Item->Color());
        // A one pixel outline extends one pixel beyond the rectangle at the right and bottom; this
        // keeps it inside the swatch.
        painter.drawRect(entry.Swatch.adjusted(0, 0, -1, -1));
        QFont f = font();
        const bool hot = entry.Item == FHotItem;
        f.setUnderline(hot);
        painter.setFont(f);
        painter.setPen(hot ? QColor(Qt::blue) : QColor(Qt::black));
        const QFontMetrics metrics(f);
        // Word-wrapped; a last line that does not fit ends in an ellipsis.
        const QString text = EntryText(*entry.Item);
        const int lines = std::max(entry.Text.height() / std::max(metrics.lineSpacing(), 1), 1);
        if (lines == 1)
            painter.drawText(entry.Text, Qt::AlignLeft | Qt::AlignTop,
                             metrics.elidedText(text, Qt::ElideRight, entry.Text.width()));
        else
            painter.drawText(entry.Text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}

void TVprChartPie::mouseMoveEvent(QMouseEvent* event)
{
    TVprChartItem* hot = nullptr;
    if (FShowLegend) {
        const QPoint p = event->position().toPoint();
        // The text rectangle spans the whole column, so the space behind a short caption counts as
        // well; the gap between swatch and text does not.
        for (const TLegendEntry& entry : Layout(size()).Entries)
            if (entry.Text.contains(p) || entry.Swatch.contains(p)) {
                hot = entry.Item;
                break;
            }
    }
    SetHotItem(hot);
    TVprChart::mouseMoveEvent(event);
}

void TVprChartPie::mouseReleaseEvent(QMouseEvent* event)
{
    // Relies on the last move having set FHotItem; the position of the release itself is not
    // looked at.
    if (event->button() == Qt::LeftButton && FHotItem && OnItemClick) OnItemClick(FHotItem);
    TVprChart::mouseReleaseEvent(event);
}

void TVprChartPie::leaveEvent(QEvent* event)
{
    // Nothing else would clear the mark when the pointer goes straight from an entry out of the
    // widget.
    SetHotItem(nullptr);
    TVprChart::leaveEvent(event);
}

} // namespace Vek
