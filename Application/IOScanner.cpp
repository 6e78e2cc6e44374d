/*
 * Watches the serial ports of the machine and finds out which device type answers on each. A
 * watcher thread waits for scan requests, port monitor events and found devices, and hands the
 * work to the main thread, where the port sets, the probes and the handlers are used. UpdatePorts
 * compares a new listing with the last one, and each new port gets a probe that runs one job on
 * the hardware manager. A probe reports a known type through DeviceFound, then frees itself. The
 * scanner must be freed on the main thread, because queued calls check there whether it still
 * exists.
 */
#include "Application/IOScanner.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/Synchronization.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Probe

TVfhCaDeviceIOSerialPortsScanDevice::TVfhCaDeviceIOSerialPortsScanDevice(uint8_t port, TResultHandler result,
                                                                         TFreedHandler freed)
    : FResult(std::move(result)), FFreed(std::move(freed)), FPortNumber(port),
      FManager(TVfhCaDeviceIOManager::Instance())
{
    // The hardware objects are built from the device up to the job. The subscription comes last
    // and filters by job, because the manager announces the end of other jobs to it as well.
    try {
        FDevice = McNew<TVfhNativeMcDevice>(FManager, TVfhNativeSerial{}, uint16_t(0));
        FPort = McNew<TVfhMcPortRS232>(FManager, port, 115200);
        FConnection = VfhCaOpenSerialConnection(FPort, FDevice, new TVfhGildoranMcProtocol);
        FTask = new TVfhCaDeviceIOSerialPortsScanDeviceTask(static_cast<TVfhGildoranMcProtocol*>(FConnection->Command()),
                                                            false);
        FJob = McNew<TVfhMcJob>(FManager, FTask);
        FSubscription = FManager->Subscribe<TVfhMcEventJobFinished>([this](TVfhMcEventJobFinished& e) {
            if (e.Job() == FJob) JobFinished(e);
        });
    } catch (...) {
        // The memory goes with the failed construction; only the hardware objects are ended here.
        Teardown();
        throw;
    }
}

TVfhCaDeviceIOSerialPortsScanDevice::~TVfhCaDeviceIOSerialPortsScanDevice() = default;

void TVfhCaDeviceIOSerialPortsScanDevice::JobFinished(TVfhMcEventJobFinished&)
{
    // Counts the calls now running in this object. The result handler may free the scanner, and
    // with it this probe; the count makes Free put off the deletion until the last call leaves.
    ++FDispatchDepth;
    struct TLeave {
        TVfhCaDeviceIOSerialPortsScanDevice* Self;
        ~TLeave()
        {
            // Runs on the normal way out and on an exception alike. Nothing may touch the probe
            // after this.
            if (--Self->FDispatchDepth == 0 && Self->FDeletePending) delete Self;
        }
    } leave{this};
    try {
        // The task is finished and the worker is done with it.
        if (FTask->State() == vfhTaskSucceeded && !FTask->Refused() && FTask->Type() != 0 && FResult)
            FResult(FPortNumber, GetDeviceDescriptor(FTask->Type()));
    } catch (...) {
        Free();
        throw;
    }
    Free();
}

// Ends the job first, then the connection it used, then the port and the device. It also serves a
// constructor that failed half way, so any of the pointers may still be null.
void TVfhCaDeviceIOSerialPortsScanDevice::Teardown()
{
    FReleased = true;
    FManager->Unsubscribe(FSubscription);
    for (TVfhMcObjectExternal* object :
         {static_cast<TVfhMcObjectExternal*>(FJob), static_cast<TVfhMcObjectExternal*>(FConnection),
          static_cast<TVfhMcObjectExternal*>(FPort), static_cast<TVfhMcObjectExternal*>(FDevice)})
        if (object && object->IsAlive()) object->Finalize();
}

void TVfhCaDeviceIOSerialPortsScanDevice::Free()
{
    // A second call does nothing, such as the one in JobFinished after the result handler has
    // already freed the probe.
    if (FReleased) return;
    Teardown();
    // Tells the owner before the memory goes, so that it can drop its pointer.
    if (FFreed) FFreed(this);
    if (FDispatchDepth > 0)
        FDeletePending = true;
    else
        delete this;
}

// ---------------------------------------------------------------------------
// Scanner

namespace {

TVfcSingletonSlot ScannerSlot{nullptr};

int NewEvent()
{
    // Non-blocking, so a read of an event without a signal returns at once and cannot hold up the
    // watcher thread.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) RaiseLastOSError("eventfd");
    return fd;
}

// Auto-reset: reading takes the signal.
void Consume(int fd) noexcept
{
    uint64_t value;
    while (::read(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

} // namespace

TVfhCaDeviceIOSerialPortsScanner* TVfhCaDeviceIOSerialPortsScanner::Instance()
{
    // The probes live in the hardware manager: made first, it is freed after the scanner.
    TVfhCaDeviceIOManager::Instance();
    return EnsureSingleton<TVfhCaDeviceIOSerialPortsScanner>(
        ScannerSlot, [] { return new TVfhCaDeviceIOSerialPortsScanner(std::make_unique<TVfhCaSystemSerialPortSource>()); });
}

void TVfhCaDeviceIOSerialPortsScanner::FreeInstance()
{
    void* current = ScannerSlot.load(std::memory_order_acquire);
    // Null means no scanner, and the value 1 is no object either; both are left alone. The
    // exchange below lets only one caller take the pointer and delete it.
    if (!current || current == reinterpret_cast<void*>(1)) return;
    if (!ScannerSlot.compare_exchange_strong(current, nullptr, std::memory_order_acq_rel)) return;
    delete static_cast<TVfhCaDeviceIOSerialPortsScanner*>(current);
}

// Starts the watcher thread and asks for a first scan. The listing itself runs later on the main
// thread, so handlers added right after construction there still see the first ports. If a step
// fails, the descriptors opened so far are closed, as the destructor does not run.
TVfhCaDeviceIOSerialPortsScanner::TVfhCaDeviceIOSerialPortsScanner(std::unique_ptr<TVfhCaSerialPortSource> source)
    : FSource(std::move(source)), FSelf(std::make_shared<TVfhCaDeviceIOSerialPortsScanner*>(this))
{
    VFC_ASSERT(FSource);
    FPortsChangedHandlers.reserve(4);
    FDeviceFoundHandlers.reserve(4);
    try {
        FScanEvent = NewEvent();
        FStopEvent = NewEvent();
        FFoundEvent = NewEvent();
        FThread = TVfcThreadFactory::Instance()->BeginThread(
            0, FThreadId, [this](uint32_t) { Execute(); }, ClassName());
        if (!FThread) RaiseLastOSError("BeginThread");
    } catch (...) {
        for (int fd : {FScanEvent, FStopEvent, FFoundEvent})
            if (fd >= 0) ::close(fd);
        throw;
    }
    RequestScan();
}

TVfhCaDeviceIOSerialPortsScanner::~TVfhCaDeviceIOSerialPortsScanner()
{
    *FSelf = nullptr;
    // The thread uses the source and the three events, so it has to be gone before these are
    // closed and freed. A failed wait is logged, since a destructor must not raise.
    if (FThread) {
        Signal(FStopEvent);
        try {
            WaitForThread(FThread);
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Waiting for the serial port watcher failed: ") + e.what());
        }
    }
    for (int fd : {FScanEvent, FStopEvent, FFoundEvent})
        if (fd >= 0) ::close(fd);
    // Probes still running have nobody to report to.
    while (!FProbes.empty()) FProbes.back()->Free();
}

// Adds one to the event's counter, which wakes the poll in Execute. Several signals before the
// next read merge into one wake-up.
void TVfhCaDeviceIOSerialPortsScanner::Signal(int fd) noexcept
{
    const uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0) {
        if (errno == EINTR) continue;
        LogOSError(errno, "SetEvent");
        return;
    }
}

void TVfhCaDeviceIOSerialPortsScanner::RequestScan() { Signal(FScanEvent); }

void TVfhCaDeviceIOSerialPortsScanner::QueueToMain(void (TVfhCaDeviceIOSerialPortsScanner::*method)())
{
    // The queued call holds a weak reference to a cell with the scanner's address. The destructor
    // sets the cell to null, so a call still waiting in the queue then does nothing.
    std::weak_ptr<TVfhCaDeviceIOSerialPortsScanner*> self = FSelf;
    TVfcMainThread::Instance()->Queue([self, method] {
        // The scanner is freed on the main thread, so the check holds for the call.
        if (auto held = self.lock())
            if (TVfhCaDeviceIOSerialPortsScanner* scanner = *held) (scanner->*method)();
    });
}

void TVfhCaDeviceIOSerialPortsScanner::Execute()
{
    // This thread only waits and hands work on. A source that cannot watch
    // leaves the lines it lists at a scan request (VEK_SERIAL_PORTS among them).
    int monitor = -1;
    try {
        monitor = FSource->OpenMonitor();
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Serial port monitoring unavailable: ") + e.what());
        FSource->CloseMonitor();
        monitor = -1;
    }
    for (;;) {
        // poll ignores negative descriptors, so the loop also works without a monitor, on scan
        // requests alone.
        pollfd fds[4] = {{FScanEvent, POLLIN, 0}, {FStopEvent, POLLIN, 0}, {monitor, POLLIN, 0}, {FFoundEvent, POLLIN, 0}};
        const int ready = ::poll(fds, 4, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            LogOSError(errno, "Serial port watcher wait failed");
            break;
        }
        // Checked before the other events, so no further work is queued once the scanner is being
        // freed.
        if (fds[1].revents) break;
        if (fds[0].revents) {
            // The signal is taken before the work is queued. One that arrives after this wakes the
            // loop again and is not lost.
            Consume(FScanEvent);
            QueueToMain(&TVfhCaDeviceIOSerialPortsScanner::UpdatePorts);
        }
        if (fds[2].revents) {
            try {
                if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) throw Exception("Serial port monitor closed");
                if (FSource->ReadMonitor()) QueueToMain(&TVfhCaDeviceIOSerialPortsScanner::UpdatePorts);
            } catch (const std::exception& e) {
                LogMessage(2, std::string("Serial port monitoring stopped: ") + e.what());
                FSource->CloseMonitor();
                // Only the monitor is given up. The entry is skipped from the next round on, and
                // scan requests go on working.
                monitor = -1;
            }
        }
        if (fds[3].revents) {
            Consume(FFoundEvent);
            QueueToMain(&TVfhCaDeviceIOSerialPortsScanner::ReportDevicesFound);
        }
    }
    FSource->CloseMonitor();
}

void TVfhCaDeviceIOSerialPortsScanner::UpdatePorts()
{
    TVfhCaDeviceIOSerialPortsSet ports;
    TVfhMcSerialPortRegistry& registry = TVfhMcSerialPortRegistry::Instance();
    for (const std::string& path : FSource->ListPorts()) {
        const uint32_t number = registry.NumberOf(path);
        if (number < ports.size()) {
            // A number beyond the set is logged the first time it is met and skipped silently in
            // later scans.
            ports.set(number);
        } else if (FTooHigh.insert(number).second) {
            LogMessage(1, "Serial port " + path + " has number " + std::to_string(number) +
                              ", beyond the 256 the scanner offers; it is left out");
        }
    }
    // With 3 and 4 known and 4 and 7 listed now, 7 is found and 3 is lost. FPorts is updated
    // first, so a handler that asks sees the new state.
    const TVfhCaDeviceIOSerialPortsSet old = FPorts;
    FPorts = ports;
    PortsChanged(ports & ~old, old & ~ports);
}

void TVfhCaDeviceIOSerialPortsScanner::PortsChanged(const TVfhCaDeviceIOSerialPortsSet& found,
                                                    const TVfhCaDeviceIOSerialPortsSet& lost)
{
    for (size_t port = 0; port < lost.size(); ++port)
        if (lost[port]) {
            FPendingPorts.reset(port);
            FFoundDescriptors[port] = nullptr;
        }
    for (size_t port = 0; port < found.size(); ++port) {
        if (!found[port]) continue;
        try {
            // The place in the list is made before the probe exists, so running out of memory here
            // cannot leave a probe without an owner. The catch below removes the empty place
            // again.
            FProbes.push_back(nullptr);
            auto* probe = new TVfhCaDeviceIOSerialPortsScanDevice(
                uint8_t(port),
                [this](uint8_t p, const TVfhNativeMdDeviceDescriptorExtended& entry) { DeviceFound(p, entry); },
                [this](TVfhCaDeviceIOSerialPortsScanDevice* gone) { std::erase(FProbes, gone); });
            FProbes.back() = probe;
        } catch (const std::exception& e) {
            std::erase(FProbes, nullptr);
            LogMessage(2, "Probing serial port " + std::to_string(port) + " failed: " + e.what());
        }
    }
    // Iterates over a copy, because a handler may add or remove handlers while it is called. One
    // removed during the round can still be called in it.
    const auto handlers = FPortsChangedHandlers;
    for (const auto& handler : handlers) handler(found, lost);
}

void TVfhCaDeviceIOSerialPortsScanner::DeviceFound(uint8_t port, const TVfhNativeMdDeviceDescriptorExtended& entry)
{
    FFoundDescriptors[port] = &entry;
    // Only the first device of a batch signals. Those found before ReportDevicesFound runs join
    // the same pending set and are told together.
    if (FPendingPorts.none()) Signal(FFoundEvent);
    FPendingPorts.set(port);
}

void TVfhCaDeviceIOSerialPortsScanner::ReportDevicesFound()
{
    const TVfhCaDeviceIOSerialPortsSet pending = FPendingPorts;
    // Cleared before the handlers run, so a device found meanwhile starts a new batch with its own
    // signal.
    FPendingPorts.reset();
    const auto handlers = FDeviceFoundHandlers;
    for (const auto& handler : handlers)
        for (size_t port = 0; port < pending.size(); ++port)
            if (pending[port] && FFoundDescriptors[port]) handler(uint8_t(port), FFoundDescriptors[port]);
}

void TVfhCaDeviceIOSerialPortsScanner::AddPortsChangedHandler(TVfhCaDeviceIOSerialPortsScannerChange handler)
{
    if (std::find(FPortsChangedHandlers.begin(), FPortsChangedHandlers.end(), handler) != FPortsChangedHandlers.end())
        return;
    FPortsChangedHandlers.push_back(handler);
    // A handler added late is told at once of the ports already known, as if they had just been
    // found. Adding the same handler twice has no effect.
    if (FPorts.any()) handler(FPorts, TVfhCaDeviceIOSerialPortsSet());
}

void TVfhCaDeviceIOSerialPortsScanner::AddDeviceFoundHandler(TVfhCaDeviceIOSerialPortsScannerDeviceFound handler)
{
    if (std::find(FDeviceFoundHandlers.begin(), FDeviceFoundHandlers.end(), handler) != FDeviceFoundHandlers.end())
        return;
    FDeviceFoundHandlers.push_back(handler);
    // Replays the devices already identified on ports that are still present, so the order of
    // registering and scanning does not matter to the caller.
    for (size_t port = 0; port < FPorts.size(); ++port)
        if (FPorts[port] && FFoundDescriptors[port]) handler(uint8_t(port), FFoundDescriptors[port]);
}

void TVfhCaDeviceIOSerialPortsScanner::RemovePortsChangedHandler(TVfhCaDeviceIOSerialPortsScannerChange handler)
{
    std::erase(FPortsChangedHandlers, handler);
}

void TVfhCaDeviceIOSerialPortsScanner::RemoveDeviceFoundHandler(TVfhCaDeviceIOSerialPortsScannerDeviceFound handler)
{
    std::erase(FDeviceFoundHandlers, handler);
}

} // namespace Vek
