#pragma once
// A receiver's settings read over a paced pseudo-terminal, timed against the
// line: the job of class TRead run once per iteration on a connection of
// class TConnection to the simulated receiver. Counters: line_bytes (per
// read), bound_ms (their line time) and ratio (measured time over line time;
// 1.0 would mean the jobs and the framework add nothing to the line time).
#include <benchmark/benchmark.h>

#include <chrono>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedCarvex.h"

namespace Vek::Testing {

inline void IgnoreBenchDiagnostic(int, std::string_view) {}

// The line is started and paced by the caller; the pump is the caller's.
template <class TConnection, class TRead>
void BenchReadOverTheLine(benchmark::State& state, TMainThreadPump& pump, TSimulatedCarvexLine& line,
                          TVfcStorageAbstractClient* client, TVfhNativeDevice* receiver)
{
    uint64_t failed = 0;
    double elapsed = 0;
    uint64_t lineBytes = 0;
    {
        TVfhCaDeviceIOController controller(client, receiver);
        bool connected = false, finished = false, succeeded = false;
        controller.OnNotify = [&](TVfhCaDeviceIOControllerJob*, uint8_t kind, const TVfhCaDeviceIONotifyValue& v) {
            if (kind == vfhNotifyConnected) connected = true;
            if (kind == vfhNotifyFinished) {
                finished = true;
                succeeded = v.Number == vfhTaskSucceeded;
            }
        };
        TConnection::CreateSerial(&controller, line.PortNumber());
        if (!pump.PumpUntil([&] { return connected; }, std::chrono::seconds(30))) {
            state.SkipWithError("no connection");
            return;
        }
        for (auto _ : state) {
            finished = succeeded = false;
            const uint64_t bytesBefore = line.LineBytes();
            const auto begin = std::chrono::steady_clock::now();
            TRead::Create(&controller);
            pump.PumpUntil([&] { return finished; }, std::chrono::seconds(300));
            elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            lineBytes += line.LineBytes() - bytesBefore;
            if (!succeeded) ++failed;
        }
    }
    TVfhCaDeviceIOManager::FreeInstance();
    const double rate = line.BytesPerSecond.load();
    const double bound = double(lineBytes) / rate;
    state.counters["line_bytes"] = double(lineBytes) / double(state.iterations());
    state.counters["bound_ms"] = bound * 1000 / double(state.iterations());
    state.counters["ratio"] = elapsed / bound;
    if (failed) state.SkipWithError("a read failed");
}

} // namespace Vek::Testing
