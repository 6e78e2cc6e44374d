// Saving and opening a fully populated Farrin configuration file: all six
// zones, the outputs with their lists, ten users with output lists and every
// phone number.
#include <benchmark/benchmark.h>

#include <memory>

#include "CaFarrin/FarrinSample.h"
#include "CaFarrin/Files/Files.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TPane {
    TPane() { RegisterFarrinFileBlocks(); }
    Testing::TDeviceModelStore Model{true, &RegisterFarrinMetadata};
    TVfhFarrin* Panel = Model.InTransaction([&] { return TVfhFarrin::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

std::unique_ptr<TPane> Populated()
{
    RegisterFarrinModel();
    auto pane = std::make_unique<TPane>();
    pane->Model.InTransaction([&] { FarrinSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_FarrinFileSave(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    TVfhCaFileBytes file;
    for (auto _ : state) {
        TVfhCaFileWriter::WriteToBytes(pane->Context, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_FarrinFileSave)->Unit(benchmark::kMicrosecond);

// Into a new panel's pane, as opening a file does; making the pane is not timed.
void BM_FarrinFileOpen(benchmark::State& state)
{
    TVfhCaFileBytes file;
    TVfhCaFileWriter::WriteToBytes(Populated()->Context, file);
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TPane>();
        state.ResumeTiming();
        TVfhCaFileReader(file).ReadInto(target->Context);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_FarrinFileOpen)->Unit(benchmark::kMicrosecond);

} // namespace
