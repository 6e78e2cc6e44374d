// Saving and opening a fully populated Delvan configuration file: every module
// class, all 12 zones, 32 radio sensors, 16 key fobs with their keys, all 21
// users with control lists, every phone number and outputs of every reaction
// type with their reaction lists.
#include <benchmark/benchmark.h>

#include <memory>

#include "CaDelvan/DelvanSample.h"
#include "CaDelvan/Files/Files.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TPane {
    TPane() { RegisterDelvanFileBlocks(); }
    Testing::TDeviceModelStore Model{true, &RegisterDelvanMetadata};
    TVfhDelvan* Panel = Model.InTransaction([&] { return TVfhDelvan::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

std::unique_ptr<TPane> Populated()
{
    RegisterDelvanModel();
    auto pane = std::make_unique<TPane>();
    pane->Model.InTransaction([&] { DelvanSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_DelvanFileSave(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    TVfhCaFileBytes file;
    for (auto _ : state) {
        TVfhCaFileWriter::WriteToBytes(pane->Context, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_DelvanFileSave)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as opening a file does; making the pane is not timed.
void BM_DelvanFileOpen(benchmark::State& state)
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
BENCHMARK(BM_DelvanFileOpen)->Unit(benchmark::kMillisecond);

} // namespace
