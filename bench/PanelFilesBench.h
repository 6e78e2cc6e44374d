#pragma once
// Saving and opening a fully populated configuration file of a panel family
// over the shared panel blocks. The family (B) gives: Traits (or, for a family
// of its own model, Panel), Register() (the model and the file blocks),
// RegisterMetadata(catalogue) and Fill(client, panel); each benchmark is
// instantiated with BENCHMARK_TEMPLATE.
#include <benchmark/benchmark.h>

#include <memory>

#include "Application/Files/Template.h"
#include "Testing/DeviceModelStore.h"

namespace Vek::Bench {

template <class B>
struct TFilePanelOf {
    using Type = typename B::Traits::Panel;
};
template <class B>
    requires requires { typename B::Panel; }
struct TFilePanelOf<B> {
    using Type = typename B::Panel;
};

template <class B>
struct TFilePane {
    using Panel_ = typename TFilePanelOf<B>::Type;
    Testing::TDeviceModelStore Model{true, B::RegisterMetadata};
    Panel_* Panel = Model.InTransaction([&] { return Panel_::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

template <class B>
std::unique_ptr<TFilePane<B>> PopulatedFile()
{
    B::Register();
    auto pane = std::make_unique<TFilePane<B>>();
    pane->Model.InTransaction([&] { B::Fill(&pane->Model.Client, pane->Panel); });
    return pane;
}

template <class B>
void BM_PanelFileSave(benchmark::State& state)
{
    const auto pane = PopulatedFile<B>();
    TVfhCaFileBytes file;
    for (auto _ : state) {
        TVfhCaFileWriter::WriteToBytes(pane->Context, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}

// Into a new panel's pane, as opening a file does; making the pane is not timed.
template <class B>
void BM_PanelFileOpen(benchmark::State& state)
{
    TVfhCaFileBytes file;
    TVfhCaFileWriter::WriteToBytes(PopulatedFile<B>()->Context, file);
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TFilePane<B>>();
        state.ResumeTiming();
        TVfhCaFileReader(file).ReadInto(target->Context);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}

} // namespace Vek::Bench

#define VEK_PANEL_FILE_BENCHMARKS(B) VEK_PANEL_FILE_BENCHMARKS_IN(B, benchmark::kMillisecond)

#define VEK_PANEL_FILE_BENCHMARKS_IN(B, unit)                                                                         \
    using Vek::Bench::BM_PanelFileSave;                                                                                \
    using Vek::Bench::BM_PanelFileOpen;                                                                                \
    BENCHMARK_TEMPLATE(BM_PanelFileSave, B)->Unit(unit);                                                               \
    BENCHMARK_TEMPLATE(BM_PanelFileOpen, B)->Unit(unit)
