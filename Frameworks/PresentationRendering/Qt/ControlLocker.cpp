#include "Frameworks/PresentationRendering/Qt/ControlLocker.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QPainter>

namespace Vek {

TVprControlLocker::TVprControlLocker(QWidget* covered) : QWidget(covered), FCovered(covered)
{
    VFC_ASSERT(covered != nullptr);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(0, 0, covered->width(), covered->height());
    // The snapshot is taken before the cover shows, so it holds what was there.
    FSnapshot = covered->grab(QRect(0, 0, covered->width(), covered->height())).toImage();
    covered->setEnabled(false);
    show();
    raise();
}

TVprControlLocker::~TVprControlLocker()
{
    if (FCovered) FCovered->setEnabled(true);
}

QImage TVprControlLocker::Blend(const QImage& snapshot, std::uint8_t alpha, QColor colour)
{
    QImage work = snapshot.convertToFormat(QImage::Format_RGB32);
    const int a = alpha;
    const int r0 = (100 - a) * colour.red();
    const int g0 = (100 - a) * colour.green();
    const int b0 = (100 - a) * colour.blue();
    for (int y = 0; y < work.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < work.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb((r0 + qRed(p) * a) / 100, (g0 + qGreen(p) * a) / 100, (b0 + qBlue(p) * a) / 100);
        }
    }
    return work;
}

void TVprControlLocker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Blend(FSnapshot, FAlpha, FColour));
}

} // namespace Vek
