/*
 * Runs a tab control whose tab bar measures and paints the tabs, and which asks its owner through
 * callbacks to close a page instead of closing it. The bar reads colour, highlight, side and width
 * from the control, so the setters store a value and refresh the bar. Tab state is keyed by sheet
 * pointer, not by index, and goes with the sheet. With peeking on, mouse moves over the bar start
 * a timer that shows the hovered page; a click then keeps it, or leaving brings the former page
 * back.
 */
#include "Frameworks/PresentationRendering/Qt/PageControl.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QToolButton>

#include <algorithm>

namespace Vek {

namespace {

// A stored 0x00BBGGRR colour.
QColor ColorFromBgr(int32_t bgr)
{
    // Red sits in the lowest byte and the top byte is dropped: 0x00FF8000 gives red 0, green 128
    // and blue 255.
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

const QColor HighlightedTabColor(245, 176, 65);

} // namespace

// ---------------------------------------------------------------------------
// TVprPageTabBar

TVprPageTabBar::TVprPageTabBar(TVprPageControl* control)
    : QTabBar(control), FControl(control)
{
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    // Without tracking, moves arrive only while a button is held, and the hover shade and peeking
    // depend on them.
    setMouseTracking(true);
    setIconSize(QSize(24, 24));
}

// Width and height are not swapped for tabs at the sides, which keeps their text horizontal. The
// height is the largest of three needs: a 24 pixel icon asks for 28 and so outweighs the minimum
// of 21.
QSize TVprPageTabBar::tabSizeHint(int index) const
{
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics bfm(bold);
    const bool hasIcon = !tabIcon(index).isNull();
    const int height = std::max({TVprPageControl::TabHeight, fm.height() + 8, hasIcon ? iconSize().height() + 4 : 0});
    int width = FControl->TabWidth();
    if (width <= 0) {
        // Side tabs are measured in bold because paintEvent draws the current one in bold;
        // measuring all of them so keeps the width independent of the selection. A 40 pixel text
        // without an icon gives 12 + 40 + 12 = 64.
        const int text = (FControl->SideTabs() ? bfm : fm).horizontalAdvance(tabText(index));
        width = (hasIcon ? 32 : 12) + text + 12;
    }
    return QSize(width, height);
}

void TVprPageTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const int current = currentIndex();
    // Hover is worked out at paint time and not stored, so mouseMoveEvent and leaveEvent must call
    // update to refresh the shade.
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) continue;
        const QRect r = tabRect(i);
        const bool active = i == current && FControl->MarkActivePage;
        const bool highlighted = FControl->TabHighlighted(i);
        const bool hot = underMouse() && r.contains(mouse);
        const bool enabled = isTabEnabled(i);
        QColor body = active ? pal.color(QPalette::Base) : pal.color(QPalette::Window).darker(hot ? 103 : 108);
        p.fillRect(r.adjusted(0, 0, -1, -1), body);
        // Own colour (or the highlight) over the tab body, one pixel in from the edges.
        const int32_t color = FControl->TabColor(i);
        // The highlight wins over the tab's own colour, so a blinking coloured tab alternates
        // between the two. Being translucent, the fill lets the active or hover shade show
        // through.
        if (highlighted || color != TVprPageControl::NoColor) {
            QColor c = highlighted ? HighlightedTabColor : ColorFromBgr(color);
            c.setAlpha(160);
            p.fillRect(r.adjusted(1, 1, -2, -2), c);
        }
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (active) {
            // The edge towards the pages stays open and carries an accent line.
            QRect accent;
            switch (FControl->PagesPosition()) {
            case 1: accent = QRect(r.left(), r.bottom() - 2, r.width() - 1, 3); break;
            case 2: accent = QRect(r.left(), r.top(), 3, r.height() - 1); break;
            case 3: accent = QRect(r.right() - 3, r.top(), 3, r.height() - 1); break;
            default: accent = QRect(r.left(), r.top(), r.width() - 1, 3); break;
            }
            p.fillRect(accent, pal.color(QPalette::Highlight));
        }
        const QIcon icon = tabIcon(i);
        if (!icon.isNull()) {
            const QSize s = iconSize();
            icon.paint(&p, QRect(r.left() + 4, r.top() + (r.height() - s.height()) / 2, s.width(), s.height()),
                       Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        }
        QFont f = font();
        if (i == current && FControl->SideTabs()) f.setBold(true);
        p.setFont(f);
        p.setPen(enabled ? pal.color(QPalette::WindowText) : pal.color(QPalette::Disabled, QPalette::WindowText));
        const int left = icon.isNull() ? 6 : 32;
        const QRect text = r.adjusted(left, 0, -6, 0);
        p.drawText(text, Qt::AlignVCenter | (icon.isNull() ? Qt::AlignHCenter : Qt::AlignLeft),
                   QFontMetrics(f).elidedText(tabText(i), Qt::ElideRight, text.width()));
    }
}

void TVprPageTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click is consumed here even beside the tabs, where tabAt gives -1 and no request is
    // made.
    if (event->button() == Qt::MiddleButton && FControl->MiddleClickCloses) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0 && FControl->OnCloseRequest) FControl->OnCloseRequest(index);
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

void TVprPageTabBar::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);
    FControl->HoverTab(tabAt(event->position().toPoint()));
    update();
}

void TVprPageTabBar::leaveEvent(QEvent* event)
{
    QTabBar::leaveEvent(event);
    FControl->HoverTab(-1);
    update();
}

// ---------------------------------------------------------------------------
// TVprPageControl

TVprPageControl::TVprPageControl(QWidget* parent)
    : QTabWidget(parent), FTabBar(new TVprPageTabBar(this)), FCloseButton(new QToolButton(this))
{
    setTabBar(FTabBar);
    setDocumentMode(true);
    FCloseButton->setText(QStringLiteral("✕"));
    FCloseButton->setAutoRaise(true);
    FCloseButton->setToolTip(QStringLiteral("Закрыть"));
    FCloseButton->hide();
    connect(FCloseButton, &QToolButton::clicked, this, [this] {
        if (currentIndex() >= 0 && OnCloseRequest) OnCloseRequest(currentIndex());
    });
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // PeekTimerFired and LeaveCheck set FPeeking around their own page switches; CommitPeek
        // makes the report once a page is kept.
        if (FPeeking) return;
        if (OnActiveChanged) OnActiveChanged(index);
    });
    FHoverTimer.setSingleShot(true);
    connect(&FHoverTimer, &QTimer::timeout, this, [this] { PeekTimerFired(); });
}

TVprPageControl::~TVprPageControl()
{
    if (FAutoActivate) qApp->removeEventFilter(this);
    // The sheets die after this object's members, in the widget's own
    // destructor: their farewells must not reach the states already gone.
    for (const auto& state : FStates)
        if (state.first) disconnect(state.first, &QObject::destroyed, this, nullptr);
}

void TVprPageControl::SetAutoActivate(bool enabled)
{
    if (FAutoActivate == enabled) return;
    FAutoActivate = enabled;
    // Presses anywhere in the program's windows decide whether a peeked page stays.
    if (enabled) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

void TVprPageControl::SetPagesPosition(uint8_t position)
{
    // Stored as given, since measuring and painting read it; a value of 4 or more puts the tabs at
    // the top and does not count as a side position.
    FPosition = position;
    static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                        QTabWidget::East};
    setTabPosition(positions[position < 4 ? position : 0]);
    FTabBar->updateGeometry();
    FTabBar->update();
}

// Finds or creates the entry of the sheet at the index. The destroyed handler is connected only on
// creation, so an entry has one, and it uses the pointer purely as a key. Callers check the range
// first, since widget() gives null outside it and an entry under null would result.
TVprPageControl::TTabState& TVprPageControl::State(int index)
{
    QWidget* sheet = widget(index);
    auto [it, inserted] = FStates.try_emplace(sheet);
    if (inserted && sheet)
        connect(sheet, &QObject::destroyed, this, [this, sheet] { FStates.erase(sheet); });
    return it->second;
}

const TVprPageControl::TTabState* TVprPageControl::FindState(int index) const
{
    auto it = FStates.find(widget(index));
    return it == FStates.end() ? nullptr : &it->second;
}

void TVprPageControl::SetTabColor(int index, int32_t color)
{
    if (index < 0 || index >= count()) return;
    State(index).Color = color;
    FTabBar->update();
}

int32_t TVprPageControl::TabColor(int index) const
{
    const auto* s = FindState(index);
    return s ? s->Color : TVprPageControl::NoColor;
}

void TVprPageControl::SetTabHighlighted(int index, bool highlighted)
{
    if (index < 0 || index >= count()) return;
    State(index).Highlighted = highlighted;
    FTabBar->update();
}

bool TVprPageControl::TabHighlighted(int index) const
{
    const auto* s = FindState(index);
    return s && s->Highlighted;
}

void TVprPageControl::SetTabBlinking(int index, bool blinking)
{
    if (index < 0 || index >= count()) return;
    auto& s = State(index);
    if (blinking) {
        if (s.BlinkTimer) return;
        QWidget* sheet = widget(index);
        // The sheet owns the timer, so it dies with the sheet and the QPointer in the state turns
        // null.
        auto* timer = new QTimer(sheet);
        timer->setInterval(BlinkInterval);
        connect(timer, &QTimer::timeout, this, [this, sheet] {
            // Looked up on each tick because tabs may have moved; -1 means the sheet is no longer
            // in the control.
            const int i = indexOf(sheet);
            if (i < 0) return;
            auto& st = State(i);
            st.Highlighted = !st.Highlighted;
            FTabBar->update();
        });
        s.BlinkTimer = timer;
        timer->start();
    } else {
        delete s.BlinkTimer.data();
        s.BlinkTimer = nullptr;
        s.Highlighted = false;
        FTabBar->update();
    }
}

bool TVprPageControl::TabBlinking(int index) const
{
    const auto* s = FindState(index);
    return s && s->BlinkTimer;
}

void TVprPageControl::SetTabWidth(int width)
{
    if (FTabWidth == width) return;
    FTabWidth = width;
    // The bar caches its tab sizes; changing a text refreshes them.
    for (int i = 0; i < count(); ++i) FTabBar->setTabText(i, FTabBar->tabText(i));
    FTabBar->updateGeometry();
    FTabBar->update();
}

// Only computes, without applying; the result has the form SetTabWidth takes, with 0 for
// automatic. A widest side caption of 90 pixels in bold gives 122, and a control without tabs
// counts as captionless.
int TVprPageControl::ComputeTabWidth() const
{
    bool captions = false;
    int widest = 0;
    QFont bold = FTabBar->font();
    bold.setBold(SideTabs());
    const QFontMetrics fm(bold);
    for (int i = 0; i < count(); ++i) {
        const QString text = tabText(i);
        if (text.isEmpty()) continue;
        captions = true;
        widest = std::max(widest, fm.horizontalAdvance(text));
    }
    if (!captions) return CaptionlessTabWidth;
    return SideTabs() ? widest + 32 : 0;
}

void TVprPageControl::SetCloseButtonVisible(bool visible)
{
    if (visible) setCornerWidget(FCloseButton, Qt::TopRightCorner);
    FCloseButton->setVisible(visible);
}

// A change of tab drops the pending timer, so only a tab the mouse stays on gets shown. Further
// moves within the same tab return early and let the timer run on.
void TVprPageControl::HoverTab(int index)
{
    if (!FAutoActivate) return;
    if (index == FHoverTab) return;
    FHoverTab = index;
    FHoverTimer.stop();
    if (index < 0) {
        LeaveCheck();
        return;
    }
    // Nothing new to show: the tab is already peeked at, or it is the active one and no peek is
    // under way.
    if (index == FPeekTab || (index == currentIndex() && FPeekTab < 0)) return;
    FHoverTimer.start(FPeekTab < 0 ? 1000 : 200);
}

void TVprPageControl::PeekTimerFired()
{
    if (FHoverTab < 0 || FHoverTab >= count() || !isTabVisible(FHoverTab)) return;
    // Remembered only at the first peek: going from tab 0 to a peek at 2 and then at 3 keeps 0 as
    // the tab to return to.
    if (FPeekTab < 0) FRestoreTab = currentIndex();
    FPeekTab = FHoverTab;
    FPeeking = true;
    setCurrentIndex(FPeekTab);
    FPeeking = false;
}

// Ends the peek unless the cursor is over the shown page, so the mouse can move from the tabs into
// it. Runs when the bar is left and when the page gets a Leave event.
void TVprPageControl::LeaveCheck()
{
    if (FPeekTab < 0) return;
    // The page area, widened three pixels upwards to bridge the gap to the tabs.
    QRect area = currentWidget() ? QRect(currentWidget()->mapToGlobal(QPoint(0, 0)), currentWidget()->size()) : QRect();
    area.adjust(0, -3, 0, 0);
    if (area.contains(QCursor::pos())) return;
    // Cleared before the switch, so a Leave event delivered during it finds no peek in eventFilter
    // and does not come back here.
    FPeekTab = -1;
    FHoverTab = -1;
    FPeeking = true;
    if (FRestoreTab >= 0 && FRestoreTab < count()) setCurrentIndex(FRestoreTab);
    FPeeking = false;
    FRestoreTab = -1;
}

// The peeked page is already current, so no currentChanged will follow and the activation is
// reported here. The peek is cleared first, so the callbacks see PeekTab as -1.
void TVprPageControl::CommitPeek()
{
    if (FPeekTab < 0) return;
    FPeekTab = -1;
    FRestoreTab = -1;
    if (OnActiveChanged) OnActiveChanged(currentIndex());
    if (OnPeekCommitted) OnPeekCommitted();
}

bool TVprPageControl::eventFilter(QObject* watched, QEvent* event)
{
    // One press can pass through an application filter several times, for the window and then for
    // the widget; the first commit clears FPeekTab, so the later passes do nothing.
    if (FAutoActivate && FPeekTab >= 0) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton || me->button() == Qt::RightButton) {
                const QPoint global = me->globalPosition().toPoint();
                const bool overTabs = FTabBar->rect().contains(FTabBar->mapFromGlobal(global));
                QRect area = currentWidget() ? QRect(currentWidget()->mapToGlobal(QPoint(0, 0)), currentWidget()->size()) : QRect();
                area.adjust(0, -3, 0, 0);
                if (overTabs || area.contains(global)) CommitPeek();
            }
        } else if (type == QEvent::Leave && watched == currentWidget()) {
            LeaveCheck();
        }
    }
    // Presses are passed on, so the click that keeps the page also reaches the widget it was aimed
    // at.
    return QTabWidget::eventFilter(watched, event);
}

} // namespace Vek
