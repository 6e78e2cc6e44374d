// Generating and parsing the image of a fully populated Farrin panel: all six
// zones, the three outputs with their lists, ten users with output lists and
// every phone number.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaFarrin/FarrinSample.h"
#include "CaFarrin/IO.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TFarrinPane {
    Testing::TDeviceModelStore Model{true, &RegisterFarrinMetadata};
    TVfhFarrin* Panel = Model.InTransaction([&] { return TVfhFarrin::Create(&Model.Client); });
};

std::unique_ptr<TFarrinPane> PopulatedFarrin()
{
    RegisterFarrinModel();
    RegisterFarrinIO();
    auto pane = std::make_unique<TFarrinPane>();
    pane->Model.InTransaction([&] { FarrinSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_FarrinImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TFarrinPane> pane = PopulatedFarrin();
    std::vector<std::uint8_t> image(VfhFarrinImage::ImageSize);
    for (auto _ : state) {
        TVfhCaFarrinIOMemoryMapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_FarrinImageGenerate)->Unit(benchmark::kMicrosecond);

// Into a new panel's pane, as reading a panel does the first time; making
// the pane is not timed.
void BM_FarrinImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(VfhFarrinImage::ImageSize);
    {
        const std::unique_ptr<TFarrinPane> source = PopulatedFarrin();
        TVfhCaFarrinIOMemoryMapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TFarrinPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaFarrinIOMemoryMapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FarrinImageParseNew)->Unit(benchmark::kMicrosecond);

// Again into the pane that already holds the same configuration.
void BM_FarrinImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TFarrinPane> pane = PopulatedFarrin();
    std::vector<std::uint8_t> image(VfhFarrinImage::ImageSize);
    TVfhCaFarrinIOMemoryMapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaFarrinIOMemoryMapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_FarrinImageParseAgain)->Unit(benchmark::kMicrosecond);

} // namespace
