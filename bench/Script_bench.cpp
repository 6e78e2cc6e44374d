/*
 * Times scripted queries and expression parsing against a store of zones and devices. Each
 * benchmark fills its own store before the timing loop, so creating the zones is not measured. The
 * two query benchmarks also build their query once and only call ToArray in the loop, which leaves
 * parsing out of their figures; the third times parsing alone.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Testing/ScriptModel.h"

namespace {

using namespace Vek;
using namespace Vek::Testing;

// zoneCount zones spread over 100 devices.
struct TZoneStore {
    explicit TZoneStore(std::int64_t zoneCount)
    {
        // Devices go in first because every zone is made with a pointer to one of them.
        VfcInTransaction(Client, [&] {
            for (int d = 0; d < 100; ++d) Devices.push_back(Client.AddInstance(MakeDevice("Прибор", d)));
            for (std::int64_t i = 0; i < zoneCount; ++i) {
                // 7919 shares no factor with 100000, so 100000 zones get every number from 0 to
                // 99999 once, in scattered order: zone 1 gets 7919, zone 13 gets 102947 % 100000 =
                // 2947. Sorting by number therefore has real work to do.
                auto zone = MakeZone("Зона " + std::to_string(i), static_cast<std::int32_t>((i * 7919) % 100000),
                                     Devices[static_cast<std::size_t>(i % 100)]);
                Client.AddInstance(std::move(zone));
            }
        });
    }

    TVfcStorage Store{MakeScriptCatalogue()};
    TVfcStorageClient Client{Store};
    std::vector<TScDevice*> Devices;
};

// "The items of this device, ordered by number": a parsed predicate over a
// variable, evaluated for every stored zone, the matches sorted.
void BM_ParsedPredicateOrderedQuery(benchmark::State& state)
{
    TZoneStore store(state.range(0));
    TVfcScriptVariableList variables;
    // Device 42 owns zones 42, 142, 242 and so on, so 1000 of 100000 zones match. The test on
    // Number holds for all of them and drops none.
    variables.SetValue("Device", TVfcDataAccessorInstance::FromValue(store.Devices[42]));
    auto predicate = TVfcScriptParser::ParsePredicate("$.[Device] = @[Device] and $.[Number] >= 0",
                                                      &TScZone::StaticClassInfo(), &store.Client, &variables, false);
    auto query = TVfcScriptQuery::Select<TScZone>().From(&store.Client).Where(predicate.Get()).OrderBy("Number");
    std::size_t found = 0;
    for (auto _ : state) {
        auto zones = query.ToArray();
        found = zones.size();
        benchmark::DoNotOptimize(zones.data());
    }
    state.counters["matches"] = static_cast<double>(found);
    // The rate counts zones stored, not zones matched.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParsedPredicateOrderedQuery)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every stored zone ordered by two keys, no filter.
void BM_OrderAllByTwoKeys(benchmark::State& state)
{
    TZoneStore store(state.range(0));
    auto query = TVfcScriptQuery::Select<TScZone>().From(&store.Client).OrderBy("Number", true).OrderBy("Caption");
    for (auto _ : state) benchmark::DoNotOptimize(query.ToArray().data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderAllByTwoKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

// Parsing a 200-character column expression (no store lookups beyond the
// catalogue's).
void BM_Parse200CharacterExpression(benchmark::State& state)
{
    TZoneStore store(0);
    std::string text = "[HasBit]([StrToInt]($.[Device].[Caption]), 3) = true and $.[Number] <> {1, 2, 3, 144} or "
                       "($.[Caption] = \"Вход\" and $.[Device].[Id] >= 10 and $.[Peer] = nil) or $.[Level] < 7 and $.[Number] > 5";
    while (text.size() < 200) text += " ";
    // In UTF-8 the text is 196 bytes, the four Cyrillic letters taking two each, so four spaces
    // fill it up and nothing is cut here. A longer text would lose its end.
    text.resize(200);
    state.SetLabel(std::to_string(text.size()) + " bytes");
    for (auto _ : state) {
        auto predicate =
            TVfcScriptParser::ParsePredicate(text, &TScZone::StaticClassInfo(), &store.Client, nullptr, false);
        benchmark::DoNotOptimize(predicate.Get());
    }
}
BENCHMARK(BM_Parse200CharacterExpression)->Unit(benchmark::kMicrosecond);

} // namespace
