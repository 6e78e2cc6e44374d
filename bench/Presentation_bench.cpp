/*
 * Times two notification paths through transactional stores. In the first, one client commits new
 * grid rows and a second client on the same store hears of them; in the second, a change committed
 * to a domain store reaches a monitored list in a separate presentation store. Both end in a
 * counting handler whose total per iteration is published, so lost or repeated notifications show
 * beside the time. Set-up stays out of the timing, by pausing in the first and by running before
 * the loop in the second.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/ItemManagers.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"
#include "Frameworks/PresentationServer/Registration.h"
#include "Testing/StoreModel.h"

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
        // Each iteration builds a new store, so rows from earlier iterations never add to the
        // cost. Timing resumes only once the grid is committed.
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

            // The timed part is one transaction: all the inserts, the commit and whatever the
            // commit makes the renderer's client do.
            VfcInTransaction(server, [&] {
                for (std::int64_t i = 0; i < rows; ++i) {
                    auto row = std::make_unique<TVfpGridItem>(grid);
                    row->Order = static_cast<std::int32_t>(i);
                    server.AddInstance(std::move(row));
                }
            });

            state.PauseTiming();
            // Read before the block closes, because the listener dies with it. The store and its
            // rows are also torn down there, while the timer is still paused.
            heard += listener.Heard;
        }
        // The timer must be running again when the loop takes its next step, since the next
        // iteration begins by pausing it.
        state.ResumeTiming();
    }
    state.counters["heard_per_iteration"] = static_cast<double>(heard) / static_cast<double>(state.iterations());
    state.SetComplexityN(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}
// Between the two ends the library picks powers of the multiplier, so the sizes are 1250, 2048,
// 4096, 8192 and 10000.
BENCHMARK(BM_PresentationRowsCommittedToOneRenderer)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);


// A monitored list of n domain items (a grid's rows) follows one changed
// item: the cost is that of the one change, not of the list or the class.
void BM_MonitoredListFollowsOneChange(benchmark::State& state)
{
    RegisterPresentation();
    const auto rows = state.range(0);
    TVfcStorage domain(Testing::MakeDomainCatalogue());
    TVfcStorageClient domainClient(domain);
    TVfcStorage presentation(BuildPresentationCatalogue());
    TVfcStorageClient server(presentation, TVfcStorageAbstractClient::vfcClientReacting);
    std::vector<Testing::TTestItem*> items;
    VfcInTransaction(domainClient, [&] {
        for (std::int64_t i = 0; i < rows; ++i)
            items.push_back(domainClient.AddInstance(Testing::MakeItem("row", static_cast<std::int32_t>(i))));
    });
    auto form = VfcInTransaction(server, [&] { return std::make_unique<TVpsMainForm>(server, &domainClient); });
    auto manager = VfcInTransaction(server, [&] {
        return std::make_unique<TVpsItemManagerMonitored>(*form, TVpsItem::StaticClassInfo(),
                                                          Testing::TTestItem::StaticClassInfo(), nullptr, nullptr,
                                                          TVpsItemEvent(), vpsKeepPointerMap);
    });
    struct TChanges {
        std::int64_t Count = 0;
        void On(TVpsObject*, TVpsItem*, std::uint8_t) { ++Count; }
    } changes;
    // Bound after the manager is built, so anything raised during its construction is not counted.
    manager->OnItemChanged = TVpsItemChangedEvent::Bind<&TChanges::On>(&changes);
    std::size_t next = 0;
    for (auto _ : state) {
        // Walks the items in turn and wraps round: with 1000 rows, change 1001 returns to the
        // first item.
        Testing::TTestItem* item = items[next++ % items.size()];
        VfcInTransaction(domainClient, [&] {
            // Flips between two names, so an item met again after a wrap still gets a real change
            // and not the value it already has.
            item->Name = item->Name == "row" ? "changed" : "row";
            domainClient.UpdateInstance(item);
        });
    }
    // The manager was built on the form, so it goes first, and both go inside a server transaction
    // as they were made. This also ends the manager before the counter its handler points to.
    VfcInTransaction(server, [&] {
        manager.reset();
        form.reset();
    });
    // A value of 1 means each change told of one item; a value that grows with the rows would mean
    // the list is being gone through again.
    state.counters["items_told_per_change"] =
        static_cast<double>(changes.Count) / static_cast<double>(state.iterations());
    state.SetComplexityN(rows);
}
// No curve is named, so the library chooses the best fit itself; a cost independent of the list
// should come out as constant.
BENCHMARK(BM_MonitoredListFollowsOneChange)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();

} // namespace
