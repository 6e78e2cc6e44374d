/*
 * Runs the hardware layer's registrations once per process, after the application framework's.
 */
#include "Frameworks/Hardware/Registration.h"

#include <mutex>

#include "Frameworks/Application/Registration.h"
#include "Frameworks/Hardware/Conventional/Application/Communicators.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Manager.h"

namespace Vek {

void RegisterHardware()
{
    RegisterApplicationFramework();
    static std::once_flag once;
    // Callers arriving together wait here until the first has finished, so none returns with
    // registrations half done.
    std::call_once(once, [] {
        RegisterManagerInfo();
        RegisterLocalConnectionClasses();
        RegisterCommunicatorStates();
    });
}

} // namespace Vek
