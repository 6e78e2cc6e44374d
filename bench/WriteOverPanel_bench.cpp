// A write that starts from what the panel holds: the whole image read first,
// then the whole image written, for the largest panel image (12,334 bytes),
// through the memory tasks over the enciphered bus framing (0x54), a serial
// port and a pseudo-terminal whose far end is a simulated panel paced like a
// 115200-baud line (8N1: 11,520 bytes/s). "line_ms" is the line time of every
// frame that crossed the line both ways (the lower bound), "elapsed_ms" the
// time the read and the write took, "ratio" the one over the other: the read
// a write adds costs no more than its own frames' line time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/SimulatedGildoran.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr double LineBytesPerSecond = 115200.0 / 10;
constexpr uint32_t ImageSize = 12334;

void SleepLineTime(size_t bytes)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(double(bytes) / LineBytesPerSecond));
}

void BM_ReadThenWrite(benchmark::State& state)
{
    const uint32_t maxFrame = uint32_t(state.range(0));
    TVfcAlertableScope scope;
    TSimulatedGildoran panel(147, ImageSize);
    std::vector<uint8_t> held(ImageSize);
    for (uint32_t i = 0; i < ImageSize; ++i) held[i] = uint8_t(i * 7);
    panel.SetImage(held);
    TSimulatedDevice sim(TSimulatedDevice::Framing::T54);
    sim.Answer = [&](const TBytes& request) { return panel.Answer(request).value_or(TBytes{}); };
    std::atomic<uint64_t> lineBytes{0};
    TPtyPair pty;
    pty.StartResponder([&](const TBytes& chunk) {
        SleepLineTime(chunk.size());
        TBytes reply = sim.Handle(chunk);
        SleepLineTime(reply.size());
        lineBytes += chunk.size() + reply.size();
        return reply;
    });
    uint64_t failed = 0;
    double elapsed = 0;
    {
        TVfhMcManager manager;
        std::atomic<int> finished{0};
        std::atomic<bool> lastOk{false};
        auto jobEnds = manager.SubscribeScoped<TVfhMcEventJobFinished>([&](TVfhMcEventJobFinished& e) {
            lastOk = e.State == vfhTaskSucceeded;
            ++finished;
            e.Job()->Finalize();
        });
        auto* device = McNew<TVfhNativeMcDevice>(&manager, TVfhNativeSerial(sim.Serial), panel.Type);
        auto* port = McNew<TVfhMcPortRS232>(&manager, TVfhMcSerialPortRegistry::Instance().NumberOf(pty.SlavePath()),
                                            115200);
        auto* transport = new TVfhT54McProtocol(McNew<TVfhT54McKey>(&manager, VfhGostKeyT54), sim.BusAddress, maxFrame);
        auto* protocol = new TVfhHarvelMcProtocol;
        McNew<TVfhMcConnectionRS232>(port, device, transport, protocol, 0);
        int started = 0;
        auto run = [&](TVfhMcTask* task) {
            McNew<TVfhMcJob>(&manager, new TVfhMcTaskInstanceLock(task, device));
            ++started;
            while (finished < started) SleepAlertable();
            if (!lastOk) ++failed;
        };
        const auto begin = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // The panel's image first, then the image made over it.
            auto* read = new TVfhHarvelMcTaskEepromGetEx(protocol, 0, ImageSize);
            run(read);
            std::vector<uint8_t> image(read->Data().begin(), read->Data().end());
            image.resize(ImageSize);
            image[0] ^= 1;
            run(new TVfhHarvelMcTaskEepromSetEx(protocol, 0, image.data(), ImageSize));
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        manager.Shutdown();
    }
    pty.StopResponder();
    const double iterations = double(state.iterations());
    const double line = double(lineBytes.load()) / LineBytesPerSecond / iterations;
    state.counters["line_bytes"] = double(lineBytes.load()) / iterations;
    state.counters["line_ms"] = line * 1000;
    state.counters["elapsed_ms"] = elapsed / iterations * 1000;
    state.counters["ratio"] = elapsed / (line * iterations);
    if (failed) state.SkipWithError("a read or a write failed");
}
BENCHMARK(BM_ReadThenWrite)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
