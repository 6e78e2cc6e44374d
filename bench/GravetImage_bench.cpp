// Generating and parsing the image of a Gravet panel filled to its limits:
// 16 zones, 21 users, 10 outputs and 37 radio devices.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaGravet/IO.h"
#include "CaGravet/GravetSample.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TGravetPane {
    Testing::TDeviceModelStore Model{true, &RegisterGravetMetadata};
    TVfhGravet* Panel = Model.InTransaction([&] { return TVfhGravet::Create(&Model.Client); });
};

std::unique_ptr<TGravetPane> FullGravet()
{
    RegisterGravetModel();
    auto pane = std::make_unique<TGravetPane>();
    pane->Model.InTransaction([&] { GravetSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_GravetImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TGravetPane> pane = FullGravet();
    std::vector<std::uint8_t> image(VfhGravetImage::ImageSize);
    for (auto _ : state) {
        TVfhCaGravetIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_GravetImageGenerate)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as reading a panel the first time; making the
// pane is not timed.
void BM_GravetImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(VfhGravetImage::ImageSize);
    {
        const std::unique_ptr<TGravetPane> source = FullGravet();
        TVfhCaGravetIOMemorymapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TGravetPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaGravetIOMemorymapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GravetImageParseNew)->Unit(benchmark::kMillisecond);

// Again into the pane that holds the same configuration.
void BM_GravetImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TGravetPane> pane = FullGravet();
    std::vector<std::uint8_t> image(VfhGravetImage::ImageSize);
    TVfhCaGravetIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaGravetIOMemorymapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_GravetImageParseAgain)->Unit(benchmark::kMillisecond);

} // namespace
