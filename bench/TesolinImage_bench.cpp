// Generating and parsing the image of a Tesolin panel filled to its limits:
// 99 zones, 104 users, 35 outputs and 224 radio devices.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaTesolin/IO.h"
#include "CaTesolin/TesolinSample.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TTesolinPane {
    Testing::TDeviceModelStore Model{true, &RegisterTesolinMetadata};
    TVfhTesolin* Panel = Model.InTransaction([&] { return TVfhTesolin::Create(&Model.Client); });
};

std::unique_ptr<TTesolinPane> FullTesolin()
{
    RegisterTesolinModel();
    auto pane = std::make_unique<TTesolinPane>();
    pane->Model.InTransaction([&] { TesolinSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_TesolinImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TTesolinPane> pane = FullTesolin();
    std::vector<std::uint8_t> image(VfhTesolinImage::ImageSize);
    for (auto _ : state) {
        TVfhCaTesolinIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_TesolinImageGenerate)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as reading a panel the first time; making the
// pane is not timed.
void BM_TesolinImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(VfhTesolinImage::ImageSize);
    {
        const std::unique_ptr<TTesolinPane> source = FullTesolin();
        TVfhCaTesolinIOMemorymapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TTesolinPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaTesolinIOMemorymapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TesolinImageParseNew)->Unit(benchmark::kMillisecond);

// Again into the pane that holds the same configuration.
void BM_TesolinImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TTesolinPane> pane = FullTesolin();
    std::vector<std::uint8_t> image(VfhTesolinImage::ImageSize);
    TVfhCaTesolinIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaTesolinIOMemorymapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_TesolinImageParseAgain)->Unit(benchmark::kMillisecond);

} // namespace
