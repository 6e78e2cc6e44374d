// A stand-in for the connect action while its port editor is not part of
// this library: the toggle control and the choices the pane reads, nothing
// of the serial-port lookup. Goes away once the action is defined beside its
// header.
#include "Presentation/So/Actions.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Editors.h"

namespace Vek {

namespace {
std::uint8_t StandInChannel = 0;
std::uint32_t StandInPort = 0;
} // namespace

TVfhSoActionDeviceConnect::TVfhSoActionDeviceConnect(TVpsApplication& application, std::uint8_t initialChannel,
                                                     std::uint8_t channels, std::uint8_t order,
                                                     TVfhCaDeviceIOSerialPortsScanner*)
    : TVpsAction(application, TAppearance{"", "Соединение", order, ""})
{
    StandInChannel = initialChannel ? initialChannel : (channels & ChannelUdp ? 2 : 1);
    AddControl(TButton{"Соединиться", "Установить соединение с устройством", "Vek.Hardware.Presentation.Action.Connect",
                       4, false},
               std::make_unique<TVfpEditorBoolean>());
}

TVfhSoActionDeviceConnect::~TVfhSoActionDeviceConnect() = default;

void TVfhSoActionDeviceConnect::SetConnected(bool connected) { FConnected = connected; }
std::uint8_t TVfhSoActionDeviceConnect::GetChannel() const { return StandInChannel; }
std::uint32_t TVfhSoActionDeviceConnect::GetSerialPort() const { return StandInPort; }
void TVfhSoActionDeviceConnect::SetSerialPort(std::uint32_t port) { StandInPort = port; }
std::uint32_t TVfhSoActionDeviceConnect::GetIpAddress() const { return 0; }
std::uint16_t TVfhSoActionDeviceConnect::GetIpPort() const { return 0; }
std::uint16_t TVfhSoActionDeviceConnect::GetRandomLocalPort() { return 2000; }

} // namespace Vek
