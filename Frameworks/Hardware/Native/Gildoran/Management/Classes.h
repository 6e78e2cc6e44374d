#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"

namespace Vek {

// The command protocol every control panel, expansion module and receiver
// speaks above its frame transport: one opcode byte and its arguments; the
// device answers with a reply opcode first. Replies common to all commands:
// 0x81 acknowledge, 0x82 refusal with a reason byte. Multi-byte numbers are
// little-endian unless noted.

inline constexpr uint8_t VfhGildoranAck = 0x81;
inline constexpr uint8_t VfhGildoranRefusal = 0x82;
// Added to every event code decoded by this layer.
inline constexpr uint32_t VfhGildoranCodeMark = 0x1000000;

class TVfhMcTask;

// ---------------------------------------------------------------------------
// Initial settings: the network set-up of communicator devices.

struct TVfhGildoranInitialSettings {
    enum : uint32_t {
        HasDescriptor2 = 0x1,
        HasGateway = 0x2,
        HasHeartBeat = 0x4,
        HasAddress = 0x8,
        HasMask = 0x10,
        HasPorts = 0x20,
        HasSerial = 0x40,
        HasMagicString = 0x80,
        HasServer1 = 0x100,
        HasServer2 = 0x200,
        HasSetupMode = 0x400,
        HasDescriptor9 = 0x800,
        HasDescriptor10 = 0x1000,
        HasAccessPoint = 0x2000,
        HasLogin = 0x4000,
        HasPassword = 0x8000,
        HasServerPort = 0x10000,
        HasAccountPrefix = 0x20000,
    };
    static constexpr uint32_t MaxShortText = 32;
    static constexpr uint32_t MaxMagicString = 80;

    uint8_t AccessPoint[MaxShortText] = {};
    uint8_t AccessPointLength = 0;
    uint8_t Login[MaxShortText] = {};
    uint8_t LoginLength = 0;
    uint8_t Password[MaxShortText] = {};
    uint8_t PasswordLength = 0;
    int16_t AccountPrefix = -1;
    uint32_t Flags = 0;
    uint8_t Descriptor2 = 0;
    uint32_t Gateway = 0;
    uint16_t HeartBeatPeriod = 0;
    uint32_t Address = 0;
    uint32_t SubnetMask = 0;
    uint16_t IncomingPort = 0;
    uint16_t OutgoingPort = 0;
    TVfhNativeSerial Serial{};
    uint8_t MagicString[MaxMagicString] = {};
    uint8_t MagicStringLength = 0;
    uint32_t Server1 = 0;
    uint16_t ServerPort = 0;
    uint32_t Server2 = 0;
    uint8_t SetupMode = 0;
    uint16_t Descriptor9 = 0;
    uint16_t Descriptor10 = 0;
};

void SetInitialSettingsDescriptor2(TVfhGildoranInitialSettings& s, uint8_t value);
void SetInitialSettingsGateway(TVfhGildoranInitialSettings& s, uint32_t value);
void SetInitialSettingsHeartBeatPeriod(TVfhGildoranInitialSettings& s, uint16_t seconds);
void SetInitialSettingsAddress(TVfhGildoranInitialSettings& s, uint32_t value);
void SetInitialSettingsSubnetMask(TVfhGildoranInitialSettings& s, uint32_t value);
void SetInitialSettingsPorts(TVfhGildoranInitialSettings& s, uint16_t incoming, uint16_t outgoing);
// Texts longer than their field are cut to it (80 bytes here, 32 for the access point texts).
void SetInitialSettingsMagicString(TVfhGildoranInitialSettings& s, const std::string& text);
void SetInitialSettingsServer1(TVfhGildoranInitialSettings& s, uint32_t value);
void SetInitialSettingsServer2(TVfhGildoranInitialSettings& s, uint32_t value);
void SetInitialSettingsServerPort(TVfhGildoranInitialSettings& s, uint16_t value);
void SetInitialSettingsSetupMode(TVfhGildoranInitialSettings& s, bool value);
void SetInitialSettingsAccessPoint(TVfhGildoranInitialSettings& s, const std::string& text);
void SetInitialSettingsAccessPointLogin(TVfhGildoranInitialSettings& s, const std::string& text);
void SetInitialSettingsAccessPointPassword(TVfhGildoranInitialSettings& s, const std::string& text);
void SetInitialSettingsAccountPrefix(TVfhGildoranInitialSettings& s, int16_t value);
std::string GetInitialSettingsAccessPoint(const TVfhGildoranInitialSettings& s);
std::string GetInitialSettingsAccessPointLogin(const TVfhGildoranInitialSettings& s);
std::string GetInitialSettingsAccessPointPassword(const TVfhGildoranInitialSettings& s);
std::string GetInitialSettingsMagicString(const TVfhGildoranInitialSettings& s);

// Sets one optional field of a settings record and marks it present.
template <class S, class F, class V>
inline void SetFlagged(S& settings, F& field, V value, decltype(S::Flags) flag)
{
    field = static_cast<F>(value);
    settings.Flags |= flag;
}

// Where decoders write their job-log lines (nil: decide the same, write nothing).
using TVfhDecodeLog = std::function<void(const std::string& line, uint8_t level)>;

// Walks a body of descriptors (tag byte, size byte, data). `expectedSize` gives
// the size a tag must have (-1 for a tag the reader does not know); unknown tags
// and wrong sizes are logged as retry notices and skipped, the rest go to
// `apply` in order. A descriptor that runs past the end is logged as an error
// and ends the walk with false.
bool DecodeDescriptors(const uint8_t* data, uint32_t length, const TVfhDecodeLog& log,
                       const std::function<int(uint8_t tag, uint32_t size)>& expectedSize,
                       const std::function<void(uint8_t tag, const uint8_t* p, uint32_t size)>& apply);

// ---------------------------------------------------------------------------

class TVfhGildoranMcProtocol : public TVfhNativeMcProtocolCommand {
    VEK_CLASS_IN(TVfhGildoranMcProtocol, TVfhNativeMcProtocolCommand, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    // Messages the device sends by itself; the answer goes back on the connection.
    void HandleMessage(const TVfhMcReply& reply) override;
    // Sent once a published unsolicited log was taken over.
    void AcknowledgeLog() override { Acknowledge(); }
    virtual uint8_t GetLogRequestOpcode() const { return 6; }
    virtual uint8_t GetLogReplyOpcode() const { return 0x75; }
    // Reply 0x75 or 0xC9; any other first byte answers False.
    virtual bool ParseLogReply(const uint8_t* reply, uint32_t length, TVfhNativeMcLogRecords& records, bool& more,
                               int baseYear) const;
    // State descriptors 0 and 1 carry an index byte.
    virtual bool StationStateIndexed() const { return true; }
    virtual bool SupportsLogLock() const { return false; }

    void Acknowledge();
    void Refuse(uint8_t reason);
    // Empty: acknowledged at once and the device's log-empty event; else a
    // publish event whose completion acknowledges.
    void PublishLog(TVfhNativeMcLogRecords records);

    // Decoders of untrusted bytes: none reads past `length`.
    static bool ParseStateReport(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states,
                                 bool indexed = true);
    // From byte 1 of an announce message.
    static bool ParseAnnounce(const uint8_t* data, uint32_t length, TVfhNativeMcDeviceAnnouncement& record);
    // Records of reply 0x75 from byte 2 (variable length).
    static bool ParseLogRecords(const uint8_t* data, uint32_t length, TVfhNativeMcLogRecords& records, int baseYear);
    // 11-byte records of reply 0xC9 and message 0xD0 from byte 2: only whole
    // records are decoded; bytes of a partial one at the end are left alone.
    static bool ParseLogRecords11(const uint8_t* data, uint32_t length, TVfhNativeMcLogRecords& records,
                                  int baseYear);
    // Message 0x3E: four BCD digits in bytes 1-2.
    static bool DecodeUserCode(const uint8_t* message, uint32_t length, uint16_t& code);
    // Descriptors of state-set request 0x2E.
    static std::vector<uint8_t> EncodeStateSet(const TVfhNativeMcSourceState* states, uint32_t count);
    static std::vector<uint8_t> EncodeInitialSettings(const TVfhGildoranInitialSettings& s);
    // Descriptors from byte 1 of reply 0xB7 (data points after the opcode).
    static bool DecodeInitialSettings(TVfhGildoranInitialSettings& s, const uint8_t* data, uint32_t length,
                                      const TVfhDecodeLog& log);
    // Clears the flags of wanted fields equal to the reported ones; answers
    // whether writing what is left is allowed.
    static bool CompareInitialSettings(TVfhGildoranInitialSettings& wanted, const TVfhGildoranInitialSettings& reported,
                                       bool restrict);

protected:
    void HandleStateBlocksByBus(const uint8_t* data, uint32_t length);
    void HandleStateBlocksBySerial(const uint8_t* data, uint32_t length);
    void HandleLog11(const uint8_t* data, uint32_t length);
};

// A code typed on the device's keypad (0..9999).
class TVfhGildoranMcEventUserCodeAnnouncement : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhGildoranMcEventUserCodeAnnouncement, TVfhMcEventExternal,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcEventUserCodeAnnouncement(TVfhMcDevice* device, uint16_t code)
        : TVfhMcEventExternal(device), Code(code) {}
    uint16_t Code;
};

// Upper-case hexadecimal of every byte (diagnostic arguments).
std::string VfhHexText(const uint8_t* data, uint32_t length);

// Source state helper: Init and set the states of `members` (flag 1).
void VfhSetStates(TVfhNativeMcSourceState& state, std::initializer_list<uint32_t> members);

} // namespace Vek
