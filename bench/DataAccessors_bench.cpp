// Tagged values are compared and converted on every query and grid refresh;
// these measure the paths that must not allocate (ordinals) against the ones
// that do (texts).
#include <benchmark/benchmark.h>

#include "Frameworks/Core/Data/DataAccessors.h"

using namespace Vek;

static void BM_CompareOpSameKind(benchmark::State& state)
{
    TVfcDataContainer a = TVfcDataAccessorOrdinal32S::FromValue(12345);
    TVfcDataContainer b = TVfcDataAccessorOrdinal32S::FromValue(54321);
    std::uint8_t op = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Accessor->CompareOp(a, b, op));
        // Steps through operator codes 0 to 5 and back to 0, so the reported time is an average
        // over the six codes and not the cost of one.
        op = std::uint8_t((op + 1) % 6);
    }
}
BENCHMARK(BM_CompareOpSameKind);

static void BM_CompareOpMixedKinds(benchmark::State& state)
{
    // The operands differ in width and signedness, and 300 does not fit in 8 unsigned bits, so the
    // comparison cannot be made in the type of b. It goes through the container's static
    // CompareOp, not through one operand's accessor as above.
    TVfcDataContainer a = TVfcDataAccessorOrdinal32S::FromValue(300);
    TVfcDataContainer b = TVfcDataAccessorOrdinal8U::FromValue(10);
    for (auto _ : state) benchmark::DoNotOptimize(TVfcDataContainer::CompareOp(a, b, vfcOpGreater));
}
BENCHMARK(BM_CompareOpMixedKinds);

static void BM_CompareText(benchmark::State& state)
{
    // The texts agree up to "(E", then differ in case only until the closing bracket meets a
    // space.
    TVfcDataContainer a = TVfcDataAccessorString::FromValue("Зона охраны номер 17 (Entrance)");
    TVfcDataContainer b = TVfcDataAccessorString::FromValue("Зона охраны номер 17 (ENTRANCE hall)");
    for (auto _ : state) benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(BM_CompareText);

static void BM_CopyString(benchmark::State& state)
{
    TVfcDataContainer a = TVfcDataAccessorString::FromValue(std::string(std::size_t(state.range(0)), 'x'));
    for (auto _ : state) {
        // The copy is destroyed at the end of each pass, so its release is timed along with its
        // making.
        TVfcDataContainer copy = a;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyString)->Arg(8)->Arg(64);
