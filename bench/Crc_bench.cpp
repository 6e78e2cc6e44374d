/*
 * Measures the throughput of the shared CRC-32 and CRC-16 instances over a generated buffer that
 * is filled before the timed loop, so only the checksum call is timed.
 */
#include "Frameworks/Core/Rtl/Crc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<uint8_t> CrcData(size_t n)
{
    std::vector<uint8_t> v(n);
    // The multiplier is odd, so the bytes (7, 138, 13, ...) run through all 256 values before the
    // pattern repeats.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + 7);
    return v;
}

// Log records and file headers are small; configuration and firmware images large.
void BM_Crc32(benchmark::State& state)
{
    const auto data = CrcData(size_t(state.range(0)));
    const auto& crc = Vek::TVfcHashCrc32::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(crc.Checksum(data.data(), uint32_t(data.size())));
    // Iterations times buffer length lets the sizes be compared as bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Crc16(benchmark::State& state)
{
    const auto data = CrcData(size_t(state.range(0)));
    const auto& crc = Vek::TVfcHashCrc16::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(crc.Calculate(data.data(), uint32_t(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(64)->Arg(1 << 20);

} // namespace
