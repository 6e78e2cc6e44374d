#include "Frameworks/PresentationRendering/Qt/Splitter.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/TreeView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QVariant>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Vek {

// ---------------------------------------------------------------------------
// TVprSplitPanel

TVprSplitPanel::TVprSplitPanel(QWidget* parent)
    : QWidget(parent)
{
}

TVprSplitPanel::~TVprSplitPanel() = default;

void TVprSplitPanel::SetFixed(QWidget* control, TVprSplitSide side)
{
    FFixed = control;
    FSide = side;
    if (control && control->parentWidget() != this) control->setParent(this);
    Relayout();
}

void TVprSplitPanel::SetFill(QWidget* control)
{
    FFill = control;
    if (control && control->parentWidget() != this) control->setParent(this);
    Relayout();
}

void TVprSplitPanel::SetBar(TVprSplitter* bar)
{
    FBar = bar;
    if (bar) bar->ParentResized();
    Relayout();
}

void TVprSplitPanel::SetFixedSize(int size)
{
    FFixedSize = std::max(0, size);
    Relayout();
}

int TVprSplitPanel::Extent() const
{
    return Horizontal() ? width() : height();
}

void TVprSplitPanel::Relayout()
{
    const QRect all = rect();
    const bool fixedShown = FFixed && !FFixed->isHidden();
    const bool barShown = fixedShown && FBar && !FBar->isHidden();
    const int extent = Extent();
    const int barSize = barShown ? (Horizontal() ? FBar->width() : FBar->height()) : 0;
    int size = fixedShown ? std::clamp(FFixedSize, 0, std::max(0, extent - barSize)) : 0;
    // A part that cannot grow or shrink that far (a collapsed pane) keeps its own limits.
    if (fixedShown) {
        const int least = Horizontal() ? FFixed->minimumWidth() : FFixed->minimumHeight();
        const int most = Horizontal() ? FFixed->maximumWidth() : FFixed->maximumHeight();
        size = std::clamp(size, std::min(least, most), most);
    }
    QRect fixed;
    QRect bar;
    QRect fill;
    switch (FSide) {
    case TVprSplitSide::Left:
        fixed = QRect(all.left(), all.top(), size, all.height());
        bar = QRect(all.left() + size, all.top(), barSize, all.height());
        fill = QRect(all.left() + size + barSize, all.top(), std::max(0, all.width() - size - barSize), all.height());
        break;
    case TVprSplitSide::Right:
        fixed = QRect(all.right() + 1 - size, all.top(), size, all.height());
        bar = QRect(all.right() + 1 - size - barSize, all.top(), barSize, all.height());
        fill = QRect(all.left(), all.top(), std::max(0, all.width() - size - barSize), all.height());
        break;
    case TVprSplitSide::Top:
        fixed = QRect(all.left(), all.top(), all.width(), size);
        bar = QRect(all.left(), all.top() + size, all.width(), barSize);
        fill = QRect(all.left(), all.top() + size + barSize, all.width(), std::max(0, all.height() - size - barSize));
        break;
    case TVprSplitSide::Bottom:
        fixed = QRect(all.left(), all.bottom() + 1 - size, all.width(), size);
        bar = QRect(all.left(), all.bottom() + 1 - size - barSize, all.width(), barSize);
        fill = QRect(all.left(), all.top(), all.width(), std::max(0, all.height() - size - barSize));
        break;
    }
    if (fixedShown) FFixed->setGeometry(fixed);
    if (barShown) {
        FBar->setGeometry(bar);
        FBar->raise();
    }
    if (FFill) FFill->setGeometry(fill);
}

void TVprSplitPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FBar && FBar->Enabled()) FBar->ParentResized();
    Relayout();
}

void VprContentWidthChanged(QWidget* content)
{
    const auto refit = [](TVprSplitPanel* panel) {
        if (panel->property("VprResizePosted").toBool()) return;
        panel->setProperty("VprResizePosted", true);
        QMetaObject::invokeMethod(
            panel,
            [panel] {
                panel->setProperty("VprResizePosted", false);
                if (panel->Bar()) panel->Bar()->ParentResized();
            },
            Qt::QueuedConnection);
    };
    for (QWidget* w = content->parentWidget(); w; w = w->parentWidget()) {
        auto* panel = dynamic_cast<TVprSplitPanel*>(w);
        if (!panel) continue;
        QWidget* fixed = panel->Fixed();
        QWidget* fill = panel->Fill();
        // A list in the fixed part asks for its room; a table in the other
        // part may take the room a list beside it does not need, in this
        // panel or one further out (a log in a page beside the accounts).
        if (fixed && (fixed == content || fixed->isAncestorOf(content))) {
            if (panel->Bar()) refit(panel);
            return;
        }
        if (fill && fill->isAncestorOf(content) && panel->Horizontal() && panel->Bar()) refit(panel);
    }
}

// ---------------------------------------------------------------------------
// TVprSplitter

TVprSplitter::TVprSplitter(TVprSplitPanel* panel)
    : QWidget(panel), FPanel(panel)
{
    resize(4, 4);
    setAttribute(Qt::WA_Hover);
    SetEnabled(true);
}

TVprSplitter::~TVprSplitter() = default;

void TVprSplitter::SetEnabled(bool enabled)
{
    if (!enabled && FEnabled) {
        FSavedCursor = cursor();
        setCursor(Qt::ArrowCursor);
    } else if (enabled) {
        setCursor(FPanel->Horizontal() ? Qt::SplitHCursor : Qt::SplitVCursor);
    }
    FEnabled = enabled;
    if (!enabled) FDragging = false;
}

bool TVprSplitter::ShareIsFixedSide() const
{
    switch (FPanel->Side()) {
    case TVprSplitSide::Left:
    case TVprSplitSide::Top:
        return FPosition <= 0;
    default:
        return FPosition > 0;
    }
}

int TVprSplitter::ComputedSize(int extent) const
{
    const double share = std::fabs(FPosition);
    double size = share;
    if (FProportional) size = ShareIsFixedSide() ? extent * share : extent * (1.0 - share);
    const double clipped = std::clamp(std::trunc(size), -2147483647.0, 2147483647.0);
    return std::max(FMinSize, static_cast<int>(clipped));
}

namespace {

// What a table needs to show its captions and its first records' values
// whole (the texts of an event log), side by side.
int WholeValuesWidth(const TVprGridView& grid)
{
    const TVprGridDataModel* model = grid.DataModel();
    if (!model) return 0;
    const QFontMetrics metrics(grid.font());
    const QHeaderView* header = grid.horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    const int records = std::min(model->RecordCount(), 64);
    int width = 0;
    for (int c = 0; c < model->ColumnCount(); ++c) {
        const TVprGridColumn& column = model->Column(c);
        if (!column.Visible || grid.isColumnHidden(c)) continue;
        int w = 2 * margin + 8 + (column.HideCaption ? 0 : header->fontMetrics().horizontalAdvance(column.Caption)) +
                (column.SortingIndex >= 0 ? mark : 0);
        for (int r = 0; r < records; ++r)
            w = std::max(w, metrics.horizontalAdvance(TVprGridDataModel::DisplayText(model->Value(r, c))) + 16);
        width += w;
    }
    return width;
}

} // namespace

void TVprSplitter::ParentResized()
{
    if (!FEnabled) return;
    const int extent = FPanel->Extent();
    int size = ComputedSize(extent);
    // A list beside a form whose share would cut its headers gets the width
    // they need, while the other part keeps at least 45 % of the panel; a
    // share the user dragged is the user's.
    if (!FDragged && FPanel->Horizontal() && FPanel->Fixed()) {
        int wanted = 0;
        auto want = [&wanted](QWidget* widget) {
            if (auto* grid = dynamic_cast<TVprGridView*>(widget)) {
                wanted = std::max(wanted, grid->ContentWidth());
            } else if (auto* tree = dynamic_cast<TVprTreeWidget*>(widget); tree && tree->topLevelItemCount() > 0) {
                const int scrollBar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
                wanted = std::max(wanted, tree->CaptionWidth() +
                                              2 * tree->frameWidth() + scrollBar + 4);
            }
        };
        want(FPanel->Fixed());
        for (auto* widget : FPanel->Fixed()->findChildren<QWidget*>()) want(widget);
        if (wanted > size) size = std::max(size, std::min(wanted, extent * 55 / 100));
        // A table beside the list that would cut its own columns (an event
        // log of ten columns on a narrow screen) takes the room the list does
        // not need; the list keeps its columns' width and a quarter of the
        // panel.
        if (FPanel->Fill() && wanted > 0 && wanted < size) {
            int needed = 0;
            for (auto* widget : FPanel->Fill()->findChildren<QWidget*>())
                if (auto* grid = dynamic_cast<TVprGridView*>(widget); grid && grid->isVisibleTo(FPanel))
                    needed = std::max({needed, grid->ContentWidth(), WholeValuesWidth(*grid)});
            if (needed > extent - size - width()) size = std::min(size, std::max(wanted, extent / 4));
        }
    }
    FPanel->SetFixedSize(size);
}

int TVprSplitter::SizeAt(const QPoint& panelPos) const
{
    const int extent = FPanel->Extent();
    const int bar = FPanel->Horizontal() ? width() : height();
    int size = 0;
    switch (FPanel->Side()) {
    case TVprSplitSide::Left: size = panelPos.x(); break;
    case TVprSplitSide::Right: size = extent - panelPos.x(); break;
    case TVprSplitSide::Top: size = panelPos.y(); break;
    case TVprSplitSide::Bottom: size = extent - panelPos.y(); break;
    }
    return std::clamp(size, FMinSize, std::max(FMinSize, extent - bar));
}

void TVprSplitter::Moved()
{
    const int extent = FPanel->Extent();
    if (extent <= 0) return;
    // The new place is always kept as a share of the panel, also for a bar that
    // started without one: a later refresh reads Position as a proportion, and a
    // pixel count there would be taken for a share of hundreds of panels.
    double share = static_cast<double>(FPanel->FixedSize()) / extent;
    if (FPanel->Side() == TVprSplitSide::Left || FPanel->Side() == TVprSplitSide::Top) share = -share;
    FPosition = share;
    FProportional = true;
    FDragged = true;
    if (OnMoved) OnMoved();
}

void TVprSplitter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor base = palette().color(QPalette::Window);
    p.fillRect(rect(), underMouse() && FEnabled ? base.darker(112) : base.darker(104));
}

void TVprSplitter::mousePressEvent(QMouseEvent* event)
{
    if (!FEnabled || event->button() != Qt::LeftButton) return;
    FDragging = true;
}

void TVprSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging) return;
    FPanel->SetFixedSize(SizeAt(mapTo(FPanel, event->position().toPoint())));
}

void TVprSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FDragging || event->button() != Qt::LeftButton) return;
    FDragging = false;
    FPanel->SetFixedSize(SizeAt(mapTo(FPanel, event->position().toPoint())));
    Moved();
}

} // namespace Vek
