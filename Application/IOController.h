#pragma once
// The bridge between a device pane (main thread, domain store, device model)
// and the hardware manager (worker thread, jobs and task trees): the
// application's hardware manager with its transport factory, the pane's
// input/output controller, and the controller jobs that follow one manager job
// each and report to the pane (unit Vek.Hardware.Application.IO).
//
// Controller jobs are created, used and freed on the main thread. A job frees
// itself once it has reported its end; freeing it earlier (Free) reports it as
// cancelled. A job freed from inside one of its own event handlers is taken
// apart at once but its memory is let go only after that handler has returned,
// so nothing the manager is still running touches a freed object.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Gildoran/Management/Tasks.h"
#include "Native/Conventional/Application/Descriptors.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhMcConnectionRS232;
class TVfhMcDevice;
class TVfhMcPortRS232;
class TVfhMcProtocolCommand;
class TVfhHarvelMcTaskEepromGetEx;
class TVfhNativeDevice;
class TVfhNativeMdFirmware;
class TVfhNativeMcDeviceMaster;
class TVfhNativeMcEventSourceStatePublish;
class TVfhCaDeviceIOController;
class TVfhCaDeviceIOControllerJob;
class TVfhCaDeviceIOControllerJobConnection;

// ---------------------------------------------------------------------------
// The application's hardware manager

enum TVfhCaDeviceIOTransportMode : uint8_t { vfhTransportSerial = 0, vfhTransportUdp = 1 };

inline constexpr const char* VfhNothingSentNotConnected = "Соединение с устройством потеряно: ничего не отправлено";

// A command asked of a controller whose connection is gone (the line
// dropped while the technician was asked to confirm it): nothing was sent.
class EVfhCaDeviceNotConnected : public Exception {
public:
    EVfhCaDeviceNotConnected();
    const char* ClassName() const noexcept override { return "EVfhCaDeviceNotConnected"; }
};

class TVfhCaDeviceIOManager : public TVfhMcManager {
    VEK_CLASS_IN(TVfhCaDeviceIOManager, TVfhMcManager, "Vek.Hardware.Application.IO")
public:
    TVfhCaDeviceIOManager() = default;
    ~TVfhCaDeviceIOManager() override;

    // The process-wide manager, made on first use; the thread that first asks
    // for it is its owner (the main thread).
    static TVfhCaDeviceIOManager* Instance();
    // Shuts the process-wide manager down and frees it ahead of process exit,
    // on its owner thread while that is still the main thread (tests, orderly
    // shutdown). A later Instance makes a new one.
    static void FreeInstance();

    // The enciphered frame transport a device type is reached through; the
    // key object of its key record is made once per manager and shared.
    TVfhMcProtocolTransport* CreateTransport(const TVfhNativeMdDeviceDescriptorExtended& descriptor, uint8_t mode);
    TVfhMcProtocolTransport* CreateSerialTransport(const TVfhNativeMdDeviceDescriptorExtended& descriptor)
    {
        return CreateTransport(descriptor, vfhTransportSerial);
    }
    // The cached key object of a key record; nil before its first transport.
    TVfhMcObjectExternal* CachedKey(const TVfhNativeMdDeviceKey* record) const;

private:
    std::map<const TVfhNativeMdDeviceKey*, TVfhMcObjectExternal*> FKeys;
};

// ---------------------------------------------------------------------------
// Notifications to the pane

enum TVfhCaDeviceIONotifyKind : uint8_t {
    vfhNotifyConnected = 0, // the connection is established
    vfhNotifyStarted = 1,   // a job has started
    vfhNotifyFinished = 2,  // a job has ended; Number is its end state
    vfhNotifyProgress = 3,  // Number is the percent done
    vfhNotifyImage = 4,     // a memory image was read; Image is empty when there is none
};

// Why a job did not succeed, as far as the controller can tell.
enum TVfhCaDeviceIOFailure : uint8_t {
    vfhFailureUnknown = 0,
    vfhFailurePort = 1,      // the port could not be opened or closed under the job; Code: the system error
    vfhFailureNoAnswer = 2,  // the device did not answer
    vfhFailureRefused = 3,   // the device refused a request; Code: its reason
    vfhFailureBadReply = 4,  // the device answered what the request cannot take
    vfhFailureWrongType = 5, // a device of another type answered; Code: its type
    vfhFailureRejected = 6,  // the pane refused what the device sent; ErrorText says why
};

struct TVfhCaDeviceIONotifyValue {
    int32_t Number = 0;
    // Valid during the call only: a handler that keeps the image copies it.
    std::span<const uint8_t> Image;
    // A failed end whose cause is known here (a handler that refused the data
    // it was given): the text for the pane to show.
    std::string ErrorText;
    // With an end other than succeeded: why (vfhFailure*), and the code that goes with it.
    uint8_t Failure = vfhFailureUnknown;
    int32_t FailureCode = 0;
};

using TVfhCaDeviceIONotifyHandler =
    std::function<void(TVfhCaDeviceIOControllerJob* job, uint8_t kind, const TVfhCaDeviceIONotifyValue& value)>;
using TVfhCaDeviceIOSourceStatesHandler =
    std::function<void(TVfhNativeDevice* device, const TVfhNativeMcEventSourceStatePublish& event)>;

// ---------------------------------------------------------------------------
// The controller

class TVfhCaDeviceIOController : public TObject {
    VEK_CLASS_IN(TVfhCaDeviceIOController, TObject, "Vek.Hardware.Application.IO")
public:
    TVfhCaDeviceIOController(TVfcStorageAbstractClient* client, TVfhNativeDevice* device);
    // Clears OnNotify, then frees the connection job (which disconnects).
    ~TVfhCaDeviceIOController() override;
    TVfhCaDeviceIOController(const TVfhCaDeviceIOController&) = delete;
    TVfhCaDeviceIOController& operator=(const TVfhCaDeviceIOController&) = delete;

    TVfcStorageAbstractClient* Client() const noexcept { return FClient; }
    TVfhNativeDevice* Device() const noexcept { return FDevice; }
    TVfhCaDeviceIOControllerJobConnection* ConnectionJob() const noexcept { return FConnectionJob; }

    TVfhCaDeviceIOSourceStatesHandler OnSourceStates;
    TVfhCaDeviceIONotifyHandler OnNotify;

    void Notify(TVfhCaDeviceIOControllerJob* job, uint8_t kind, const TVfhCaDeviceIONotifyValue& value = {});
    // Whether the job is one of this controller's and not yet freed: a freed
    // job's address may be a newer job's.
    bool Holds(const TVfhCaDeviceIOControllerJob* job) const noexcept;

    // The name the user knows the last connection's port by ("ttyUSB0", an
    // address and port); empty before the first connection.
    const std::string& PortName() const noexcept { return FPortName; }
    // The system error that closed the last connection's port; 0 while it
    // has not failed. Jobs that ran on the port tell their failure by it.
    int PortError() const noexcept { return FPortError; }

    // Whether the model holds changes the user made (the pane's modified
    // state): a connection then never replaces the model by the device's
    // image, even while the model still counts as factory defaults.
    bool HoldsChanges() const noexcept { return FHoldsChanges; }
    void SetHoldsChanges(bool holds) noexcept { FHoldsChanges = holds; }

private:
    bool FHoldsChanges = false;
    friend class TVfhCaDeviceIOControllerJob;
    friend class TVfhCaDeviceIOControllerJobConnection;
    std::string FPortName;
    int FPortError = 0;
    TVfcStorageAbstractClient* FClient;
    std::vector<TVfhCaDeviceIOControllerJob*> FJobs; // every job not yet freed
    TVfhCaDeviceIOControllerJobConnection* FConnectionJob = nullptr;
    TVfhNativeDevice* FDevice;
};

// ---------------------------------------------------------------------------
// Controller jobs

class TVfhCaDeviceIOControllerJob : public TObject {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJob, TObject, "Vek.Hardware.Application.IO")
public:
    // Bit 0 of Flags: free the controller's connection job when this job succeeds.
    static constexpr uint8_t FlagDropConnection = 0x01;

    // Binds an existing manager job.
    static TVfhCaDeviceIOControllerJob* CreateForJob(TVfhCaDeviceIOController* controller, uint8_t flags,
                                                     TVfhMcJob* job);

    TVfhCaDeviceIOControllerJob(const TVfhCaDeviceIOControllerJob&) = delete;
    TVfhCaDeviceIOControllerJob& operator=(const TVfhCaDeviceIOControllerJob&) = delete;

    // Frees the job: a running one is reported as cancelled (notification 2
    // with end state 4). Inside one of its own handlers the memory is let go
    // once that handler has returned.
    void Free();

    TVfhCaDeviceIOController* Controller() const noexcept { return FController; }
    TVfhMcJob* Job() const noexcept { return FJob; }
    uint8_t Flags() const noexcept { return FFlags; }
    bool Done() const noexcept { return FDone; }
    // The manager the job runs in: that of the controller's connection.
    virtual TVfhMcManager* GetManager() const;
    // A write job reading the device's image before it writes, and at it now.
    virtual bool ReadingBeforeWrite() const noexcept { return false; }
    // A write job that never came to sending: it ended while it was still
    // reading the device's image, and the device holds what it held.
    virtual bool WroteNothing() const noexcept { return false; }
    // A write job whose read of the device's image went well (what ended it
    // then is not that read).
    virtual bool ReadBeforeWrite() const noexcept { return false; }
    // A write job that read the device's image and ended there, having sent
    // nothing: what the write would remove there waits for the user's answer.
    virtual bool AwaitsAnswer() const noexcept { return false; }
    // Of a write that succeeded: the settings the configuration gives a value
    // the device does not hold, so they were not written (their captions,
    // comma-separated); empty when everything was.
    virtual std::string NotWritten() const { return {}; }
    // Of a write that succeeded: the model's items NotWritten names, which
    // the device took no record of.
    virtual std::vector<TObject*> LeftOff() const { return {}; }
    // Of a write that succeeded: it found the device holding all it would
    // have sent, and sent nothing.
    virtual bool SentNothing() const noexcept { return false; }

protected:
    TVfhCaDeviceIOControllerJob(TVfhCaDeviceIOController* controller, uint8_t flags);
    // Use Free: a job is never deleted from outside.
    ~TVfhCaDeviceIOControllerJob() override;

    // Creates the manager job for the root task in the job's manager and
    // attaches it; a failure frees this controller job and passes the error on.
    template <class T>
    static T* Start(T* job, TVfhMcTask* root)
    {
        job->StartWith(root);
        return job;
    }
    void StartWith(TVfhMcTask* root);
    // From the end of its manager job (JobFinished), the job goes on with a
    // next one for the root task: the subscriptions follow it, and its start,
    // progress and end are told as the first one's were. A failure to make it
    // ends this job as failed.
    void ContinueWith(TVfhMcTask* root);

    virtual void JobFinished(TVfhMcTaskState state);
    virtual void JobStarted();
    virtual void Attach(TVfhMcJob* job);
    // Takes the job apart: ends its subscriptions, finalizes its hardware
    // objects and reports an end not yet reported as cancelled. Runs once, from Free.
    virtual void Release();

    // Notification 2, then frees the job unless its end was reported before.
    // An end other than succeeded says why (DescribeFailure, or the refusal's
    // text when there is one).
    void Finish(TVfhMcTaskState state, const std::string& errorText = {});
    // What is known of why the job did not succeed. The base reads the task
    // tree of the manager job, so it is asked only once that job has ended.
    virtual void DescribeFailure(TVfhCaDeviceIONotifyValue& value) const;
    // Runs an event handler of this job; Free inside it is deferred.
    void Dispatch(const std::function<void()>& body);
    // Hands a result to the pane; a pane that refuses it ends the job as
    // failed with the refusal's text (answers false then).
    bool HandOver(const std::function<void()>& body);

    // The connection job of the controller; EVfhCaDeviceNotConnected
    // without one.
    TVfhCaDeviceIOControllerJobConnection* RequireConnection() const;
    // The device lock of the connection's master device around a task.
    TVfhMcTask* Locked(TVfhMcTask* task) const;

    TVfhCaDeviceIOController* FController;
    TVfhMcJob* FJob = nullptr;
    TVfhMcManager* FManager = nullptr; // where the subscriptions are
    uint8_t FFlags;
    bool FDone = false;
    TVfhMcSubscription FStartedSubscription;
    TVfhMcSubscription FFinishedSubscription;

private:
    void Delete();
    int FDispatchDepth = 0;
    bool FReleased = false;
    bool FDeletePending = false;
};

class TVfhCaDeviceIOControllerJobProgress : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobProgress, TVfhCaDeviceIOControllerJob, "Vek.Hardware.Application.IO")
protected:
    using TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob;
    void Attach(TVfhMcJob* job) override;
    void Release() override;
    virtual void JobProgress(int percent);

    TVfhMcSubscription FProgressSubscription;
};

// The open connection: a job that keeps polling the device and applies what
// the device reports to the device model.
class TVfhCaDeviceIOControllerJobConnection : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobConnection, TVfhCaDeviceIOControllerJob, "Vek.Hardware.Application.IO")
public:
    // The job takes the transport and the command protocol (the connection
    // owns them once made). Port numbers come from the serial port registry.
    // A family's own connection class needs a public (controller, protocol)
    // constructor to be made here.
    template <class T = TVfhCaDeviceIOControllerJobConnection>
    static T* CreateSerial(TVfhCaDeviceIOController* controller, TVfhMcProtocolTransport* transport,
                           TVfhGildoranMcProtocol* protocol, uint32_t portNumber, uint32_t baudRate)
    {
        T* job = new T(controller, protocol);
        job->OpenSerial(transport, portNumber, baudRate);
        return job;
    }
    // The address as the address editor keeps it (Connections/Address.h).
    template <class T = TVfhCaDeviceIOControllerJobConnection>
    static T* CreateUdp(TVfhCaDeviceIOController* controller, TVfhMcProtocolTransport* transport,
                        TVfhGildoranMcProtocol* protocol, uint32_t remoteAddress, uint16_t localPort,
                        uint16_t remotePort)
    {
        T* job = new T(controller, protocol);
        job->OpenUdp(transport, remoteAddress, localPort, remotePort);
        return job;
    }

    bool IsConnected() const noexcept { return FConnected; }
    TVfhGildoranMcProtocol* Protocol() const noexcept { return FProtocol; }
    TVfhNativeMcDeviceMaster* Master() const noexcept { return FMaster; }
    TVfhMcConnectionLocal* Connection() const noexcept { return FConnection; }
    TVfhMcPort* Port() const noexcept { return FPort; }
    // Whether the connection task reads the whole image before reporting the
    // connection (descriptor flag 0x400 and a model at factory defaults that
    // holds no change of the user's).
    bool ReadsImage() const noexcept { return FReadsImage; }
    // Whether a device of the pane's type answered on the line: the
    // connection was made, whatever came after.
    bool DeviceAnswered() const noexcept { return FTypeKnown; }
    // The application's hardware manager.
    TVfhMcManager* GetManager() const override;

protected:
    TVfhCaDeviceIOControllerJobConnection(TVfhCaDeviceIOController* controller, TVfhGildoranMcProtocol* protocol);

    void OpenSerial(TVfhMcProtocolTransport* transport, uint32_t portNumber, uint32_t baudRate);
    void OpenUdp(TVfhMcProtocolTransport* transport, uint32_t remoteAddress, uint16_t localPort, uint16_t remotePort);

    // Notification 4 with the image read while connecting (none: empty), then 0.
    virtual void Connected(std::span<const uint8_t> image);
    virtual TVfhMcTask* CreateConnectionTask(TVfhGildoranMcProtocol* protocol);
    virtual TVfhNativeMcDeviceMaster* CreateDeviceMaster();
    virtual void ExternalEvent(TVfhMcEventExternal& event);

    void Attach(TVfhMcJob* job) override;
    void Release() override;
    void DescribeFailure(TVfhCaDeviceIONotifyValue& value) const override;

private:
    void OpenCommon(TVfhMcConnectionLocal* connection);
    void ReportConnected(std::span<const uint8_t> image);
    bool IsOwnEvent(const TVfhMcEventExternal& event) const;
    // Tells the device model which panel it is connected to, once the
    // device's type is known (DeviceImages.h).
    void PublishPanel();

    bool FConnected = false;
    // What the device reported of itself: its type and firmware (once the
    // type was accepted) and its serial (empty while it reported none).
    bool FTypeKnown = false;
    uint16_t FReportedType = 0;
    uint16_t FReportedFirmware = 0;
    std::string FReportedSerial;
    uint64_t FNumber;
    bool FReadsImage = false;
    bool FPortClosed = false; // the port closed under the connection
    int FPortCode = 0;
    TVfhMcConnectionLocal* FConnection = nullptr;
    TVfhNativeMcDeviceMaster* FMaster = nullptr;
    TVfhMcPort* FPort = nullptr;
    std::string FSerial;
    TVfhGildoranMcProtocol* FProtocol;
    TVfhMcSubscription FExternalSubscription;
    // Carries the progress of the image read until the connection is reported.
    TVfhMcSubscription FProgressSubscription;
};

// Reads the whole memory image; on success notification 4 with the bytes, then 2.
class TVfhCaDeviceIOControllerJobGetSettings : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobGetSettings, TVfhCaDeviceIOControllerJobProgress,
                 "Vek.Hardware.Application.IO")
public:
    static TVfhCaDeviceIOControllerJobGetSettings* Create(TVfhCaDeviceIOController* controller);
    // A read task of the family's own (a Harvel or Gildoran image read).
    static TVfhCaDeviceIOControllerJobGetSettings* CreateForTask(TVfhCaDeviceIOController* controller,
                                                                 TVfhMcTask* readTask);

protected:
    TVfhCaDeviceIOControllerJobGetSettings(TVfhCaDeviceIOController* controller, TVfhMcTask* readTask)
        : TVfhCaDeviceIOControllerJobProgress(controller, 0), FReadTask(readTask) {}
    void JobFinished(TVfhMcTaskState state) override;

private:
    TVfhMcTask* FReadTask;
};

// Reads a range of the device memory as it is and asks the user, through the
// presentation store, where to save it; on success the save request, then 2.
class TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap, TVfhCaDeviceIOControllerJobProgress,
                 "Vek.Hardware.Application.IO")
public:
    // The client is the presentation store's, where the save request goes.
    static TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap* Create(TVfhCaDeviceIOController* controller,
                                                                      TVfcStorageAbstractClient* client,
                                                                      uint32_t byteCount, uint32_t startAddress,
                                                                      const std::string& fileName);

protected:
    TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap(TVfhCaDeviceIOController* controller,
                                                        TVfcStorageAbstractClient* client, std::string fileName)
        : TVfhCaDeviceIOControllerJobProgress(controller, 0), FClient(client), FFileName(std::move(fileName))
    {
    }
    void JobFinished(TVfhMcTaskState state) override;

private:
    TVfcStorageAbstractClient* FClient;
    std::string FFileName;
    TVfhHarvelMcTaskEepromGetEx* FReadTask = nullptr;
};

class TVfhCaDeviceIOControllerJobGetLog : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobGetLog, TVfhCaDeviceIOControllerJob, "Vek.Hardware.Application.IO")
public:
    template <class T = TVfhCaDeviceIOControllerJobGetLog>
    static T* Create(TVfhCaDeviceIOController* controller, uint32_t position)
    {
        T* job = new T(controller);
        job->StartLog(position);
        return job;
    }
    // The log position the task has reached (0 without a task); read it once
    // the job has ended.
    virtual uint32_t GetLogPosition() const;

protected:
    explicit TVfhCaDeviceIOControllerJobGetLog(TVfhCaDeviceIOController* controller)
        : TVfhCaDeviceIOControllerJob(controller, 0) {}
    virtual TVfhMcTask* CreateLogTask(TVfhGildoranMcProtocol* protocol, uint32_t position);
    void StartLog(uint32_t position);

    TVfhMcTask* FLogTask = nullptr;
};

class TVfhCaDeviceIOControllerJobRestart : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobRestart, TVfhCaDeviceIOControllerJob, "Vek.Hardware.Application.IO")
public:
    static TVfhCaDeviceIOControllerJobRestart* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob;
};

class TVfhCaDeviceIOControllerJobSetDateTime : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobSetDateTime, TVfhCaDeviceIOControllerJob, "Vek.Hardware.Application.IO")
public:
    static TVfhCaDeviceIOControllerJobSetDateTime* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob;
};

class TVfhCaDeviceIOControllerJobSetFactorySettings : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobSetFactorySettings, TVfhCaDeviceIOControllerJob,
                 "Vek.Hardware.Application.IO")
public:
    static TVfhCaDeviceIOControllerJobSetFactorySettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob;
    void JobFinished(TVfhMcTaskState state) override;
};

// Switches the device into the search for new expansion modules (start) and
// back to normal operation (stop); the device model shows state 21 meanwhile.
class TVfhCaDeviceIOControllerJobRegisterExpansions : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobRegisterExpansions, TVfhCaDeviceIOControllerJob,
                 "Vek.Hardware.Application.IO")
public:
    static TVfhCaDeviceIOControllerJobRegisterExpansions* CreateStart(TVfhCaDeviceIOController* controller);
    static TVfhCaDeviceIOControllerJobRegisterExpansions* CreateStop(TVfhCaDeviceIOController* controller);

protected:
    TVfhCaDeviceIOControllerJobRegisterExpansions(TVfhCaDeviceIOController* controller, bool start)
        : TVfhCaDeviceIOControllerJob(controller, 0), FStart(start) {}
    void JobFinished(TVfhMcTaskState state) override;

private:
    static TVfhCaDeviceIOControllerJobRegisterExpansions* Make(TVfhCaDeviceIOController* controller, bool start);
    bool FStart;
};

class TVfhCaDeviceIOControllerJobFirmwareUpdate : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaDeviceIOControllerJobFirmwareUpdate, TVfhCaDeviceIOControllerJobProgress,
                 "Vek.Hardware.Application.IO")
public:
    static TVfhCaDeviceIOControllerJobFirmwareUpdate* Create(TVfhCaDeviceIOController* controller,
                                                             const TVfhNativeMdFirmware& firmware);

protected:
    using TVfhCaDeviceIOControllerJobProgress::TVfhCaDeviceIOControllerJobProgress;
};

// ---------------------------------------------------------------------------
// The connection task (worker thread)

// The memory image read while connecting, handed to the main thread with the
// event (never through a field both threads touch).
class TVfhCaDeviceIOEventConnectionImage : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhCaDeviceIOEventConnectionImage, TVfhMcEventExternal, "Vek.Hardware.Application.IO")
public:
    TVfhCaDeviceIOEventConnectionImage(TVfhMcDevice* master, std::vector<uint8_t> image)
        : TVfhMcEventExternal(master), Image(std::move(image)) {}
    std::vector<uint8_t> Image;
};

// Type check, the optional image read and state query, then a loop of type
// queries at the poll interval. It never succeeds: it fails at a wrong type or
// once the device stops answering, and is cancelled when the connection closes.
class TVfhCaDeviceIOTaskConnection : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCaDeviceIOTaskConnection, TVfhMcTaskBlock, "Vek.Hardware.Application.IO")
public:
    // Built on the main thread: whether to read the image is decided here.
    TVfhCaDeviceIOTaskConnection(TVfhGildoranMcProtocol* protocol,
                                 const TVfhNativeMdDeviceDescriptorExtended& descriptor, bool readImage,
                                 TVfhMcDevice* master);

    TVfhGildoranMcTaskTypeGet* TypeTask() const noexcept { return FTypeTask; }
    TVfhMcTask* ReadTask() const noexcept { return FReadTask; }
    // Whether a device that reports the type is the one the descriptor
    // stands for (the check of the first type reply).
    static bool Accepts(const TVfhNativeMdDeviceDescriptorExtended& descriptor, uint16_t type);
    // The type of another device that answered the first query (the task
    // failed on it), 0 for none; read it once the job has ended.
    uint16_t WrongType() const noexcept { return FWrongType; }

protected:
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;

private:
    const TVfhNativeMdDeviceDescriptorExtended* FDescriptor;
    TVfhGildoranMcTaskTypeGet* FTypeTask;
    TVfhMcTask* FReadTask = nullptr;
    TVfhMcDevice* FMaster;
    uint16_t FWrongType = 0;
};

// What an event row takes from a device log record.
struct TVfhEventLogEntry;
struct TVfhNativeMcLogRecord;
TVfhEventLogEntry VfhEventLogEntryOf(const TVfhNativeMcLogRecord& record);

// A registered connection to `device` over a serial port, with the framed
// transport the devices on a serial line speak. It takes `command` whatever
// happens; when it cannot be made or registered it throws and leaves nothing of
// its own behind (the device and the port stay the caller's).
TVfhMcConnectionRS232* VfhCaOpenSerialConnection(TVfhMcPortRS232* port, TVfhMcDevice* device,
                                                 TVfhMcProtocolCommand* command);

} // namespace Vek
