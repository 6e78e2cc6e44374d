// Generating and parsing the image of a Fennik panel filled to its limits:
// 8 zones, 21 users, 7 sensor outputs and 29 radio devices.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaFennik/IO.h"
#include "CaFennik/FennikSample.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TFennikPane {
    Testing::TDeviceModelStore Model{true, &RegisterFennikMetadata};
    TVfhFennik* Panel = Model.InTransaction([&] { return TVfhFennik::Create(&Model.Client); });
};

std::unique_ptr<TFennikPane> FullFennik()
{
    RegisterFennikModel();
    auto pane = std::make_unique<TFennikPane>();
    pane->Model.InTransaction([&] { FennikSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_FennikImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TFennikPane> pane = FullFennik();
    std::vector<std::uint8_t> image(VfhFennikImage::ImageSize);
    for (auto _ : state) {
        TVfhCaFennikIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_FennikImageGenerate)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as reading a panel the first time; making the
// pane is not timed.
void BM_FennikImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(VfhFennikImage::ImageSize);
    {
        const std::unique_ptr<TFennikPane> source = FullFennik();
        TVfhCaFennikIOMemorymapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TFennikPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaFennikIOMemorymapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FennikImageParseNew)->Unit(benchmark::kMillisecond);

// Again into the pane that holds the same configuration.
void BM_FennikImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TFennikPane> pane = FullFennik();
    std::vector<std::uint8_t> image(VfhFennikImage::ImageSize);
    TVfhCaFennikIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaFennikIOMemorymapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_FennikImageParseAgain)->Unit(benchmark::kMillisecond);

} // namespace
