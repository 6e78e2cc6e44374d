// A write that starts from what the panel holds: the whole image read first,
// then the whole image written, for the largest panel image (12,334 bytes),
// over a simulated panel paced like a 115200-baud line (PacedPanelLine.h).
// What a technician waits for is the read and the write together
// ("read_write_ms"); what he would wait for at the least is the line time of
// one image's write frames alone ("write_line_ms": every byte of the write's
// requests and replies at the line's speed). "ratio" is the one over the
// other: the read a write adds shows in it (about 2 where the read's frames
// cost what the write's do), and so does any time the program spends beyond
// the line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Testing/PtyPair.h"
#include "Testing/SimulatedGildoran.h"
#include "bench/PacedPanelLine.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr uint32_t WrittenImageSize = 12334;

void BM_ReadThenWrite(benchmark::State& state)
{
    TVfcAlertableScope scope;
    uint64_t failed = 0;
    double elapsed = 0;
    uint64_t writeBytes = 0;
    {
        TPacedPanelLine paced(147, WrittenImageSize, uint32_t(state.range(0)));
        std::vector<uint8_t> held(WrittenImageSize);
        for (uint32_t i = 0; i < WrittenImageSize; ++i) held[i] = uint8_t(i * 7);
        paced.Panel.SetImage(held);
        const auto begin = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // The panel's image first, then the image made over it (one
            // setting changed).
            if (!paced.Run(new TVfhHarvelMcTaskEepromGetEx(paced.Protocol, 0, WrittenImageSize))) ++failed;
            held[0] ^= 1;
            const uint64_t before = paced.LineBytes();
            if (!paced.Run(new TVfhHarvelMcTaskEepromSetEx(paced.Protocol, 0, held.data(), WrittenImageSize))) ++failed;
            writeBytes += paced.LineBytes() - before;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double iterations = double(state.iterations());
    const double writeLine = double(writeBytes) / TPacedPanelLine::LineBytesPerSecond / iterations;
    state.counters["write_line_bytes"] = double(writeBytes) / iterations;
    state.counters["write_line_ms"] = writeLine * 1000;
    state.counters["read_write_ms"] = elapsed / iterations * 1000;
    state.counters["ratio"] = elapsed / iterations / writeLine;
    if (failed) state.SkipWithError("a read or a write failed");
}
BENCHMARK(BM_ReadThenWrite)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
