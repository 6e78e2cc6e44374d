#include "Frameworks/PresentationRendering/Renderers/ToolBar.h"

#include <QComboBox>

#include <algorithm>

namespace Vek {

int ScaleToolWidth(int baseWidth, std::uint8_t size)
{
    switch (size) {
    case 1: return baseWidth * 2;
    case 2: return baseWidth / 2;
    case 3: return baseWidth / 4;
    default: return baseWidth;
    }
}

void FitToolCombo(QComboBox* combo, int scaledWidth)
{
    int widest = 0;
    const QFontMetrics metrics = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    const int width = std::min(std::max(scaledWidth, widest + 25), ToolComboMaxWidth);
    combo->setFixedWidth(width);
}

} // namespace Vek
