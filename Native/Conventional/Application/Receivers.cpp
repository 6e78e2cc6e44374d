#include "Native/Conventional/Application/Receivers.h"

#include "Frameworks/Core/Metadata/Qualifiers.h"

namespace Vek {

TVfcEditor* VfhReceiverDurationEditor(TVfcDuration low, TVfcDuration high)
{
    return new TVfcEditorDuration(vfcBoundInclusive, low, vfcBoundInclusive, high);
}

void TVfhReceiverEthernetShape::ApplyDefaults(const TVfhReceiverEthernetDefaults& defaults)
{
    Address = defaults.Address;
    SubnetMask = defaults.SubnetMask;
    PortIncomming = defaults.Port;
    PortOutgoing = defaults.Port;
    HeartBeatPeriod = VfhReceiverSeconds(defaults.HeartBeatSeconds);
}

void TVfhReceiverEthernetShape::RegisterSharedAttributes(TVfcMetadataClass* c,
                                                         const TVfhReceiverEthernetDefaults& defaults)
{
    using T = TVfhReceiverEthernetShape;
    VfcAttribute<&T::Address>(*c, "Address", "IP адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::HeartBeatPeriod>(*c, "HeartBeatPeriod", "Тестовый период",
                                      {.Editor = VfhReceiverDurationEditor(
                                           VfhReceiverSeconds(defaults.HeartBeatLowSeconds),
                                           VfhReceiverSeconds(defaults.HeartBeatHighSeconds))});
    VfcAttribute<&T::Gateway>(*c, "Gateway", "IP адрес шлюза", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::PortIncomming>(*c, "PortIncomming", "Порт", {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65535)});
    VfcAttribute<&T::PortOutgoing>(*c, "PortOutgoing", "Порт сервера",
                                   {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65535)});
    VfcAttribute<&T::Server1>(*c, "Server1", "Сервер 1: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::Server2>(*c, "Server2", "Сервер 2: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::SubnetMask>(*c, "SubnetMask", "Маска подсети", {.Editor = new TVfcEditorIPAddress()});
}

void TVfhReceiverRS232Shape::ApplyDefaults(const TVfhReceiverRS232Defaults& defaults)
{
    BaudRate = defaults.BaudRate;
    HeartBeatPeriod = VfhReceiverSeconds(defaults.HeartBeatSeconds);
}

void TVfhReceiverRS232Shape::RegisterSharedAttributes(TVfcMetadataClass* c)
{
    using T = TVfhReceiverRS232Shape;
    VfcAttribute<&T::Account>(*c, "Account", "Аккаунт",
                              {.Editor = TVfcEditorIntegerLine::CreateRange(0, 0xFFFE, 1),
                               .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false)});
    VfcAttribute<&T::BaudRate>(*c, "BaudRate", "Скорость передачи данных",
                               {.Editor = TVfcEditorIntegerLine::CreateRange(2400, 115200)});
    VfcAttribute<&T::HeartBeatPeriod>(
        *c, "HeartBeatPeriod", "Тестовый период",
        {.Editor = VfhReceiverDurationEditor(VfhReceiverSeconds(0), VfhReceiverSeconds(HeartBeatHighSeconds))});
}

} // namespace Vek
