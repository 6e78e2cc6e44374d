#pragma once
// The Carvex receiver's device jobs (unit Vek.Hardware.CaCarvex.IO): reading
// and writing its settings command by command, the connection with its line
// cards, the event log, firmware, call statistics, and the transit jobs that
// read and write a remote panel's image through the receiver.
//
// What every receiver's jobs share (finding the device and protocol, the
// settings write that names what the receiver did not take) is in
// Native/Conventional/Application/ReceiverIO.h.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Native/Conventional/Application/ReceiverIO.h"

namespace Vek {

class TVfhCarvex;
class TVfhCarvexCommunicator;
class TVfpDialogFileOpen;
class TVfpDialogFileSave;

// ---------------------------------------------------------------------------
// Account records and the model

// The values of an account record as the model keeps them.
struct TVfhCarvexAccountValues {
    std::uint16_t Number = 0;
    TVfcDuration HeartBeatGsm{};       // whole minutes on the wire
    TVfcDuration HeartBeatEthernet{};  // tens of seconds on the wire
    std::string Serial;                // six upper-case pairs joined by colons
    std::string SerialReported;
    std::string Phone1;
    std::string Phone2;
};

TVfhCarvexAccountValues VfhCarvexAccountFromRecord(const TVfhCarvexMdAccount& record);
// Heartbeats truncated to the record's minutes and tens of seconds; a serial
// text that does not parse gives six 0xFF bytes. The phones must be storable
// (VfhCarvexPhoneStorableError), else an assertion.
TVfhCarvexMdAccount VfhCarvexAccountToRecord(const TVfhCarvexAccountValues& values);

// What a settings read brought from the receiver.
struct TVfhCarvexSettingsRead {
    std::vector<TVfhCarvexMdAccount> Accounts;
    TVfhCarvexBridgeSettings Bridge;
    // The option bits no setting of the model holds: the write leaves them
    // as the receiver reports them.
    std::uint8_t KeptBridgeOptions = 0;
    std::uint16_t BridgeAccount = 0;
    std::vector<TVfhCarvexMdPhoneNumber> OutgoingNumbers;
    TVfhGildoranInitialSettings Initial;
};

// Brings the model in line with a read, inside one transaction of the client
// (an exception cancels it, so the store keeps its state from before).
void VfhCarvexApplySettings(TVfcStorageAbstractClient* client, TVfhCarvex* receiver,
                            const TVfhCarvexSettingsRead& read);

// What a settings write sends, built from the model at once.
struct TVfhCarvexSettingsWrite {
    std::vector<TVfhCarvexMdAccount> Accounts;
    TVfhCarvexBridgeSettings Bridge;
    // The option bits no setting of the model holds: the write leaves them
    // as the receiver reports them.
    std::uint8_t KeptBridgeOptions = 0;
    // None: the receiver keeps the account it holds.
    std::optional<std::uint16_t> BridgeAccount;
    std::vector<TVfhCarvexMdPhoneNumber> OutgoingNumbers;
    TVfhGildoranInitialSettings Initial;
    // What the write leaves to the receiver: a bridge account 0 nobody typed.
    TVfhReceiverKept Kept{false};
};

// Values the receiver cannot hold (a phone it cannot store, a one-byte period
// above 255 s) raise EVfhCarvexSettings naming the object and the value, and
// nothing is built. `overRead`: the model holds what a read of this receiver
// brought (else its blanks stay out, TVfhReceiverKept).
TVfhCarvexSettingsWrite VfhCarvexBuildSettings(TVfcStorageAbstractClient* client, TVfhCarvex* receiver,
                                               bool overRead = false);

// ---------------------------------------------------------------------------
// Settings jobs

class TVfhCaCarvexIOJobGetSettings : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaCarvexIOJobGetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaCarvex.IO")
public:
    // Needs a connection and a Carvex receiver as the controller's device.
    static TVfhCaCarvexIOJobGetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    explicit TVfhCaCarvexIOJobGetSettings(TVfhCaDeviceIOController* controller)
        : TVfhCaDeviceIOControllerJobProgress(controller, 0) {}
    void JobFinished(TVfhMcTaskState state) override;

private:
    TVfhCarvexMcTaskAccountGetEx* FAccounts = nullptr;
    TVfhCarvexMcTaskBridgeSettingsGet* FBridge = nullptr;
    TVfhCarvexMcTaskBridgeAccountGet* FBridgeAccount = nullptr;
    TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx* FNumbers = nullptr;
    TVfhGildoranMcTaskInitialSettingsGet* FInitial = nullptr;
};

class TVfhCaCarvexIOJobSetSettings : public TVfhCaReceiverIOJobSetSettings {
    VEK_CLASS_IN(TVfhCaCarvexIOJobSetSettings, TVfhCaReceiverIOJobSetSettings, "Vek.Hardware.CaCarvex.IO")
public:
    // Builds every record from the store at once (later edits do not reach
    // the job); a model the receiver cannot hold raises and makes no job.
    // `overRead`: the model holds what a read of this receiver brought.
    static TVfhCaCarvexIOJobSetSettings* Create(TVfhCaDeviceIOController* controller, bool overRead = false);

protected:
    using TVfhCaReceiverIOJobSetSettings::TVfhCaReceiverIOJobSetSettings;
};

// ---------------------------------------------------------------------------
// Connection and line cards

class TVfhCaCarvexIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaCarvexIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaCarvex.IO")
public:
    static TVfhCaCarvexIOJobConnection* CreateSerial(TVfhCaDeviceIOController* controller, std::uint32_t portNumber);
    // The address as the address editor keeps it (Connections/Address.h).
    static TVfhCaCarvexIOJobConnection* CreateUdp(TVfhCaDeviceIOController* controller, std::uint16_t remotePort,
                                                 std::uint16_t localPort, std::uint32_t remoteAddress);

    // Called after a line card was added (true) or removed (false), with its slot.
    std::function<void(bool added, std::int32_t slot)> OnLineCard;
    // How often the line cards are asked (the descriptor's poll interval);
    // read when the connection is established.
    std::uint32_t LineCardPollInterval;
    // The card the job keeps for a slot (nil when none).
    TVfhCarvexCommunicator* Card(std::int32_t slot) const;

    TVfhCaCarvexIOJobConnection(TVfhCaDeviceIOController* controller, TVfhGildoranMcProtocol* protocol);

protected:
    void Connected(std::span<const std::uint8_t> image) override;
    TVfhMcTask* CreateConnectionTask(TVfhGildoranMcProtocol* protocol) override;
    void ExternalEvent(TVfhMcEventExternal& event) override;
    void Release() override;

private:
    // A slot's card and the command layer's object it stands for (nil for a
    // card adopted from the store and not yet reported).
    struct TSlot {
        TVfhCarvexCommunicator* Card = nullptr;
        const TVfhMcObjectExternal* Source = nullptr;
    };
    void CardCreated(const TVfhCarvexMcCommunicator& source, std::uint16_t version, bool versionKnown);
    void CardVersion(const TVfhCarvexMcCommunicator& source, std::uint16_t version);
    void CardFinalized(const TVfhCarvexMcCommunicator& source);
    TSlot& SlotOf(std::int32_t slot);

    std::array<TSlot, 17> FCards{};
    TVfhMcJob* FCardJob = nullptr;
};

// ---------------------------------------------------------------------------
// Log, firmware, call statistics

class TVfhCaCarvexIOJobGetLog : public TVfhCaDeviceIOControllerJobGetLog {
    VEK_CLASS_IN(TVfhCaCarvexIOJobGetLog, TVfhCaDeviceIOControllerJobGetLog, "Vek.Hardware.CaCarvex.IO")
public:
    explicit TVfhCaCarvexIOJobGetLog(TVfhCaDeviceIOController* controller)
        : TVfhCaDeviceIOControllerJobGetLog(controller) {}
    uint32_t GetLogPosition() const override { return FPosition; }

protected:
    TVfhMcTask* CreateLogTask(TVfhGildoranMcProtocol* protocol, uint32_t position) override;

private:
    uint32_t FPosition = 0;  // the worker's while the job runs
};

class TVfhCaCarvexIOJobFirmwareUpdate : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaCarvexIOJobFirmwareUpdate, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaCarvex.IO")
public:
    static constexpr std::uint8_t ReceiverBusId = 127;
    // Bus id 127 updates the receiver itself (its success ends the
    // connection); any other one the line card in that slot, repeating the
    // start for up to the wait.
    static TVfhCaCarvexIOJobFirmwareUpdate* Create(TVfhCaDeviceIOController* controller, std::uint32_t waitSeconds,
                                                   const TVfhNativeMdFirmware& firmware, std::uint8_t busId);

protected:
    using TVfhCaDeviceIOControllerJobProgress::TVfhCaDeviceIOControllerJobProgress;
};

class TVfhCaCarvexIOJobCallStatisticsGet : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaCarvexIOJobCallStatisticsGet, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaCarvex.IO")
public:
    using TRecords = std::vector<TVfhCarvexMcCallStatisticsRecord>;
    // The handler gets the records read, whatever the end, before the end is reported.
    static TVfhCaCarvexIOJobCallStatisticsGet* Create(TVfhCaDeviceIOController* controller,
                                                      std::function<void(const TRecords&)> handler);

protected:
    TVfhCaCarvexIOJobCallStatisticsGet(TVfhCaDeviceIOController* controller, std::function<void(const TRecords&)> h)
        : TVfhCaDeviceIOControllerJobProgress(controller, 0), FHandler(std::move(h)) {}
    void JobFinished(TVfhMcTaskState state) override;

private:
    std::function<void(const TRecords&)> FHandler;
    TVfhCarvexMcTaskCallStatisticsGetEx* FTask = nullptr;
};

// ---------------------------------------------------------------------------
// Transit

inline constexpr const char* VfhCarvexRemoteFilter = "Удаленная конфигурация (*.dlrc)|*.dlrc";

// The bytes the write clears for a remote type: first byte and length (0, 0
// for a type without a region).
std::pair<std::uint32_t, std::uint32_t> VfhCarvexRemoteClearedRegion(std::uint16_t remoteType);
// The image to write for a remote configuration file: its image with the
// cleared region set to 0. A file whose type has no image size, whose image
// is longer than that size or shorter than the cleared region raises
// "Неизвестный формат файла".
std::vector<std::uint8_t> VfhCarvexRemoteImageToWrite(const TVfhNativeMdRemoteEeprom& file);
// The proposed file name: the remote type's model name, "-" and the account
// in four hexadecimal digits (when not 0), "-" and the serial's pairs joined
// by "-" (when not all zero).
std::string VfhCarvexRemoteFileName(std::uint16_t remoteType, std::uint16_t account,
                                    const TVfhNativeSerial& serial);

// A job that talks to the user through the presentation store's dialogs.
class TVfhCaCarvexIOJobTransitDialog : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaCarvexIOJobTransitDialog, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaCarvex.IO")
protected:
    TVfhCaCarvexIOJobTransitDialog(TVfhCaDeviceIOController* controller, TVfcStorageAbstractClient* presentation)
        : TVfhCaDeviceIOControllerJobProgress(controller, 0), FPresentation(presentation) {}
    void Release() override;
    // Ends the dialog's subscription and takes the dialog out of the store.
    void EndDialog();

    TVfcStorageAbstractClient* FPresentation;
    TObject* FDialog = nullptr;
    TVfcSubscription FResult;
};

class TVfhCaCarvexIOJobTransitEepromDownload : public TVfhCaCarvexIOJobTransitDialog {
    VEK_CLASS_IN(TVfhCaCarvexIOJobTransitEepromDownload, TVfhCaCarvexIOJobTransitDialog, "Vek.Hardware.CaCarvex.IO")
public:
    static TVfhCaCarvexIOJobTransitEepromDownload* Create(TVfhCaDeviceIOController* controller, std::uint16_t account,
                                                          TVfcStorageAbstractClient* presentation);
    // Addressed by serial; the account goes into the file name and the file.
    static TVfhCaCarvexIOJobTransitEepromDownload* CreateBySerial(TVfhCaDeviceIOController* controller,
                                                                  const TVfhNativeSerial& serial,
                                                                  std::uint16_t account,
                                                                  TVfcStorageAbstractClient* presentation);
    TVfpDialogFileSave* Dialog() const;

protected:
    TVfhCaCarvexIOJobTransitEepromDownload(TVfhCaDeviceIOController* controller, std::uint16_t account,
                                           TVfcStorageAbstractClient* presentation)
        : TVfhCaCarvexIOJobTransitDialog(controller, presentation), FAccount(account) {}
    void JobFinished(TVfhMcTaskState state) override;

private:
    static TVfhCaCarvexIOJobTransitEepromDownload* Start(TVfhCaCarvexIOJobTransitEepromDownload* job,
                                                        TVfhCarvexMcTaskTransitEepromDownload* task);
    void OnResult(TObject* sender, const TVfcNotification& notification);

    std::uint16_t FAccount;
    std::uint16_t FRemoteType = 0;
    TVfhNativeSerial FRemoteSerial{};
    std::vector<std::uint8_t> FImage;
    TVfhCarvexMcTaskTransitEepromDownload* FTask = nullptr;
};

class TVfhCaCarvexIOJobTransitEepromUpload : public TVfhCaCarvexIOJobTransitDialog {
    VEK_CLASS_IN(TVfhCaCarvexIOJobTransitEepromUpload, TVfhCaCarvexIOJobTransitDialog, "Vek.Hardware.CaCarvex.IO")
public:
    // The file must be for this account.
    static TVfhCaCarvexIOJobTransitEepromUpload* Create(TVfhCaDeviceIOController* controller, std::uint16_t account,
                                                        TVfcStorageAbstractClient* presentation);
    // The file must be for this serial (an all-zero one accepts any); the panel
    // is addressed by the file's serial.
    static TVfhCaCarvexIOJobTransitEepromUpload* CreateBySerial(TVfhCaDeviceIOController* controller,
                                                                const TVfhNativeSerial& serial,
                                                                TVfcStorageAbstractClient* presentation);
    TVfpDialogFileOpen* Dialog() const;

protected:
    TVfhCaCarvexIOJobTransitEepromUpload(TVfhCaDeviceIOController* controller, TVfcStorageAbstractClient* presentation)
        : TVfhCaCarvexIOJobTransitDialog(controller, presentation) {}
    void JobFinished(TVfhMcTaskState state) override;

private:
    static TVfhCaCarvexIOJobTransitEepromUpload* Open(TVfhCaCarvexIOJobTransitEepromUpload* job);
    void OnResult(TObject* sender, const TVfcNotification& notification);
    void StartUpload(const std::vector<std::uint8_t>& bytes);

    bool FByAccount = false;
    std::uint16_t FAccount = 0;
    TVfhNativeSerial FExpectedSerial{};
    std::vector<std::uint8_t> FFileBytes;
    std::string FFileName;
    TVfhCarvexMcTaskTransitEepromUpload* FTask = nullptr;
};

class TVfhCaCarvexIOJobTransitFirmwareUpdate : public TVfhCaDeviceIOControllerJob {
    VEK_CLASS_IN(TVfhCaCarvexIOJobTransitFirmwareUpdate, TVfhCaDeviceIOControllerJob, "Vek.Hardware.CaCarvex.IO")
public:
    // Mode 1 "Активный", 0 "Пассивный".
    static TVfhCaCarvexIOJobTransitFirmwareUpdate* Create(TVfhCaDeviceIOController* controller,
                                                          std::uint16_t periodMinutes, std::uint8_t mode,
                                                          const TVfcUrl& url, std::uint16_t account);
    static TVfhCaCarvexIOJobTransitFirmwareUpdate* CreateBySerial(TVfhCaDeviceIOController* controller,
                                                                  std::uint16_t periodMinutes, std::uint8_t mode,
                                                                  const TVfcUrl& url, const TVfhNativeSerial& serial);

protected:
    using TVfhCaDeviceIOControllerJob::TVfhCaDeviceIOControllerJob;
};

// Start-up registration of the unit. Later calls do nothing.
void RegisterCarvexIO();

} // namespace Vek
