#include "Application/Registration.h"

#include <mutex>

#include "Frameworks/Hardware/Registration.h"
#include "Frameworks/PresentationServer/Registration.h"

namespace Vek {

void RegisterWorkbench()
{
    RegisterHardware();
    RegisterPresentation();
    static std::once_flag once;
    std::call_once(once, [] {
        // The workbench's own file blocks, descriptors and panes join here.
    });
}

} // namespace Vek
