/*
 * Paints a slider whose thumb carries the current number and lets a click on the track start a
 * drag. The style still supplies the groove and the handle's position; the thumb is drawn here as
 * a box around the handle's centre. With tracking off, sliderPosition follows the mouse while
 * value stays behind. Painting shows the former, and the release of the mouse turns it into the
 * latter and emits ValuePosted.
 */
#include "Frameworks/PresentationRendering/Qt/TrackBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace Vek {

TVprTrackBar::TVprTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // Without this each step of a drag would change value, not only the release.
    setTracking(false);
    setTickPosition(QSlider::NoTicks);
    setAttribute(Qt::WA_Hover);
    FThumbColor = palette().color(QPalette::Button);
    FHotColor = palette().color(QPalette::Highlight).lighter(150);
}

QColor TVprTrackBar::ThumbColor() const { return FThumbColor; }
QColor TVprTrackBar::HotColor() const { return FHotColor; }

QRect TVprTrackBar::HandleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

QRect TVprTrackBar::ThumbRect() const
{
    const QFontMetrics metrics = fontMetrics();
    // Either end may be the wider text: -1000 and 65535 both have five characters, and the font
    // decides.
    const int textWidth = std::max(metrics.horizontalAdvance(QString::number(minimum())),
                                   metrics.horizontalAdvance(QString::number(maximum())));
    const QRect handle = HandleRect();
    const int width = std::max(textWidth + 2, handle.width());
    const int height = std::max(handle.height(), metrics.height()) + 1;
    return {handle.center().x() - width / 2, handle.center().y() - height / 2, width, height};
}

void TVprTrackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Only the groove is left to the style; its own handle would show around the thumb drawn
    // below.
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    const QRect thumb = ThumbRect();
    QColor fill = FThumbColor;
    if (!isEnabled()) fill = palette().color(QPalette::Dark);
    else if (FHot || isSliderDown()) fill = FHotColor;
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    // A one-pixel outline adds a pixel on the right and bottom, so the box shrinks by one to stay
    // inside the thumb.
    painter.drawRect(thumb.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(thumb, Qt::AlignCenter, QString::number(sliderPosition()));
}

void TVprTrackBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) FPressed = true;
    if (event->button() == Qt::LeftButton && !ThumbRect().contains(event->position().toPoint())) {
        // A click on the track jumps there and starts a drag from there.
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const int handleWidth = HandleRect().width();
        // sliderValueFromPosition wants the handle's left edge, so half the handle is taken off
        // and the span is shortened by a whole one. With a groove of 300 from 0 and a handle of
        // 12, a click at 150 gives 144 of 288, the middle of the range.
        const int x = event->position().toPoint().x() - groove.left() - handleWidth / 2;
        setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), x, groove.width() - handleWidth,
                                                          option.upsideDown));
    }
    // Comes after the jump, so that the base class finds the handle under the pointer and drags it
    // instead of paging.
    QSlider::mousePressEvent(event);
}

void TVprTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class ends the drag first; position and value are compared after that.
    QSlider::mouseReleaseEvent(event);
    if (!FPressed || event->button() != Qt::LeftButton) return;
    FPressed = false;
    // The position becomes the value only now, and is posted once.
    if (sliderPosition() != value()) setValue(sliderPosition());
    emit ValuePosted(value());
}

void TVprTrackBar::enterEvent(QEnterEvent* event)
{
    FHot = true;
    update();
    QSlider::enterEvent(event);
}

void TVprTrackBar::leaveEvent(QEvent* event)
{
    FHot = false;
    update();
    QSlider::leaveEvent(event);
}

} // namespace Vek
