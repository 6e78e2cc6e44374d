/*
 * Checks with real Qt widgets that a guarded spin box passes the wheel on to the scroll area
 * around it, while an unguarded one takes it.
 */
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Vek {
namespace {

void Wheel(QWidget* over, int delta)
{
    // The same point is given in local and global coordinates, because the guard maps the global
    // one to each ancestor.
    const QPointF at(5, 5);
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(over, &event);
}

TEST(VprDisableMouseWheel, TheWheelScrollsTheFormInsteadOfChangingTheEditor)
{
    QScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* guarded = new QSpinBox;
    guarded->setRange(0, 100);
    guarded->setValue(50);
    layout->addWidget(spin);
    layout->addWidget(guarded);
    // Makes the content far taller than the 150 pixel area, so the scroll bar has somewhere to go.
    layout->addSpacing(2000);
    area.setWidget(content);
    area.resize(200, 150);
    area.show();
    QCoreApplication::processEvents();

    // 120 units are one notch, hence one step down, from 50 to 49.
    Wheel(spin, -120);
    EXPECT_EQ(spin->value(), 49) << "an unguarded editor takes the wheel";

    TVprAbstractRenderer::DisableMouseWheel(guarded);
    const int before = area.verticalScrollBar()->value();
    Wheel(guarded, -120);
    EXPECT_EQ(guarded->value(), 50);
    EXPECT_GT(area.verticalScrollBar()->value(), before) << "the form scrolled";
}

} // namespace
} // namespace Vek
