/*
 * Times a GOST cipher in ECB and CFB mode on one short and one 64 KiB buffer. Each benchmark
 * builds the same cipher and the same patterned data, then works on the buffer in place, so a pass
 * takes the previous pass's output as its input. Bytes processed are reported so that the two
 * sizes can be compared as throughput.
 */
#include "Frameworks/Core/Rtl/Gost.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const Vek::TVfcGostSBoxes SBoxes = {{
    {12, 4, 6, 2, 10, 5, 11, 9, 14, 8, 13, 7, 0, 3, 15, 1},
    {6, 8, 2, 3, 9, 10, 5, 12, 1, 14, 4, 7, 11, 13, 0, 15},
    {11, 3, 5, 8, 2, 15, 10, 13, 14, 1, 7, 4, 12, 9, 6, 0},
    {12, 8, 2, 1, 13, 4, 15, 6, 7, 0, 10, 5, 3, 14, 9, 11},
    {7, 15, 5, 10, 8, 1, 6, 13, 0, 9, 3, 14, 11, 4, 2, 12},
    {5, 13, 15, 6, 9, 2, 12, 10, 11, 7, 8, 1, 4, 3, 14, 0},
    {8, 14, 2, 5, 6, 9, 1, 12, 15, 4, 11, 0, 13, 10, 3, 7},
    {1, 7, 14, 13, 0, 5, 8, 3, 4, 15, 10, 6, 9, 12, 11, 2},
}};

Vek::TVfcGost MakeCipher()
{
    Vek::TVfcGostKey key;
    // The cast keeps the low byte: i = 7 gives 260, stored as 4.
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 37 + 1);
    return Vek::TVfcGost(key, SBoxes);
}

std::vector<uint8_t> GostData(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + 7);
    return v;
}

void BM_GostEcb(benchmark::State& state)
{
    const auto gost = MakeCipher();
    auto data = GostData(size_t(state.range(0)));
    for (auto _ : state) {
        gost.EncryptEcb(data.data(), uint32_t(data.size()));
        // Makes the compiler treat the buffer as read, so the in-place writes are not optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// Both sizes are multiples of the cipher's 8-byte block.
BENCHMARK(BM_GostEcb)->Arg(64)->Arg(1 << 16);

// Frames of the enciphered transports are short; configuration images are tens of kilobytes.
void BM_GostCfbEncrypt(benchmark::State& state)
{
    const auto gost = MakeCipher();
    auto data = GostData(size_t(state.range(0)));
    const Vek::TVfcGostIv iv = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        gost.EncryptCfb(data.data(), uint32_t(data.size()), iv);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// 61 bytes are seven whole blocks and a tail of 5, so the partial last block is timed too.
BENCHMARK(BM_GostCfbEncrypt)->Arg(61)->Arg(1 << 16);

void BM_GostCfbDecrypt(benchmark::State& state)
{
    // The input was never enciphered; the plain pattern serves, since the result is not checked.
    const auto gost = MakeCipher();
    auto data = GostData(size_t(state.range(0)));
    const Vek::TVfcGostIv iv = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        gost.DecryptCfb(data.data(), uint32_t(data.size()), iv);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GostCfbDecrypt)->Arg(61)->Arg(1 << 16);

} // namespace
