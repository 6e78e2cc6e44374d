#pragma once
#include <QSlider>

namespace Vek {

// A horizontal slider that shows its position inside a thumb wide enough for
// the longest number, jumps to where the track is clicked, and posts its value
// only when the mouse is released.
class TVprTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TVprTrackBar(QWidget* parent = nullptr);

    // The thumb's box, centred on the style's handle.
    QRect ThumbRect() const;
    QColor ThumbColor() const;
    QColor HotColor() const;
    void SetThumbColor(const QColor& color) { FThumbColor = color; update(); }
    void SetHotColor(const QColor& color) { FHotColor = color; update(); }

signals:
    // The value the user settled on (after a drag or a click).
    void ValuePosted(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect HandleRect() const;
    QColor FThumbColor;
    QColor FHotColor;
    bool FHot = false;
    bool FPressed = false;
};

} // namespace Vek
