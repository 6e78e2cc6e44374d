#include "Frameworks/PresentationRendering/Renderers/ToolBar.h"

#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace Vek {
namespace {

TEST(ToolBarRendererMetrics, SizesScaleTheBaseWidth)
{
    EXPECT_EQ(ScaleToolWidth(60, 0), 60);
    EXPECT_EQ(ScaleToolWidth(60, 1), 120);
    EXPECT_EQ(ScaleToolWidth(130, 2), 65);
    EXPECT_EQ(ScaleToolWidth(130, 3), 32);
    EXPECT_EQ(ScaleToolWidth(60, 9), 60);
}

TEST(ToolBarRendererMetrics, ComboIsAsWideAsItsEntriesUpTo390Pixels)
{
    EnsureTestApplication();
    QComboBox combo;
    FitToolCombo(&combo, 60);
    EXPECT_EQ(combo.width(), 60);
    combo.addItem(QStringLiteral("Все разделы"));
    FitToolCombo(&combo, 60);
    EXPECT_EQ(combo.width(), std::max(60, combo.fontMetrics().horizontalAdvance(QStringLiteral("Все разделы")) + 25));
    combo.addItem(QString(300, u'Ш'));
    FitToolCombo(&combo, 120);
    EXPECT_EQ(combo.width(), 390);
    FitToolCombo(&combo, 1000);
    EXPECT_EQ(combo.width(), 390);
}

} // namespace
} // namespace Vek
