// Saving and opening the configuration file of a fully used Elvost panel.
#include <benchmark/benchmark.h>

#include <memory>

#include "CaElvost/ElvostSample.h"
#include "CaElvost/Files/Files.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TPane {
    Testing::TDeviceModelStore Model{true, &RegisterElvostMetadata};
    TVfhElvost* Panel = Model.InTransaction([&] { return TVfhElvost::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

std::unique_ptr<TPane> Populated()
{
    RegisterElvostModel();
    RegisterElvostFileBlocks();
    auto pane = std::make_unique<TPane>();
    pane->Model.InTransaction([&] { ElvostSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_ElvostFileSave(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    for (auto _ : state) {
        TVfhCaFileBytes file;
        TVfhCaFileWriter::WriteToBytes(pane->Context, file);
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_ElvostFileSave)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as opening a file does; making the pane is not timed.
void BM_ElvostFileOpen(benchmark::State& state)
{
    TVfhCaFileBytes file;
    {
        const std::unique_ptr<TPane> source = Populated();
        TVfhCaFileWriter::WriteToBytes(source->Context, file);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TPane>();
        state.ResumeTiming();
        TVfhCaFileReader(file).ReadInto(target->Context);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ElvostFileOpen)->Unit(benchmark::kMillisecond);

} // namespace
