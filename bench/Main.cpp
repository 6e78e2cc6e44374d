// The main of every benchmark: registered as the program's start-up is.
#include <benchmark/benchmark.h>

#include "Application/Registration.h"

int main(int argc, char** argv)
{
    Vek::RegisterWorkbench();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
