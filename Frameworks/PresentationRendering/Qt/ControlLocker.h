#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace Vek {

// A translucent cover over the area of a locked control: it shows a dimmed
// snapshot of what it covers and keeps the covered widgets disabled until it
// is destroyed, which enables them again. It follows the area's size (a
// window laid out after the lock began), taking a new snapshot.
class TVprControlLocker : public QWidget {
public:
    explicit TVprControlLocker(QWidget* covered);
    ~TVprControlLocker() override;

    // Share of the snapshot in the shown image, in percent (50 by default),
    // and the colour it is blended with (black).
    std::uint8_t Alpha() const noexcept { return FAlpha; }
    QColor Colour() const noexcept { return FColour; }

    // Each channel c becomes ((100 - alpha) * colour channel + c * alpha) / 100.
    static QImage Blend(const QImage& snapshot, std::uint8_t alpha, QColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeSnapshot();

    QPointer<QWidget> FCovered;
    std::uint8_t FAlpha = 50;
    QColor FColour = Qt::black;
    QImage FSnapshot;
};

} // namespace Vek
