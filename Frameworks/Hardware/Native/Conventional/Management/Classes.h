#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

namespace Vek {

// The maker's own ("native") devices: identified by a 6-byte serial, possibly
// the master of a bus with devices behind it, reached through the native
// transports and command layers. Also the events by which the command layers
// tell the user interface what a device announced and which states its
// sources (zones, outputs, parts) are in.

// A serial in the program's own byte order: the 32-bit part (bytes 0-3) then
// the 16-bit part (bytes 4-5). Six zero bytes mean "none".
using TVfhNativeSerial = std::array<uint8_t, 6>;

bool VfhNativeSerialIsZero(const TVfhNativeSerial& serial) noexcept;
// The device manager's identifier: the 32-bit part, the 16-bit part in bits
// 32-47, bit 56 set.
uint64_t VfhNativeSerialIdentifier(const TVfhNativeSerial& serial) noexcept;

class TVfhNativeMcDevice : public TVfhMcDevice {
    VEK_CLASS_IN(TVfhNativeMcDevice, TVfhMcDevice, "Vek.Hardware.Native.Management.Classes")
public:
    TVfhNativeMcDevice(TVfhMcManager* manager, const TVfhNativeSerial& serial, uint16_t type);

    // Worker thread once registered.
    const TVfhNativeSerial& Serial() const noexcept { return FSerial; }
    bool HasSerial() const noexcept { return !VfhNativeSerialIsZero(FSerial); }
    uint16_t Type() const noexcept { return FType; }
    uint16_t Version() const noexcept { return FVersion; }

    // The serial must be non-zero and the device must have none or the same
    // one (assertion otherwise); a new serial is indexed and announced.
    static void SetSerial(TVfhNativeMcDevice* device, const TVfhNativeSerial& serial);
    // False when equal; otherwise moves the device's identifier and stores it.
    bool ChangeSerial(const TVfhNativeSerial& serial);
    // Announces a changed version.
    static void SetVersion(TVfhNativeMcDevice* device, uint16_t version);

    static TVfhMcDevice* FindBySerial(const TVfhMcDeviceManager* manager, const TVfhNativeSerial& serial);
    // The first host device of the manager that has a serial.
    static bool FindHost(const TVfhMcDeviceManager* manager, TVfhNativeSerial& serial);

    void InternalInitialize() override;

private:
    TVfhNativeSerial FSerial;
    uint16_t FType;
    uint16_t FVersion = 0;
};

class TVfhNativeMcDeviceMaster;

// A way to a device behind a master on the master's bus.
class TVfhNativeMcBusConnection : public TVfhMcConnection {
    VEK_CLASS_IN(TVfhNativeMcBusConnection, TVfhMcConnection, "Vek.Hardware.Native.Management.Classes")
public:
    // Owner thread; both devices must be alive.
    TVfhNativeMcBusConnection(TVfhNativeMcDeviceMaster* master, TVfhMcDevice* device, uint8_t busId,
                              uint32_t watchdogMs = 0);
    TVfhNativeMcDeviceMaster* Master() const noexcept { return FMaster; }
    uint8_t BusId() const noexcept { return FBusId; }

    void InternalInitialize() override;
    void InternalFinalize() override;

private:
    TVfhNativeMcDeviceMaster* FMaster;
    uint8_t FBusId;
    bool FListed = false;
};

class TVfhNativeMcDeviceMaster : public TVfhNativeMcDevice {
    VEK_CLASS_IN(TVfhNativeMcDeviceMaster, TVfhNativeMcDevice, "Vek.Hardware.Native.Management.Classes")
public:
    using TVfhNativeMcDevice::TVfhNativeMcDevice;
    const std::vector<TVfhNativeMcBusConnection*>& BusConnections() const noexcept { return FBusConnections; }
    void CollectDependents(TVfhMcExternalArray& items) override;

private:
    friend class TVfhNativeMcBusConnection;
    std::vector<TVfhNativeMcBusConnection*> FBusConnections;
};

// The computer itself as a device; its serial is the host serial of the 0xE1 transport.
class TVfhNativeMcHost : public TVfhNativeMcDevice {
    VEK_CLASS_IN(TVfhNativeMcHost, TVfhNativeMcDevice, "Vek.Hardware.Native.Management.Classes")
public:
    TVfhNativeMcHost(TVfhMcManager* manager, const TVfhNativeSerial& serial) : TVfhNativeMcDevice(manager, serial, 0) {}
};

class TVfhNativeMcProtocolCommand : public TVfhMcProtocolCommand {
    VEK_CLASS_IN(TVfhNativeMcProtocolCommand, TVfhMcProtocolCommand, "Vek.Hardware.Native.Management.Classes")
public:
    // Called back once a published log was delivered.
    virtual void AcknowledgeLog() {}
    // Nil unless the connection's device is a master.
    TVfhNativeMcBusConnection* FindBusConnection(uint8_t busId) const;
    TVfhMcDevice* FindBusDevice(uint8_t busId) const;
};

class TVfhNativeMcProtocolTask : public TVfhMcProtocolTask {
    VEK_CLASS_IN(TVfhNativeMcProtocolTask, TVfhMcProtocolTask, "Vek.Hardware.Native.Management.Classes")
public:
    using TVfhMcProtocolTask::TVfhMcProtocolTask;
};

class TVfhNativeMcProtocolTransport : public TVfhMcProtocolTransport {
    VEK_CLASS_IN(TVfhNativeMcProtocolTransport, TVfhMcProtocolTransport, "Vek.Hardware.Native.Management.Classes")
};

// ---------------------------------------------------------------------------
// Source states

struct TVfhNativeMcSourceState {
    enum : uint8_t {
        HasStates = 0x01,
        HasValue32a = 0x02,
        HasValue32b = 0x04,
        HasAuxStates = 0x08,
        HasValue64 = 0x10,
        HasValue16 = 0x20,
        HasExtra = 0x40,
        HasText = 0x80,
    };
    static constexpr uint32_t MaxText = 254;

    uint8_t Flags = 0;
    uint8_t AuxStates[5] = {};
    uint16_t Value16 = 0;
    uint32_t Value32a = 0;
    uint32_t Value32b = 0;
    uint64_t Value64 = 0; // the log position in device state reports
    uint8_t Kind = 0;
    uint32_t Number = 0;
    uint8_t States[5] = {}; // member n is bit n mod 8 of byte n div 8
    uint8_t TextLength = 0;
    uint8_t Text[MaxText] = {};
    uint8_t Extra = 0;

    void Init(uint8_t kind, uint32_t number) noexcept;
    bool HasState(uint32_t member) const noexcept { return member < 40 && (States[member / 8] >> (member % 8)) & 1; }
    void SetState(uint32_t member, bool on) noexcept;
    // Equal for publishing: flags, kind, number and the fields of flags 0x01,
    // 0x02, 0x04 and 0x08; the other fields and the text are not compared.
    bool SameAs(const TVfhNativeMcSourceState& other) const noexcept;
};

using TVfhNativeMcSourceStateArray = TVfcGrowArray<TVfhNativeMcSourceState>;

// Sets the text (flag 0x80); more than 254 bytes are logged and cut.
void SetStateText(TVfhNativeMcSourceState& state, const uint8_t* bytes, uint32_t length);

// Posts the states of `newStates` that differ from every current one (kind 0),
// then makes the current array a copy of the new one.
void PublishSourceStates(TVfhMcObjectExternal* target, TVfhNativeMcSourceStateArray& current,
                         const TVfhNativeMcSourceStateArray& newStates);

// ---------------------------------------------------------------------------
// Events

struct TVfhNativeMcDeviceAnnouncement {
    enum : uint8_t {
        HasBusId = 0x01,
        HasText = 0x02,
        HasSerial = 0x04,
        HasStates = 0x08,
        HasType = 0x10,
        HasVersion = 0x20,
    };
    static constexpr uint32_t MaxText = 80;

    uint8_t Flags = 0;
    uint8_t BusId = 0;
    uint8_t TextLength = 0;
    uint8_t Text[MaxText] = {};
    TVfhNativeSerial Serial{};
    uint16_t Type = 0;
    uint16_t Version = 0;
    // The source-state records that came with the announcement (flag 0x08),
    // borrowed from whoever holds them: an event's record views the event's
    // own copy.
    std::span<const TVfhNativeMcSourceState> States;

    void SetBusId(uint8_t busId) noexcept;
    // More than 80 bytes are cut to 80.
    void SetText(const uint8_t* bytes, uint32_t length) noexcept;
    void SetSerial(const TVfhNativeSerial& serial) noexcept;
    void SetType(uint16_t type) noexcept;
    void SetVersion(uint16_t version) noexcept;
};

class TVfhNativeMcEventDeviceAnnounce : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhNativeMcEventDeviceAnnounce, TVfhMcEventExternal, "Vek.Hardware.Native.Management.Classes")
public:
    // The target is the port for unknown devices, else the device. The event
    // keeps its own copy of the states (flag 0x08 when there are any).
    TVfhNativeMcEventDeviceAnnounce(TVfhMcObjectExternal* target, const TVfhNativeMcDeviceAnnouncement& record,
                                    const TVfhNativeMcSourceState* states = nullptr, uint32_t count = 0);
    TVfhNativeMcDeviceAnnouncement Record;
    std::vector<TVfhNativeMcSourceState> States;
};

class TVfhNativeMcEventDeviceSerialChanged : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhNativeMcEventDeviceSerialChanged, TVfhMcEventExternal, "Vek.Hardware.Native.Management.Classes")
public:
    TVfhNativeMcEventDeviceSerialChanged(TVfhMcDevice* device, const TVfhNativeSerial& serial)
        : TVfhMcEventExternal(device), Serial(serial) {}
    TVfhNativeSerial Serial;
};

class TVfhNativeMcEventDeviceVersionChanged : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhNativeMcEventDeviceVersionChanged, TVfhMcEventExternal, "Vek.Hardware.Native.Management.Classes")
public:
    TVfhNativeMcEventDeviceVersionChanged(TVfhMcDevice* device, uint16_t version)
        : TVfhMcEventExternal(device), Version(version) {}
    uint16_t Version;
};

class TVfhNativeMcEventTypePublish : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhNativeMcEventTypePublish, TVfhMcEventExternal, "Vek.Hardware.Native.Management.Classes")
public:
    TVfhNativeMcEventTypePublish(TVfhMcDevice* device, uint16_t type, uint16_t version)
        : TVfhMcEventExternal(device), Type(type), Version(version) {}
    uint16_t Type;
    uint16_t Version;
};

class TVfhNativeMcEventSourceStatePublish : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhNativeMcEventSourceStatePublish, TVfhMcEventExternal, "Vek.Hardware.Native.Management.Classes")
public:
    TVfhNativeMcEventSourceStatePublish(TVfhMcObjectExternal* target, uint8_t kind,
                                        std::vector<TVfhNativeMcSourceState> states)
        : TVfhMcEventExternal(target), Kind(kind), States(std::move(states)) {}
    uint8_t Kind;
    std::vector<TVfhNativeMcSourceState> States;
};

// Worker thread only: the device has no more log to publish.
class TVfhNativeMcEventLogEmpty : public TVfhMcEventInternal {
    VEK_CLASS_IN(TVfhNativeMcEventLogEmpty, TVfhMcEventInternal, "Vek.Hardware.Native.Management.Classes")
public:
    explicit TVfhNativeMcEventLogEmpty(TVfhMcDevice* device) : TVfhMcEventInternal(device->Manager()), Device(device) {}
    TVfhMcDevice* Device;
};

// One log entry of any command layer. Records start zeroed; each field is
// valid when its flag is set.
struct TVfhNativeMcLogRecord {
    enum : uint16_t {
        HasValue1 = 0x0001,
        HasValue2 = 0x0002,
        HasValue4 = 0x0004,
        HasValue8 = 0x0008,
        HasValue10 = 0x0010,
        HasValue20 = 0x0020,
        HasValue40 = 0x0040,
        HasText = 0x0100,
        HasValue200 = 0x0200,
        HasSerial = 0x0400,
        HasValue1000 = 0x1000,
        HasValue2000 = 0x2000,
    };
    static constexpr uint32_t MaxText = 21;

    uint16_t Value1 = 0;
    uint16_t Flags = 0;
    uint16_t Value2 = 0;
    uint8_t Value4 = 0;
    uint8_t Value8[5] = {};
    uint32_t Code = 0;
    double Time = 0; // days since 1899-12-30
    uint8_t Value10 = 0;
    uint16_t Value20 = 0;
    uint32_t Value40 = 0;
    uint8_t TextLength = 0;
    uint8_t Text[MaxText] = {};
    uint8_t Value200[3] = {};
    TVfhNativeSerial Serial{};
    uint16_t Value1000 = 0;
    uint8_t Value2000 = 0;
};

using TVfhNativeMcLogRecords = std::vector<TVfhNativeMcLogRecord>;

// A device's log records handed to the owner thread. The source (a protocol
// task or a command protocol) hears back through the callback once the owner
// took them over (success) or failed to.
class TVfhNativeMcEventLogPublish : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhNativeMcEventLogPublish, TVfhMcEventExternal, "Vek.Hardware.Native.Management.Classes")
public:
    // Callback arguments: success, the reason text of a failure.
    using TCompletion = std::function<void(bool, const std::string&)>;

    TVfhNativeMcEventLogPublish(TVfhMcConnectionLocal* connection, TObject* source, TVfhNativeMcLogRecords records,
                                TCompletion completion = {});
    TObject* Source() const noexcept { return FSource; }
    TVfhMcConnectionLocal* Connection() const noexcept { return static_cast<TVfhMcConnectionLocal*>(Target()); }
    bool CallBackOnFailure() const override;
    bool IsTargetAlive() const override;

    TVfhNativeMcLogRecords Records;

private:
    TObject* FSource;
};

// Waits for the log-empty event of a device.
class TVfhNativeMcTaskLogWaitEmpty : public TVfhMcTaskWait {
    VEK_CLASS_IN(TVfhNativeMcTaskLogWaitEmpty, TVfhMcTaskWait, "Vek.Hardware.Native.Management.Classes")
public:
    // The connection's reply time-out and device.
    explicit TVfhNativeMcTaskLogWaitEmpty(TVfhMcProtocolCommand* command);
    TVfhMcDevice* Device() const noexcept { return FDevice; }

protected:
    bool Matches(TVfhMcEvent& event) override;
    void Executing() override;
    void Finished() override;

private:
    TVfhMcDevice* FDevice;
    // Records still arriving from the device restart the time-out.
    TVfhMcSubscription FPublishSubscription;
};

// Random filler bytes and synchronisation values of the native transports: one
// generator for the process, seeded once. Any thread.
uint32_t VfhNativeRandom();
void VfhNativeRandomBytes(uint8_t* bytes, size_t count);

// The row form of a 128-byte substitution table, for the transports' key objects.
TVfcGostSBoxes VfhGostRows(const TVfhGostSBox& table) noexcept;

} // namespace Vek
