#include "Native/Cordane/Application/Cordane.h"
#include "Frameworks/Core/Rtl/Log.h"

#include <cstdio>
#include <exception>

int main(int, char**)
{
    // The diagnostic log comes first, so that everything after it is recorded;
    // it is freed last, at exit, which closes its run.
    try {
        Vek::TVfcLog::Instance();

        // The process-wide registries are filled here: each family registers
        // itself after the layers below it.
        Vek::RegisterCordaneModel();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "delmaro: %s\n", e.what());
        return 1;
    }
    return 0;
}
