/*
 * Runs one firmware upload on a hardware manager of its own and frees itself once the job is over.
 * Create first tries the serial line, then the constructor builds device, port, connection,
 * subscriptions and, last, the job whose events drive the reports. The finish event queues the
 * deletion on the main thread by way of the manager's worker. The destructor then finalizes the
 * hardware objects, deletes the manager and lowers the count behind Running().
 */
#include "Application/IOBootloader.h"
#include "Application/IOController.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Log.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"

namespace Vek {

namespace {

// Raised at the start of the constructor and lowered after Release, in the destructor or in the
// constructor's catch, so 0 also means that the managers of past updates are deleted.
std::atomic<int> RunningUpdates{0};

// A line that cannot be opened would fail every start request at once, and
// the start is repeated for the whole waiting time: such a line is refused
// before anything starts.
void CheckLine(std::uint8_t port)
{
    const TVfhMcSerialPortRegistry& registry = TVfhMcSerialPortRegistry::Instance();
    const std::string path = registry.PathOf(port);
    const std::string refused = "Не удалось открыть порт " + registry.DisplayName(port);
    if (path.empty()) RaiseOSError(ENOENT, refused);
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
    // becoming the controlling terminal. The descriptor only proves that the line opens and is
    // closed at once.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) RaiseLastOSError(refused);
    ::close(fd);
}

} // namespace

int TVfhCaBootloaderFirmwareUpdate::Running() noexcept { return RunningUpdates.load(); }

TVfhCaBootloaderFirmwareUpdate* TVfhCaBootloaderFirmwareUpdate::Create(std::uint8_t port, std::uint32_t speed,
                                                                       std::uint8_t busNumber,
                                                                       const TVfhNativeMdFirmware& firmware,
                                                                       std::uint32_t waitSeconds,
                                                                       TVfhCaBootloaderProgressEvent progress)
{
    // Runs before the object exists, so a refused line leaves the count untouched and sends no
    // report.
    CheckLine(port);
    return new TVfhCaBootloaderFirmwareUpdate(port, speed, busNumber, firmware, waitSeconds, progress);
}

TVfhCaBootloaderFirmwareUpdate::TVfhCaBootloaderFirmwareUpdate(std::uint8_t port, std::uint32_t speed,
                                                               std::uint8_t busNumber,
                                                               const TVfhNativeMdFirmware& firmware,
                                                               std::uint32_t waitSeconds,
                                                               TVfhCaBootloaderProgressEvent progress)
    : FManager(new TVfhMcManager), FProgress(progress)
{
    ++RunningUpdates;
    try {
        FDevice = McNew<TVfhNativeMcDevice>(FManager, TVfhNativeSerial{}, std::uint16_t(37));
        FPort = McNew<TVfhMcPortRS232>(FManager, port, speed);
        FConnection = VfhCaOpenSerialConnection(FPort, FDevice, new TVfhCarvexMcProtocol);
        auto* command = static_cast<TVfhGildoranMcProtocol*>(FConnection->Command());
        // The wait is handed on in thousandths of a second: waitSeconds 1 becomes 1000.
        auto* task = new TVfhCarvexMcTaskFirmwareUpdate(command, busNumber, firmware, waitSeconds * 1000, 64);
        auto* root = new TVfhMcTaskInstanceLock(task, FDevice);
        // The three handlers are in place before the job is made, so its start cannot be missed.
        FStarted = FManager->Subscribe<TVfhMcEventJobStarted>([this](TVfhMcEventJobStarted& e) { JobStarted(e); });
        FFinished = FManager->Subscribe<TVfhMcEventJobFinished>([this](TVfhMcEventJobFinished& e) { JobFinished(e); });
        FProgressSubscription =
            FManager->Subscribe<TVfhMcEventJobProgress>([this](TVfhMcEventJobProgress& e) { JobProgress(e); });
        FJob = McNew<TVfhMcJob>(FManager, root);
    } catch (...) {
        // A destructor does not run when its constructor throws, so its two steps are repeated
        // here, in the same order.
        Release();
        --RunningUpdates;
        throw;
    }
}

TVfhCaBootloaderFirmwareUpdate::~TVfhCaBootloaderFirmwareUpdate()
{
    Release();
    --RunningUpdates;
}

// Also serves a half-built object: hardware members that are still null are skipped, and a second
// call ends at the null FManager.
void TVfhCaBootloaderFirmwareUpdate::Release() noexcept
{
    if (!FManager) return;
    FManager->Unsubscribe(FStarted);
    FManager->Unsubscribe(FFinished);
    FManager->Unsubscribe(FProgressSubscription);
    try {
        // The job goes first because it uses the connection, which in turn uses the port and the
        // device. The catch keeps an error inside this noexcept method, where it would otherwise
        // end the process.
        for (TVfhMcObjectExternal* object :
             {static_cast<TVfhMcObjectExternal*>(FJob), static_cast<TVfhMcObjectExternal*>(FConnection),
              static_cast<TVfhMcObjectExternal*>(FPort), static_cast<TVfhMcObjectExternal*>(FDevice)})
            if (object && object->IsAlive()) object->Finalize();
    } catch (const std::exception& e) {
        TVfcLog::Instance()->LogError(std::string("Ending the firmware update failed: ") + e.what());
    }
    FJob = nullptr;
    FConnection = nullptr;
    FPort = nullptr;
    FDevice = nullptr;
    // Freeing the manager stops its worker thread and waits for it.
    TVfhMcManager* manager = FManager;
    FManager = nullptr;
    delete manager;
}

void TVfhCaBootloaderFirmwareUpdate::Report(std::uint8_t flags, std::int32_t progress, const std::string& text)
{
    if (FProgress) FProgress(flags, progress, text);
}

void TVfhCaBootloaderFirmwareUpdate::JobStarted(TVfhMcEventJobStarted& event)
{
    if (event.Job() != FJob) return;
    Report(vfhBootloaderStarted, 0, {});
}

void TVfhCaBootloaderFirmwareUpdate::JobProgress(TVfhMcEventJobProgress& event)
{
    // The object outlives its job's end until the queued deletion runs, so late progress is
    // dropped to keep the finish report last.
    if (event.Job() != FJob || FEnded) return;
    Report(vfhBootloaderProgress, event.Percent, {});
}

void TVfhCaBootloaderFirmwareUpdate::JobFinished(TVfhMcEventJobFinished& event)
{
    if (event.Job() != FJob || FEnded) return;
    // Set before the report: a repeated finish event then neither reports again nor queues a
    // second deletion.
    FEnded = true;
    if (event.State == vfhTaskSucceeded)
        Report(vfhBootloaderFinished | vfhBootloaderText, 0, TaskStateText(event.State));
    else
        Report(vfhBootloaderFinished | vfhBootloaderText | vfhBootloaderError, 0, TaskStateText(event.State));
    // This runs inside the manager's own dispatch, where the manager can be
    // neither freed nor its worker joined. The worker hands the deletion
    // back to the main thread, which runs it once this dispatch is over.
    TVfhCaBootloaderFirmwareUpdate* self = this;
    FManager->PostToWorker([self] { TVfcMainThread::Instance()->Queue([self] { delete self; }); });
}

} // namespace Vek
