// Saving and opening a fully populated Cordane configuration file: every
// expansion module, all 64 zones, 65 users, radio sensors and remote controls
// with their keys, reaction and control links, phone numbers and holidays.
#include <benchmark/benchmark.h>

#include <memory>

#include "CaCordane/Files/Files.h"
#include "CaCordane/Files/FilesSample.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TPane {
    TPane() { RegisterCordaneFileBlocks(); }
    Testing::TDeviceModelStore Model{true, &RegisterCordaneMetadata};
    TVfhCordane* Panel = Model.InTransaction([&] { return TVfhCordane::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

std::unique_ptr<TPane> Populated()
{
    RegisterCordaneModel();
    auto pane = std::make_unique<TPane>();
    pane->Model.InTransaction([&] { CordaneFileSample::Fill(pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_CordaneFileSave(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    TVfhCaFileBytes file;
    for (auto _ : state) {
        TVfhCaFileWriter::WriteToBytes(pane->Context, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_CordaneFileSave)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as opening a file does; making the pane is not timed.
void BM_CordaneFileOpen(benchmark::State& state)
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
BENCHMARK(BM_CordaneFileOpen)->Unit(benchmark::kMillisecond);

} // namespace
