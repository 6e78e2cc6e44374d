#pragma once
// What the monitoring receivers share (unit Vek.Hardware.Native.Application.
// Receivers): the Ethernet and RS232 settings objects and the bridge's
// heartbeat, pass-through and time-out attributes. Names, captions and editors
// are declared here once; a family's defaults are data it passes in, and its
// own classes add the fields only it has.
#include <cstdint>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Rtl/Durations.h"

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

    void ApplyDefaults(const TVfhReceiverEthernetDefaults& defaults);
    // Address, HeartBeatPeriod, Gateway, the ports, the servers and the mask.
    static void RegisterSharedAttributes(TVfcMetadataClass* c, const TVfhReceiverEthernetDefaults& defaults);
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
    static void RegisterSharedAttributes(TVfcMetadataClass* c);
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

} // namespace Vek
