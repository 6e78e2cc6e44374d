#include "Frameworks/PresentationRendering/Qt/ControlLocker.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QEvent>
#include <QPainter>

namespace Vek {

TVprControlLocker::TVprControlLocker(QWidget* covered) : QWidget(covered), FCovered(covered)
{
    VFC_ASSERT(covered != nullptr);
    setAttribute(Qt::WA_NoSystemBackground);
    TakeSnapshot();
    covered->setEnabled(false);
    covered->installEventFilter(this);
    show();
    raise();
}

void TVprControlLocker::TakeSnapshot()
{
    // Taken while the cover is hidden, so it holds what is there, not itself.
    const bool shown = isVisible();
    if (shown) hide();
    setGeometry(0, 0, FCovered->width(), FCovered->height());
    FSnapshot = FCovered->grab(QRect(0, 0, FCovered->width(), FCovered->height())).toImage();
    if (shown) {
        show();
        raise();
    }
}

bool TVprControlLocker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FCovered && event->type() == QEvent::Resize) TakeSnapshot();
    return false;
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
    // Nothing of the cover is left unpainted (it has no background of its
    // own): a part the snapshot does not reach is the dimmed window colour.
    QImage blank(1, 1, QImage::Format_RGB32);
    blank.fill(palette().color(QPalette::Window));
    painter.fillRect(rect(), QColor(Blend(blank, FAlpha, FColour).pixel(0, 0)));
    painter.drawImage(0, 0, Blend(FSnapshot, FAlpha, FColour));
}

} // namespace Vek
