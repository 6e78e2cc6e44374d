/*
 * Connects a device model to real hardware and runs jobs over that connection. A controller holds
 * one connection job, whose task checks the device type, may read the memory image and then polls;
 * the other jobs borrow its protocol and manager. Manager events reach a job through Dispatch,
 * change the model or the store, and go to the pane through Notify. Finish reports a job's end and
 * frees it. Free, Release and Delete share the teardown, and Dispatch puts the deletion off while
 * a handler of the job is running.
 */
#include "Application/IOController.h"
#include "Application/IOFailures.h"
#include "Application/IOScanner.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/Synchronization.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/UDP.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T5B.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/TE1.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Gildoran/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

// Carries one fixed message. It is thrown where a command finds no connection job, before a task
// is made for it.
EVfhCaDeviceNotConnected::EVfhCaDeviceNotConnected()
    : Exception(VfhNothingSentNotConnected)
{
}

// ---------------------------------------------------------------------------
// Manager

namespace {

TVfcSingletonSlot IOManagerSlot{nullptr};

} // namespace

TVfhCaDeviceIOManager::~TVfhCaDeviceIOManager() { Shutdown(); }

TVfhCaDeviceIOManager* TVfhCaDeviceIOManager::Instance()
{
    return EnsureSingleton<TVfhCaDeviceIOManager>(IOManagerSlot);
}

void TVfhCaDeviceIOManager::FreeInstance()
{
    // The process-wide scanner's probes are objects of this manager.
    TVfhCaDeviceIOSerialPortsScanner::FreeInstance();
    // The slot can also hold null or the value 1, and neither is an object to delete. The exchange
    // lets one of several simultaneous callers win, so the manager is deleted once.
    void* current = IOManagerSlot.load(std::memory_order_acquire);
    if (!current || current == reinterpret_cast<void*>(1)) return;
    if (!IOManagerSlot.compare_exchange_strong(current, nullptr, std::memory_order_acq_rel)) return;
    delete static_cast<TVfhCaDeviceIOManager*>(current);
}

// Only looks: a record for which CreateTransport has made no key yet gives null.
TVfhMcObjectExternal* TVfhCaDeviceIOManager::CachedKey(const TVfhNativeMdDeviceKey* record) const
{
    auto it = FKeys.find(record);
    return it == FKeys.end() ? nullptr : it->second;
}

// Makes a new transport for a device's key record. The key object is made on first use and kept
// under the record's address, so later transports with the same record share it, while the
// transport itself belongs to the caller.
TVfhMcProtocolTransport* TVfhCaDeviceIOManager::CreateTransport(const TVfhNativeMdDeviceDescriptorExtended& descriptor,
                                                                uint8_t mode)
{
    VFC_ASSERT(mode == vfhTransportSerial || mode == vfhTransportUdp);
    const TVfhNativeMdDeviceKey* record = descriptor.GetKeyRecord();
    VFC_ASSERT(record);
    VFC_ASSERT(record->Kind == 0 || record->Kind == 1);
    // A reference into the map: a new record starts as null and is filled in below. If making the
    // key throws, the null entry stays and the next call tries again.
    TVfhMcObjectExternal*& key = FKeys[record];
    if (!key) {
        if (record->Kind == 0)
            key = McNew<TVfhT54McKey>(this, *record->Key, *record->SBox);
        else
            key = McNew<TVfhTE1McKey>(this, *record->Key, *record->SBox);
    }
    VFC_ASSERT(key);
    const uint32_t frameSize =
        mode == vfhTransportSerial ? descriptor.GetSerialFrameSize() : descriptor.GetUdpFrameSize();
    // The cast fits because the same Kind chose the class of the key when it was made; the
    // assertion above leaves 1 as the only other value.
    if (record->Kind == 0) return new TVfhT54McProtocol(static_cast<TVfhT54McKey*>(key), 1, frameSize);
    // Outgoing data packets carry 2; the peer's communicator identifier is 9
    // on a serial link and 2 over UDP, with 0 as its second byte.
    return new TVfhTE1McProtocol({static_cast<TVfhTE1McKey*>(key)}, 0, mode == vfhTransportSerial ? 9 : 2, 2,
                                 frameSize);
}

// ---------------------------------------------------------------------------
// Controller

TVfhCaDeviceIOController::TVfhCaDeviceIOController(TVfcStorageAbstractClient* client, TVfhNativeDevice* device)
    : FClient(client), FDevice(device)
{
    VFC_ASSERT(client && device);
}

// Ends what is still running. The handlers are cleared first, so the jobs freed here report to
// nobody, and errors are logged because a destructor must not let them out.
TVfhCaDeviceIOController::~TVfhCaDeviceIOController()
{
    OnNotify = nullptr;
    OnSourceStates = nullptr;
    try {
        // The connection goes before the other jobs. Its Release also clears FConnectionJob.
        if (FConnectionJob) FConnectionJob->Free();
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Disconnecting failed: ") + e.what());
    }
    // Jobs still running would report to a controller that is gone.
    while (!FJobs.empty()) {
        // The loop moves on because the job's Release takes it out of FJobs; an override of
        // Release has to reach the base version for that.
        try {
            FJobs.back()->Free();
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Freeing a device job failed: ") + e.what());
        }
    }
}

void TVfhCaDeviceIOController::Notify(TVfhCaDeviceIOControllerJob* job, uint8_t kind,
                                      const TVfhCaDeviceIONotifyValue& value)
{
    if (OnNotify) OnNotify(job, kind, value);
}

// Compares addresses only and never looks into the job, so it may be asked about one that has
// already been deleted.
bool TVfhCaDeviceIOController::Holds(const TVfhCaDeviceIOControllerJob* job) const noexcept
{
    return std::find(FJobs.begin(), FJobs.end(), job) != FJobs.end();
}

// ---------------------------------------------------------------------------
// Controller job

TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob(TVfhCaDeviceIOController* controller, uint8_t flags)
    : FController(controller), FFlags(flags)
{
    VFC_ASSERT(controller);
    // The job enters the controller's list as soon as it exists, even before it has a hardware
    // job, and leaves it in Release.
    controller->FJobs.push_back(this);
}

TVfhCaDeviceIOControllerJob::~TVfhCaDeviceIOControllerJob() = default;

// Wraps a hardware job that already exists. When Attach fails, FDone is still false, so Free
// reports the job as cancelled before the error passes on; StartWith ends silently instead.
TVfhCaDeviceIOControllerJob* TVfhCaDeviceIOControllerJob::CreateForJob(TVfhCaDeviceIOController* controller,
                                                                       uint8_t flags, TVfhMcJob* job)
{
    auto* result = new TVfhCaDeviceIOControllerJob(controller, flags);
    try {
        result->Attach(job);
    } catch (...) {
        result->Free();
        throw;
    }
    return result;
}

// Makes the hardware job from the root task and attaches to it. On failure the object has freed
// itself by the time the error reaches the caller, who must not touch it again.
void TVfhCaDeviceIOControllerJob::StartWith(TVfhMcTask* root)
{
    try {
        TVfhMcManager* manager = GetManager();
        VFC_ASSERT(manager);
        Attach(McNew<TVfhMcJob>(manager, root));
    } catch (...) {
        FDone = true; // never started: nothing to report
        Free();
        throw;
    }
}

// Goes on with another root task under the same controller job, so the pane sees one job from
// start to end. If the next job cannot be made, this one finishes as failed.
void TVfhCaDeviceIOControllerJob::ContinueWith(TVfhMcTask* root)
{
    VFC_ASSERT(FJob && FManager);
    TVfhMcJob* next = nullptr;
    try {
        next = McNew<TVfhMcJob>(FManager, root);
    } catch (const std::exception& e) {
        Finish(vfhTaskFailed, e.what());
        return;
    }
    // FJob is switched before the old job is finalized. The event filters compare with FJob at the
    // time of the event, so they follow the new job without a new subscription and ignore what the
    // old one still sends.
    TVfhMcJob* previous = FJob;
    FJob = next;
    if (previous->IsAlive()) previous->Finalize();
}

// An ordinary job has no manager of its own: it takes the connection's, and gets null when there
// is no connection.
TVfhMcManager* TVfhCaDeviceIOControllerJob::GetManager() const
{
    return FController->ConnectionJob() ? FController->ConnectionJob()->GetManager() : nullptr;
}

// Binds this object to its hardware job, once. Both subscriptions filter by FJob and run their
// handlers through Dispatch, so a handler may end the job it belongs to.
void TVfhCaDeviceIOControllerJob::Attach(TVfhMcJob* job)
{
    VFC_ASSERT(!FJob);
    VFC_ASSERT(job);
    FJob = job;
    FManager = GetManager();
    VFC_ASSERT(FManager);
    FStartedSubscription = FManager->Subscribe(
        TVfhMcEventJobStarted::StaticClassInfo(), [this](TVfhMcEvent&) { Dispatch([this] { JobStarted(); }); },
        [this](const TVfhMcEvent& e) { return static_cast<const TVfhMcEventJobStarted&>(e).Job() == FJob; });
    FFinishedSubscription = FManager->Subscribe(
        TVfhMcEventJobFinished::StaticClassInfo(),
        [this](TVfhMcEvent& e) {
            const TVfhMcTaskState state = static_cast<TVfhMcEventJobFinished&>(e).State;
            Dispatch([this, state] {
                // Taken first: the job ends while it reports.
                TVfhCaDeviceIOController* controller = FController;
                // Copied to the stack because JobFinished may release this job. The connection is
                // dropped after the job's own report, and only on success: a restart that failed
                // leaves it open.
                const uint8_t flags = FFlags;
                JobFinished(state);
                if ((flags & FlagDropConnection) && state == vfhTaskSucceeded && controller->ConnectionJob())
                    controller->ConnectionJob()->Free();
            });
        },
        [this](const TVfhMcEvent& e) { return static_cast<const TVfhMcEventJobFinished&>(e).Job() == FJob; });
}

void TVfhCaDeviceIOControllerJob::JobStarted() { FController->Notify(this, vfhNotifyStarted); }

void TVfhCaDeviceIOControllerJob::JobFinished(TVfhMcTaskState state) { Finish(state); }

// Reports the end and lets the job go. With an error text the reason is a rejection, otherwise a
// state other than succeeded is looked into. Outside a Dispatch the object is deleted here, so a
// caller must not use it afterwards.
void TVfhCaDeviceIOControllerJob::Finish(TVfhMcTaskState state, const std::string& errorText)
{
    TVfhCaDeviceIONotifyValue value;
    value.Number = state;
    value.ErrorText = errorText;
    if (!errorText.empty()) {
        value.Failure = vfhFailureRejected;
    } else if (state != vfhTaskSucceeded) {
        // Knowing why is worth a try, never worth an end that goes unreported.
        try {
            DescribeFailure(value);
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Telling why a device job failed went wrong: ") + e.what());
        }
    }
    FController->Notify(this, vfhNotifyFinished, value);
    // The handler may already have freed the job while it was being told; FDone is then set and
    // nothing is left to do.
    if (!FDone) {
        FDone = true;
        Free();
    }
}

namespace {

// A receiver's settings that need setup mode are refused by the synchronizing
// block itself once its read of the device went well: no exchange failed.
bool RefusedOutsideSetupMode(TVfhMcTask* task)
{
    if (task->State() != vfhTaskFailed) return false;
    if (!task->Is<TVfhGildoranMcTaskInitialSettingsSynchronize>() && !task->Is<TVfhCarvexMcTaskBridgeSynchronize>())
        return false;
    auto* block = static_cast<TVfhMcTaskBlock*>(task);
    // The block failed although its only child, the read, succeeded, so the verdict came from the
    // block itself.
    return block->Count() == 1 && block->Task(0)->State() == vfhTaskSucceeded;
}

// Whether the exchange changes what the device holds.
bool WritesSettings(const TVfhMcTask* task)
{
    // These task classes count as writes when DescribeFailure asks whether a refused job had
    // already begun to change settings.
    return task->Is<TVfhCarvexMcTaskListSet>() || task->Is<TVfhCarvexMcTaskBridgeAccountSet>() ||
           task->Is<TVfhCarvexMcTaskBridgeSettingsSet>() || task->Is<TVfhGildoranMcTaskInitialSettingsSet>();
}

} // namespace

// Finds the reason in the task tree: first a refusal for want of setup mode, then the first failed
// exchange with a known error code, and last the controller's port error. When none fits, the
// value keeps its defaults.
void TVfhCaDeviceIOControllerJob::DescribeFailure(TVfhCaDeviceIONotifyValue& value) const
{
    TVfhMcTask* root = FJob ? FJob->RootTask() : nullptr;
    if (root) {
        std::vector<TVfhMcTask*> tasks{root};
        root->EnumerateDescendants(tasks);
        for (TVfhMcTask* task : tasks) {
            if (!RefusedOutsideSetupMode(task)) continue;
            value.Failure = vfhFailureNotInSetupMode;
            // The code is 1 when a writing task got beyond the states resetted and skipped, and 0
            // when none did. So it tells whether settings may have been changed before the
            // refusal.
            value.FailureCode = std::any_of(tasks.begin(), tasks.end(), [](const TVfhMcTask* t) {
                return WritesSettings(t) && t->State() != vfhTaskResetted && t->State() != vfhTaskSkipped;
            });
            return;
        }
        // The first exchange that failed is where the job broke off; those
        // after it only followed.
        for (TVfhMcTask* task : tasks) {
            // Blocks and other tasks that are no protocol exchange carry no error code and are
            // passed over, even when they failed.
            if (task->State() != vfhTaskFailed || !task->Is<TVfhMcProtocolTask>()) continue;
            auto* exchange = static_cast<TVfhMcProtocolTask*>(task);
            switch (exchange->ErrorCode()) {
            case vfhErrPortDeactivated:
            case vfhErrNotSendable:
                value.Failure = vfhFailurePort;
                value.FailureCode = FController->PortError();
                return;
            case vfhErrTimeout: value.Failure = vfhFailureNoAnswer; return;
            case vfhErrRefusal:
                value.Failure = vfhFailureRefused;
                if (task->Is<TVfhGildoranMcTask>())
                    value.FailureCode = static_cast<TVfhGildoranMcTask*>(task)->RefusalReason();
                return;
            case vfhErrBadReply: value.Failure = vfhFailureBadReply; return;
            // Leaves the switch but not the loop: an unlisted code explains nothing, and the
            // search goes on with the next failed exchange.
            default: break;
            }
        }
    }
    // A job cut off by its connection's port has no failed exchange of its own.
    if (FController->PortError() != 0) {
        value.Failure = vfhFailurePort;
        value.FailureCode = FController->PortError();
    }
}

// Runs a step that may reject device data. On false the job has already been finished and may be
// on its way out, so the caller must return at once without calling Finish again.
bool TVfhCaDeviceIOControllerJob::HandOver(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        // The pane refused the result (a parser rejecting odd device data):
        // the job has failed, and it must still end.
        if (!FDone) Finish(vfhTaskFailed, e.what());
        return false;
    }
}

// Counts the handlers now running so that a job can be freed from inside one. For example, a
// handler calls Finish, Free finds depth 1 and only sets FDeletePending, and on return the depth
// falls to 0 and the object is deleted. Nested calls leave the deletion to the outermost.
void TVfhCaDeviceIOControllerJob::Dispatch(const std::function<void()>& body)
{
    ++FDispatchDepth;
    try {
        body();
    } catch (...) {
        // An error takes the same way out as a normal return. After the deletion only the rethrow
        // follows, which needs no member.
        if (--FDispatchDepth == 0 && FDeletePending) delete this;
        throw;
    }
    if (--FDispatchDepth == 0 && FDeletePending) delete this;
}

// Releases once and then deletes, now or when the running handler returns. The flag is set first
// because Release reports to the pane, whose handler may call Free again.
void TVfhCaDeviceIOControllerJob::Free()
{
    if (FReleased) return;
    FReleased = true;
    // Kept so that a failing Release does not leave the object behind. It is a local because the
    // object may be gone when the error is passed on.
    std::exception_ptr error;
    try {
        Release();
    } catch (...) {
        error = std::current_exception();
    }
    Delete();
    if (error) std::rethrow_exception(error);
}

void TVfhCaDeviceIOControllerJob::Delete()
{
    if (FDispatchDepth > 0)
        FDeletePending = true; // the handler running now lets it go when it returns
    else
        delete this;
}

void TVfhCaDeviceIOControllerJob::Release()
{
    // Unsubscribed before the hardware job is finalized, so that ending it here does not come back
    // as a finish event.
    if (FManager) {
        FManager->Unsubscribe(FStartedSubscription);
        FManager->Unsubscribe(FFinishedSubscription);
    }
    if (FJob && FJob->IsAlive()) FJob->Finalize();
    // Out of the list before the report below, so Holds already answers false for this job when
    // the pane hears of the end.
    std::erase(FController->FJobs, this);
    // A job freed before it finished is reported as cancelled. Paths that tell the caller by an
    // exception set FDone beforehand to keep this silent.
    if (!FDone) {
        FDone = true;
        TVfhCaDeviceIONotifyValue value;
        value.Number = vfhTaskCancelled;
        FController->Notify(this, vfhNotifyFinished, value);
    }
}

// For jobs that cannot work without a connection: throws instead of returning null, so the result
// can be used unchecked.
TVfhCaDeviceIOControllerJobConnection* TVfhCaDeviceIOControllerJob::RequireConnection() const
{
    TVfhCaDeviceIOControllerJobConnection* connection = FController->ConnectionJob();
    if (!connection) throw EVfhCaDeviceNotConnected();
    return connection;
}

// Puts the task under a lock on the connection's master, the device object that jobs of this
// connection have in common. Throws when the connection has gone.
TVfhMcTask* TVfhCaDeviceIOControllerJob::Locked(TVfhMcTask* task) const
{
    return new TVfhMcTaskInstanceLock(task, RequireConnection()->Master());
}

// ---------------------------------------------------------------------------
// Progress job

void TVfhCaDeviceIOControllerJobProgress::Attach(TVfhMcJob* job)
{
    // The base goes first because it sets FManager and FJob, which the subscription and its filter
    // need.
    TVfhCaDeviceIOControllerJob::Attach(job);
    FProgressSubscription = FManager->Subscribe(
        TVfhMcEventJobProgress::StaticClassInfo(),
        [this](TVfhMcEvent& e) {
            const int percent = static_cast<TVfhMcEventJobProgress&>(e).Percent;
            Dispatch([this, percent] { JobProgress(percent); });
        },
        [this](const TVfhMcEvent& e) { return static_cast<const TVfhMcEventJobProgress&>(e).Job() == FJob; });
}

// The progress subscription ends before the base finalizes the hardware job, so no progress
// follows the final report.
void TVfhCaDeviceIOControllerJobProgress::Release()
{
    if (FManager) FManager->Unsubscribe(FProgressSubscription);
    TVfhCaDeviceIOControllerJob::Release();
}

void TVfhCaDeviceIOControllerJobProgress::JobProgress(int percent)
{
    TVfhCaDeviceIONotifyValue value;
    value.Number = percent;
    FController->Notify(this, vfhNotifyProgress, value);
}

// ---------------------------------------------------------------------------
// Connection job

TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection(TVfhCaDeviceIOController* controller,
                                                                             TVfhGildoranMcProtocol* protocol)
    : TVfhCaDeviceIOControllerJob(controller, 0), FNumber(VfhNextConnectionNumber()), FProtocol(protocol)
{
}

// Goes straight to the process-wide manager: the base version asks the controller's connection
// job, which is not set yet while this one is opening.
TVfhMcManager* TVfhCaDeviceIOControllerJobConnection::GetManager() const { return TVfhCaDeviceIOManager::Instance(); }

// The master starts with an empty serial; the one the device reports comes later with the
// serial-changed event.
TVfhNativeMcDeviceMaster* TVfhCaDeviceIOControllerJobConnection::CreateDeviceMaster()
{
    return McNew<TVfhNativeMcDeviceMaster>(GetManager(), TVfhNativeSerial{}, FController->Device()->TypeId);
}

// Uses FReadsImage and FMaster, so both must be set before it is called.
TVfhMcTask* TVfhCaDeviceIOControllerJobConnection::CreateConnectionTask(TVfhGildoranMcProtocol* protocol)
{
    return new TVfhCaDeviceIOTaskConnection(protocol, *FController->Device()->Descriptor, FReadsImage, FMaster);
}

namespace {

// Makes a job's connection on its transport and registers it. Until the
// connection is made the job owns the transport and the protocol, afterwards
// the connection does: on failure whatever nothing else owns is deleted, the
// job's protocol is cleared and the error passes on.
template <class Make>
void VfhRegisterConnection(TVfhMcProtocolTransport* transport, TVfhGildoranMcProtocol*& protocol,
                           TVfhMcConnectionLocal*& registered, Make&& make)
{
    TVfhMcConnectionLocal* connection = nullptr;
    try {
        connection = make(transport);
        // From here the connection owns the transport and the protocol, and the catch must delete
        // the connection alone.
        transport = nullptr;
        connection->Register();
        registered = connection;
    } catch (...) {
        if (!registered) {
            if (connection)
                delete connection;
            else {
                delete transport;
                delete protocol;
            }
        }
        // The job must not keep a pointer to a protocol that has been deleted.
        protocol = nullptr;
        throw;
    }
}

} // namespace

// Opens the device over a serial line and takes over the transport, whatever the outcome. Port and
// master are kept in members as soon as they exist, so that Release can finalize them if a later
// step throws.
void TVfhCaDeviceIOControllerJobConnection::OpenSerial(TVfhMcProtocolTransport* transport, uint32_t portNumber,
                                                       uint32_t baudRate)
{
    try {
        // The assertion sits inside the callback, so when it fails the transport and the protocol
        // are still deleted.
        VfhRegisterConnection(transport, FProtocol, FConnection, [&](TVfhMcProtocolTransport* owned) {
            // A second connection is a programming error: checked before anything is made.
            VFC_ASSERT(!FController->FConnectionJob);
            auto* port = McNew<TVfhMcPortRS232>(GetManager(), portNumber, baudRate);
            FPort = port;
            FController->FPortName = TVfhMcSerialPortRegistry::Instance().DisplayName(portNumber);
            FController->FPortError = 0;
            FMaster = CreateDeviceMaster();
            return new TVfhMcConnectionRS232(port, FMaster, owned, FProtocol, 0);
        });
    } catch (...) {
        // The caller learns of the failure from the exception, so the job must not report a
        // cancelled end as well.
        FDone = true;
        Free();
        throw;
    }
    OpenCommon(FConnection);
}

// The UDP counterpart of OpenSerial, with the same order and ownership. The port object is bound
// to the local port, while the displayed name shows the remote address and port.
void TVfhCaDeviceIOControllerJobConnection::OpenUdp(TVfhMcProtocolTransport* transport, uint32_t remoteAddress,
                                                    uint16_t localPort, uint16_t remotePort)
{
    try {
        VfhRegisterConnection(transport, FProtocol, FConnection, [&](TVfhMcProtocolTransport* owned) {
            VFC_ASSERT(!FController->FConnectionJob);
            auto* port = McNew<TVfhMcPortUDP>(GetManager(), localPort);
            FPort = port;
            FController->FPortName = VfhIPv4Text(remoteAddress) + ":" + std::to_string(remotePort);
            FController->FPortError = 0;
            FMaster = CreateDeviceMaster();
            return new TVfhMcConnectionUDP(port, FMaster, owned, FProtocol, 0, remoteAddress, remotePort);
        });
    } catch (...) {
        FDone = true;
        Free();
        throw;
    }
    OpenCommon(FConnection);
}

// Starts the connection task on the registered connection. FReadsImage is settled first because
// both the task and the subscriptions made in Attach depend on it.
void TVfhCaDeviceIOControllerJobConnection::OpenCommon(TVfhMcConnectionLocal*)
{
    TVfhNativeDevice* device = FController->Device();
    // The image is read only if the device kind asks for it, the model is still at its defaults
    // and the pane holds no changes. A model that has been edited is therefore not overwritten by
    // connecting.
    FReadsImage = (device->Descriptor->GetFlags() & DeviceFlagReadWhenDefault) && device->Default &&
                  !FController->HoldsChanges();
    TVfhMcTask* root = nullptr;
    try {
        root = CreateConnectionTask(FProtocol);
        TVfhMcJob* job = McNew<TVfhMcJob>(GetManager(), root);
        // The job owns the task now. The catch deletes root, which does nothing for null, so the
        // task is not deleted twice.
        root = nullptr;
        // Set before Attach. If Attach then fails, Release finds this job here and clears the
        // pointer again.
        FController->FConnectionJob = this;
        // The serial of the model, remembered before a device event can replace it; Release puts
        // it back.
        FSerial = device->Serial;
        Attach(job);
    } catch (...) {
        delete root;
        FDone = true;
        Free();
        throw;
    }
}

// Adds the device's own events to those of the job. This subscription has no filter: ExternalEvent
// gets external events of the whole manager and sorts out those of other connections.
void TVfhCaDeviceIOControllerJobConnection::Attach(TVfhMcJob* job)
{
    TVfhCaDeviceIOControllerJob::Attach(job);
    FExternalSubscription = FManager->Subscribe(TVfhMcEventExternal::StaticClassInfo(), [this](TVfhMcEvent& e) {
        Dispatch([this, &e] { ExternalEvent(static_cast<TVfhMcEventExternal&>(e)); });
    });
    // Without an image to read there is no percentage worth showing, so progress is not subscribed
    // to.
    if (!FReadsImage) return;
    FProgressSubscription = FManager->Subscribe(
        TVfhMcEventJobProgress::StaticClassInfo(),
        [this](TVfhMcEvent& e) {
            const int percent = static_cast<TVfhMcEventJobProgress&>(e).Percent;
            Dispatch([this, percent] {
                // The polling that follows the read is no part of it.
                if (FConnected) return;
                TVfhCaDeviceIONotifyValue value;
                value.Number = percent;
                FController->Notify(this, vfhNotifyProgress, value);
            });
        },
        [this](const TVfhMcEvent& e) { return static_cast<const TVfhMcEventJobProgress&>(e).Job() == FJob; });
}

// Events come either for the master itself or for a connection whose device it is. One without a
// target, or one that arrives before the master exists, is not ours.
bool TVfhCaDeviceIOControllerJobConnection::IsOwnEvent(const TVfhMcEventExternal& event) const
{
    TVfhMcObjectExternal* target = event.Target();
    if (!target || !FMaster) return false;
    if (target == FMaster) return true;
    return target->Is<TVfhMcConnection>() && static_cast<TVfhMcConnection*>(target)->Device() == FMaster;
}

// Turns device events into changes of the model and the store. Events of other targets end the
// connection if they concern its port or its job and are otherwise ignored.
void TVfhCaDeviceIOControllerJobConnection::ExternalEvent(TVfhMcEventExternal& event)
{
    TVfhNativeDevice* device = FController->Device();
    TVfcStorageAbstractClient* client = FController->Client();
    if (!IsOwnEvent(event)) {
        const TVfhMcObjectExternal* target = event.Target();
        if (event.Is<TVfhMcEventPortDeactivated>() && target == FPort) {
            FPortClosed = true;
            // FPortCode keeps the code as it was sent, even 0. FPortError must not be 0, since
            // that value means there is no port error.
            FPortCode = static_cast<TVfhMcEventPortDeactivated&>(event).Code;
            // Any code at all: the jobs cut off with the port tell that as their reason.
            FController->FPortError = FPortCode != 0 ? FPortCode : EIO;
            Finish(vfhTaskFailed);
        } else if (event.Is<TVfhMcEventJobFinished>() && target == FJob) {
            // The connection's task is meant to go on polling, so its end counts as a failure
            // whatever state the event carries.
            Finish(vfhTaskFailed);
        }
        return;
    }
    if (event.Is<TVfhNativeMcEventLogPublish>()) {
        const auto& records = static_cast<TVfhNativeMcEventLogPublish&>(event).Records;
        // One transaction for the whole batch, so its records reach the store together.
        VfcInTransaction(*client, [&] {
            for (const TVfhNativeMcLogRecord& record : records) device->CreateEvent(client, VfhEventLogEntryOf(record));
        });
    } else if (event.Is<TVfhNativeMcEventSourceStatePublish>()) {
        auto& publish = static_cast<TVfhNativeMcEventSourceStatePublish&>(event);
        // The handler runs inside the same transaction as the model's changes, so what it stores
        // goes in with them.
        VfcInTransaction(*client, [&] {
            for (const TVfhNativeMcSourceState& state : publish.States) device->ApplySourceState(client, state);
            if (FController->OnSourceStates) FController->OnSourceStates(device, publish);
        });
    } else if (event.Is<TVfhNativeMcEventDeviceSerialChanged>()) {
        const auto& changed = static_cast<TVfhNativeMcEventDeviceSerialChanged&>(event);
        VfcInTransaction(*client, [&] {
            device->Serial = MacAddressToText(changed.Serial);
            client->UpdateInstance(device);
        });
        // Kept apart from the model's serial because PublishPanel waits for the type, which may
        // come later.
        FReportedSerial = MacAddressToText(changed.Serial);
        PublishPanel();
    } else if (event.Is<TVfhNativeMcEventTypePublish>()) {
        const auto& type = static_cast<TVfhNativeMcEventTypePublish&>(event);
        // The reply is published before the connection task checks it: a
        // device of another type is never taken for the pane's, not even
        // until the task's failure arrives.
        if (!TVfhCaDeviceIOTaskConnection::Accepts(*device->Descriptor, type.Type)) return;
        // An unchanged version needs no transaction and no update of the instance.
        if (type.Version != device->FirmwareVersion)
            VfcInTransaction(*client, [&] {
                device->FirmwareVersion = type.Version;
                client->UpdateInstance(device);
            });
        FTypeKnown = true;
        FReportedType = type.Type;
        FReportedFirmware = type.Version;
        PublishPanel();
        // With an image to read first, the connection is reported once it is here.
        if (!FReadsImage) ReportConnected({});
    } else if (event.Is<TVfhCaDeviceIOEventConnectionImage>()) {
        // The image comes from the connection task, and the wait that began with the type event
        // ends here.
        ReportConnected(static_cast<TVfhCaDeviceIOEventConnectionImage&>(event).Image);
    } else if (event.Is<TVfhNativeMcEventDeviceAnnounce>()) {
        device->ApplyDeviceAnnounce(client, static_cast<TVfhNativeMcEventDeviceAnnounce&>(event).Record);
    }
}

// Tells which panel is at the other end, once its type is known. A serial that comes first is only
// remembered and goes out with the type; one that comes later publishes the identity again,
// complete.
void TVfhCaDeviceIOControllerJobConnection::PublishPanel()
{
    if (!FTypeKnown) return;
    TVfhPanelIdentity panel;
    panel.TypeId = FReportedType;
    panel.FirmwareVersion = FReportedFirmware;
    panel.Serial = FReportedSerial;
    // An image read or written on this connection serves this connection only.
    panel.Connection = FNumber;
    VfhDevicePanelConnected(FController->Device(), panel);
}

// Lets the first call through and ignores later ones, so another type event does not repeat the
// report. Setting FConnected also stops the progress reports of the read.
void TVfhCaDeviceIOControllerJobConnection::ReportConnected(std::span<const uint8_t> image)
{
    if (FConnected) return;
    FConnected = true;
    Connected(image);
}

// Hands over the image before saying that the device is connected. Without a read the image is
// empty but is still handed over. If the pane rejects it, the job has finished as failed and no
// connected report follows.
void TVfhCaDeviceIOControllerJobConnection::Connected(std::span<const uint8_t> image)
{
    TVfhCaDeviceIONotifyValue value;
    value.Image = image;
    if (!HandOver([&] { FController->Notify(this, vfhNotifyImage, value); })) return;
    FController->Notify(this, vfhNotifyConnected);
}

void TVfhCaDeviceIOControllerJobConnection::DescribeFailure(TVfhCaDeviceIONotifyValue& value) const
{
    // Ended by its port's event, the task tree may still be running: only
    // what the event said is used.
    if (FPortClosed) {
        value.Failure = vfhFailurePort;
        value.FailureCode = FController->PortError();
        return;
    }
    // A wrong device type is told first, because the type exchange itself succeeded and the
    // general search would find no failed exchange. WrongType gives 0 when the type was accepted.
    if (FJob && FJob->RootTask() && FJob->RootTask()->Is<TVfhCaDeviceIOTaskConnection>())
        if (const uint16_t type = static_cast<TVfhCaDeviceIOTaskConnection*>(FJob->RootTask())->WrongType()) {
            value.Failure = vfhFailureWrongType;
            value.FailureCode = type;
            return;
        }
    TVfhCaDeviceIOControllerJob::DescribeFailure(value);
}

// Undoes the connection: model and panel state first, then the subscriptions, the hardware objects
// and the base part. A job that never got its FJob leaves the model alone, since no device event
// can have changed it.
void TVfhCaDeviceIOControllerJobConnection::Release()
{
    std::exception_ptr error;
    TVfhNativeDevice* device = FController->Device();
    TVfcStorageAbstractClient* client = FController->Client();
    // The live states of a device no longer connected are unknown; a serial
    // learned from the device goes back to the one the model had.
    if (FJob) try {
            VfcInTransaction(*client, [&] {
                // The instance is updated only if the device had reported another serial; the live
                // states are reset either way.
                if (device->Serial != FSerial) {
                    device->Serial = FSerial;
                    client->UpdateInstance(device);
                }
                device->ResetStates(client);
            });
        } catch (...) {
            // A store that fails must not keep the port open, so the error waits until the
            // teardown below is done.
            error = std::current_exception();
        }
    VfhDevicePanelDisconnected(device);
    if (FManager) FManager->Unsubscribe(FExternalSubscription);
    if (FManager) FManager->Unsubscribe(FProgressSubscription);
    // Users go before what they use: the job, the connection, then the port and the master.
    // Members left null by a failed open are skipped.
    for (TVfhMcObjectExternal* object : {static_cast<TVfhMcObjectExternal*>(FJob),
                                         static_cast<TVfhMcObjectExternal*>(FConnection),
                                         static_cast<TVfhMcObjectExternal*>(FPort),
                                         static_cast<TVfhMcObjectExternal*>(FMaster)})
        if (object && object->IsAlive()) object->Finalize();
    // The base checks that the job is alive, so it is not finalized twice. The pointer in the
    // controller is cleared only afterwards, so a handler of the final report still finds this
    // connection job.
    TVfhCaDeviceIOControllerJob::Release();
    // A second open that was refused also ends here, and must not clear the pointer to the first
    // connection.
    if (FController->FConnectionJob == this) FController->FConnectionJob = nullptr;
    if (error) std::rethrow_exception(error);
}

// ---------------------------------------------------------------------------
// Connection task

TVfhCaDeviceIOTaskConnection::TVfhCaDeviceIOTaskConnection(TVfhGildoranMcProtocol* protocol,
                                                           const TVfhNativeMdDeviceDescriptorExtended& descriptor,
                                                           bool readImage, TVfhMcDevice* master)
    : TVfhMcTaskBlock(2), FDescriptor(&descriptor), FMaster(master)
{
    // The list holds the type query, then the optional image read and state query, and last the
    // polling loop: two tasks at least, four at most. ChildFinished recognizes the first two by
    // their pointers.
    FTypeTask = new TVfhGildoranMcTaskTypeGet(protocol, true);
    FList.push_back(FTypeTask);
    if (readImage) {
        FReadTask = new TVfhHarvelMcTaskEepromGetEx(protocol, 0, descriptor.GetMemorySize());
        FList.push_back(FReadTask);
    }
    if (descriptor.GetFlags() & DeviceFlagStateAfterRead) FList.push_back(new TVfhGildoranMcTaskStateGet(protocol, true));
    // One round of polling asks for the type again and then waits for the interval the descriptor
    // gives.
    auto* poll = new TVfhMcTaskBlock({new TVfhGildoranMcTaskTypeGet(protocol, false),
                                      new TVfhMcTaskDelay(descriptor.GetPollInterval())},
                                     2);
    FList.push_back(new TVfhMcTaskLoop(poll, 2));
    SetTasks(FList.data(), int(FList.size()));
}

// Used both by the task and by ExternalEvent, so the two cannot disagree about which device
// belongs to the pane.
bool TVfhCaDeviceIOTaskConnection::Accepts(const TVfhNativeMdDeviceDescriptorExtended& descriptor, uint16_t type)
{
    return type == descriptor.GetTypeId();
}

// Judges the children whose result matters. A type that does not fit turns the verdict into a
// failure, although the exchange succeeded; a finished read is passed on as an image event.
void TVfhCaDeviceIOTaskConnection::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child == FTypeTask) {
        if (!Accepts(*FDescriptor, FTypeTask->Type())) {
            Log("Unexpected device type", VfhLogError);
            // A reported type 0 is kept as 0xFFFF, because 0 in FWrongType means that no wrong
            // type was seen.
            FWrongType = FTypeTask->Type() != 0 ? FTypeTask->Type() : 0xFFFF;
            verdict = vfhTaskFailed;
        }
    } else if (child == FReadTask) {
        const std::vector<uint8_t>& data = static_cast<TVfhHarvelMcTaskEepromGetEx*>(FReadTask)->Data();
        // The image has the full memory size whatever was read: with a size of 4096 and 4000 bytes
        // read, the last 96 stay 0, and bytes beyond the size are cut off.
        std::vector<uint8_t> image(FDescriptor->GetMemorySize());
        std::copy_n(data.begin(), std::min(data.size(), image.size()), image.begin());
        // Posted to the master, which is what makes IsOwnEvent accept it in the connection job.
        TVfhMcEvent::Post<TVfhCaDeviceIOEventConnectionImage>(FMaster, std::move(image));
    }
}

// ---------------------------------------------------------------------------
// Other jobs

namespace {

// The protocol of the controller's connection. A command confirmed after its
// line dropped finds none: it is refused before anything is made or sent.
TVfhGildoranMcProtocol* ConnectionProtocol(TVfhCaDeviceIOController* controller)
{
    if (!controller->ConnectionJob()) throw EVfhCaDeviceNotConnected();
    return controller->ConnectionJob()->Protocol();
}

} // namespace

// Reads the whole memory the descriptor states, with the read task that fits the class of the
// connection's protocol.
TVfhCaDeviceIOControllerJobGetSettings* TVfhCaDeviceIOControllerJobGetSettings::Create(
    TVfhCaDeviceIOController* controller)
{
    TVfhGildoranMcProtocol* protocol = ConnectionProtocol(controller);
    const uint32_t size = controller->Device()->Descriptor->GetMemorySize();
    TVfhMcTask* read = protocol->Is<TVfhHarvelMcProtocol>()
                           ? static_cast<TVfhMcTask*>(new TVfhHarvelMcTaskEepromGetEx(protocol, 0, size))
                           : new TVfhGildoranMcTaskEepromGetEx(protocol, 0, size, 4096);
    return CreateForTask(controller, read);
}

// Takes ownership of the read task from the start, so the caller must not delete it even when this
// throws.
TVfhCaDeviceIOControllerJobGetSettings* TVfhCaDeviceIOControllerJobGetSettings::CreateForTask(
    TVfhCaDeviceIOController* controller, TVfhMcTask* readTask)
{
    VFC_ASSERT(readTask);
    TVfhGildoranMcProtocol* protocol = nullptr;
    try {
        protocol = ConnectionProtocol(controller);
    } catch (...) {
        // The read task was given to the job, which is not made.
        delete readTask;
        throw;
    }
    auto* job = new TVfhCaDeviceIOControllerJobGetSettings(controller, readTask);
    // FReadTask keeps pointing at the read itself, also when the block wraps it, so that
    // JobFinished can still fetch the data.
    TVfhMcTask* body = readTask;
    if (controller->Device()->Descriptor->GetFlags() & DeviceFlagStateAfterRead)
        body = new TVfhMcTaskBlock({readTask, new TVfhGildoranMcTaskStateGet(protocol, true)}, 2);
    return Start(job, job->Locked(body));
}

void TVfhCaDeviceIOControllerJobGetSettings::JobFinished(TVfhMcTaskState state)
{
    // Only the two image reads carry bytes to hand over.
    const bool harvel = FReadTask->Is<TVfhHarvelMcTaskEepromGetEx>();
    // CreateForTask accepts other tasks as well. For those no image is handed over, and the job
    // simply finishes with its state.
    if (state == vfhTaskSucceeded && (harvel || FReadTask->Is<TVfhGildoranMcTaskEepromGetEx>())) {
        TVfhCaDeviceIONotifyValue value;
        if (harvel)
            value.Image = static_cast<TVfhHarvelMcTaskEepromGetEx*>(FReadTask)->Data();
        else
            value.Image = static_cast<TVfhGildoranMcTaskEepromGetEx*>(FReadTask)->Data();
        if (!HandOver([&] { FController->Notify(this, vfhNotifyImage, value); })) return;
    }
    Finish(state);
}

TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap* TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(
    TVfhCaDeviceIOController* controller, TVfcStorageAbstractClient* client, uint32_t byteCount,
    uint32_t startAddress, const std::string& fileName)
{
    VFC_ASSERT(client);
    // Made before the job: without a connection the call throws here, and no job exists that would
    // have to be ended or reported.
    auto* read = new TVfhHarvelMcTaskEepromGetEx(ConnectionProtocol(controller), startAddress, byteCount);
    auto* job = new TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap(controller, client, fileName);
    job->FReadTask = read;
    return Start(job, job->Locked(read));
}

void TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::JobFinished(TVfhMcTaskState state)
{
    if (state == vfhTaskSucceeded) {
        // Copied out of the read task, whose data goes away with the job, and then moved into the
        // save request.
        TVfcByteDynArray bytes(FReadTask->Data().begin(), FReadTask->Data().end());
        // A store that refuses the request ends the job as failed with its reason.
        if (!HandOver([&] {
                VfcInTransaction(*FClient, [&] {
                    FClient->AddInstance(std::make_unique<TVfpDialogSaveExecute>(
                        FFileName, std::move(bytes), TVfpDialogSaveExecute::AskBeforeOverwrite));
                });
            }))
            return;
    }
    Finish(state);
}

TVfhMcTask* TVfhCaDeviceIOControllerJobGetLog::CreateLogTask(TVfhGildoranMcProtocol* protocol, uint32_t position)
{
    return new TVfhHarvelMcTaskLogGetExRegardlessPresence(protocol, position);
}

// Starts reading the log at the given position. Errors go to the caller as exceptions and not as a
// finish report.
void TVfhCaDeviceIOControllerJobGetLog::StartLog(uint32_t position)
{
    TVfhMcTask* task = nullptr;
    try {
        task = CreateLogTask(RequireConnection()->Protocol(), position);
    } catch (...) {
        FDone = true;
        Free();
        throw;
    }
    FLogTask = task;
    // Stays outside the try above: StartWith frees this object itself when it fails, and the catch
    // would then work on a job that is gone.
    StartWith(task);
}

// Only the log task made here by default can tell its position; before the start, or with another
// task class, the answer is 0.
uint32_t TVfhCaDeviceIOControllerJobGetLog::GetLogPosition() const
{
    if (FLogTask && FLogTask->Is<TVfhHarvelMcTaskLogGetExRegardlessPresence>())
        return static_cast<TVfhHarvelMcTaskLogGetExRegardlessPresence*>(FLogTask)->Number();
    return 0;
}

TVfhCaDeviceIOControllerJobRestart* TVfhCaDeviceIOControllerJobRestart::Create(TVfhCaDeviceIOController* controller)
{
    TVfhGildoranMcProtocol* protocol = ConnectionProtocol(controller);
    // A restarted device is no longer there to poll, so the connection is dropped after success.
    auto* job = new TVfhCaDeviceIOControllerJobRestart(controller, FlagDropConnection);
    return Start(job, job->Locked(new TVfhGildoranMcTaskReboot(protocol)));
}

TVfhCaDeviceIOControllerJobSetDateTime* TVfhCaDeviceIOControllerJobSetDateTime::Create(
    TVfhCaDeviceIOController* controller)
{
    TVfhGildoranMcProtocol* protocol = ConnectionProtocol(controller);
    // Setting the clock leaves the link as it is, so no flag asks for the connection to be
    // dropped.
    auto* job = new TVfhCaDeviceIOControllerJobSetDateTime(controller, 0);
    return Start(job, job->Locked(new TVfhGildoranMcTaskDateTimeSet(protocol, false)));
}

TVfhCaDeviceIOControllerJobSetFactorySettings* TVfhCaDeviceIOControllerJobSetFactorySettings::Create(
    TVfhCaDeviceIOController* controller)
{
    TVfhGildoranMcProtocol* protocol = ConnectionProtocol(controller);
    auto* job = new TVfhCaDeviceIOControllerJobSetFactorySettings(controller, FlagDropConnection);
    // Told before the reset goes out, as the panel's contents can no longer be relied on even if
    // the reset fails.
    VfhDevicePanelChanging(controller->Device());
    return Start(job, job->Locked(new TVfhGildoranMcTaskFactorySettingsSet(protocol)));
}

void TVfhCaDeviceIOControllerJobSetFactorySettings::JobFinished(TVfhMcTaskState state)
{
    // Only a reset the panel confirmed leaves its factory image there: after
    // one that failed the panel holds what nobody knows.
    if (state == vfhTaskSucceeded) VfhDeviceFactoryReset(FController->Device());
    Finish(state);
}

// Both directions send one source state with a single bit set, and only that bit differs. The
// direction is kept in the job for JobFinished.
TVfhCaDeviceIOControllerJobRegisterExpansions* TVfhCaDeviceIOControllerJobRegisterExpansions::Make(
    TVfhCaDeviceIOController* controller, bool start)
{
    TVfhGildoranMcProtocol* protocol = ConnectionProtocol(controller);
    TVfhNativeMcSourceState state;
    state.Init(0, 0);
    state.Flags |= TVfhNativeMcSourceState::HasStates;
    // Bit 31: search for new modules; bit 14: normal operation.
    state.SetState(start ? 31 : 14, true);
    auto* job = new TVfhCaDeviceIOControllerJobRegisterExpansions(controller, start);
    // The panel keeps the modules it finds.
    VfhDevicePanelChanging(controller->Device());
    return Start(job, job->Locked(new TVfhGildoranMcTaskStateSet(protocol, &state, 1)));
}

TVfhCaDeviceIOControllerJobRegisterExpansions* TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStart(
    TVfhCaDeviceIOController* controller)
{
    return Make(controller, true);
}

TVfhCaDeviceIOControllerJobRegisterExpansions* TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStop(
    TVfhCaDeviceIOController* controller)
{
    return Make(controller, false);
}

// The model takes over the searching state only after the device has confirmed the command. A
// store error there ends the job as failed.
void TVfhCaDeviceIOControllerJobRegisterExpansions::JobFinished(TVfhMcTaskState state)
{
    if (state == vfhTaskSucceeded) {
        TVfcStorageAbstractClient* client = FController->Client();
        TVfhNativeDevice* device = FController->Device();
        const uint32_t searching = VfhStateMask({vfhStateSearching});
        if (!HandOver([&] {
                VfcInTransaction(*client, [&] {
                    if (FStart)
                        device->ChangeStates(client, 0, searching);
                    else
                        device->ChangeStates(client, searching, 0);
                });
            }))
            return;
    }
    Finish(state);
}

TVfhCaDeviceIOControllerJobFirmwareUpdate* TVfhCaDeviceIOControllerJobFirmwareUpdate::Create(
    TVfhCaDeviceIOController* controller, const TVfhNativeMdFirmware& firmware)
{
    TVfhGildoranMcProtocol* protocol = ConnectionProtocol(controller);
    auto* job = new TVfhCaDeviceIOControllerJobFirmwareUpdate(controller, FlagDropConnection);
    // Announced before the first byte is sent, since an update that breaks off has also touched
    // the panel.
    VfhDevicePanelChanging(controller->Device());
    // The device itself, without the leading state change and log emptying.
    return Start(job, job->Locked(new TVfhGildoranMcTaskFirmwareUpdate(protocol, firmware, 0, 0, true)));
}

// ---------------------------------------------------------------------------

TVfhEventLogEntry VfhEventLogEntryOf(const TVfhNativeMcLogRecord& record)
{
    using R = TVfhNativeMcLogRecord;
    // The flag decides, not the value: a field whose flag is missing keeps the entry's default,
    // while a 0 that was sent is copied like any other value.
    TVfhEventLogEntry entry;
    entry.EventCode = record.Code;
    entry.Issued = record.Time;
    if (record.Flags & R::HasValue1) entry.Account = record.Value1;
    if (record.Flags & R::HasValue20) entry.GroupNumber = record.Value20;
    if (record.Flags & R::HasValue40) entry.RecordId = record.Value40;
    if (record.Flags & R::HasValue1000) entry.ZoneNumber = record.Value1000;
    if (record.Flags & R::HasSerial) entry.Serial = record.Serial;
    if (record.Flags & R::HasValue4) entry.ChannelNumber = record.Value4;
    if (record.Flags & R::HasValue2000) entry.ChannelKind = record.Value2000;
    return entry;
}

// Makes and registers a serial connection with a transport of its own. The command protocol
// belongs to this function from the call on, so it is also deleted when something throws.
TVfhMcConnectionRS232* VfhCaOpenSerialConnection(TVfhMcPortRS232* port, TVfhMcDevice* device,
                                                 TVfhMcProtocolCommand* command)
{
    std::unique_ptr<TVfhMcProtocolCommand> ownedCommand(command);
    auto transport = std::make_unique<TVfhT5BMcProtocol>(1);
    auto* connection = new TVfhMcConnectionRS232(port, device, transport.get(), ownedCommand.get(), 0);
    // Released only once the connection has been made. Had its constructor thrown, the two smart
    // pointers would still have deleted both protocols.
    transport.release(); // the connection owns both protocols now
    ownedCommand.release();
    try {
        connection->Register();
    } catch (...) {
        // A connection still in its new state was not taken over by anything, so it is deleted
        // here. In another state it is left alone.
        if (connection->State() == vfhMcObjectNew) delete connection;
        throw;
    }
    return connection;
}

} // namespace Vek
