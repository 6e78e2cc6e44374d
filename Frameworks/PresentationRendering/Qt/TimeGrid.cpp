/*
 * Draws rows of time bars across one day and lets the user select a span of time and rows with the
 * mouse. Times are fractions of a day, so 0.5 is noon. A change to an interval passes through its
 * line to the grid, which then checks the selected bar, adjusts the scroll bar and repaints,
 * unless an update is open. A drag runs from press through moves to release: the press fixes one
 * corner, moves set the other, and the release rounds and orders both. A press and release without
 * movement selects the bar under the pointer instead.
 */
#include "Frameworks/PresentationRendering/Qt/TimeGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Vek {

void TVprInterval::SetStart(double start)
{
    if (start == FStart) return;
    FStart = start;
    if (OnChange) OnChange();
}

void TVprInterval::SetFinish(double finish)
{
    if (finish == FFinish) return;
    FFinish = finish;
    if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------

TVprInterval* TVprTimeLine::AddInterval(double start, double finish, const void* model)
{
    // Each interval has its own allocation, so the returned pointer stays valid while the list
    // grows, until the interval is removed.
    FIntervals.push_back(std::make_unique<TVprInterval>(start, finish, model));
    TVprInterval* interval = FIntervals.back().get();
    // The callback holds this line's address, so the line must stay where it is in memory; the
    // grid keeps its lines behind unique_ptr for that.
    interval->OnChange = [this] { Changed(); };
    Changed();
    return interval;
}

// A pointer that is not in this line is ignored without a notification. A found interval is
// destroyed here, before listeners hear of the change.
void TVprTimeLine::RemoveInterval(TVprInterval* interval)
{
    auto it = std::find_if(FIntervals.begin(), FIntervals.end(), [&](const auto& i) { return i.get() == interval; });
    if (it == FIntervals.end()) return;
    FIntervals.erase(it);
    Changed();
}

// Removes all intervals of the model but notifies once, and not at all when none matched.
void TVprTimeLine::RemoveModel(const void* model)
{
    const size_t before = FIntervals.size();
    std::erase_if(FIntervals, [&](const auto& i) { return i->Model() == model; });
    if (FIntervals.size() != before) Changed();
}

// Where intervals overlap, the one added first wins.
TVprInterval* TVprTimeLine::IntervalAt(double t) const
{
    for (const auto& interval : FIntervals)
        if (interval->Contains(t)) return interval.get();
    return nullptr;
}

void TVprTimeLine::Changed()
{
    if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------

namespace {

// The zone is in pixels from the top or bottom edge, the delays are in milliseconds.
constexpr int EdgeZone = 20;
constexpr int FirstScrollDelay = 500;
constexpr int NextScrollDelay = 200;

// Every rounding of the grid goes to the nearest integer, halves to even.
double RoundEven(double v)
{
    // nearbyint follows the current floating-point rounding mode, whose default sends 2.5 to 2 and
    // 3.5 to 4.
    return std::nearbyint(v);
}

} // namespace

TVprTimeGrid::TVprTimeGrid(QWidget* parent)
    : QWidget(parent), FScrollBar(new QScrollBar(Qt::Vertical, this)), FAutoScrollTimer(new QTimer(this))
{
    setFocusPolicy(Qt::ClickFocus);
    FScrollBar->hide();
    // Dragging the scroll bar and automatic scrolling both reach the first visible row through
    // this signal.
    QObject::connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        FFirstVisible = value;
        update();
    });
    QObject::connect(FAutoScrollTimer, &QTimer::timeout, this, [this] { AutoScroll(); });
}

TVprTimeGrid::~TVprTimeGrid() = default;

TVprTimeLine* TVprTimeGrid::AddLine(const QString& caption)
{
    FLines.push_back(std::make_unique<TVprTimeLine>(caption));
    TVprTimeLine* line = FLines.back().get();
    line->OnChange = [this] { Changed(); };
    Changed();
    return line;
}

void TVprTimeGrid::Clear()
{
    // Clearing the lines destroys the selected interval too, so the pointer is dropped first.
    FSelectedInterval = nullptr;
    FLines.clear();
    Changed();
}

// Updates nest: only the end of the outermost one refreshes the grid, and a surplus call does
// nothing.
void TVprTimeGrid::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TVprTimeGrid::Changed()
{
    if (FUpdateCount > 0) return;
    // A bar that went away is no longer the selected one.
    if (FSelectedInterval) {
        // Only addresses are compared, because the selected interval may already have been
        // destroyed and must not be read.
        bool found = false;
        for (const auto& line : FLines)
            for (size_t i = 0; i < line->Count() && !found; ++i) found = line->Interval(i) == FSelectedInterval;
        if (!found) FSelectedInterval = nullptr;
    }
    UpdateScrollBar();
    update();
}

// Line and time are ordered separately, as a drag may go up and to the right. Corners (3, 0.5) and
// (1, 0.75) give the start (1, 0.5) and the end (3, 0.75).
TVprTimeCorner TVprTimeGrid::GetSelectionStart() const
{
    return {std::min(FStart.Line, FEnd.Line), std::min(FStart.Time, FEnd.Time)};
}

TVprTimeCorner TVprTimeGrid::GetSelectionEnd() const
{
    return {std::max(FStart.Line, FEnd.Line), std::max(FStart.Time, FEnd.Time)};
}

void TVprTimeGrid::SetSelectionStart(int line, double time)
{
    const TVprTimeCorner corner{line, time};
    if (corner == FStart) return;
    // Painting rounds the corners to the current step; the fine step keeps a time set by code from
    // being drawn at a whole hour.
    FStep = VprStepMinute;
    FStart = corner;
    if (FActive) update();
}

void TVprTimeGrid::SetSelectionEnd(int line, double time)
{
    const TVprTimeCorner corner{line, time};
    if (corner == FEnd) return;
    FStep = VprStepMinute;
    FEnd = corner;
    if (FActive) update();
}

void TVprTimeGrid::SetSelectionActive(bool active)
{
    if (active == FActive) return;
    FActive = active;
    update();
    SelectionChanged();
}

void TVprTimeGrid::SelectionChanged()
{
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TVprTimeGrid::SetStep(double step)
{
    if (step == FStep) return;
    FStep = step;
    update();
}

// Moves both corners to the nearest multiple of the step. With a step of 1/24, a time of 0.40 is
// 9.6 steps and becomes 10/24.
void TVprTimeGrid::SnapCorners()
{
    FStart.Time = FStep * RoundEven(FStart.Time / FStep);
    FEnd.Time = FStep * RoundEven(FEnd.Time / FStep);
}

bool TVprTimeGrid::ScrollBarShown() const
{
    // isHidden tells whether the bar itself was hidden, so the answer also holds before the grid
    // is shown on screen.
    return !FScrollBar->isHidden();
}

int TVprTimeGrid::AutoScrollInterval() const
{
    return FAutoScrollTimer->isActive() ? FAutoScrollTimer->interval() : 0;
}

int TVprTimeGrid::GridWidth() const
{
    return width() - (ScrollBarShown() ? FScrollBar->width() : 0);
}

// Time 0 falls on the first pixel after the labels and time 1 on the last pixel of the grid.
int TVprTimeGrid::TimeToX(double t) const
{
    return LabelWidth + static_cast<int>(RoundEven(t * (GridWidth() - LabelWidth - 1)));
}

// The header takes row 0, hence the - 1. The result is kept within the existing lines, but with no
// lines it is still 0, so callers must check LineCount first.
int TVprTimeGrid::LineAt(int y) const
{
    return std::max(std::min(std::max(y, HeaderHeight) / RowHeight + FFirstVisible - 1, LineCount() - 1), 0);
}

// Anything left of the time area gives 0 and anything past its right end gives 1. With 240 pixels
// of time area, the pixel at LabelWidth + 119 gives 120 / 240 = 0.5. The divisor 2 avoids dividing
// by zero or a negative width in a very narrow grid.
double TVprTimeGrid::TimeAt(int x) const
{
    const int w = GridWidth();
    const double divisor = w - LabelWidth - 1 > 0 ? w - LabelWidth : 2;
    return std::min(1.0, (std::max(x, LabelWidth - 1) - (LabelWidth - 1)) / divisor);
}

// Each box starts on the last pixel row of the one above, so neighbours share a border. Lines
// scrolled out above get boxes higher up, which the selection frame relies on.
QRect TVprTimeGrid::RowBox(int line) const
{
    const int row = line - FFirstVisible + 1;
    return QRect(QPoint(LabelWidth, RowHeight * row - 1), QPoint(GridWidth() - 1, RowHeight * row + RowHeight - 1));
}

void TVprTimeGrid::UpdateScrollBar()
{
    if (LineCount() == 0) {
        FScrollBar->hide();
        FFirstVisible = 0;
        return;
    }
    const int visibleRows = height() / RowHeight;
    // One row goes to the header. With 6 rows of height and 12 lines, the page is 5 and the last
    // scroll position 7.
    const int page = std::max(visibleRows - 1, 0);
    if (page < LineCount()) {
        FScrollBar->setGeometry(width() - FScrollBar->sizeHint().width(), 0, FScrollBar->sizeHint().width(), height());
        // A page of 0 counts as 1, so even a very low grid can scroll only as far as its last
        // line.
        FScrollBar->setRange(0, std::max(LineCount() - std::max(page, 1), 0));
        FScrollBar->setPageStep(std::max(page, 1));
        FScrollBar->setSingleStep(1);
        FScrollBar->setValue(FFirstVisible);
        // The bar limits the value to its range, so reading it back corrects a first row that is
        // now too far down.
        FFirstVisible = FScrollBar->value();
        FScrollBar->show();
    } else {
        FScrollBar->hide();
        FFirstVisible = 0;
    }
}

void TVprTimeGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateScrollBar();
}

// ---------------------------------------------------------------------------

void TVprTimeGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = GridWidth();
    const QColor border = palette().color(QPalette::Mid);
    painter.fillRect(rect(), palette().color(QPalette::Button));

    auto header = [&](const QRect& box, const QString& text) {
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = box;
        option.text = text;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        painter.save();
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        painter.restore();
    };

    const int lastLine = LineCount() - 1;
    for (int line = FFirstVisible; line <= lastLine; ++line) {
        const QRect box = RowBox(line);
        if (box.top() >= height()) break;
        painter.fillRect(box, palette().color(QPalette::Base));
        painter.setPen(border);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        for (int hour = 0; hour < 24; ++hour) {
            const int x = TimeToX(hour / 24.0);
            painter.drawLine(x, box.top(), x, box.bottom());
        }
        // The clip keeps bars inside their row and off the label column; it is lifted again before
        // the label cell is drawn.
        painter.save();
        painter.setClipRect(box);
        const QColor bar = palette().color(QPalette::Highlight);
        const TVprTimeLine& l = *FLines[static_cast<size_t>(line)];
        for (size_t i = 0; i < l.Count(); ++i) {
            const TVprInterval& interval = *l.Interval(i);
            if (interval.Empty()) continue;
            const QRect r(QPoint(TimeToX(interval.Start()), box.top() + 2),
                          QPoint(TimeToX(interval.Finish()), box.bottom() - 2));
            painter.fillRect(r, bar.lighter(130));
            painter.setPen(bar);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        painter.restore();
        header(QRect(0, box.top(), LabelWidth, box.height()), l.Caption());
    }

    header(QRect(QPoint(0, 0), QPoint(TimeToX(1), HeaderHeight - 1)), QString());
    painter.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics metrics(font());
    for (int hour = 0; hour < 24; ++hour) {
        const int x = TimeToX(hour / 24.0);
        // Every third hour gets a number and a longer tick, and the number is left out where it
        // would not fit whole.
        const bool labelled = hour % 3 == 0;
        painter.drawLine(x, HeaderHeight - (labelled ? 5 : 2), x, HeaderHeight - 1);
        if (!labelled) continue;
        const QString text = QString::number(hour);
        const int textWidth = metrics.horizontalAdvance(text);
        const int left = x - textWidth / 2;
        if (left >= 0 && left + textWidth <= w)
            painter.drawText(QRect(left, 0, textWidth, HeaderHeight - 5), Qt::AlignCenter, text);
    }

    if (FActive && LineCount() > 0) {
        // Rounds for drawing only; the stored corners stay as they are.
        const int x1 = TimeToX(FStep * RoundEven(FStart.Time / FStep));
        const int x2 = TimeToX(FStep * RoundEven(FEnd.Time / FStep));
        const QRect top = RowBox(std::min(FStart.Line, FEnd.Line));
        const QRect bottom = RowBox(std::max(FStart.Line, FEnd.Line));
        // During a drag the corners may lie in either order, so the box is built from the smaller
        // and larger of each.
        const QRect box(QPoint(std::min(x1, x2), top.top()), QPoint(std::max(x1, x2), bottom.bottom()));
        // Each channel to 60 %, blended with black.
        painter.fillRect(box, QColor(0, 0, 0, 102));
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by one pixel so that the two-pixel pen stays within the shaded box.
        painter.drawRect(QRectF(box).adjusted(1, 1, -1, -1));
    }
}

// ---------------------------------------------------------------------------

void TVprTimeGrid::mousePressEvent(QMouseEvent* event)
{
    if (FReadOnly || event->button() != Qt::LeftButton || LineCount() == 0) return;
    setFocus(Qt::MouseFocusReason);
    FDragging = true;
    FShift = event->modifiers().testFlag(Qt::ShiftModifier);
    SetStep(FShift ? VprStepMinute : VprStepHour);
    // The press point decides later whether this was a click and whether the pointer has moved
    // sideways.
    FDownPoint = FPointer = event->position().toPoint();
    FStart = {LineAt(FDownPoint.y()), TimeAt(FDownPoint.x())};
    SetSelectionActive(false);
    FSelectedInterval = nullptr;
    // Holds until the first move to another point; the release then treats the gesture as a click
    // or a drag.
    FClick = true;
}

bool TVprTimeGrid::NearBottomWithMoreBelow(int y) const
{
    return y > height() - EdgeZone && FScrollBar->value() < FScrollBar->maximum();
}

void TVprTimeGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (FReadOnly || !FDragging) return;
    const QPoint p = event->position().toPoint();
    FPointer = p;
    // Returning to the press point does not make it a click again.
    if (p != FDownPoint) FClick = false;
    FShift = event->modifiers().testFlag(Qt::ShiftModifier);
    SetStep(FShift ? VprStepMinute : VprStepHour);
    if (ScrollBarShown() && (NearBottomWithMoreBelow(p.y()) || p.y() < EdgeZone)) {
        // A running timer is left alone; restarting it on each move would put the first scroll off
        // for as long as the pointer moves.
        if (!FAutoScrollTimer->isActive()) FAutoScrollTimer->start(FirstScrollDelay);
    } else {
        FAutoScrollTimer->stop();
    }
    // A purely vertical drag covers no time, so no selection is shown until the pointer leaves the
    // pressed column.
    const bool sideways = p.x() != FDownPoint.x();
    if (sideways) {
        FEnd = {LineAt(p.y()), TimeAt(p.x())};
        // The start is rounded in place as well, so it stays on its hour if Shift is pressed later
        // in the drag.
        SnapCorners();
        FActive = true;
        SelectionChanged();
        update();
    } else if (FActive) {
        FActive = false;
        update();
    }
}

void TVprTimeGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (FReadOnly || !FDragging || event->button() != Qt::LeftButton) return;
    FAutoScrollTimer->stop();
    FDragging = false;
    if (FClick) {
        const QPoint p = event->position().toPoint();
        const int line = LineAt(p.y());
        // LineAt and TimeAt limit points outside the rows to the nearest valid place, so labels
        // and header are excluded here, or a click on them could select a bar.
        TVprInterval* bar = p.x() >= LabelWidth && p.y() >= HeaderHeight ? Line(line)->IntervalAt(TimeAt(p.x())) : nullptr;
        FSelectedInterval = bar;
        if (bar) {
            FStart = {line, bar->Start()};
            FEnd = {line, bar->Finish()};
            FActive = true;
            // Keeps a bar with odd minutes from being drawn rounded to whole hours.
            FStep = VprStepMinute;
        } else {
            FStart = FEnd = {};
            FActive = false;
        }
        update();
        SelectionChanged();
        return;
    }
    if (FActive) {
        SnapCorners();
        if (FEnd.Line < FStart.Line) std::swap(FStart.Line, FEnd.Line);
        if (FStart.Time > FEnd.Time) std::swap(FStart.Time, FEnd.Time);
        // Both times may round to the same step, leaving nothing selected: at an hour step, 0.40
        // and 0.42 both become 10/24.
        FActive = FStart.Time != FEnd.Time;
        SelectionChanged();
        update();
    }
}

// Works from the last known pointer position, since a pointer resting in the edge zone sends no
// moves. After the longer first wait it repeats at the shorter delay, and it stops once the
// pointer has left the zone or the end of the range is reached.
void TVprTimeGrid::AutoScroll()
{
    bool scrolled = false;
    if (NearBottomWithMoreBelow(FPointer.y())) {
        FScrollBar->setValue(FScrollBar->value() + 1);
        scrolled = true;
    } else if (FPointer.y() < EdgeZone && FScrollBar->value() > 0) {
        FScrollBar->setValue(FScrollBar->value() - 1);
        scrolled = true;
    }
    if (scrolled)
        FAutoScrollTimer->start(NextScrollDelay);
    else
        FAutoScrollTimer->stop();
}

} // namespace Vek
