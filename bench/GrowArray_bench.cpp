/*
 * Times three basic containers: appending to a growing instance array, sorting an instance array
 * by address, and passing items through an intrusive atomic list.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Containers/Lists.h"

namespace {

using namespace Vek;

// Open-ended collections start at 1024 items and double: adding n items costs
// O(log n) reallocations.
void BM_GrowArrayAdd(benchmark::State& state)
{
    TObject dummy;
    for (auto _ : state) {
        // A new array each pass, so growth is paid again: 1000 items fit the first 1024, while
        // 100000 need seven doublings, to 131072.
        auto a = TVfcInstanceGrowArray::Create(1024, 0, 2, 1);
        for (int64_t i = 0; i < state.range(0); ++i) a.Add(&dummy);
        benchmark::DoNotOptimize(a.Items.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GrowArrayAdd)->Arg(1000)->Arg(100000);

void BM_SortInstanceArrayByAddress(benchmark::State& state)
{
    std::vector<TObject> objects(static_cast<size_t>(state.range(0)));
    TVfcInstanceDynArray a;
    for (auto& o : objects) a.push_back(&o);
    for (auto _ : state) {
        state.PauseTiming();
        // The previous pass left the array sorted, so it is shuffled again off the clock.
        for (size_t i = 0; i < a.size(); ++i) std::swap(a[i], a[(i * 7919) % a.size()]);
        state.ResumeTiming();
        // The second argument is the last index, not the count: 9999 for 10000 items.
        SortInstanceArrayByAddress(a, static_cast<int32_t>(a.size()) - 1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortInstanceArrayByAddress)->Arg(10000);

struct TItem {
    TItem* next = nullptr;
};

// The channel's producer and consumer halves, uncontended.
void BM_PushAtomicTakeAllReversed(benchmark::State& state)
{
    std::vector<TItem> items(64);
    // The list links items through their own next field, found by its offset, so pushing allocates
    // nothing.
    auto list = TVfcIntrusiveList::Init(offsetof(TItem, next));
    for (auto _ : state) {
        for (auto& it : items) list.PushAtomic(&it);
        // Taking everything empties the list, which lets the same 64 items be pushed again in the
        // next pass.
        benchmark::DoNotOptimize(list.TakeAllReversed());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_PushAtomicTakeAllReversed);

} // namespace
