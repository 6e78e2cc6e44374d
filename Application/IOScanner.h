#pragma once
// The serial-port scanner: keeps the machine's serial lines current and finds
// out which device answers on each line that appears (unit
// Vek.Hardware.Application.IO). A watcher thread of its own only waits (for a
// change of the port list, a scan request, a found device or the stop) and
// hands the work to the main thread; the port list, the probes and the
// handlers live on the main thread.
//
// Lines are numbered by the serial port registry; a set holds the numbers
// 0-255, and a line whose number is higher is never offered.
#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Application/IOController.h"
#include "Application/IOSerialPorts.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Rtl/Threads.h"

namespace Vek {

class TVfhMcPortRS232;
class TVfhMcConnectionRS232;
class TVfhNativeMcDevice;

// Bit n stands for line n.
using TVfhCaDeviceIOSerialPortsSet = std::bitset<256>;

using TVfhCaDeviceIOSerialPortsScannerChange =
    Delegate<void(const TVfhCaDeviceIOSerialPortsSet& found, const TVfhCaDeviceIOSerialPortsSet& lost)>;
using TVfhCaDeviceIOSerialPortsScannerDeviceFound =
    Delegate<void(uint8_t port, const TVfhNativeMdDeviceDescriptorExtended* descriptor)>;

// The type query of a probe: a missing reply is asked again as often as a
// job's exchange is, so that a device on a lossy line is still found.
class TVfhCaDeviceIOSerialPortsScanDeviceTask : public TVfhGildoranMcTaskTypeGet {
    VEK_CLASS_IN(TVfhCaDeviceIOSerialPortsScanDeviceTask, TVfhGildoranMcTaskTypeGet, "Vek.Hardware.Application.IO")
public:
    using TVfhGildoranMcTaskTypeGet::TVfhGildoranMcTaskTypeGet;
    int GetTryCount() override { return 3; }
};

// One probe of one line: a connection at 115200 baud with the 0x5B frame
// transport and one type query, in the application's hardware manager. It
// frees itself when its job has ended, having reported a device that answered.
class TVfhCaDeviceIOSerialPortsScanDevice : public TObject {
    VEK_CLASS_IN(TVfhCaDeviceIOSerialPortsScanDevice, TObject, "Vek.Hardware.Application.IO")
public:
    using TResultHandler = std::function<void(uint8_t port, const TVfhNativeMdDeviceDescriptorExtended& entry)>;
    using TFreedHandler = std::function<void(TVfhCaDeviceIOSerialPortsScanDevice* probe)>;

    // `freed` hears of the probe's end just before it goes.
    TVfhCaDeviceIOSerialPortsScanDevice(uint8_t port, TResultHandler result, TFreedHandler freed = {});
    TVfhCaDeviceIOSerialPortsScanDevice(const TVfhCaDeviceIOSerialPortsScanDevice&) = delete;
    TVfhCaDeviceIOSerialPortsScanDevice& operator=(const TVfhCaDeviceIOSerialPortsScanDevice&) = delete;

    // Ends the probe at once (its job is finalized); inside its own handler
    // the memory is let go once that has returned.
    void Free();

    uint8_t PortNumber() const noexcept { return FPortNumber; }
    TVfhMcPortRS232* Port() const noexcept { return FPort; }
    TVfhMcConnectionRS232* Connection() const noexcept { return FConnection; }
    TVfhCaDeviceIOSerialPortsScanDeviceTask* Task() const noexcept { return FTask; }

protected:
    ~TVfhCaDeviceIOSerialPortsScanDevice() override;

private:
    void JobFinished(TVfhMcEventJobFinished& event);
    // Ends the subscription and finalizes the hardware objects.
    void Teardown();

    TVfhMcConnectionRS232* FConnection = nullptr;
    TVfhMcJob* FJob = nullptr;
    TVfhNativeMcDevice* FDevice = nullptr;
    TVfhMcPortRS232* FPort = nullptr;
    TVfhCaDeviceIOSerialPortsScanDeviceTask* FTask = nullptr;
    TResultHandler FResult;
    TFreedHandler FFreed;
    uint8_t FPortNumber;
    TVfhMcManager* FManager;
    TVfhMcSubscription FSubscription;
    int FDispatchDepth = 0;
    bool FReleased = false;
    bool FDeletePending = false;
};

class TVfhCaDeviceIOSerialPortsScanner : public TObject {
    VEK_CLASS_IN(TVfhCaDeviceIOSerialPortsScanner, TObject, "Vek.Hardware.Application.IO")
public:
    // Starts watching at once; the first reading treats every line as new.
    explicit TVfhCaDeviceIOSerialPortsScanner(std::unique_ptr<TVfhCaSerialPortSource> source);
    ~TVfhCaDeviceIOSerialPortsScanner() override;
    TVfhCaDeviceIOSerialPortsScanner(const TVfhCaDeviceIOSerialPortsScanner&) = delete;
    TVfhCaDeviceIOSerialPortsScanner& operator=(const TVfhCaDeviceIOSerialPortsScanner&) = delete;

    // The process-wide scanner over udev and VEK_SERIAL_PORTS, made on first
    // use (main thread) and freed at exit.
    static TVfhCaDeviceIOSerialPortsScanner* Instance();
    // Stops and frees the process-wide scanner ahead of exit, if it was made;
    // its probes live in the hardware manager, so this comes before the
    // manager goes.
    static void FreeInstance();

    // Main thread. A handler already registered is not added twice; a new one
    // hears at once of what is known: the listed lines as found, and the
    // devices found on them in ascending line order.
    void AddPortsChangedHandler(TVfhCaDeviceIOSerialPortsScannerChange handler);
    void AddDeviceFoundHandler(TVfhCaDeviceIOSerialPortsScannerDeviceFound handler);
    void RemovePortsChangedHandler(TVfhCaDeviceIOSerialPortsScannerChange handler);
    void RemoveDeviceFoundHandler(TVfhCaDeviceIOSerialPortsScannerDeviceFound handler);

    // Any thread: asks for a reading of the port list.
    void RequestScan();

    // Main thread. A probe's answer: kept for the line and reported with the
    // others found before the report runs.
    void DeviceFound(uint8_t port, const TVfhNativeMdDeviceDescriptorExtended& entry);

    const TVfhCaDeviceIOSerialPortsSet& Ports() const noexcept { return FPorts; }
    const TVfhNativeMdDeviceDescriptorExtended* FoundDescriptor(uint8_t port) const noexcept
    {
        return FFoundDescriptors[port];
    }
    const std::vector<TVfhCaDeviceIOSerialPortsScanDevice*>& Probes() const noexcept { return FProbes; }

private:
    void Execute();
    void QueueToMain(void (TVfhCaDeviceIOSerialPortsScanner::*method)());
    void UpdatePorts();
    void PortsChanged(const TVfhCaDeviceIOSerialPortsSet& found, const TVfhCaDeviceIOSerialPortsSet& lost);
    void ReportDevicesFound();
    static void Signal(int fd) noexcept;

    std::array<const TVfhNativeMdDeviceDescriptorExtended*, 256> FFoundDescriptors{};
    TVfhCaDeviceIOSerialPortsSet FPendingPorts;
    int FFoundEvent = -1;
    int FScanEvent = -1;
    int FStopEvent = -1;
    std::vector<TVfhCaDeviceIOSerialPortsScannerChange> FPortsChangedHandlers;
    std::vector<TVfhCaDeviceIOSerialPortsScannerDeviceFound> FDeviceFoundHandlers;
    TVfhCaDeviceIOSerialPortsSet FPorts;
    TVfcThreadHandle FThread;
    TVfcThreadId FThreadId = 0;

    std::unique_ptr<TVfhCaSerialPortSource> FSource;
    std::vector<TVfhCaDeviceIOSerialPortsScanDevice*> FProbes;
    std::set<uint32_t> FTooHigh; // line numbers above 255 already logged
    // Calls queued to the main thread check it: the scanner may be gone by then.
    std::shared_ptr<TVfhCaDeviceIOSerialPortsScanner*> FSelf;
};

} // namespace Vek
