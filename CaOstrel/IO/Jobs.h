#pragma once
// The GPRS receiver's device jobs (unit Vek.Hardware.CaOstrel.IO), which the
// Ethernet receiver runs too: reading and writing its settings command by
// command, the connection that checks its type, the event log read every
// second, the removal of an account in the receiver, and the two transit
// commands (arm, state query) sent to a remote panel by its serial.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Tasks.h"
#include "Native/Conventional/Application/ReceiverIO.h"

namespace Vek {

class TVfhOstrel;
class TVfhOstrelAccount;

// ---------------------------------------------------------------------------
// Settings records and the model

// What a settings read brought from the receiver.
struct TVfhOstrelSettingsRead {
    std::vector<TVfhCarvexMdAccount> Accounts;
    TVfhCarvexBridgeSettings Bridge;
    std::uint16_t BridgeAccount = 0;
    TVfhGildoranInitialSettings Initial;
};

// The parts of a read applied to the model (caller's domain transaction).
// Accounts: a stored account whose number and serial text equal a record's
// stays the same object; the others go, and new ones come for the rest.
void VfhOstrelApplyAccounts(TVfcStorageAbstractClient* client, TVfhOstrel* receiver,
                            const std::vector<TVfhCarvexMdAccount>& records);
void VfhOstrelApplyBridgeSettings(TVfcStorageAbstractClient* client, TVfhOstrel* receiver,
                                  const TVfhCarvexBridgeSettings& bridge, std::uint16_t bridgeAccount);
void VfhOstrelApplyInitialSettings(TVfcStorageAbstractClient* client, TVfhOstrel* receiver,
                                   const TVfhGildoranInitialSettings& settings);

// What the write asks of the bridge: time-out, the option byte as read with
// 0x20 for zero-ended messages, the protocol as read (none, and kept, when
// no read brought it), baud rate and RS232 heartbeat. A period above 255 s
// raises EVfhCarvexSettings.
TVfhCarvexBridgeSettings VfhOstrelWantedBridgeSettings(const TVfhOstrel* receiver, TVfhReceiverKept& kept);
// The option bits the write takes from the receiver as it finds them: every
// bit but 0x20 until a read has brought the byte, none after.
std::uint8_t VfhOstrelKeptBridgeOptions(const TVfhOstrel* receiver);
// What the GPRS receiver's write asks of the initial settings: the access
// point texts (an empty one a blank `kept` may leave out), setup mode and
// the account prefix (0xFFFF without one).
TVfhGildoranInitialSettings VfhOstrelWantedInitialSettings(const TVfhOstrel* receiver, TVfhReceiverKept& kept);
// The account prefix as the record holds it.
void VfhOstrelSetWantedPrefix(TVfhGildoranInitialSettings& settings, const TVfhOstrel* receiver);
// The access point's name, login and password: into the record, in the
// receiver's code page; out of it, each only when the record has it.
void VfhOstrelSetWantedAccessPoint(TVfhGildoranInitialSettings& settings, const std::string& name,
                                   const std::string& login, const std::string& password);
void VfhOstrelTakeAccessPoint(const TVfhGildoranInitialSettings& settings, std::string& name, std::string& login,
                              std::string& password);

// The serial of an account as the jobs send it: its text must parse and pass
// the account's validation (unique among the receiver's accounts), else the
// validation's message is raised and no job is built.
std::array<std::uint8_t, 6> VfhOstrelCheckedSerial(TVfcStorageAbstractClient* client,
                                                    const TVfhOstrelAccount* account);

// ---------------------------------------------------------------------------
// Settings jobs

class TVfhCaOstrelIOJobGetSettings : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaOstrelIOJobGetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaOstrel.IO")
public:
    // Needs a connection speaking the receiver's protocol and a receiver as
    // the controller's device; T is this class or a subclass.
    template <class T = TVfhCaOstrelIOJobGetSettings>
    static T* Create(TVfhCaDeviceIOController* controller)
    {
        TVfhCarvexMcProtocol* protocol = Require(controller);
        T* job = new T(controller);
        return Start(job, job->CreateRoot(protocol));
    }

    explicit TVfhCaOstrelIOJobGetSettings(TVfhCaDeviceIOController* controller)
        : TVfhCaDeviceIOControllerJobProgress(controller, 0)
    {
    }

protected:
    void JobFinished(TVfhMcTaskState state) override;
    virtual void ApplyInitialSettings(const TVfhGildoranInitialSettings& settings);

private:
    // Raises unless the controller's device and connection fit the job; the
    // connection's protocol.
    static TVfhCarvexMcProtocol* Require(TVfhCaDeviceIOController* controller);
    TVfhMcTask* CreateRoot(TVfhCarvexMcProtocol* protocol);

    TVfhCarvexMcTaskAccountGetEx* FAccounts = nullptr;
    TVfhCarvexMcTaskBridgeSettingsGet* FBridge = nullptr;
    TVfhCarvexMcTaskBridgeAccountGet* FBridgeAccount = nullptr;
    TVfhGildoranMcTaskInitialSettingsGet* FInitial = nullptr;
};

// The bridge account the write sends, none for an account 0 that `kept`
// leaves out (a new pane's blank, for which the receiver keeps its own).
std::optional<std::uint16_t> VfhOstrelWantedBridgeAccount(const TVfhOstrel* receiver, TVfhReceiverKept& kept);

// The write's tasks under no lock yet: the initial settings read (its setup
// mode tells the bridge tasks whether they may set), the bridge settings,
// the bridge account (VfhOstrelWantedBridgeAccount), then the initial
// settings synchronised with `wanted`; `kept` names what they leave out. Each sends only what differs from the
// receiver. `initial` (when given) receives the last of them, and
// `synchronizations` every synchronisation among them (for
// TVfhCaReceiverIOJobSetSettings::Watch).
TVfhMcTask* VfhOstrelSetSettingsTasks(TVfhCarvexMcProtocol* protocol, const TVfhOstrel* receiver,
                                      const TVfhGildoranInitialSettings& wanted, TVfhReceiverKept& kept,
                                      TVfhGildoranMcTaskInitialSettingsSynchronize** initial = nullptr,
                                      std::vector<TVfhMcTaskBlock*>* synchronizations = nullptr);

class TVfhCaOstrelIOJobSetSettings : public TVfhCaReceiverIOJobSetSettings {
    VEK_CLASS_IN(TVfhCaOstrelIOJobSetSettings, TVfhCaReceiverIOJobSetSettings, "Vek.Hardware.CaOstrel.IO")
public:
    // Builds every record from the store at once; a model the receiver
    // cannot hold raises and makes no job. `overRead`: the model holds what
    // a read of this receiver brought (else its blanks stay out).
    static TVfhCaOstrelIOJobSetSettings* Create(TVfhCaDeviceIOController* controller, bool overRead = false);

protected:
    using TVfhCaReceiverIOJobSetSettings::TVfhCaReceiverIOJobSetSettings;
};

// ---------------------------------------------------------------------------
// Connection and log

// The type read once (another type fails the block at once), then the type
// read again every five seconds for as long as the receiver answers.
class TVfhOstrelMcTaskConnection : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhOstrelMcTaskConnection, TVfhMcTaskBlock, "Vek.Hardware.CaOstrel.IO")
public:
    static constexpr std::uint32_t PollIntervalMs = 5000;
    TVfhOstrelMcTaskConnection(TVfhGildoranMcProtocol* protocol, TVfhMcTask* loopTypeQuery);

protected:
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
};

class TVfhCaOstrelIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaOstrelIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaOstrel.IO")
public:
    static TVfhCaOstrelIOJobConnection* CreateSerial(TVfhCaDeviceIOController* controller, std::uint32_t portNumber);
    // The address as the address editor keeps it (Connections/Address.h).
    static TVfhCaOstrelIOJobConnection* CreateUdp(TVfhCaDeviceIOController* controller, std::uint16_t remotePort,
                                                 std::uint16_t localPort, std::uint32_t remoteAddress);

    TVfhCaOstrelIOJobConnection(TVfhCaDeviceIOController* controller, TVfhGildoranMcProtocol* protocol)
        : TVfhCaDeviceIOControllerJobConnection(controller, protocol)
    {
    }

protected:
    TVfhMcTask* CreateConnectionTask(TVfhGildoranMcProtocol* protocol) override;
};

// Raised (once per log job) when a pass of the log has read every record the
// receiver held.
class TVfhOstrelMcEventLogCaughtUp : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhOstrelMcEventLogCaughtUp, TVfhMcEventExternal, "Vek.Hardware.CaOstrel.IO")
public:
    explicit TVfhOstrelMcEventLogCaughtUp(TVfhMcJob* job) : TVfhMcEventExternal(job) {}
    TVfhMcJob* Job() const noexcept { return static_cast<TVfhMcJob*>(Target()); }
};

// One pass of the watched log: the records after the position, then a pause.
class TVfhOstrelMcTaskLogPass : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhOstrelMcTaskLogPass, TVfhMcTaskBlock, "Vek.Hardware.CaOstrel.IO")
public:
    TVfhOstrelMcTaskLogPass(TVfhMcTask* read, std::uint32_t pauseMs);

protected:
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;

private:
    bool FCaughtUp = false;  // the worker's
};

class TVfhCaOstrelIOJobGetLog : public TVfhCaDeviceIOControllerJobGetLog {
    VEK_CLASS_IN(TVfhCaOstrelIOJobGetLog, TVfhCaDeviceIOControllerJobGetLog, "Vek.Hardware.CaOstrel.IO")
public:
    static constexpr std::uint32_t PassIntervalMs = 1000;
    explicit TVfhCaOstrelIOJobGetLog(TVfhCaDeviceIOController* controller)
        : TVfhCaDeviceIOControllerJobGetLog(controller)
    {
    }
    uint32_t GetLogPosition() const override { return FPosition; }
    // Every record the receiver held when the job started has been read; the
    // job goes on watching for new ones. The pane hears of it once, as
    // progress 100 of the log job.
    bool CaughtUp() const noexcept { return FCaughtUp; }

protected:
    // The log read again every second from where the last pass stopped,
    // until a pass fails or the job is stopped: a technician waiting at the
    // receiver for a site's test alarm sees it come in.
    TVfhMcTask* CreateLogTask(TVfhGildoranMcProtocol* protocol, uint32_t position) override;
    void Attach(TVfhMcJob* job) override;
    void Release() override;

private:
    uint32_t FPosition = 0;  // the worker's while the job runs
    bool FCaughtUp = false;
    TVfhMcSubscription FCaughtUpSubscription;
};

// ---------------------------------------------------------------------------
// Account removal and transit

class TVfhCaOstrelIOJobAccountRemove : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaOstrelIOJobAccountRemove, TVfhCaDeviceIOControllerJob, "Vek.Hardware.CaOstrel.IO")
public:
    // Deletes the account's serial in the receiver; the account leaves the
    // store once the receiver has acknowledged. A serial that does not pass
    // its validation raises its message and makes no job.
    static TVfhCaOstrelIOJobAccountRemove* Create(TVfhCaDeviceIOController* controller, TVfhOstrelAccount* account);

protected:
    TVfhCaOstrelIOJobAccountRemove(TVfhCaDeviceIOController* controller, TVfhOstrelAccount* account)
        : TVfhCaDeviceIOControllerJob(controller, 0), FAccount(account)
    {
    }
    void JobFinished(TVfhMcTaskState state) override;

private:
    TVfhOstrelAccount* FAccount;
};

// Neither takes the device lock: they go out while another job holds it.
class TVfhCaOstrelIOJobTransitArm : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaOstrelIOJobTransitArm, TVfhCaDeviceIOControllerJob, "Vek.Hardware.CaOstrel.IO")
public:
    static TVfhCaOstrelIOJobTransitArm* Create(TVfhCaDeviceIOController* controller, std::uint8_t group,
                                               const TVfhNativeSerial& serial);

protected:
    using TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob;
};

class TVfhCaOstrelIOJobTransitStateGet : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaOstrelIOJobTransitStateGet, TVfhCaDeviceIOControllerJob, "Vek.Hardware.CaOstrel.IO")
public:
    static TVfhCaOstrelIOJobTransitStateGet* Create(TVfhCaDeviceIOController* controller,
                                                    const TVfhNativeSerial& serial);

protected:
    using TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob;
};

// Start-up registration of the unit. Later calls do nothing.
void RegisterOstrelIO();

} // namespace Vek
