#pragma once
// A simulated panel on a pseudo-terminal whose far end is paced like a
// 115200-baud line (8N1: 11,520 bytes/s): it takes each request's bytes and
// sends each reply's bytes no faster than the line would. A connection over
// the enciphered bus framing (0x54) runs memory tasks to it one at a time,
// on the benchmark's thread (which owns the manager: an alertable scope).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/SimulatedGildoran.h"

namespace Vek::Testing {

class TPacedPanelLine {
public:
    static constexpr double LineBytesPerSecond = 115200.0 / 10; // 8N1: ten bits a byte

    TPacedPanelLine(std::uint16_t type, std::uint32_t imageSize, std::uint32_t maxFrame)
        : Panel(type, imageSize), FSim(TSimulatedDevice::Framing::T54)
    {
        FSim.Answer = [this](const TBytes& request) { return Panel.Answer(request).value_or(TBytes{}); };
        FPty.StartResponder([this](const TBytes& chunk) {
            SleepLineTime(chunk.size()); // the request arriving
            TBytes reply = FSim.Handle(chunk);
            SleepLineTime(reply.size()); // the reply leaving
            FLineBytes += chunk.size() + reply.size();
            return reply;
        });
        FManager = std::make_unique<TVfhMcManager>();
        FJobEnds = FManager->SubscribeScoped<TVfhMcEventJobFinished>([this](TVfhMcEventJobFinished& e) {
            FLastOk = e.State == vfhTaskSucceeded;
            ++FFinished;
            e.Job()->Finalize();
        });
        FDevice = McNew<TVfhNativeMcDevice>(FManager.get(), TVfhNativeSerial(FSim.Serial), Panel.Type);
        auto* port = McNew<TVfhMcPortRS232>(
            FManager.get(), TVfhMcSerialPortRegistry::Instance().NumberOf(FPty.SlavePath()), 115200);
        auto* transport =
            new TVfhT54McProtocol(McNew<TVfhT54McKey>(FManager.get(), VfhGostKeyT54), FSim.BusAddress, maxFrame);
        Protocol = new TVfhHarvelMcProtocol;
        McNew<TVfhMcConnectionRS232>(port, FDevice, transport, Protocol, 0);
    }
    ~TPacedPanelLine()
    {
        FJobEnds.Reset();
        FManager->Shutdown();
        FManager.reset();
        FPty.StopResponder();
    }
    TPacedPanelLine(const TPacedPanelLine&) = delete;
    TPacedPanelLine& operator=(const TPacedPanelLine&) = delete;

    // Runs the task locked to the panel to its end: whether it succeeded.
    bool Run(TVfhMcTask* task)
    {
        McNew<TVfhMcJob>(FManager.get(), new TVfhMcTaskInstanceLock(task, FDevice));
        ++FStarted;
        while (FFinished < FStarted) SleepAlertable();
        return FLastOk;
    }
    // Bytes that crossed the line both ways, and their line time in seconds.
    std::uint64_t LineBytes() const { return FLineBytes.load(); }
    double LineSeconds() const { return double(LineBytes()) / LineBytesPerSecond; }

    TSimulatedGildoran Panel;
    TVfhHarvelMcProtocol* Protocol = nullptr;

private:
    static void SleepLineTime(std::size_t bytes)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(double(bytes) / LineBytesPerSecond));
    }

    TSimulatedDevice FSim;
    TPtyPair FPty;
    std::atomic<std::uint64_t> FLineBytes{0};
    std::unique_ptr<TVfhMcManager> FManager;
    TVfhMcScopedSubscription FJobEnds;
    TVfhNativeMcDevice* FDevice = nullptr;
    std::atomic<int> FFinished{0};
    int FStarted = 0;
    std::atomic<bool> FLastOk{false};
};

} // namespace Vek::Testing
