/*
 * Shows two kinds of pop-up window: a menu of stacked flat buttons and a screen tip with a title
 * and wrapped text, both painted on the same background. The menu is laid out again each time it
 * opens, placed against an owner rectangle and fitted to the screen; it reports a choice and its
 * closing by signals. The tip measures its boxes when shown and paints from them later, while a
 * repeating timer asks whether it may hide.
 */
#include "Frameworks/PresentationRendering/Qt/Popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace Vek {

void PaintPopupBackground(QWidget* widget, QPainter& painter)
{
    // The tool-tip colours of the style stand for the screen-tip look.
    painter.fillRect(widget->rect(), widget->palette().color(QPalette::ToolTipBase));
    painter.setPen(widget->palette().color(QPalette::Mid));
    // A one pixel pen draws the outline one past the rectangle's size, so the rectangle is made
    // one smaller to keep the right and bottom lines inside.
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- popup menu

TVprPopupMenu::TVprPopupMenu(QWidget* owner) : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(4, 2);
}

QString TVprPopupMenu::DisplayText(const QString& text)
{
    const qsizetype n = text.size();
    const bool cut = n > MaxTextLength;
    QString shown;
    shown.reserve(std::min<qsizetype>(n, MaxTextLength) + 3);
    qsizetype i = 0;
    while (i < n) {
        // The cut counts source characters, so a replaced pair counts as two. A plain text of 50
        // stays whole; one of 51 keeps its first 49 and gets three dots, 52 in all.
        if (cut && i >= MaxTextLength - 1) {
            shown += QStringLiteral("...");
            break;
        }
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < n && text[i + 1] == u'n') {
            shown += u' ';
            i += 2;
        } else if (c == u'\n' && i + 1 < n && text[i + 1] == u'\r') {
            shown += u' ';
            i += 2;
        } else if (c == u'\n') {
            shown += u' ';
            ++i;
        } else {
            shown += c;
            ++i;
        }
    }
    return shown;
}

QAbstractButton* TVprPopupMenu::AddButton(const QString& text, const QIcon& icon)
{
    auto* button = new QPushButton(icon, DisplayText(text), this);
    button->setFlat(true);
    // The buttons leave the focus with the menu, so Escape reaches keyPressEvent.
    button->setFocusPolicy(Qt::NoFocus);
    // Glyph at the left, 4 pixels in, text after it.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 4px; border: none; }"
                                         "QPushButton:hover { background: palette(highlight);"
                                         " color: palette(highlighted-text); }"));
    const int index = static_cast<int>(FButtons.size());
    connect(button, &QPushButton::clicked, this, [this, index] {
        // Hiding emits Closed through hideEvent, so listeners get Closed before ButtonClicked.
        hide();
        emit ButtonClicked(index);
    });
    const int width = button->fontMetrics().horizontalAdvance(button->text()) + 12;
    button->resize(width, button->sizeHint().height());
    // Only grows: hiding a button later does not narrow the menu.
    FWidest = std::max(FWidest, width);
    FButtons.push_back(button);
    if (FUpdateCount == 0) Relayout();
    return button;
}

void TVprPopupMenu::EndUpdate()
{
    // Pairs may nest: only the outermost one lays out, and a surplus EndUpdate does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        Relayout();
        update();
    }
}

void TVprPopupMenu::Relayout()
{
    int y = 1;
    bool first = true;
    for (QAbstractButton* button : FButtons) {
        // Asks isHidden, not isVisible, since no child is visible while the menu itself is closed.
        // Two buttons 20 high sit at 1 and 23, and the menu becomes 45 high.
        if (button->isHidden()) continue;
        if (!first) y += 2;
        first = false;
        const int height = button->sizeHint().height();
        // Left at 2, right edge at widest + 1.
        button->setGeometry(2, y, FWidest - 1, height);
        y += height;
    }
    resize(FWidest + 4, y + 2);
}

void TVprPopupMenu::Popup(const QRect& ownerBounds, int horizontalAlignment, int verticalAlignment)
{
    // The size must be settled first, as the position is worked out from width() and height().
    Relayout();
    int x = ownerBounds.left();
    if (horizontalAlignment == 1) x = ownerBounds.center().x() - width() / 2;
    else if (horizontalAlignment == 2) x = ownerBounds.right() + 1 - width();
    int y = ownerBounds.bottom() + 1;
    if (verticalAlignment == 0) y = ownerBounds.top() - height();
    else if (verticalAlignment == 1) y = ownerBounds.center().y() - height() / 2;

    if (const QScreen* screen = QGuiApplication::screenAt(ownerBounds.center())) {
        const QRect area = screen->availableGeometry();
        // Only a menu asked for below flips above: with the screen area ending at 1040, an owner
        // from 1000 to 1020 and a menu 60 high, 1020 + 60 passes the end and y becomes 940.
        if (y + height() > area.bottom() + 1 && verticalAlignment == 2) y = ownerBounds.top() - height();
        // When the menu is larger than the screen, std::max keeps the upper limit from falling
        // under the lower one, which std::clamp does not allow; the menu then starts at the left
        // or top edge.
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - width()));
        y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - height()));
    }
    move(x, y);
    show();
    setFocus(Qt::PopupFocusReason);
}

void TVprPopupMenu::Popup(QWidget* owner, int horizontalAlignment, int verticalAlignment)
{
    Popup(QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()), horizontalAlignment, verticalAlignment);
}

void TVprPopupMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TVprPopupMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintPopupBackground(this, painter);
}

void TVprPopupMenu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit Closed();
}

// ---------------------------------------------------------------- screen tip

TVprPopupHint::TVprPopupHint(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    FHideTimer.setInterval(1000);
    connect(&FHideTimer, &QTimer::timeout, this, &TVprPopupHint::CheckHide);
}

void TVprPopupHint::ShowAt(const QPoint& screenPoint, const QString& title, const QString& text)
{
    FHideTimer.start();
    FTitle = title;
    FText = text;
    if (title.isEmpty() && text.isEmpty()) return;

    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    const QRect titleBounds = titleMetrics.boundingRect(title);
    FTitleBox = QRect(8, 8, titleBounds.width(), titleMetrics.height());
    // A 100 pixel title gives max(116, 180) = 180, so the text wraps at 156 and the window is 188
    // wide.
    const int contentWidth = std::max(FTitleBox.width() + 16, MinContentWidth);
    if (!text.isEmpty()) {
        // From 8 pixels in to 16 pixels short of the content width.
        const int textWidth = contentWidth - 16 - 8;
        // Measured with the same font and wrap flag as paintEvent uses, so the height fits what is
        // drawn.
        const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text);
        FTextBox = QRect(8, FTitleBox.bottom() + 1 + 8, textWidth, wrapped.height());
        resize(contentWidth + 8, FTextBox.bottom() + 1 + 8);
    } else {
        FTextBox = QRect();
        resize(contentWidth + 8, FTitleBox.bottom() + 1 + 4);
    }
    move(screenPoint);
    show();
    raise();
    update();
}

void TVprPopupHint::HideTip()
{
    // Stopped before the visibility test, so a timer started by ShowAt for empty texts ends too.
    FHideTimer.stop();
    if (!isVisible()) return;
    hide();
    if (OnHide) OnHide();
}

void TVprPopupHint::CheckHide()
{
    // A refusal leaves the timer running, so the question comes again after the next interval;
    // with no CanHide set the tip goes at the first check.
    if (CanHide && !CanHide()) return;
    HideTip();
}

void TVprPopupHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintPopupBackground(this, painter);
    painter.setPen(palette().color(QPalette::ToolTipText));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(FTitleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FTitle);
    // ShowAt leaves this box null for a tip with a title alone.
    if (!FTextBox.isNull()) {
        painter.setFont(font());
        painter.drawText(FTextBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FText);
    }
}

} // namespace Vek
