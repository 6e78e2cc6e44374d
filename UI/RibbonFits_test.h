#pragma once
// Whether the window's ribbon fits a width whole, without scrolling: no
// button or field cut off at the right. On failure it names each group on
// view with the width it takes and its items' captions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>

#include "Frameworks/PresentationRendering/Qt/Ribbon.h"

namespace Vek::Testing {

inline void ExpectRibbonFitsWidth(QWidget& window, const QString& where, int width)
{
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    TVprRibbon* ribbon = nullptr;
    for (auto* widget : window.findChildren<QWidget*>())
        if (auto* r = dynamic_cast<TVprRibbon*>(widget)) ribbon = r;
    ASSERT_NE(ribbon, nullptr);
    int shown = 0;
    for (auto* area : ribbon->findChildren<QScrollArea*>()) {
        if (!area->isVisible()) continue;
        ++shown;
        area->widget()->layout()->activate();
        const int needed = area->widget()->minimumSizeHint().width();
        std::string groups;
        if (needed > width) {
            for (auto* widget : area->widget()->findChildren<QWidget*>()) {
                auto* bar = dynamic_cast<TVprRibbonBar*>(widget);
                if (!bar || !bar->isVisible()) continue;
                groups += "\n  " + bar->Caption().toStdString() + ": " + std::to_string(bar->sizeHint().width());
                for (auto* button : bar->findChildren<QAbstractButton*>())
                    if (button->isVisible())
                        groups += "\n    [" + button->text().toStdString() + "] " + std::to_string(button->sizeHint().width());
                for (auto* label : bar->findChildren<QLabel*>())
                    if (label->isVisible())
                        groups += "\n    \"" + label->text().toStdString() + "\" " + std::to_string(label->sizeHint().width());
            }
        }
        EXPECT_LE(needed, width) << where.toStdString() << groups;
    }
    EXPECT_EQ(shown, 1) << where.toStdString();
}

} // namespace Vek::Testing
