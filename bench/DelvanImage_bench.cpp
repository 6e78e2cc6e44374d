// Generating and parsing the image of a fully populated Delvan panel: every
// module class, all 12 zones, 32 radio sensors, 16 key fobs with their keys,
// 21 users with control lists, every phone number and 15 outputs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaDelvan/DelvanSample.h"
#include "CaDelvan/IO.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TPane {
    Testing::TDeviceModelStore Model{true, &RegisterDelvanMetadata};
    TVfhDelvan* Panel = Model.InTransaction([&] { return TVfhDelvan::Create(&Model.Client); });
};

std::unique_ptr<TPane> Populated()
{
    RegisterDelvanModel();
    RegisterDelvanIO();
    auto pane = std::make_unique<TPane>();
    pane->Model.InTransaction([&] { DelvanSample::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

void BM_DelvanImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    std::vector<std::uint8_t> image(VfhDelvanImage::ImageSize);
    for (auto _ : state) {
        TVfhCaDelvanIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_DelvanImageGenerate)->Unit(benchmark::kMicrosecond);

// Into a new panel's pane, as reading a panel does the first time; making
// the pane is not timed.
void BM_DelvanImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(VfhDelvanImage::ImageSize);
    {
        const std::unique_ptr<TPane> source = Populated();
        TVfhCaDelvanIOMemorymapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaDelvanIOMemorymapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DelvanImageParseNew)->Unit(benchmark::kMillisecond);

// Again into the pane that already holds the same configuration, as a
// second read of the same panel does.
void BM_DelvanImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    std::vector<std::uint8_t> image(VfhDelvanImage::ImageSize);
    TVfhCaDelvanIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaDelvanIOMemorymapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_DelvanImageParseAgain)->Unit(benchmark::kMillisecond);

} // namespace
