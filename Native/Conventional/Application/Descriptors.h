#pragma once
// Compiled-in descriptions of the device types the workbench knows and of the
// events their logs carry (unit Vek.Hardware.Native.Application.Descriptors).
// Everything here is constant data: lookups hand out references into the
// tables, never copies and never null.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Device descriptors
// ---------------------------------------------------------------------------

// Feature flags of a device type (bits of TVfhNativeMdDeviceCapabilities::Flags).
enum : std::uint16_t {
    DeviceFlagSerial = 0x0001,          // connection over a serial port
    DeviceFlagUdp = 0x0002,             // connection over UDP
    DeviceFlagEventLog = 0x0004,        // reading the device event log
    DeviceFlagSettings = 0x0008,        // reading and writing the configuration
    DeviceFlagFactorySettings = 0x0010, // restoring factory settings (only with 0x0008)
    DeviceFlagClock = 0x0020,           // setting the device clock
    DeviceFlagRestart = 0x0040,         // restarting the device
    DeviceFlagFirmware = 0x0080,        // uploading firmware from a file
    DeviceFlagRegistration = 0x0100,    // registering expansion modules
    DeviceFlagStateAfterRead = 0x0200,  // query the state once more after the image was read
    DeviceFlagReadWhenDefault = 0x0400, // read the whole image on connect while at factory defaults
};

// TVfhGostSBox, TVfhGostKey and the substitution table VfhGostSBox live with
// the keys in the hardware layer, which the transports use as well.

struct TVfhNativeMdDeviceKey {
    std::uint8_t Kind;          // 0: the 0x54 frame transport; 1: the 0xE1 frame transport
    const TVfhGostSBox* SBox;
    const TVfhGostKey* Key;     // eight little-endian 32-bit words
};

struct TVfhNativeMdDeviceTransport {
    std::uint32_t SerialFrameSize;
    std::uint32_t BaudRate;
    std::uint32_t PollInterval; // milliseconds between two type queries of a running connection
    std::uint32_t UdpFrameSize;
    const TVfhNativeMdDeviceKey* Key;
};

struct TVfhNativeMdDeviceCapabilities {
    std::uint32_t MemorySize;   // 0 for devices configured by commands
    const TVfhNativeMdDeviceTransport* Transport;
    std::uint16_t Flags;
};

struct TVfhNativeMdDeviceType {
    std::uint16_t TypeId;
    std::string_view ModelName;
    // Serial-number prefixes: "00:0C:18, 00:0C:19, 00:03".
    std::string_view HardwareIds;
};

using TVfhSerial = std::array<std::uint8_t, 6>;

struct TVfhNativeMdDeviceDescriptorExtended {
    const TVfhNativeMdDeviceType* Type;
    // A second type that counts as the same device type.
    const TVfhNativeMdDeviceType* Alternate;
    // Null for types that are only named, never connected to by themselves.
    const TVfhNativeMdDeviceCapabilities* Capabilities;

    std::uint16_t GetTypeId() const;
    std::string_view GetModelName() const;
    std::string_view GetHardwareIds() const;
    // Serial of a device whose real serial is not known yet: the first hardware
    // id followed by FF bytes.
    TVfhSerial GetSerialTemplate() const;
    std::uint32_t GetMemorySize() const;
    std::uint16_t GetFlags() const;
    std::uint32_t GetBaudRate() const;
    std::uint32_t GetPollInterval() const;
    std::uint32_t GetSerialFrameSize() const;
    std::uint32_t GetUdpFrameSize() const;
    const TVfhNativeMdDeviceKey* GetKeyRecord() const;
    // True when the other entry's type is this entry's type or its alternate.
    bool IsSameType(const TVfhNativeMdDeviceDescriptorExtended& other) const;
};

// The 86 entries in lookup order, without the default entry.
std::span<const TVfhNativeMdDeviceDescriptorExtended> GetDeviceDescriptors();
// The entry for unknown types ("Неизвестное устройство", type 0, no capabilities).
const TVfhNativeMdDeviceDescriptorExtended& GetDefaultDeviceDescriptor();

// First entry of the type code; the default entry for 0 and for unknown codes.
const TVfhNativeMdDeviceDescriptorExtended& GetDeviceDescriptor(std::uint16_t typeId);
// First entry whose model name equals the text exactly; the default entry for
// an empty text or no match.
const TVfhNativeMdDeviceDescriptorExtended& FindDeviceDescriptorByModelName(std::string_view modelName);

// ---------------------------------------------------------------------------
// Event descriptors
// ---------------------------------------------------------------------------

// Colours keep red in the low byte; this value asks the display for its default.
constexpr std::uint32_t EventColorDefault = 0x20000000u;

struct TVfhEventDescriptor {
    std::uint32_t Key;          // protocol in bits 24-31, code within the protocol in bits 0-23
    std::uint32_t Color;
    std::string_view Text;
    std::uint32_t SourceKind;   // 0 group .. 12 link channel; informational only
    std::string_view SourceTemplate;
    std::string_view AuxTemplate;
    std::string_view Predicate; // chooses among several descriptors of one key
};

// Used for a code the table lacks.
extern const TVfhEventDescriptor DefaultEventDescriptor;

// What the event texts need of a device log record. A number the record does
// not carry stays empty.
struct TVfhEventRecordValues {
    std::uint32_t EventCode = 0;                // protocol in the high byte
    std::optional<std::uint16_t> ZoneNumber;
    std::optional<std::uint16_t> GroupNumber;
    std::optional<std::uint32_t> DeviceNumber;  // battery or communicator number
};

// Script variables a predicate may use, by name ("AlarmZoneNumber",
// "AlarmGroupNumber"), holding the record's numbers as signed 32-bit values.
using TVfhEventPredicateVariables = std::vector<std::pair<std::string, std::int32_t>>;

// Evaluates a predicate text ("(@[AlarmZoneNumber] = 144) and (@[AlarmGroupNumber] = 0)")
// against the variables; the script language supplies it. An empty evaluator
// lets no predicate hold.
using TVfhEventPredicateEvaluator =
    std::function<bool(std::string_view predicate, const TVfhEventPredicateVariables& variables)>;

// The script language's verdict on an event predicate: the record's numbers
// are bound as the text is read; a predicate over a number the record lacks
// does not hold (the record falls back to the general descriptor). A text
// that does not parse raises EVfcScriptParser.
bool EvaluateEventPredicate(std::string_view predicate, const TVfhEventPredicateVariables& variables);

// The 681 descriptors in table order.
std::span<const TVfhEventDescriptor> GetEventDescriptors();

// Descriptors whose key equals the key, in table order.
std::vector<const TVfhEventDescriptor*> FindEventDescriptors(std::uint32_t key);

// The descriptor that applies to the record: the only one of its code, else
// the first whose predicate holds, else the last without predicate; the
// default descriptor for an unknown code.
TVfhEventDescriptor SelectEventDescriptor(const TVfhEventPredicateEvaluator& evaluator,
                                          const TVfhEventRecordValues& record);

std::string BuildEventSourceText(const TVfhEventDescriptor& descriptor, const TVfhEventRecordValues& record);
std::string BuildEventAuxText(const TVfhEventDescriptor& descriptor, const TVfhEventRecordValues& record);

// The low 16 bits of the key (0 for the default descriptor).
std::uint16_t GetEventDescriptorCode(const TVfhEventDescriptor& descriptor);

} // namespace Vek
