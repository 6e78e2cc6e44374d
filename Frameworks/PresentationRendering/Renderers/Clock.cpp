/*
 * Puts a clock widget on screen for a model clock and reports the widget's height to the layout.
 */
#include "Frameworks/PresentationRendering/Renderers/Clock.h"

#include "Frameworks/Presentation/Clocks.h"
#include "Frameworks/PresentationRendering/Qt/Clock.h"

namespace Vek {

TVprClockRenderer::TVprClockRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model)
{
}

TVfpClock* TVprClockRenderer::Clock() const
{
    return static_cast<TVfpClock*>(Model());
}

TVprClock* TVprClockRenderer::ClockControl() const
{
    return static_cast<TVprClock*>(Control());
}

QWidget* TVprClockRenderer::CreateControl()
{
    return new TVprClock(ParentControl());
}

void TVprClockRenderer::Init()
{
    TVprAbstractRenderer::Init();
    QFont font(QStringLiteral("Arial"));
    // The preferred height depends on the time font, so the font is set before the minimum height
    // is taken from it.
    font.setPointSize(16);
    ClockControl()->SetTimeFont(font);
    ClockControl()->setMinimumHeight(ClockControl()->PreferredHeight());
}

int TVprClockRenderer::GetPreferredHeight() const
{
    // Zero until the widget has been created.
    return ClockControl() ? ClockControl()->PreferredHeight() : 0;
}

} // namespace Vek
