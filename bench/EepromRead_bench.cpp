// Reading a whole 12,334-byte panel image through the memory tasks over the
// enciphered bus framing (0x54), a serial port and a pseudo-terminal whose far
// end is a simulated panel paced like a 115200-baud line (8N1: 11,520 bytes/s):
// it takes each request's bytes and sends each reply's bytes no faster than
// the line would. The counter "ratio" is the measured time over the line-time
// lower bound of every frame that crossed the line (requests and replies);
// 1.0 would mean the program adds nothing to the line time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/SimulatedGildoran.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr double EepromLineBytesPerSecond = 115200.0 / 10; // 8N1: ten bits a byte
constexpr uint32_t EepromImageSize = 12334;

void SleepLineTime(size_t bytes)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(double(bytes) / EepromLineBytesPerSecond));
}

void BM_EepromRead(benchmark::State& state)
{
    const uint32_t maxFrame = uint32_t(state.range(0));
    TVfcAlertableScope scope; // the benchmark thread owns the manager
    TSimulatedGildoran panel(147, EepromImageSize);
    TSimulatedDevice sim(TSimulatedDevice::Framing::T54);
    sim.Answer = [&](const TBytes& request) { return panel.Answer(request).value_or(TBytes{}); };
    std::atomic<uint64_t> lineBytes{0};
    TPtyPair pty;
    pty.StartResponder([&](const TBytes& chunk) {
        SleepLineTime(chunk.size()); // the request arriving
        TBytes reply = sim.Handle(chunk);
        SleepLineTime(reply.size()); // the reply leaving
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
        const auto begin = std::chrono::steady_clock::now();
        for (auto _ : state) {
            auto* read = new TVfhHarvelMcTaskEepromGetEx(protocol, 0, EepromImageSize);
            McNew<TVfhMcJob>(&manager, new TVfhMcTaskInstanceLock(read, device));
            ++started;
            while (finished < started) SleepAlertable();
            if (!lastOk) ++failed;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        manager.Shutdown();
    }
    pty.StopResponder();
    const double bound = double(lineBytes.load()) / EepromLineBytesPerSecond / double(state.iterations());
    state.counters["line_bytes"] = double(lineBytes.load()) / double(state.iterations());
    state.counters["bound_ms"] = bound * 1000;
    state.counters["ratio"] = elapsed / (bound * double(state.iterations()));
    if (failed) state.SkipWithError("a read failed");
}
BENCHMARK(BM_EepromRead)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
