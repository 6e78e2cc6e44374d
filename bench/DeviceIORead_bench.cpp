// Reading a whole Cordane panel image (6882 bytes) through the device
// input/output controller: a connection job on a serial port, then read jobs
// whose image reaches the pane's notification handler on the main thread. The
// far end is a simulated panel on a pseudo-terminal paced like a 115200-baud
// line (8N1: 11,520 bytes/s). The counter "ratio" is the measured time of a
// read over the line time of every byte that crossed the line meanwhile
// (requests, replies and the connection's polls); 1.0 would mean the
// controller and the framework add nothing to the line time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr double PanelLineBytesPerSecond = 115200.0 / 10;

void BM_DeviceIORead(benchmark::State& state)
{
    SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
    RegisterLocalConnectionClasses();
    uint64_t failed = 0;
    double elapsed = 0;
    uint64_t lineBytes = 0;
    {
        TMainThreadPump pump;
        TSimulatedPanelLine line;
        line.BytesPerSecond = PanelLineBytesPerSecond;
        line.Start();
        TDeviceModelStore model;
        TVfhNativeDevice* device = model.Add(TVfhNativeDevice::Create(&model.Client, 85));
        bool connected = false, finished = false, imageOk = false;
        {
            TVfhCaDeviceIOController controller(&model.Client, device);
            controller.OnNotify = [&](TVfhCaDeviceIOControllerJob*, uint8_t kind, const TVfhCaDeviceIONotifyValue& v) {
                if (kind == vfhNotifyConnected) connected = true;
                if (kind == vfhNotifyImage && !v.Image.empty()) imageOk = v.Image.size() == 6882;
                if (kind == vfhNotifyFinished) finished = true;
            };
            const auto& descriptor = *device->Descriptor;
            TVfhCaDeviceIOControllerJobConnection::CreateSerial(
                &controller, TVfhCaDeviceIOManager::Instance()->CreateSerialTransport(descriptor),
                new TVfhHarvelMcProtocol, line.PortNumber(), descriptor.GetBaudRate());
            if (!pump.PumpUntil([&] { return connected; })) {
                state.SkipWithError("no connection");
                return;
            }
            for (auto _ : state) {
                finished = imageOk = false;
                const uint64_t bytesBefore = line.LineBytes();
                const auto begin = std::chrono::steady_clock::now();
                TVfhCaDeviceIOControllerJobGetSettings::Create(&controller);
                pump.PumpUntil([&] { return finished; }, std::chrono::seconds(60));
                elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                lineBytes += line.LineBytes() - bytesBefore;
                if (!imageOk) ++failed;
            }
        }
        TVfhCaDeviceIOManager::FreeInstance();
        line.Stop();
    }
    SetJobDiagnosticWriter(nullptr);
    const double bound = double(lineBytes) / PanelLineBytesPerSecond;
    state.counters["line_bytes"] = double(lineBytes) / double(state.iterations());
    state.counters["bound_ms"] = bound * 1000 / double(state.iterations());
    state.counters["ratio"] = elapsed / bound;
    if (failed) state.SkipWithError("a read failed");
}
BENCHMARK(BM_DeviceIORead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
