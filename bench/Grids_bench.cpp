/*
 * Times a server-side grid that mirrors a store of domain items into a presentation store.
 * TGridWorld holds both stores, their clients and the form; one benchmark builds the whole grid
 * repeatedly, the other changes single items under a grid that is already built. Changes to the
 * model are made inside transactions on the client that owns them, and a separate renderer client
 * hears what the server commits.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"
#include "Frameworks/PresentationServer/Registration.h"
#include "Testing/StoreModel.h"

namespace {

using namespace Vek;

// A domain store of n test items and the presentation store a server grid
// fills from it; the renderer listens to what the server commits.
struct TGridWorld {
    // Declaration order matters here: each store comes before the clients constructed on it, so
    // the clients are destroyed first.
    TVfcStorage Domain{Testing::MakeDomainCatalogue()};
    TVfcStorageClient DomainClient{Domain};
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient Renderer{Presentation};
    std::vector<Testing::TTestItem*> Items;
    std::unique_ptr<TVpsMainForm> Form;

    explicit TGridWorld(std::int64_t rows)
    {
        RegisterPresentation();
        // The items go in as one transaction, all named "row", with Value running from 0 to rows -
        // 1.
        VfcInTransaction(DomainClient, [&] {
            for (std::int64_t i = 0; i < rows; ++i)
                Items.push_back(DomainClient.AddInstance(Testing::MakeItem("row", static_cast<std::int32_t>(i))));
        });
        Form = VfcInTransaction(Server, [&] { return std::make_unique<TVpsMainForm>(Server, &DomainClient); });
    }
    ~TGridWorld()
    {
        // The form is released by hand because the default member destruction would run outside a
        // transaction.
        VfcInTransaction(Server, [&] { Form.reset(); });
    }
    // A grid of two columns over every item, rows in Value order.
    TVpsGridCustom* BuildGrid()
    {
        return VfcInTransaction(Server, [&] {
            Form->SetChild(
                std::make_unique<TVpsGridCustom>(*Form->Application(), 0, Testing::TTestItem::StaticClassInfo(), 0));
            // SetChild took over the unique_ptr, so the grid is fetched back from the form as a
            // plain pointer.
            auto* grid = static_cast<TVpsGridCustom*>(Form->Child());
            TVpsGridColumnCustom::Create(*grid, "$.[Name]", 0, 0, {});
            TVpsGridColumnCustom::Create(*grid, "$.[Value]", 0, 1, {});
            // Called last, when both columns exist.
            grid->SetMonitoredRows(nullptr, nullptr);
            return grid;
        });
    }
};

// Building the grid: one row and two cells per domain item.
void BM_ServerGridBuild(benchmark::State& state)
{
    const auto rows = state.range(0);
    TGridWorld world(rows);
    for (auto _ : state) {
        TVpsGridCustom* grid = world.BuildGrid();
        benchmark::DoNotOptimize(grid);
        state.PauseTiming();
        // Drops the grid outside the timed part, so every pass builds into an empty form.
        VfcInTransaction(world.Server, [&] { world.Form->SetChild(nullptr); });
        state.ResumeTiming();
    }
    state.SetComplexityN(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ServerGridBuild)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Counts the notifications delivered to it; their content is ignored.
struct TCellsHeard {
    std::int64_t Count = 0;
    void On(TObject*, const TVfcNotification&) { ++Count; }
};

// One domain item changes: the change reaches its row's cell, and the cost
// is that of the one row whatever the grid's size.
void BM_ServerGridFollowsOneChange(benchmark::State& state)
{
    const auto rows = state.range(0);
    TGridWorld world(rows);
    world.BuildGrid();
    TCellsHeard heard;
    TVfcSubscription subscription;
    // Subscribed after BuildGrid, so cells created by the build are not counted. The handler keeps
    // the address of heard, which is why the subscription is ended explicitly below.
    world.Renderer.Notifier().Subscribe(
        TVfcSubscriptionParameters::Create(nullptr, &TVfpGridItemField::StaticClassInfo(), vfcInstanceChanged, 2,
                                           false, nullptr, TVfcNotificationHandler::Bind<&TCellsHeard::On>(&heard)),
        subscription);
    std::size_t next = 0;
    for (auto _ : state) {
        // 7919 shares no factor with the sizes used, so every item is visited before one repeats:
        // with 1000 items the order starts 0, 919, 838.
        Testing::TTestItem* item = world.Items[(next++ * 7919) % world.Items.size()];
        VfcInTransaction(world.DomainClient, [&] {
            // Toggling the name makes each update a real change, also when an item comes round
            // again.
            item->Name = item->Name == "row" ? "changed" : "row";
            world.DomainClient.UpdateInstance(item);
        });
    }
    world.Renderer.Notifier().Unsubscribe(subscription);
    state.counters["cells_told_per_change"] =
        static_cast<double>(heard.Count) / static_cast<double>(state.iterations());
    state.SetComplexityN(rows);
}
// Complexity without an argument lets the library pick the best-fitting curve, where a flat one is
// expected.
BENCHMARK(BM_ServerGridFollowsOneChange)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

} // namespace
