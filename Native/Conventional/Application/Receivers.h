#pragma once
// What the monitoring receivers share (unit Vek.Hardware.Native.Application.
// Receivers): the Ethernet and RS232 settings objects and the bridge's
// heartbeat, pass-through and time-out attributes. Names, captions and editors
// are declared here once; a family's defaults are data it passes in, and its
// own classes add the fields only it has.
#include <array>
#include <cstdint>
#include <string>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

class TVfcMetadataClass;

// An IPv4 address as the receivers' models keep it: the four bytes in
// transmission order, the first octet in the lowest-addressed byte.
constexpr std::int32_t VfhIPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) noexcept
{
    return static_cast<std::int32_t>(std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 |
                                     std::uint32_t(d) << 24);
}

inline TVfcDuration VfhReceiverSeconds(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); }
inline TVfcDuration VfhReceiverMinutes(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Minutes); }
// The duration editor of an inclusive range.
TVfcEditor* VfhReceiverDurationEditor(TVfcDuration low, TVfcDuration high);

struct TVfhReceiverEthernetDefaults {
    std::int32_t Address = 0;
    std::int32_t SubnetMask = 0;
    std::int32_t Port = 0;  // incoming and outgoing
    std::uint16_t HeartBeatSeconds = 0;
    std::uint16_t HeartBeatLowSeconds = 0;
    std::uint16_t HeartBeatHighSeconds = 0;
    // The attributes that get an editor (TVfhReceiverEthernetShape::Edit*);
    // the others are shown, not edited.
    std::uint8_t Editors = 0xFF;
};

// The fields of a receiver's Ethernet settings. A family's class derives from
// it and names TVfaObject as its metadata parent.
class TVfhReceiverEthernetShape : public TVfaObject {
public:
    std::int32_t Address = 0;
    std::int32_t Gateway = 0;
    TVfcDuration HeartBeatPeriod{};
    std::int32_t PortIncomming = 0;
    std::int32_t PortOutgoing = 0;
    std::int32_t Server1 = 0;
    std::int32_t Server2 = 0;
    std::int32_t SubnetMask = 0;

    // Bits of TVfhReceiverEthernetDefaults::Editors.
    enum : std::uint8_t {
        EditAddress = 0x01,
        EditGateway = 0x02,
        EditPortIncomming = 0x04,
        EditServers = 0x08,
        EditSubnetMask = 0x10,
    };

    void ApplyDefaults(const TVfhReceiverEthernetDefaults& defaults);
    // Address, HeartBeatPeriod, Gateway, the ports, the servers and the mask.
    static void RegisterSharedAttributes(TVfcMetadataClass* c, const TVfhReceiverEthernetDefaults& defaults);
    // Editors for the attributes of the bits (Edit*) of a registered class.
    static void BindEditors(TVfcMetadataClass* c, std::uint8_t editors);
};

struct TVfhReceiverRS232Defaults {
    std::int32_t BaudRate = 0;
    std::uint16_t HeartBeatSeconds = 0;
};

class TVfhReceiverRS232Shape : public TVfaObject {
public:
    std::uint16_t Account = 0;
    std::int32_t BaudRate = 0;
    // Travels as one byte of seconds: the editor stops at 255 s.
    TVfcDuration HeartBeatPeriod{};

    void ApplyDefaults(const TVfhReceiverRS232Defaults& defaults);
    static constexpr std::uint16_t HeartBeatHighSeconds = 255;
    // A family whose receiver keeps the account in one place with another
    // object's passes the setter that keeps both.
    static void RegisterSharedAttributes(TVfcMetadataClass* c, TVfcAttributeSetter accountSetter = {});
};

// The heartbeat modes and pass-through flags of a receiver class T
// (HeartBeatModeEthernet, HeartBeatModeGsm, HeartBeatPassThroughEthernet,
// HeartBeatPassThroughGsm), in this order.
template <class T>
void VfhRegisterReceiverHeartBeatAttributes(TVfcMetadataClass& c)
{
    const std::vector<std::string> modes = {"Одноразовое", "Периодическое"};
    VfcAttribute<&T::HeartBeatModeEthernet>(c, "HeartBeatModeEthernet", "Сообщение о потери связи по Ethernet",
                                            {.Captions = modes});
    VfcAttribute<&T::HeartBeatModeGsm>(c, "HeartBeatModeGsm", "Сообщение о потери связи по GSM", {.Captions = modes});
    VfcAttribute<&T::HeartBeatPassThroughEthernet>(c, "HeartBeatPassThroughEthernet",
                                                   "Передача тестовых периодов от ППК на ПО (Ethernet каналы)");
    VfcAttribute<&T::HeartBeatPassThroughGsm>(c, "HeartBeatPassThroughGsm",
                                              "Передача тестовых периодов от ППК на ПО (GSM каналы)");
}

// SoftwareCommunicationTimeout (0 to 255 s: one byte on the wire) and
// SoftwareCommunicationTroubleEnabled of a receiver class T.
template <class T>
void VfhRegisterReceiverSoftwareAttributes(TVfcMetadataClass& c)
{
    VfcAttribute<&T::SoftwareCommunicationTimeout>(
        c, "SoftwareCommunicationTimeout", "Контроль доставки извещений",
        {.Editor = VfhReceiverDurationEditor(VfhReceiverSeconds(0), VfhReceiverSeconds(255))});
    VfcAttribute<&T::SoftwareCommunicationTroubleEnabled>(c, "SoftwareCommunicationTroubleEnabled",
                                                          "Сообщение о потери связи с ПО");
}

// A line card of a receiver: an item with the GSM communicator's signal and
// states, captioned with the model name of its type. A family's class derives
// from it and names TVfhNativeDeviceItemCommunicatorGsm as its metadata parent.
class TVfhReceiverCommunicatorShape : public TVfhNativeDeviceItemCommunicatorGsm {
public:
    TVfhReceiverCommunicatorShape() = default;
    // Captioned with the model name of its type.
    TVfhReceiverCommunicatorShape(TVfcStorageAbstractClient* client, std::int32_t number, std::uint16_t typeId,
                                  TVfhNativeDevice* receiver)
        : TVfhNativeDeviceItemCommunicatorGsm(client, number, receiver), TypeId(typeId)
    {
        Caption = GetDefaultCaption();
    }

    std::uint16_t FirmwareVersion = 0;
    std::uint16_t TypeId = 0;

    // The model name of TypeId.
    std::string GetDefaultCaption() const override;
    // Signal 0, and a firmware version no longer known.
    void ResetStates(TVfcStorageAbstractClient* client) override;

    // FirmwareVersion, TypeCaption, TypeId and the instance hook that keeps
    // the caption the model name.
    static void RegisterSharedAttributes(TVfcMetadataClass* c);

private:
    void ReadTypeCaption(TObject* client, TVfcDataContainer& value);
    void InitializeInstance(TObject* client, bool added);
};

// A line-card report (source kind 7) applied to the receiver's card C whose
// Id is the record's number; a card not in the store changes nothing.
template <class C>
void VfhApplyLineCardState(TVfcStorageAbstractClient* client, const TVfhNativeDevice* receiver,
                           const TVfhNativeMcSourceState& state)
{
    if (state.Kind != 7) return;
    for (TObject* instance : client->GetInstances(C::StaticClassInfo())) {
        auto* card = static_cast<C*>(instance);
        if (card->Device != receiver || std::int64_t(card->Id) != std::int64_t(state.Number)) continue;
        if (state.Flags & TVfhNativeMcSourceState::HasStates)
            card->ApplyStateReport(client, {state.States[0], state.States[1], state.States[2], state.States[3],
                                            state.States[4]});
        if (state.Flags & TVfhNativeMcSourceState::HasValue32a)
            card->SetSignal(client, static_cast<std::int32_t>(state.Value32a));
        return;
    }
}

inline constexpr const char* VfhReceiverSerialMalformed = "Неправильное значение серийного номера";
inline constexpr const char* VfhReceiverSerialNotUnique = "Значение серийного номера должно быть уникальным";

// The validation of an account's serial text: malformed text, or a serial
// another account of the receiver has (`taken` is asked with the parsed
// bytes; one serial in two spellings, "0a" and "0A", is one panel). Empty
// text and six 0xFF bytes ("no serial") need not be unique. Empty when valid.
template <class Taken>
std::string VfhReceiverSerialError(const std::string& text, Taken&& taken)
{
    std::array<std::uint8_t, 6> bytes{};
    const TVfhMacParse parsed = ParseMacAddress(bytes, text);
    if (parsed == vfhMacEmpty) return {};
    if (parsed == vfhMacMalformed) return VfhReceiverSerialMalformed;
    bool none = true;
    for (std::uint8_t b : bytes) none = none && b == 0xFF;
    if (none) return {};
    return taken(bytes) ? VfhReceiverSerialNotUnique : std::string();
}

// Whether the text parses to these bytes.
bool VfhReceiverSerialIs(const std::string& text, const std::array<std::uint8_t, 6>& bytes);

} // namespace Vek
