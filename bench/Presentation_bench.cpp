#include <benchmark/benchmark.h>

#include <memory>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Grids.h"

namespace {

using namespace Vek;

// The rows of a grid: the server inserts n model rows in one transaction of
// its reacting client and commits them; the renderer's client hears every
// creation after the commit.
struct TRenderer {
    std::int64_t Heard = 0;
    void On(TObject*, const TVfcNotification&) { ++Heard; }
};

void BM_PresentationRowsCommittedToOneRenderer(benchmark::State& state)
{
    const auto rows = state.range(0);
    std::int64_t heard = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TVfcStorage store(BuildPresentationCatalogue());
            TVfcStorageClient server(store, TVfcStorageAbstractClient::vfcClientReacting);
            TVfcStorageClient renderer(store);
            TRenderer listener;
            TVfcSubscription subscription;
            renderer.Notifier().Subscribe(
                TVfcSubscriptionParameters::Create(nullptr, &TVfpGridItem::StaticClassInfo(), vfcInstanceCreated, 2,
                                                   false, nullptr,
                                                   TVfcNotificationHandler::Bind<&TRenderer::On>(&listener)),
                subscription);
            TVfpGrid* grid =
                VfcInTransaction(server, [&] { return server.AddInstance(std::make_unique<TVfpGrid>(true)); });
            state.ResumeTiming();

            VfcInTransaction(server, [&] {
                for (std::int64_t i = 0; i < rows; ++i) {
                    auto row = std::make_unique<TVfpGridItem>(grid);
                    row->Order = static_cast<std::int32_t>(i);
                    server.AddInstance(std::move(row));
                }
            });

            state.PauseTiming();
            heard += listener.Heard;
        }
        state.ResumeTiming();
    }
    state.counters["heard_per_iteration"] = static_cast<double>(heard) / static_cast<double>(state.iterations());
    state.SetComplexityN(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PresentationRowsCommittedToOneRenderer)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
