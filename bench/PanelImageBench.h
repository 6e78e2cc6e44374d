#pragma once
// Generating and parsing the image of a fully populated panel of a family on
// the shared image shape. The family (B) gives: Traits, ImageSize,
// Register(), RegisterMetadata(catalogue), Fill(client, panel), Generate and
// Parse; each benchmark is instantiated with BENCHMARK_TEMPLATE.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Testing/DeviceModelStore.h"

namespace Vek::Bench {

template <class B>
struct TPanelPane {
    Testing::TDeviceModelStore Model{true, B::RegisterMetadata};
    typename B::Traits::Panel* Panel =
        Model.InTransaction([&] { return B::Traits::Panel::Create(&Model.Client); });
};

template <class B>
std::unique_ptr<TPanelPane<B>> Populated()
{
    B::Register();
    auto pane = std::make_unique<TPanelPane<B>>();
    pane->Model.InTransaction([&] { B::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

template <class B>
void BM_PanelImageGenerate(benchmark::State& state)
{
    const auto pane = Populated<B>();
    std::vector<std::uint8_t> image(B::ImageSize);
    for (auto _ : state) {
        B::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}

// Into a new panel's pane, as reading a panel does the first time; making
// the pane is not timed.
template <class B>
void BM_PanelImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(B::ImageSize);
    {
        const auto source = Populated<B>();
        B::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TPanelPane<B>>();
        state.ResumeTiming();
        target->Model.InTransaction([&] { B::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}

// Again into the pane that already holds the same configuration, as a
// second read of the same panel does.
template <class B>
void BM_PanelImageParseAgain(benchmark::State& state)
{
    const auto pane = Populated<B>();
    std::vector<std::uint8_t> image(B::ImageSize);
    B::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state) pane->Model.InTransaction([&] { B::Parse(&pane->Model.Client, pane->Panel, image); });
}

} // namespace Vek::Bench

#define VEK_PANEL_IMAGE_BENCHMARKS(B)                                                                                 \
    using Vek::Bench::BM_PanelImageGenerate;                                                                           \
    using Vek::Bench::BM_PanelImageParseNew;                                                                           \
    using Vek::Bench::BM_PanelImageParseAgain;                                                                         \
    BENCHMARK_TEMPLATE(BM_PanelImageGenerate, B)->Unit(benchmark::kMicrosecond);                                       \
    BENCHMARK_TEMPLATE(BM_PanelImageParseNew, B)->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK_TEMPLATE(BM_PanelImageParseAgain, B)->Unit(benchmark::kMillisecond)
