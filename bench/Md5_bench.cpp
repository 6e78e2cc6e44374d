/*
 * Measures MD5 throughput over a buffer filled once before timing, at 64 bytes, 4096 bytes and 1
 * MiB; the byte rate is iterations times buffer size.
 */
#include "Frameworks/Core/Rtl/Md5.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Md5(benchmark::State& state)
{
    std::vector<uint8_t> data(size_t(state.range(0)));
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + 7);
    Vek::TVfcMd5Digest digest;
    for (auto _ : state) {
        Vek::TVfcMd5Digest::Calculate(digest, data.data(), uint32_t(data.size()));
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(4096)->Arg(1 << 20);

} // namespace
