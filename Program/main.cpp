#include "Frameworks/Application/Classes/Registration.h"
#include "Frameworks/Core/Containers/ObjectAvlTrees.h"
#include "Frameworks/Core/Rtl/Log.h"
#include "Frameworks/Core/Scripting/Functions.h"
#include "Frameworks/Hardware/Conventional/Application/Communicators.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"

#include <cstdio>
#include <exception>

int main(int, char**)
{
    // The diagnostic log comes first, so that everything after it is recorded;
    // it is freed last, at exit, which closes its run.
    try {
        Vek::TVfcLog::Instance();

        // The process-wide registries are filled by explicit calls, lowest layer first.
        Vek::RegisterObjectAvlTreeContainerInfo();
        Vek::VfcRegisterScriptFunctions();
        Vek::VfaRegisterApplicationClasses();
        Vek::RegisterCommunicatorStates();
        Vek::RegisterLocalConnectionClasses();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "delmaro: %s\n", e.what());
        return 1;
    }
    return 0;
}
