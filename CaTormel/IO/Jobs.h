#pragma once
// The Tormel module's device jobs (unit Vek.Hardware.CaTormel.IO): the
// connection over a serial line or UDP, which checks the type and then asks
// for it at the descriptor's poll interval, and the firmware upload, whose
// success ends the connection. The event log is the workbench's own job.
#include <cstdint>

#include "Application/IOController.h"

namespace Vek {

class TVfhCaTormelIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaTormelIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaTormel.IO")
public:
    static TVfhCaTormelIOJobConnection* CreateSerial(TVfhCaDeviceIOController* controller, std::uint32_t portNumber);
    // The address as the address editor keeps it (Connections/Address.h).
    static TVfhCaTormelIOJobConnection* CreateUdp(TVfhCaDeviceIOController* controller, std::uint16_t remotePort,
                                                 std::uint16_t localPort, std::uint32_t remoteAddress);

    TVfhCaTormelIOJobConnection(TVfhCaDeviceIOController* controller, TVfhGildoranMcProtocol* protocol)
        : TVfhCaDeviceIOControllerJobConnection(controller, protocol)
    {
    }
};

class TVfhCaTormelIOJobFirmwareUpdate : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaTormelIOJobFirmwareUpdate, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaTormel.IO")
public:
    // Needs a connection (an assertion otherwise).
    static TVfhCaTormelIOJobFirmwareUpdate* Create(TVfhCaDeviceIOController* controller,
                                                   const TVfhNativeMdFirmware& firmware);

protected:
    using TVfhCaDeviceIOControllerJobProgress::TVfhCaDeviceIOControllerJobProgress;
};

} // namespace Vek
