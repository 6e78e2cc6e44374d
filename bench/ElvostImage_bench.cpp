// Generating and parsing the image of a fully populated Elvost panel: every
// module kind, 127 zones, 52 outputs with reaction lists, 64 users with
// control lists, every phone number, 200 radio sensors and 50 key fobs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaElvost/ElvostSample.h"
#include "CaElvost/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TElvostPane {
    Testing::TDeviceModelStore Model{true, &RegisterElvostMetadata};
    TVfhElvost* Panel = Model.InTransaction([&] { return TVfhElvost::Create(&Model.Client); });
};

std::unique_ptr<TElvostPane> PopulatedElvost()
{
    RegisterElvostModel();
    RegisterElvostIO();
    auto pane = std::make_unique<TElvostPane>();
    pane->Model.InTransaction([&] { ElvostSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_ElvostImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TElvostPane> pane = PopulatedElvost();
    std::vector<std::uint8_t> image(VfhElvostImage::ImageSize);
    for (auto _ : state) {
        TVfhCaElvostIOMemoryMapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_ElvostImageGenerate)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as reading a panel does the first time; making
// the pane is not timed.
void BM_ElvostImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(VfhElvostImage::ImageSize);
    {
        const std::unique_ptr<TElvostPane> source = PopulatedElvost();
        TVfhCaElvostIOMemoryMapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TElvostPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaElvostIOMemoryMapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ElvostImageParseNew)->Unit(benchmark::kMillisecond);

// Again into the pane that already holds the same configuration.
void BM_ElvostImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TElvostPane> pane = PopulatedElvost();
    std::vector<std::uint8_t> image(VfhElvostImage::ImageSize);
    TVfhCaElvostIOMemoryMapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaElvostIOMemoryMapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_ElvostImageParseAgain)->Unit(benchmark::kMillisecond);

} // namespace
