// Cost of one diagnostic log record. Every record is on disk when the call
// returns (the file is opened write-through), so the figures include the
// file system's synchronous write.
#include "Frameworks/Core/Rtl/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

Vek::TVfcLog& BenchLog()
{
    static Vek::TVfcLog* log = [] {
        static char dir[] = "/tmp/vek-log-bench-XXXXXX";
        if (::mkdtemp(dir)) setenv("VEK_LOG_DIR", dir, 1);
        return Vek::TVfcLog::Instance();
    }();
    return *log;
}

void BM_MessageWithArguments(benchmark::State& state)
{
    Vek::TVfcLog& log = BenchLog();
    for (auto _ : state) log.LogMessage("Job failed", {42, std::string_view("  Чтение памяти")}, 2, Vek::loNone);
}
BENCHMARK(BM_MessageWithArguments);

void BM_MessageWithStack(benchmark::State& state)
{
    Vek::TVfcLog& log = BenchLog();
    for (auto _ : state) log.LogError("Job failed");
}
BENCHMARK(BM_MessageWithStack);

void BM_LongMessage(benchmark::State& state)
{
    Vek::TVfcLog& log = BenchLog();
    std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) log.LogMessage(text, {}, 0, Vek::loNone);
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_LongMessage)->Arg(1000)->Arg(200000);

void BM_ExceptionRaisedAndLogged(benchmark::State& state)
{
    BenchLog();
    for (auto _ : state) {
        try {
            throw std::runtime_error("benchmark");
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}
BENCHMARK(BM_ExceptionRaisedAndLogged);

} // namespace
