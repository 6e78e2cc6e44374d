#include "Frameworks/PresentationRendering/Qt/ControlLocker.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include <memory>

namespace Vek {
namespace {

TEST(VprControlLocker, BlendsHalfWayToBlack)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    image.setPixel(2, 0, qRgb(201, 100, 3));
    QImage out = TVprControlLocker::Blend(image, 50, Qt::black);
    EXPECT_EQ(out.pixel(0, 0), qRgb(127, 127, 127));
    EXPECT_EQ(out.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(2, 0), qRgb(100, 50, 1));
    EXPECT_EQ(TVprControlLocker::Blend(image, 20, Qt::white).pixel(1, 0), qRgb(204, 204, 204));
}

TEST(VprControlLocker, DimsAndDisablesTheCoveredAreaUntilRemoved)
{
    QWidget area;
    area.resize(120, 60);
    QPalette white = area.palette();
    white.setColor(QPalette::Window, Qt::white);
    area.setPalette(white);
    area.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&area);
    auto* edit = new QLineEdit(&area);
    layout->addWidget(edit);
    layout->addStretch();
    area.show();

    auto locker = std::make_unique<TVprControlLocker>(&area);
    EXPECT_FALSE(area.isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(locker->geometry(), QRect(0, 0, 120, 60));
    EXPECT_TRUE(locker->isVisible());
    QImage shown = locker->grab().toImage();
    EXPECT_EQ(shown.pixel(shown.width() - 2, shown.height() - 2), qRgb(127, 127, 127)) << "a white pixel under the cover";

    // The area grows while locked (laid out after the lock began): the cover
    // grows with it and dims all of it, never leaving a part unpainted.
    area.resize(160, 90);
    EXPECT_EQ(locker->geometry(), QRect(0, 0, 160, 90));
    shown = locker->grab().toImage();
    EXPECT_EQ(shown.pixel(shown.width() - 2, shown.height() - 2), qRgb(127, 127, 127)) << "the grown corner";

    locker.reset();
    EXPECT_TRUE(area.isEnabled());
    EXPECT_TRUE(edit->isEnabled());

    // Unlocking enables the area even when it was disabled before the lock.
    area.setEnabled(false);
    locker = std::make_unique<TVprControlLocker>(&area);
    locker.reset();
    EXPECT_TRUE(area.isEnabled());
}

} // namespace
} // namespace Vek
