/*
 * Runs the start-up registrations of the presentation layer and then, once per process, those of
 * the rendering layer.
 */
#include "Frameworks/PresentationRendering/Registration.h"

#include <mutex>

#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Renderers/Periphery.h"
#include "Frameworks/PresentationRendering/Renderers/Control/Editors.h"
#include "Frameworks/PresentationRendering/Renderers/Layouts.h"
#include "Frameworks/PresentationRendering/Renderers/StaticText.h"
#include "Frameworks/PresentationServer/Registration.h"

namespace Vek {

void RegisterPresentationRendering()
{
    // Stands outside the once-block and runs on each call, so it has to cope with repeats itself.
    RegisterPresentation();
    static std::once_flag once;
    // Should one registration throw, the flag stays unset and the next call runs the whole list
    // again.
    std::call_once(once, [] {
        VprRegisterIconResources();
        VprRegisterRenderers();
        VprRegisterPeripheryRenderers();
        RegisterEditorRenderers();
        VprRegisterLayoutRenderers();
    });
}

} // namespace Vek
