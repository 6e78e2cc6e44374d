#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"

namespace Vek {

// The monitoring receiver's command layer: the panels' command layer plus its
// own sub-commands of the specific command ([0x91][device type][sub][target]
// [0x7F][arguments]; replies [0x92][type][sub][target][byte 5][data from 6])
// and two event messages of its own.

inline constexpr uint8_t VfhCarvexSelf = 0x7F; // the receiver itself as target
inline constexpr uint32_t VfhCarvexHeaderSize = 6; // bytes of a specific request before its arguments
inline constexpr uint32_t VfhCarvexMaxText = 20;

struct TVfhCarvexMdAccount {
    uint16_t Number = 0;
    uint16_t Value16a = 0;
    uint8_t Value8 = 0;
    uint32_t Value32 = 0;
    uint16_t Value16b = 0;
    TVfhNativeSerial Serial{}; // filled only by the receiver
    uint8_t Text1Length = 0;
    char Text1[VfhCarvexMaxText + 1] = {};
    uint8_t Text2Length = 0;
    char Text2[VfhCarvexMaxText + 1] = {};

    void SetText1(const std::string& text);
    void SetText2(const std::string& text);
    // Bytes of the record in an add request: 13 and the text lengths.
    uint32_t WireSize() const noexcept { return 13 + Text1Length + Text2Length; }
    // Equal for synchronizing: every field but the number and the serial.
    bool SameSettings(const TVfhCarvexMdAccount& other) const noexcept;
};

struct TVfhCarvexMdPhoneNumber {
    uint8_t Length = 0;
    char Text[VfhCarvexMaxText + 1] = {};
    std::string ToString() const { return std::string(Text, Length); }
    bool operator==(const TVfhCarvexMdPhoneNumber& other) const noexcept;
};

// Cut to 20 characters; characters outside "0123456789#*+,TWtw" are an assertion.
TVfhCarvexMdPhoneNumber MakePhoneNumber(const std::string& text);

struct TVfhCarvexBridgeSettings {
    enum : uint8_t {
        HasCommunicationTimeout = 0x01,
        HasOptions = 0x02,
        HasProtocol = 0x04,
        HasBaudRate = 0x08,
        HasHeartBeatPeriod = 0x10,
    };
    uint8_t Flags = 0;
    uint8_t CommunicationTimeout = 0;
    uint8_t Options = 0;
    uint8_t Protocol = 0;
    uint32_t BaudRate = 0; // 24 bits on the wire
    uint8_t HeartBeatPeriod = 0;
};

void SetBridgeSettingsCommunicationTimeout(TVfhCarvexBridgeSettings& s, uint8_t seconds);
void SetBridgeSettingsOptions(TVfhCarvexBridgeSettings& s, uint8_t options);
void SetBridgeSettingsProtocol(TVfhCarvexBridgeSettings& s, uint8_t protocol);
void SetBridgeSettingsBaudRate(TVfhCarvexBridgeSettings& s, uint32_t baudRate);
void SetBridgeSettingsHeartBeatPeriod(TVfhCarvexBridgeSettings& s, uint8_t seconds);
// Clears the wanted flags of fields equal in both (with restrict, first keeps
// only the fields present in both).
void CompareBridgeSettings(TVfhCarvexBridgeSettings& wanted, const TVfhCarvexBridgeSettings& read, bool restrict);
std::vector<uint8_t> EncodeBridgeSettings(const TVfhCarvexBridgeSettings& s);
bool DecodeBridgeSettings(TVfhCarvexBridgeSettings& s, const uint8_t* data, uint32_t length, const TVfhDecodeLog& log);

struct TVfhCarvexMcCallStatisticsRecord {
    uint8_t Kind = 0; // 3 bits
    uint8_t Value8 = 0;
    double Time = 0;
    uint16_t Value16 = 0;
    uint8_t Value5 = 0; // 5 bits
    std::string PhoneNumber; // 16 digits at most
};

// ---------------------------------------------------------------------------

class TVfhCarvexMcProtocol : public TVfhGildoranMcProtocol {
    VEK_CLASS_IN(TVfhCarvexMcProtocol, TVfhGildoranMcProtocol, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    void HandleMessage(const TVfhMcReply& reply) override;

    // Decodes a 20-byte event record into a log record; the outgoing-task and
    // remote-state events it carries are posted for `connection` (nil: none).
    static void DecodeEventRecord(const uint8_t* record, TVfhNativeMcLogRecord& out, TVfhMcConnectionLocal* connection,
                                  bool eventOnly);
    // State reply 0x11 of the receiver (target 0x7F) or of a communicator slot.
    static bool DecodeStateReply(const uint8_t* reply, uint32_t length, uint8_t target,
                                 TVfhNativeMcSourceStateArray& states);
    static bool DecodeCallStatistics(const uint8_t* record, TVfhCarvexMcCallStatisticsRecord& out);
};

// One communicator slot of the receiver.
class TVfhCarvexMcCommunicator : public TVfhNativeMcDevice {
    VEK_CLASS_IN(TVfhCarvexMcCommunicator, TVfhNativeMcDevice, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcCommunicator(TVfhNativeMcDevice* receiver, uint8_t slot, uint16_t type);
    uint8_t Slot() const noexcept { return FSlot; }
    TVfhNativeMcDevice* Receiver() const noexcept { return FReceiver; }
    void InternalInitialize() override;
    void InternalFinalize() override;

private:
    TVfhNativeMcDevice* FReceiver;
    uint8_t FSlot;
};

// A remote device reached through the receiver.
class TVfhCarvexMcDevice : public TVfhNativeMcDevice {
    VEK_CLASS_IN(TVfhCarvexMcDevice, TVfhNativeMcDevice, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    using TVfhNativeMcDevice::TVfhNativeMcDevice;
};

class TVfhCarvexMcEventOutgoingTaskFinished : public TVfhMcEventInternal {
    VEK_CLASS_IN(TVfhCarvexMcEventOutgoingTaskFinished, TVfhMcEventInternal,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcEventOutgoingTaskFinished(TVfhMcDevice* device, uint8_t line, bool success, uint8_t kind, uint8_t value)
        : TVfhMcEventInternal(device->Manager()), Device(device), Line(line), Success(success), Kind(kind), Value(value) {}
    TVfhMcDevice* Device;
    uint8_t Line;
    bool Success;
    uint8_t Kind;
    uint8_t Value;
};

class TVfhCarvexMcEventRemoteStateNotified : public TVfhMcEventInternal {
    VEK_CLASS_IN(TVfhCarvexMcEventRemoteStateNotified, TVfhMcEventInternal,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcEventRemoteStateNotified(TVfhMcConnectionLocal* connection, bool notification, uint16_t account,
                                         std::vector<TVfhNativeMcSourceState> states)
        : TVfhMcEventInternal(connection->Manager()), Connection(connection), Notification(notification),
          Account(account), States(std::move(states)) {}
    TVfhMcConnectionLocal* Connection;
    bool Notification;
    uint16_t Account;
    std::vector<TVfhNativeMcSourceState> States;
};

} // namespace Vek
