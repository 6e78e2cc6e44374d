#pragma once
// The connect action of a device pane (unit Vek.Hardware.Presentation.So.Actions):
// the ribbon group "Соединение" where the user picks the channel (COM or UDP),
// the serial port or the IP address and port, and a toggle that connects or
// disconnects. The action never talks to a device: the toggle runs the
// pane's connection handler (OnExecute), and the pane reports the
// connection's state back through SetConnected.
#include <cstdint>

#include "Application/IOScanner.h"
#include "Frameworks/PresentationServer/Actions.h"

namespace Vek {

class TVfhSoActionDeviceConnect : public TVpsAction {
    VEK_CLASS_IN(TVfhSoActionDeviceConnect, TVpsAction, "Vek.Hardware.Presentation.So.Actions")
public:
    // Offered channels.
    enum : std::uint8_t { ChannelSerial = 0x02, ChannelUdp = 0x04 };

    // initialChannel: 0 none chosen, 1 COM, 2 UDP; channels: ChannelSerial,
    // ChannelUdp or both. The caller holds a presentation transaction open.
    // The scanner is the process's own unless one is given (tests).
    TVfhSoActionDeviceConnect(TVpsApplication& application, std::uint8_t initialChannel, std::uint8_t channels,
                              std::uint8_t order, TVfhCaDeviceIOSerialPortsScanner* scanner = nullptr);
    ~TVfhSoActionDeviceConnect() override;

    bool GetConnected() const noexcept { return FConnected; }
    // The pane's report of the connection state.
    void SetConnected(bool connected);
    // 1 COM, 2 UDP, 0 when no channel is selected.
    std::uint8_t GetChannel() const;
    // The selected port's number in the serial port registry; 0 when none.
    std::uint32_t GetSerialPort() const;
    // Selects the port when the scanner lists it.
    void SetSerialPort(std::uint32_t port);
    // The entered IPv4 address (host order) and port; 0 when UDP is not offered.
    std::uint32_t GetIpAddress() const;
    std::uint16_t GetIpPort() const;
    // A local UDP port for a new connection: 2000 plus a number below 60000.
    static std::uint16_t GetRandomLocalPort();

private:
    bool FConnected = false;
};

} // namespace Vek
