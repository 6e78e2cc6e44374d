/*
 * Times committing changes to stored items while two other clients listen for them. The fixture
 * fills the store through Writer and subscribes the listeners only afterwards. One benchmark puts
 * all changes of an iteration into a single transaction, the other commits them one by one; both
 * run with 10000 changes on 10000 items, so the difference there is the cost of the extra
 * transactions.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Testing/StoreModel.h"

namespace {

using namespace Vek;
using Testing::TTestItem;

// A store of storeSize items with one reacting and one plain client listening
// to every change of an item.
struct TStoreFixture {
    // The handler only counts, which keeps the listeners' own work out of the timing as far as
    // possible.
    struct TCounter {
        std::int64_t Count = 0;
        void On(TObject*, const TVfcNotification&) { ++Count; }
    };

    explicit TStoreFixture(std::int64_t storeSize)
    {
        VfcInTransaction(Writer, [&] {
            for (std::int64_t i = 0; i < storeSize; ++i)
                Items.push_back(Writer.AddInstance(Testing::MakeItem("item", static_cast<std::int32_t>(i))));
        });
        for (TVfcStorageAbstractClient* client : {static_cast<TVfcStorageAbstractClient*>(&Reacting),
                                                  static_cast<TVfcStorageAbstractClient*>(&Plain)}) {
            TVfcSubscription subscription;
            // Both clients' handlers are bound to the same Heard, so its count is the sum of what
            // the two receive.
            client->Notifier().Subscribe(
                TVfcSubscriptionParameters::Create(nullptr, &TTestItem::StaticClassInfo(), vfcInstanceChanged, 3,
                                                   false, nullptr,
                                                   TVfcNotificationHandler::Bind<&TCounter::On>(&Heard)),
                subscription);
        }
    }

    TVfcStorage Store{Testing::MakeTestCatalogue()};
    // The clients are built on Store, so it must stay declared above them: it is then constructed
    // first and destroyed last.
    TVfcStorageClient Writer{Store};
    TVfcStorageClient Reacting{Store, TVfcStorageClient::vfcClientReacting};
    TVfcStorageClient Plain{Store};
    std::vector<TTestItem*> Items;
    TCounter Heard;
};

// One transaction changing `changes` items of a store of `storeSize`, then its commit.
void BM_CommitChangesInOneTransaction(benchmark::State& state)
{
    // Must not exceed the store size, as Items is indexed without a check.
    const auto changes = static_cast<std::size_t>(state.range(0));
    TStoreFixture f(state.range(1));
    std::int32_t round = 0;
    for (auto _ : state) {
        ++round;
        VfcInTransaction(f.Writer, [&] {
            for (std::size_t i = 0; i < changes; ++i) {
                TTestItem* item = f.Items[i];
                // The growing round makes each iteration add a different, nonzero amount: after
                // three rounds an item has risen by 1 + 2 + 3 = 6.
                item->Value += round;
                f.Writer.UpdateInstance(item);
            }
        });
    }
    benchmark::DoNotOptimize(f.Heard.Count);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The first two pairs differ only in the number of changes, the last two only in the size of the
// store, so each effect can be read separately.
BENCHMARK(BM_CommitChangesInOneTransaction)
    ->Args({10000, 10000})
    ->Args({1000, 10000})
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond);

// `changes` transactions of one change each, every one committed on its own.
void BM_SingleChangeTransactions(benchmark::State& state)
{
    const auto changes = static_cast<std::size_t>(state.range(0));
    TStoreFixture f(state.range(1));
    std::int32_t round = 0;
    for (auto _ : state) {
        ++round;
        // The transaction is opened inside this loop, so 10000 changes mean 10000 commits per
        // iteration.
        for (std::size_t i = 0; i < changes; ++i)
            VfcInTransaction(f.Writer, [&] {
                TTestItem* item = f.Items[i];
                item->Value += round;
                f.Writer.UpdateInstance(item);
            });
    }
    benchmark::DoNotOptimize(f.Heard.Count);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SingleChangeTransactions)->Args({10000, 10000})->Args({10000, 100000})->Unit(benchmark::kMillisecond);

} // namespace
