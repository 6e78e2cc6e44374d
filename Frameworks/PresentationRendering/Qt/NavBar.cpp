/*
 * Builds a side bar of groups in one of two forms: a scrolling column of groups with headers that
 * open and close, or a pane that shows one active group with a button for each group below.
 * FGroups holds the groups in display order, and the setters of bar and group alike store their
 * state and then call Relayout, which derives the widgets from it. A group passes presses and
 * releases on its header to the bar, which decides between toggling and reordering. The setters
 * are silent; the On... callbacks for expanding, collapsing, activating and reordering are called
 * from the user's actions, after the new state has been applied.
 */
#include "Frameworks/PresentationRendering/Qt/NavBar.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Vek {

namespace {

// Replaces two roles and keeps the rest of the base palette. The Window colour shows only on
// widgets that fill their own background, hence setAutoFillBackground at the callers.
QPalette HeaderPalette(const QPalette& base)
{
    QPalette pal = base;
    pal.setColor(QPalette::Window, QColor(226, 233, 242));
    pal.setColor(QPalette::WindowText, QColor(34, 52, 78));
    return pal;
}

} // namespace

// ---------------------------------------------------------------------------
// TVprBarGroupControl

TVprBarGroupControl::TVprBarGroupControl(QWidget* parent)
    : QWidget(parent)
{
}

// One layout pass can resize the control several times. FPosted folds these into a single queued
// call, which runs once control is back in the event loop; Qt drops it if the control is destroyed
// first.
void TVprBarGroupControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FPosted) return;
    FPosted = true;
    QMetaObject::invokeMethod(this, [this] { WidthSettled(); }, Qt::QueuedConnection);
}

void TVprBarGroupControl::WidthSettled()
{
    // Cleared before the callback, so that a resize caused by the handler can post a new check. A
    // width that went 200, 180, 200 before this ran counts as unchanged, as does a change of
    // height alone, so a handler that sets the content height does not loop. Without a handler
    // FLastWidth is left as it was.
    FPosted = false;
    if (!OnWidthChanged || width() == FLastWidth) return;
    FLastWidth = width();
    OnWidthChanged();
}

// ---------------------------------------------------------------------------
// TVprNavBarGroup

TVprNavBarGroup::TVprNavBarGroup(TVprNavBar* bar)
    : QWidget(nullptr), FBar(bar)
{
    // The child widgets are created without a parent; the layouts adopt them in addWidget. The
    // group itself gets its parent the same way, when the bar's Relayout puts it into the stack.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FHeader = new QWidget;
    FHeader->setAutoFillBackground(true);
    FHeader->setPalette(HeaderPalette(palette()));
    FHeader->setFixedHeight(28);
    FHeader->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(FHeader);
    row->setContentsMargins(6, 0, 4, 0);
    row->setSpacing(6);
    FIconLabel = new QLabel;
    FIconLabel->setFixedSize(16, 16);
    row->addWidget(FIconLabel);
    FCaptionLabel = new QLabel;
    QFont bold = FCaptionLabel->font();
    bold.setBold(true);
    FCaptionLabel->setFont(bold);
    row->addWidget(FCaptionLabel, 1);
    FExpandButton = new QToolButton;
    FExpandButton->setAutoRaise(true);
    FExpandButton->setArrowType(Qt::UpArrow);
    FExpandButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(FExpandButton);
    column->addWidget(FHeader);
    FControl = new TVprBarGroupControl;
    column->addWidget(FControl, 1);
    // Presses on the icon and caption labels are not handled there and travel up to the header,
    // where this filter sees them. The expand button takes its own clicks, so one click does not
    // toggle twice.
    FHeader->installEventFilter(this);
    QObject::connect(FExpandButton, &QToolButton::clicked, this, [this] {
        if (!FExpandable) return;
        SetExpanded(!FExpanded);
        if (OnExpandedChanged) OnExpandedChanged(FExpanded);
    });
    // Only the header is brought up to date: the group is not in the bar's list until AddGroup
    // puts it there.
    UpdateHeader();
}

TVprNavBarGroup::~TVprNavBarGroup() = default;

void TVprNavBarGroup::SetCaption(const QString& caption)
{
    FCaption = caption;
    FCaptionLabel->setText(caption);
    // The navigation pane repeats the caption in its own header and on the group's button, which
    // Relayout refreshes.
    FBar->Relayout();
}

void TVprNavBarGroup::SetIcon(const QIcon& icon)
{
    FIcon = icon;
    FIconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    FBar->Relayout();
}

void TVprNavBarGroup::SetHidden(bool hidden)
{
    // Kept apart from the widget's visibility, because the navigation pane also hides groups that
    // are merely not active.
    FHidden = hidden;
    FBar->Relayout();
}

void TVprNavBarGroup::SetExpandable(bool expandable)
{
    FExpandable = expandable;
    // A group that can no longer be toggled must be open, or its content could not be reached.
    // SetExpanded keeps the same rule by turning false into true for such a group.
    if (!expandable) FExpanded = true;
    UpdateHeader();
    FBar->Relayout();
}

void TVprNavBarGroup::SetExpanded(bool expanded)
{
    if (!FExpandable) expanded = true;
    FExpanded = expanded;
    UpdateHeader();
    FBar->Relayout();
}

void TVprNavBarGroup::SetContentHeight(int height)
{
    // Any negative height is stored as -1; 0 is a real height and stays 0.
    FContentHeight = height < 0 ? -1 : height;
    FBar->Relayout();
}

void TVprNavBarGroup::UpdateHeader()
{
    FExpandButton->setVisible(FExpandable);
    FExpandButton->setArrowType(FExpanded ? Qt::UpArrow : Qt::DownArrow);
}

// Consumes left presses and releases on the header. The release carries a global position because
// Qt delivers it to the widget that was pressed, even when the pointer is over another group's
// header by then. The second press of a double click arrives as a different event type and passes
// through, so its release finds no pressed group and a double click toggles once.
bool TVprNavBarGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FHeader) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FBar->HeaderPressed(this);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FBar->HeaderReleased(this, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TVprNavBar

TVprNavBar::TVprNavBar(TView view, QWidget* parent)
    : QWidget(parent), FView(view)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FStack = new QWidget;
    FStackLayout = new QVBoxLayout(FStack);
    FStackLayout->setContentsMargins(view == ExplorerBar ? 6 : 0, view == ExplorerBar ? 6 : 0, view == ExplorerBar ? 6 : 0,
                                     view == ExplorerBar ? 6 : 0);
    FStackLayout->setSpacing(view == ExplorerBar ? 6 : 0);
    // Each form creates only its own widgets: FScroll belongs to the explorer bar, while the pane
    // header, its caption, the collapse button and FButtons belong to the other form. Code using
    // them has to check FView first.
    if (view == ExplorerBar) {
        FScroll = new QScrollArea;
        // Lets the stack grow to the viewport's height, which gives a stretched group or the
        // trailing stretch room to fill.
        FScroll->setWidgetResizable(true);
        FScroll->setFrameShape(QFrame::NoFrame);
        FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FScroll->setWidget(FStack);
        FScroll->verticalScrollBar()->setSingleStep(LineStep);
        QPalette pal = FScroll->palette();
        pal.setColor(QPalette::Window, QColor(238, 242, 247));
        FScroll->setPalette(pal);
        FStack->setAutoFillBackground(true);
        FStack->setPalette(pal);
        column->addWidget(FScroll);
    } else {
        FPaneHeader = new QWidget;
        FPaneHeader->setAutoFillBackground(true);
        FPaneHeader->setPalette(HeaderPalette(palette()));
        FPaneHeader->setFixedHeight(30);
        auto* row = new QHBoxLayout(FPaneHeader);
        row->setContentsMargins(8, 0, 2, 0);
        FPaneCaption = new QLabel;
        QFont f = FPaneCaption->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.1);
        FPaneCaption->setFont(f);
        row->addWidget(FPaneCaption, 1);
        FCollapseButton = new QToolButton;
        FCollapseButton->setAutoRaise(true);
        FCollapseButton->setFocusPolicy(Qt::NoFocus);
        // Stays hidden until Relayout shows it for a collapsible bar.
        FCollapseButton->setVisible(false);
        row->addWidget(FCollapseButton);
        QObject::connect(FCollapseButton, &QToolButton::clicked, this, [this] {
            SetCollapsed(!FCollapsed);
            if (OnCollapsedChanged) OnCollapsedChanged(FCollapsed);
        });
        column->addWidget(FPaneHeader);
        column->addWidget(FStack, 1);
        FButtons = new QWidget;
        FButtonsLayout = new QVBoxLayout(FButtons);
        FButtonsLayout->setContentsMargins(0, 1, 0, 0);
        FButtonsLayout->setSpacing(1);
        column->addWidget(FButtons);
    }
}

TVprNavBar::~TVprNavBar()
{
    // Deleting a group emits destroyed, which calls Forget. With FGroups emptied first, Forget
    // finds nothing and returns, so no Relayout runs on a bar being torn down and the loop's list
    // is not changed under it.
    auto groups = std::move(FGroups);
    FGroups.clear();
    for (auto* g : groups) delete g;
}

TVprNavBarGroup* TVprNavBar::AddGroup()
{
    auto* g = new TVprNavBarGroup(this);
    FGroups.push_back(g);
    // A group freed by its owner leaves the bar.
    QObject::connect(g, &QObject::destroyed, this, [this, g] { Forget(g); });
    // The pane's own header shows the active caption, so the group's header is hidden. The first
    // group added becomes active without a callback.
    if (FView == NavigationPane) {
        g->FHeader->hide();
        if (!FActive) FActive = g;
    }
    Relayout();
    return g;
}

// Runs from QObject's destructor, when the group part of the object is already gone: the pointer
// may be compared but not dereferenced. A group already taken out of the list by RemoveGroup or
// the bar's destructor ends at the early return.
void TVprNavBar::Forget(TVprNavBarGroup* group)
{
    auto it = std::find(FGroups.begin(), FGroups.end(), group);
    if (it == FGroups.end()) return;
    FGroups.erase(it);
    if (FActive == group) FActive = FGroups.empty() ? nullptr : FGroups.front();
    if (FPressed == group) FPressed = nullptr;
    Relayout();
}

void TVprNavBar::RemoveGroup(TVprNavBarGroup* group)
{
    auto it = std::find(FGroups.begin(), FGroups.end(), group);
    VFC_ASSERT(it != FGroups.end());
    // Taken out of the list before the delete, so that Forget returns early and the single
    // Relayout below never meets a half-destroyed group. The group must belong to this bar and is
    // gone afterwards.
    FGroups.erase(it);
    if (FActive == group) FActive = FGroups.empty() ? nullptr : FGroups.front();
    if (FPressed == group) FPressed = nullptr;
    delete group;
    Relayout();
}

int TVprNavBar::IndexOf(const TVprNavBarGroup* group) const
{
    for (size_t i = 0; i < FGroups.size(); ++i)
        if (FGroups[i] == group) return static_cast<int>(i);
    return -1;
}

void TVprNavBar::SetGroupIndex(TVprNavBarGroup* group, int index)
{
    const int from = IndexOf(group);
    VFC_ASSERT(from >= 0);
    // The index is the final position, clamped to the list: with A B C, moving A to 9 means 2, and
    // erasing then inserting gives B C A. The group being in the list makes the count at least 1,
    // which clamp needs for a valid range.
    index = std::clamp(index, 0, GroupCount() - 1);
    if (from == index) return;
    FGroups.erase(FGroups.begin() + from);
    FGroups.insert(FGroups.begin() + index, group);
    Relayout();
}

void TVprNavBar::SetActiveGroup(TVprNavBarGroup* group)
{
    // A group of another bar is ignored. Null is accepted and leaves the pane with no group and an
    // empty caption.
    if (group && IndexOf(group) < 0) return;
    FActive = group;
    Relayout();
}

void TVprNavBar::SetShowGroupCaptions(bool show)
{
    FShowCaptions = show;
    Relayout();
}

void TVprNavBar::SetCollapsible(bool collapsible)
{
    FCollapsible = collapsible;
    // Without the collapse button the user could not open the bar again, so it is opened here.
    if (!collapsible) FCollapsed = false;
    Relayout();
}

void TVprNavBar::SetCollapsed(bool collapsed)
{
    FCollapsed = FCollapsible && collapsed;
    Relayout();
}

// The path for clicks on group buttons: SetActiveGroup itself tells nobody, so the callback is
// made here, once the new group is already shown.
void TVprNavBar::ActivateByUser(TVprNavBarGroup* group)
{
    if (group == FActive) return;
    SetActiveGroup(group);
    if (OnActiveGroupChanged) OnActiveGroupChanged(group);
}

// Finds a group by its header only; a point over a group's content gives null.
TVprNavBarGroup* TVprNavBar::GroupAtGlobal(const QPoint& globalPos) const
{
    for (auto* g : FGroups)
        if (!g->isHidden() && g->FHeader->isVisible() &&
            g->FHeader->rect().contains(g->FHeader->mapFromGlobal(globalPos)))
            return g;
    return nullptr;
}

void TVprNavBar::HeaderPressed(TVprNavBarGroup* group)
{
    FPressed = group;
}

void TVprNavBar::HeaderReleased(TVprNavBarGroup* group, const QPoint& globalPos)
{
    // Cleared before any callback can run, so each press is used up by one release. With groups A
    // B C D, pressing A and releasing on C gives B C A D, while pressing D and releasing on B
    // gives A D B C. A release on the group's own header toggles it, and one away from every
    // header does nothing.
    TVprNavBarGroup* pressed = FPressed;
    FPressed = nullptr;
    if (pressed != group) return;
    TVprNavBarGroup* target = GroupAtGlobal(globalPos);
    if (target && target != group && FView == ExplorerBar) {
        // Dropped on another header: the group takes that header's place.
        SetGroupIndex(group, IndexOf(target));
        if (OnGroupsReordered) OnGroupsReordered();
        return;
    }
    if (target == group && group->FExpandable) {
        group->SetExpanded(!group->FExpanded);
        if (group->OnExpandedChanged) group->OnExpandedChanged(group->FExpanded);
    }
}

// Can be repeated at any time: deleting a layout item does not delete its widget, so the groups
// survive and are added again in the order of FGroups.
void TVprNavBar::Relayout()
{
    // Rebuild the column in the groups' sequence.
    while (QLayoutItem* li = FStackLayout->takeAt(0)) delete li;
    // Becomes true when a visible, expanded group takes the leftover height. If none does, a
    // stretch at the end keeps the groups at the top.
    bool restSpace = false;
    for (auto* g : FGroups) {
        FStackLayout->addWidget(g, g->UsesRestSpace() && FView == ExplorerBar ? 1 : 0);
        if (FView == ExplorerBar) {
            g->setVisible(!g->FHidden);
            g->FControl->setVisible(g->FExpanded);
            if (g->UsesRestSpace()) {
                // Lifts the limits that setFixedHeight left behind if the group had a fixed height
                // earlier, since that call sets both minimum and maximum.
                g->FControl->setMinimumHeight(0);
                g->FControl->setMaximumHeight(QWIDGETSIZE_MAX);
                restSpace = restSpace || (!g->FHidden && g->FExpanded);
            } else {
                g->FControl->setFixedHeight(std::max(0, g->FContentHeight));
            }
        } else {
            g->setVisible(!g->FHidden && g == FActive && !FCollapsed);
        }
    }
    if (FView == ExplorerBar) {
        if (!restSpace) FStackLayout->addStretch(1);
        // The widgets used below do not exist in an explorer bar.
        return;
    }
    // Navigation pane: caption, collapse button and the group buttons.
    FPaneCaption->setText(FActive ? FActive->FCaption : QString());
    FPaneCaption->setVisible(!FCollapsed);
    FCollapseButton->setVisible(FCollapsible);
    FCollapseButton->setArrowType(FCollapsed ? Qt::RightArrow : Qt::LeftArrow);
    FStack->setVisible(!FCollapsed);
    // A button may be the one whose click is being handled.
    for (auto& b : FGroupButtons)
        if (b) {
            // deleteLater keeps the old button alive until the event loop runs again, so it is
            // hidden at once to keep it from showing beside its replacement.
            b->hide();
            b->deleteLater();
        }
    FGroupButtons.clear();
    while (QLayoutItem* li = FButtonsLayout->takeAt(0)) delete li;
    FButtons->setVisible(FShowCaptions);
    if (FShowCaptions)
        for (auto* g : FGroups) {
            if (g->FHidden) continue;
            auto* b = new QToolButton;
            b->setCheckable(true);
            b->setChecked(g == FActive);
            b->setAutoRaise(true);
            b->setIcon(g->FIcon);
            b->setIconSize(QSize(24, 24));
            // A collapsed bar shows icons only; the caption remains available as the tool tip.
            b->setText(FCollapsed ? QString() : g->FCaption);
            b->setToolTip(g->FCaption);
            b->setToolButtonStyle(FCollapsed ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            b->setMinimumHeight(30);
            QObject::connect(b, &QToolButton::clicked, this, [this, g] {
                // The lambda keeps a bare pointer, so membership is checked by address before the
                // group is used. Activating runs Relayout, which replaces the very button that was
                // clicked.
                if (IndexOf(g) >= 0) ActivateByUser(g);
            });
            FButtonsLayout->addWidget(b);
            FGroupButtons.emplace_back(b);
        }
    if (FCollapsed) {
        setMaximumWidth(CollapsedWidth);
        // The group stack is hidden now, so the stretch takes the free height and keeps the
        // buttons together at the top.
        FButtonsLayout->addStretch(1);
    } else {
        // Undoes the cap set while the bar was collapsed.
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace Vek
