/*
 * Implements a tool bar that lays out hosted controls, moves those that do not fit into a popup
 * menu and shows a delayed hint for the item under the pointer. An item owns at most one control
 * and reports changes to the bar, which then places everything again: left items run from the
 * grip, right items are packed against the right edge, and left items that reach too far are
 * reparented to the menu. FX carries the outcome of a placement: a position, -1 for none or -2 for
 * overflow. Pointer moves come from the bar itself and, through an event filter, from the hosted
 * controls.
 */
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/PresentationRendering/Qt/Hooks.h"
#include "Frameworks/PresentationRendering/Qt/Popup.h"

#include <QAbstractButton>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace Vek {

namespace {

// Hidden by its owner, as opposed to not shown yet because its window is not.
bool IsExplicitlyHidden(const QWidget* control)
{
    // isHidden alone is also true for a control that was never shown. The attribute is set once
    // the control has been shown or hidden by a call, so only both together mean a deliberate
    // hide.
    return control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Moves a control to another parent and keeps it shown or hidden as it was.
void Reparent(QWidget* control, QWidget* parent)
{
    // Layouts run often; without this test each one would hide and show the controls that stay
    // where they are.
    if (control->parentWidget() == parent) return;
    // Must be read before setParent, which itself hides the control.
    const bool hidden = IsExplicitlyHidden(control);
    control->setParent(parent);
    control->setVisible(!hidden);
}

} // namespace

// ---------------------------------------------------------------- tool item

TVprToolItem::TVprToolItem(TVprToolBar* toolBar, const QPixmap& glyph, const QString& caption, const QString& hint,
                           bool beginsGroup, bool placeLast)
    : QObject(toolBar), FToolBar(toolBar), FCaption(caption), FHint(hint), FBeginsGroup(beginsGroup), FGlyph(glyph)
{
    VFC_ASSERT(toolBar != nullptr);
    // AddItem only files the item in the list; the layout follows from Resize, which ends in
    // ItemChanged.
    FToolBar->AddItem(this, placeLast);
    Resize();
}

TVprToolItem::~TVprToolItem()
{
    // Leaving the list first keeps the layout that RemoveItem triggers from visiting an item that
    // is being destroyed.
    if (FToolBar) FToolBar->RemoveItem(this);
    if (FControl) {
        if (FRegistered) TVprKeyboard::Instance()->Unregister(FControl);
        // Otherwise deleting the control would call ControlDestroyed on an item that is already
        // going.
        disconnect(FControlDestroyed);
        delete FControl.data();
    }
}

void TVprToolItem::SetCaption(const QString& caption)
{
    if (caption == FCaption) return;
    FCaption = caption;
    Resize();
}

void TVprToolItem::SetShowCaption(int mode)
{
    if (mode == FShowCaption) return;
    FShowCaption = mode;
    Resize();
}

// Takes ownership of the control and deletes the one it replaces; nil leaves the item empty. The
// old control is unregistered and disconnected before it is deleted, so that ControlDestroyed does
// not lay out the bar in the middle of the change.
void TVprToolItem::SetControl(QWidget* control)
{
    if (control == FControl) return;
    if (FControl) {
        if (FRegistered) TVprKeyboard::Instance()->Unregister(FControl);
        FRegistered = false;
        disconnect(FControlDestroyed);
        delete FControl.data();
    }
    FControl = control;
    if (control) {
        // Someone else may delete the control first; the signal makes the item forget it.
        FControlDestroyed = connect(control, &QObject::destroyed, this, &TVprToolItem::ControlDestroyed);
        // A button draws the glyph itself. Beside any other control the bar or the overflow menu
        // paints it as a prefix.
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && !FGlyph.isNull())
            button->setIcon(QIcon(FGlyph));
        control->setToolTip(QString());
        FToolBar->HostControl(this, control);
        Register();
    }
    Resize();
}

void TVprToolItem::SetShortCut(const QString& text)
{
    if (text == FShortCut) return;
    // The old shortcut goes before the new text is stored. With an empty text Register returns
    // early, and the control is left without a shortcut.
    if (FControl && FRegistered) TVprKeyboard::Instance()->Unregister(FControl);
    FRegistered = false;
    FShortCut = text;
    Register();
}

// The keyboard hook clicks a button control and focuses any other, wherever
// the focus is, also while the control sits in the overflow menu.
void TVprToolItem::Register()
{
    // Control and shortcut may be set in either order: the first of the two calls stops here and
    // the second registers.
    if (!FControl || FShortCut.isEmpty()) return;
    TVprKeyboard::Instance()->Register(FControl, FShortCut.toStdString());
    FRegistered = true;
}

void TVprToolItem::ControlDestroyed()
{
    // The hook holds the control through a guarded pointer, which is already
    // cleared: a freed control is never clicked.
    FRegistered = false;
    FControl = nullptr;
    // A new layout closes the gap that the control leaves.
    if (FToolBar) FToolBar->ItemChanged();
}

bool TVprToolItem::IsButton() const { return qobject_cast<QAbstractButton*>(FControl.data()) != nullptr; }

// Also true for a control whose window is not shown yet, so layouts before the first show already
// count it.
bool TVprToolItem::HasVisibleControl() const { return FControl && !IsExplicitlyHidden(FControl); }

bool TVprToolItem::HasIconPrefix() const { return FControl && !IsButton() && !FGlyph.isNull(); }

bool TVprToolItem::HasCaptionPrefix() const
{
    return FControl && !IsButton() && FShowCaption != 0 && !FCaption.isEmpty();
}

// An icon takes precedence over a caption. The 8 pixels are a margin of 4 on either side: a glyph
// 16 wide takes 24, and the control starts right after it.
int TVprToolItem::PrefixWidth() const
{
    if (HasIconPrefix()) return FGlyph.width() + 8;
    if (HasCaptionPrefix()) return FToolBar->fontMetrics().horizontalAdvance(FCaption) + 8;
    return 0;
}

int TVprToolItem::FullWidth() const { return (FControl ? FControl->width() : 0) + PrefixWidth(); }

QString TVprToolItem::TipTitle() const
{
    if (FShortCut.isEmpty()) return FCaption;
    return FCaption + QStringLiteral(" (") + FShortCut + QStringLiteral(")");
}

// Gives a button the width its content needs and leaves other controls at their own size. A
// caption 40 pixels wide with a glyph makes 10 + 40 + 16 = 66. During an update this does nothing,
// since EndUpdate calls it again for each item.
void TVprToolItem::Resize()
{
    if (FToolBar->IsUpdating()) return;
    if (auto* button = qobject_cast<QAbstractButton*>(FControl.data())) {
        const QString text = FShowCaption == 0 ? QString() : FCaption;
        button->setText(text);
        int width = 10;
        if (!text.isEmpty()) width += button->fontMetrics().horizontalAdvance(text);
        if (!FGlyph.isNull()) width += 16;
        button->resize(width, button->height());
    }
    FToolBar->ItemChanged();
}

// ---------------------------------------------------------------- overflow menu

TVprOverflowMenu::TVprOverflowMenu(TVprToolBar* toolBar)
    : QFrame(toolBar, Qt::Popup | Qt::FramelessWindowHint), FToolBar(toolBar)
{
    resize(8, 8);
}

// Stacks the controls that the bar has moved here, with a margin of 4 and 4 between them. Two
// controls 24 high land at y = 4 and y = 32, and the menu becomes 60 high. The bar must have
// reparented the controls before this runs, as the parent decides what belongs here.
void TVprOverflowMenu::Relayout()
{
    int y = 4;
    int widest = 0;
    bool first = true;
    for (int i = 0; i < FToolBar->ItemCount(); ++i) {
        TVprToolItem* item = FToolBar->Item(i);
        QWidget* control = item->Control();
        if (!control || control->parentWidget() != this || IsExplicitlyHidden(control)) continue;
        if (!first) y += 4;
        first = false;
        const int prefix = item->PrefixWidth();
        // A prefix already includes its margins, so the control follows it directly; without one
        // the plain margin of 4 applies.
        const int left = prefix > 0 ? prefix : 4;
        // Replaces the overflow mark -2, which means something only during the bar's own layout.
        item->FX = 0;
        control->move(left, y);
        widest = std::max(widest, left + control->width());
        y += control->height();
    }
    resize(widest + 4, y + 4);
}

void TVprOverflowMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintPopupBackground(this, painter);
    painter.setPen(palette().color(QPalette::ToolTipText));
    for (int i = 0; i < FToolBar->ItemCount(); ++i) {
        TVprToolItem* item = FToolBar->Item(i);
        QWidget* control = item->Control();
        // The same test as in Relayout, so prefixes are painted only beside controls that were
        // placed there.
        if (!control || control->parentWidget() != this || IsExplicitlyHidden(control)) continue;
        const QRect box = control->geometry();
        if (item->HasIconPrefix())
            painter.drawPixmap(4, box.center().y() - item->Glyph().height() / 2, item->Glyph());
        else if (item->HasCaptionPrefix())
            painter.drawText(QRect(4, box.top(), box.left() - 4, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             item->Caption());
    }
}

void TVprOverflowMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------- tool bar

TVprToolBar::TVprToolBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(DefaultHeight);
    // Without tracking, moves arrive only while a button is held, and hovering would never bring
    // up a hint.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FItems.reserve(16);
    FOverflowMenu = new TVprOverflowMenu(this);
    FTip = new TVprPopupHint(this);
    FTip->SetHideCheckInterval(TipHideCheck);
    FTip->CanHide = [this] { return TipMayHide(); };
    // However the hint goes away, the bar must forget its item, or TrackPointer would take the
    // hint for that item as still pending.
    FTip->OnHide = [this] { FHintItem = nullptr; };
    FHintTimer.setSingleShot(true);
    FHintTimer.setInterval(TipDelay);
    connect(&FHintTimer, &QTimer::timeout, this, &TVprToolBar::ShowTip);
}

// Deletes the items while the list and the hint still exist, because each item calls RemoveItem
// from its destructor. That call also shortens FItems, which is what ends the loop. The hint's
// callbacks are cleared first so that hiding it does not call back into a bar that is going.
TVprToolBar::~TVprToolBar()
{
    FHintTimer.stop();
    FTip->CanHide = nullptr;
    FTip->OnHide = nullptr;
    // No layout while going: moving controls between windows that are being
    // torn down would touch freed focus chains.
    FUpdateCount = 1;
    FInLayout = true;
    // Items free their controls; they go before the bar's own parts.
    while (!FItems.empty()) delete FItems.back();
}

// FLeftCount splits FItems: indices below it are left items, the rest right ones. Add the left
// items before those placed last, since a left item moves the split to the end of the list: left,
// last, left gives 3, and all three count as left.
void TVprToolBar::AddItem(TVprToolItem* item, bool placeLast)
{
    FItems.push_back(item);
    if (!placeLast) FLeftCount = static_cast<int>(FItems.size());
}

void TVprToolBar::RemoveItem(TVprToolItem* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end()) return;
    const auto index = static_cast<int>(it - FItems.begin());
    FItems.erase(it);
    // Removing a left item shifts the split down by one; removing a right one leaves it alone.
    if (index < FLeftCount) --FLeftCount;
    // The bar keeps bare pointers to the hot, pressed and hinted items, so each must be cleared
    // before the item is freed.
    if (FHotItem == item) FHotItem = nullptr;
    if (FPressedItem == item) FPressedItem = nullptr;
    if (FHintItem == item) {
        FHintItem = nullptr;
        HideTip();
    }
    ItemChanged();
}

void TVprToolBar::HostControl(TVprToolItem*, QWidget* control)
{
    // Read before setParent hides the control, as in Reparent.
    const bool hidden = IsExplicitlyHidden(control);
    control->setParent(this);
    control->setVisible(!hidden);
    control->setMouseTracking(true);
    // Moves over a control go to that control and not to the bar, so the bar listens in through a
    // filter. Only descendants that exist now are covered; ones created later are not watched.
    control->installEventFilter(this);
    for (QWidget* child : control->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

void TVprToolBar::ItemChanged()
{
    // Changes during an update are dropped here, and EndUpdate makes up for them.
    if (FUpdateCount > 0) return;
    Relayout();
    update();
}

void TVprToolBar::EndUpdate()
{
    // Updates nest, and only the outermost end does the work. A call without a matching begin is
    // ignored.
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    for (TVprToolItem* item : FItems) item->Resize();
    // Needed when the list is empty, for instance after the update removed the last item: then no
    // Resize has run a layout.
    Relayout();
    update();
}

bool TVprToolBar::HasVisibleItems() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const TVprToolItem* i) { return i->HasVisibleControl(); });
}

bool TVprToolBar::IsOnBar(const TVprToolItem* item) const
{
    return item->Control() && item->Control()->parentWidget() == this;
}

// Computes FX for the items without moving any control, and returns whether a left item must
// overflow. With overflow set, the right items shift left to leave room for the button. Right
// items themselves never go to the menu.
bool TVprToolBar::PlaceItems(bool overflow)
{
    for (TVprToolItem* item : FItems) item->FX = -1;
    const int count = static_cast<int>(FItems.size());

    // Left items one after the other, from the grip on.
    TVprToolItem* previous = nullptr;
    for (int i = 0; i < FLeftCount; ++i) {
        TVprToolItem* item = FItems[static_cast<std::size_t>(i)];
        if (!item->HasVisibleControl()) continue;
        if (!previous) item->FX = GripWidth;
        else
            item->FX = previous->FX + previous->FullWidth() + (item->BeginsGroup() ? GroupGap : ItemGap);
        previous = item;
    }

    // Right items packed against the right edge, without gaps.
    int end = width() - 4 - (overflow ? OverflowButtonWidth : 0);
    int firstRightX = -1;
    for (int i = count - 1; i >= FLeftCount; --i) {
        TVprToolItem* item = FItems[static_cast<std::size_t>(i)];
        if (!item->HasVisibleControl()) continue;
        item->FX = end - item->FullWidth();
        end = item->FX;
        firstRightX = item->FX;
    }

    // Without right items the room for the button is kept free in either pass, so the limit is the
    // same in both.
    const int limit = firstRightX >= 0 ? firstRightX - 4 : width() - OverflowButtonWidth;
    bool overflowed = false;
    // Marking needs a loop of its own: the first one derives each position from the FX of the item
    // before, which a -2 would spoil.
    for (int i = 0; i < FLeftCount; ++i) {
        TVprToolItem* item = FItems[static_cast<std::size_t>(i)];
        if (!item->HasVisibleControl()) continue;
        if (item->FX + item->FullWidth() >= limit) {
            item->FX = -2; // marks an item that goes to the overflow menu
            overflowed = true;
        }
    }
    return overflowed;
}

void TVprToolBar::Relayout()
{
    // Reparenting, showing and moving controls can send events that lead back here; a nested
    // layout would change FX while the loop below still reads it.
    if (FInLayout) return;
    FInLayout = true;
    // Once something overflows the right items make room for the overflow
    // button, which may push further items off the bar.
    FOverflow = PlaceItems(false);
    // The result can be ignored: the second pass only lowers the limit or keeps it, so what
    // overflowed before still does.
    if (FOverflow) PlaceItems(true);

    for (TVprToolItem* item : FItems) {
        QWidget* control = item->Control();
        if (!control) continue;
        if (item->FX == -2) {
            Reparent(control, FOverflowMenu);
            continue;
        }
        Reparent(control, this);
        // -1 is left for an item whose control is hidden; it stays a child of the bar but is not
        // moved.
        if (item->FX < 0) continue;
        // FX is where the prefix starts, so the control sits to the right of it, centred in
        // height: 22 high in a bar of 30 gives 15 - 11 = 4.
        control->move(item->FX + item->PrefixWidth(), height() / 2 - control->height() / 2);
    }
    // Only now have the controls changed parents, which the menu goes by. An open menu is hidden
    // once nothing overflows.
    FOverflowMenu->Relayout();
    if (!FOverflow) FOverflowMenu->hide();
    FInLayout = false;
}

QSize TVprToolBar::sizeHint() const
{
    // Asks for the width at which all visible items fit, with the room for the overflow button
    // already included.
    int width = GripWidth + OverflowButtonWidth + 4;
    for (const TVprToolItem* item : FItems)
        if (item->HasVisibleControl()) width += item->FullWidth() + (item->BeginsGroup() ? GroupGap : ItemGap);
    return {width, height()};
}

QRect TVprToolBar::OverflowButtonRect() const
{
    return {width() - OverflowButtonWidth, 0, OverflowButtonWidth, height()};
}

void TVprToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolBar option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    option.toolBarArea = Qt::TopToolBarArea;
    option.rect = rect();
    painter.fillRect(rect(), palette().color(QPalette::Window));
    option.rect = QRect(GripWidth, 0, width() - GripWidth - (FOverflow ? OverflowButtonWidth : 0), height());
    style()->drawControl(QStyle::CE_ToolBar, &option, &painter, this);

    QStyleOption grip;
    grip.initFrom(this);
    grip.state |= QStyle::State_Horizontal;
    grip.rect = QRect(0, 2, GripWidth, height() - 4);
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &grip, &painter, this);

    if (FOverflow) {
        const QRect button = OverflowButtonRect();
        if (FOverflowHot) {
            QStyleOption hot;
            hot.initFrom(this);
            hot.rect = button;
            hot.state |= QStyle::State_MouseOver | QStyle::State_Raised | QStyle::State_AutoRaise;
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &hot, &painter, this);
        }
        const QIcon more = style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, this);
        more.paint(&painter, button.adjusted(1, 4, -1, -4));
    }

    bool first = true;
    for (TVprToolItem* item : FItems) {
        // Items in the overflow menu are skipped, as the menu paints their prefixes itself.
        if (!IsOnBar(item) || !item->HasVisibleControl() || item->FX < 0) continue;
        const QRect box = item->Control()->geometry();
        if (item->HasIconPrefix()) {
            painter.drawPixmap(item->FX + 4, height() / 2 - item->Glyph().height() / 2, item->Glyph());
        } else if (item->HasCaptionPrefix()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(QRect(item->FX + 4, 0, box.left() - item->FX - 4, height()),
                             Qt::AlignVCenter | Qt::AlignLeft, item->Caption());
        }
        // The first painted item gets no separator, even if it begins a group. For others the line
        // is centred 5 pixels left of the item: FX = 100 puts its middle near 95.
        if (item->BeginsGroup() && !first) {
            QStyleOption separator;
            separator.initFrom(this);
            separator.state |= QStyle::State_Horizontal;
            separator.rect = QRect(item->FX - 5 - SeparatorWidth / 2, 3, SeparatorWidth, height() - 6);
            style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &separator, &painter, this);
        }
        first = false;
    }
}

void TVprToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TVprToolBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        // Button widths come from the font's text measurements, so they have to be computed again.
        for (TVprToolItem* item : FItems) item->Resize();
        update();
    }
}

// Finds the item under a point in bar coordinates and starts, moves or hides the hint to match.
// Both the bar's own moves and those filtered from hosted controls end up here.
void TVprToolBar::TrackPointer(const QPoint& position)
{
    const bool overflowHot = FOverflow && position.x() >= width() - OverflowButtonWidth;
    if (overflowHot != FOverflowHot) {
        FOverflowHot = overflowHot;
        update(OverflowButtonRect());
    }

    // The first item whose control ends right of the pointer wins, so the gap
    // and prefix before a control count for that control's item.
    TVprToolItem* hot = nullptr;
    int leftBound = 0;
    bool firstScanned = true;
    for (int i = 0; i < static_cast<int>(FItems.size()); ++i) {
        TVprToolItem* item = FItems[static_cast<std::size_t>(i)];
        if (!IsOnBar(item) || !item->HasVisibleControl() || item->FX < 0) continue;
        // When the first right item is shown, the bound restarts at it, so the blank stretch
        // between left and right items belongs to none of them.
        if (firstScanned || i == FLeftCount) leftBound = item->FX;
        else ++leftBound;
        firstScanned = false;
        const QRect box = item->Control()->geometry();
        if (position.x() <= box.right() && position.y() >= box.top() && position.y() <= box.bottom() &&
            position.x() >= leftBound) {
            hot = item;
            break;
        }
    }

    if (!hot) {
        FHotItem = nullptr;
        HideTip();
        return;
    }
    if (hot == FHotItem) return;
    FHotItem = hot;
    // After a press the hint stays away from that item until the pointer has been on another one,
    // which clears FPressedItem below.
    if (hot == FHintItem || hot == FPressedItem) return;
    FHintItem = hot;
    FPressedItem = nullptr;
    // A hint that is already open moves to the new item at once; otherwise the delay starts anew
    // with each item.
    if (FTip->IsShown()) ShowTip();
    else FHintTimer.start();
}

void TVprToolBar::ShowTip()
{
    FHintTimer.stop();
    if (!FHintItem) return;
    // Below the bar, level with the item. The maximum keeps a negative mark in FX from shifting
    // the hint off the bar.
    const QPoint at = mapToGlobal(QPoint(std::max(0, FHintItem->X()), height()));
    FTip->ShowAt(at, FHintItem->TipTitle(), FHintItem->Hint());
}

void TVprToolBar::HideTip()
{
    FHintTimer.stop();
    FHintItem = nullptr;
    FTip->HideTip();
}

// Asks for the real cursor position, since the pointer may be over a hosted control, which still
// counts as being on the bar.
bool TVprToolBar::TipMayHide() const { return !rect().contains(mapFromGlobal(QCursor::pos())); }

void TVprToolBar::ShowOverflowMenu()
{
    if (!FOverflow) return;
    // The width must be current before the menu is aligned by its right edge: with the bar ending
    // at x = 1000, a menu 120 wide opens at 880.
    FOverflowMenu->Relayout();
    const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
    FOverflowMenu->move(bottomRight.x() - FOverflowMenu->width(), bottomRight.y());
    FOverflowMenu->show();
}

void TVprToolBar::mouseMoveEvent(QMouseEvent* event)
{
    TrackPointer(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TVprToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (FOverflow && OverflowButtonRect().contains(event->position().toPoint())) ShowOverflowMenu();
    QWidget::mouseReleaseEvent(event);
}

void TVprToolBar::enterEvent(QEnterEvent* event)
{
    // Forgetting the hot item makes the first move after entering count as new, even over the same
    // item.
    FHotItem = nullptr;
    QWidget::enterEvent(event);
}

void TVprToolBar::leaveEvent(QEvent* event)
{
    if (FOverflowHot) {
        FOverflowHot = false;
        update(OverflowButtonRect());
    }
    // Moving onto a hosted control also leaves the bar itself.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        FHotItem = nullptr;
        HideTip();
    }
    QWidget::leaveEvent(event);
}

// Watches the hosted controls and their descendants without taking anything from them: the base
// class call at the end lets the events go on to the control.
bool TVprToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseMove) {
            // The overflow menu is a window of its own, so moves over controls in it are left out;
            // mapped to the bar they would hit unrelated items.
            if (widget->window() == window()) TrackPointer(mapFromGlobal(mouse->globalPosition().toPoint()));
        } else {
            for (TVprToolItem* item : FItems) {
                QWidget* control = item->Control();
                // The press may land on an inner child, such as the edit field of a combo box, so
                // ancestors are checked as well.
                if (control && (control == widget || control->isAncestorOf(widget))) {
                    // With no hot item the next move is looked at afresh, and FPressedItem then
                    // keeps the hint from returning at once.
                    FHotItem = nullptr;
                    FPressedItem = item;
                    HideTip();
                    break;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Vek
