/*
 * Draws a block of text on a vertical colour gradient and keeps the widget exactly as tall as that
 * text needs at its current width. Setters store a value, re-measure the height where it matters
 * and request a repaint. In clickable mode, mouse moves choose a hot line, which is underlined and
 * switches the application cursor, and a left release reports that line. Measuring, painting and
 * hit testing share one text area and one set of flags, so they must change together.
 */
#include "Frameworks/PresentationRendering/Qt/StaticText.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace Vek {

namespace {

// Used both to measure and to draw; different flags would wrap the text at other places than the
// measured height allows for.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

TVprStaticText::TVprStaticText(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and lines could not light
    // up under a passing pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    UpdateHeight();
}

// The override cursor belongs to the application, so a widget destroyed while a line is hot must
// take its own back.
TVprStaticText::~TVprStaticText() { SetHandCursor(false); }

QStringList TVprStaticText::SplitLines(const QString& text)
{
    QStringList lines;
    if (text.isEmpty()) return lines;
    lines = text.split(QLatin1String("\n\r"));
    // A trailing separator adds no empty line.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void TVprStaticText::SetText(const QString& text)
{
    if (text == FText) return;
    FText = text;
    FLines = SplitLines(text);
    // The old index refers to the previous lines and must not carry over to the new ones.
    SetHotLine(-1);
    UpdateHeight();
    update();
}

void TVprStaticText::SetClickable(bool clickable)
{
    if (clickable == FClickable) return;
    FClickable = clickable;
    // Mouse moves are ignored from here on, so the hot line and hand cursor are dropped now.
    if (!clickable) SetHotLine(-1);
    UpdateHeight();
    update();
}

void TVprStaticText::SetColorTop(QColor colour)
{
    if (colour == FColorTop) return;
    FColorTop = colour;
    update();
}

void TVprStaticText::SetColorBottom(QColor colour)
{
    if (colour == FColorBottom) return;
    FColorBottom = colour;
    update();
}

void TVprStaticText::SetIcon(const QPixmap& icon)
{
    FIcon = icon.copy();
    UpdateHeight();
    update();
}

int TVprStaticText::TextLeft() const { return FIcon.isNull() ? Margin : Margin + FIcon.width(); }

// The height of 1 << 20 leaves wrapped text practically unlimited room. The width never falls
// below 1: at 300 pixels with a 24-pixel icon, the text starts at 32 and is 260 wide.
QRect TVprStaticText::TextArea(int width) const
{
    const int left = TextLeft();
    return QRect(left, Margin, std::max(1, width - left - Margin), 1 << 20);
}

// Clickable lines are measured one by one and summed, as LineRect stacks them; plain text is
// measured whole. Two lines of 16 pixels give 8 + 32 + 8 = 48.
int TVprStaticText::HeightFor(int width) const
{
    if (FText.isEmpty()) return 0;
    const QRect area = TextArea(width);
    int bottom = area.top();
    if (FClickable) {
        for (const QString& line : FLines)
            bottom += fontMetrics().boundingRect(QRect(area.left(), 0, area.width(), area.height()), TextFlags, line).height();
    } else {
        QString whole = FText;
        whole.replace(QLatin1String("\n\r"), QLatin1String("\n"));
        bottom += fontMetrics().boundingRect(area, TextFlags, whole).height();
    }
    return Margin + bottom;
}

QRect TVprStaticText::LineRect(int line) const
{
    if (line < 0 || line >= FLines.size()) return {};
    const QRect area = TextArea(width());
    int top = area.top();
    for (int i = 0; i < FLines.size(); ++i) {
        QRect r = fontMetrics().boundingRect(QRect(area.left(), top, area.width(), area.height()), TextFlags, FLines[i]);
        r.setLeft(area.left());
        // Widened to the whole text area, so the space beside a short line also belongs to its
        // link.
        r.setRight(area.right());
        if (i == line) return r;
        top += r.height();
    }
    return {};
}

void TVprStaticText::UpdateHeight()
{
    const int h = HeightFor(width());
    // setFixedHeight can cause another resizeEvent, which returns here; the comparison ends that
    // loop once the height fits.
    if (h != height() || minimumHeight() != h) setFixedHeight(h);
}

void TVprStaticText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateHeight();
}

QColor TVprStaticText::TextColor() const
{
    // A band of custom colours may be dark (an unset colour is black): the
    // text stays readable on it, whatever the desktop's palette.
    const auto lightness = [](const QColor& c) { return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF(); };
    const double band = (lightness(FColorTop) + lightness(FColorBottom)) / 2;
    return band < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

void TVprStaticText::paintEvent(QPaintEvent*)
{
    if (FText.isEmpty()) return;
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, FColorTop);
    gradient.setColorAt(1, FColorBottom);
    painter.fillRect(rect(), gradient);
    if (!FIcon.isNull()) painter.drawPixmap(Margin, (height() - FIcon.height()) / 2, FIcon);
    painter.setPen(TextColor());
    if (FClickable) {
        for (int i = 0; i < FLines.size(); ++i) {
            QFont font = painter.font();
            font.setUnderline(i == FHotLine);
            painter.setFont(font);
            painter.drawText(LineRect(i), TextFlags, FLines[i]);
        }
    } else {
        QString whole = FText;
        whole.replace(QLatin1String("\n\r"), QLatin1String("\n"));
        painter.drawText(TextArea(width()), TextFlags, whole);
    }
}

void TVprStaticText::SetHandCursor(bool hand)
{
    // Override cursors form a stack, so each set needs exactly one restore; this check keeps them
    // paired.
    if (hand == FHandCursor) return;
    FHandCursor = hand;
    // The pointer changes for the whole application, as a link does.
    if (hand)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TVprStaticText::SetHotLine(int line)
{
    if (line == FHotLine) return;
    FHotLine = line;
    SetHandCursor(line >= 0);
    update();
}

void TVprStaticText::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!FClickable) return;
    int hot = -1;
    for (int i = 0; i < FLines.size(); ++i)
        if (LineRect(i).contains(event->position().toPoint())) {
            hot = i;
            break;
        }
    SetHotLine(hot);
}

void TVprStaticText::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    SetHotLine(-1);
}

void TVprStaticText::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The line is the one lit by the last mouse move, not one looked up from the release position.
    if (FClickable && FOnClick && FHotLine >= 0 && FHotLine < FLines.size()) FOnClick(FHotLine);
}

} // namespace Vek
