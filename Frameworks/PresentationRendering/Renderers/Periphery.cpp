/*
 * Ties model classes to the functions that make their renderers and adds the two extension
 * factories, all in one guarded step.
 */
#include "Frameworks/PresentationRendering/Renderers/Periphery.h"

#include <mutex>

#include "Frameworks/Presentation/Clocks.h"
#include "Frameworks/Presentation/Schedule.h"
#include "Frameworks/Presentation/Statistics.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Renderers/AudioQueue.h"
#include "Frameworks/PresentationRendering/Renderers/Clock.h"
#include "Frameworks/PresentationRendering/Renderers/Plugins.h"
#include "Frameworks/PresentationRendering/Renderers/Schedule.h"
#include "Frameworks/PresentationRendering/Renderers/Statistics.h"

namespace Vek {

void VprRegisterPeripheryRenderers()
{
    static std::once_flag once;
    // Later calls do nothing, and a call from another thread waits until the first has finished,
    // so no entry is registered twice.
    std::call_once(once, [] {
        TVprApplication::RegisterRenderer(TVfpClock::StaticClassInfo(), &VprMakeRenderer<TVprClockRenderer>);
        TVprApplication::RegisterRenderer(TVfpSchedule::StaticClassInfo(), &VprMakeRenderer<TVprScheduleRenderer>);
        // Statistics need a factory of their own: one model class gets a pie or a table renderer
        // depending on ChartType, or none.
        TVprApplication::RegisterRenderer(TVfpStatistics::StaticClassInfo(), &TVprAbstractStatisticsRenderer::Create);
        TVprApplication::RegisterExtension(&VprCreatePluginsExtension);
        TVprApplication::RegisterExtension(&VprCreateAudioQueueExtension);
    });
}

} // namespace Vek
