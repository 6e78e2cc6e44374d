// A write that starts from what the panel holds: the whole image read first,
// then the whole image written, for the largest panel image (12,334 bytes),
// over a simulated panel paced like a 115200-baud line (PacedPanelLine.h).
// "line_ms" is the line time of every frame that crossed the line both ways
// (the lower bound), "elapsed_ms" the time the read and the write took,
// "ratio" the one over the other: the read a write adds costs no more than
// its own frames' line time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Testing/PtyPair.h"
#include "Testing/SimulatedGildoran.h"
#include "bench/PacedPanelLine.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr uint32_t ImageSize = 12334;

void BM_ReadThenWrite(benchmark::State& state)
{
    TVfcAlertableScope scope;
    uint64_t failed = 0;
    double elapsed = 0;
    double line = 0;
    {
        TPacedPanelLine paced(147, ImageSize, uint32_t(state.range(0)));
        std::vector<uint8_t> held(ImageSize);
        for (uint32_t i = 0; i < ImageSize; ++i) held[i] = uint8_t(i * 7);
        paced.Panel.SetImage(held);
        const auto begin = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // The panel's image first, then the image made over it (one
            // setting changed).
            if (!paced.Run(new TVfhHarvelMcTaskEepromGetEx(paced.Protocol, 0, ImageSize))) ++failed;
            held[0] ^= 1;
            if (!paced.Run(new TVfhHarvelMcTaskEepromSetEx(paced.Protocol, 0, held.data(), ImageSize))) ++failed;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        line = paced.LineSeconds();
        state.counters["line_bytes"] = double(paced.LineBytes()) / double(state.iterations());
    }
    const double iterations = double(state.iterations());
    state.counters["line_ms"] = line / iterations * 1000;
    state.counters["elapsed_ms"] = elapsed / iterations * 1000;
    state.counters["ratio"] = elapsed / line;
    if (failed) state.SkipWithError("a read or a write failed");
}
BENCHMARK(BM_ReadThenWrite)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
