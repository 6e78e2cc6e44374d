#include "Application/Registration.h"

#include <mutex>

#include "Frameworks/Hardware/Registration.h"

namespace Vek {

void RegisterWorkbench()
{
    RegisterHardware();
    static std::once_flag once;
    std::call_once(once, [] {
        // The workbench's own file blocks, descriptors and panes join here.
    });
}

} // namespace Vek
