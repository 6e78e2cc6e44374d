// Insert and find of a million integer keys in the intrusive AVL tree.
#include "Frameworks/Core/Containers/AvlTrees.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace Vek;

// Times adding, finding and removing a million integer keys in a tree whose nodes hold just the
// key. The integers travel through the tree's key type by reinterpret_cast, so CompareKey and
// CreateNode must cast back the same way. Each benchmark builds its keys before the timed loop and
// reports throughput as iterations times Keys.
class TBenchNode : public TVfcAvlTreeNode {
    VEK_CLASS(TBenchNode, TVfcAvlTreeNode)
public:
    std::intptr_t Key = 0;
};

class TBenchTree : public TVfcAvlTree {
    VEK_CLASS(TBenchTree, TVfcAvlTree)
protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override
    {
        auto k = reinterpret_cast<std::intptr_t>(key);
        auto n = static_cast<const TBenchNode*>(node)->Key;
        // Compares instead of subtracting, so distant keys cannot overflow the int result: key 3
        // against node 5 gives -1, equal keys give 0.
        return k < n ? -1 : (k > n ? 1 : 0);
    }
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void*) override
    {
        auto node = std::make_unique<TBenchNode>();
        node->Key = reinterpret_cast<std::intptr_t>(key);
        return node;
    }
};

constexpr int Keys = 1'000'000;

std::vector<std::intptr_t> MakeKeys(bool shuffled)
{
    std::vector<std::intptr_t> keys(Keys);
    // Keys run from 1 to 1,000,000, without duplicates or a zero.
    std::iota(keys.begin(), keys.end(), 1);
    // The fixed seed gives every call the same permutation, so runs stay comparable.
    if (shuffled) std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
    return keys;
}

void BM_AvlInsert(benchmark::State& state)
{
    const auto keys = MakeKeys(state.range(0) != 0);
    for (auto _ : state) {
        auto tree = std::make_unique<TBenchTree>();
        for (auto k : keys) tree->Add(reinterpret_cast<TVfcAvlKey>(k), nullptr);
        benchmark::DoNotOptimize(tree->Height());
        state.PauseTiming();  // freeing the nodes is not part of inserting them
        tree.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Keys);
}

void BM_AvlFind(benchmark::State& state)
{
    const auto keys = MakeKeys(true);
    TBenchTree tree;
    // The argument sets only the insertion order; lookups are always shuffled. With 1, both orders
    // are the same permutation.
    for (auto k : MakeKeys(state.range(0) != 0)) tree.Add(reinterpret_cast<TVfcAvlKey>(k), nullptr);
    for (auto _ : state)
        for (auto k : keys) benchmark::DoNotOptimize(tree.Find(reinterpret_cast<TVfcAvlKey>(k)));
    state.SetItemsProcessed(state.iterations() * Keys);
}

void BM_AvlRemove(benchmark::State& state)
{
    const auto keys = MakeKeys(true);
    for (auto _ : state) {
        state.PauseTiming();
        TBenchTree tree;
        for (auto k : keys) tree.Add(reinterpret_cast<TVfcAvlKey>(k), nullptr);
        state.ResumeTiming();
        // Empties the tree while timed, so its destructor, which also runs on the clock, has no
        // added keys left to free.
        for (auto k : keys) tree.Remove(reinterpret_cast<TVfcAvlKey>(k));
    }
    state.SetItemsProcessed(state.iterations() * Keys);
}

} // namespace

// Argument: 0 keys in ascending order, 1 shuffled.
BENCHMARK(BM_AvlInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvlFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvlRemove)->Unit(benchmark::kMillisecond);
