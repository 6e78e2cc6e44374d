/*
 * Builds the Tormel jobs that run on a device controller. A connection job is put together from a
 * transport, created for the device's descriptor and the chosen channel, and a new protocol
 * object; the base class templates then make the job from them. The firmware job makes no protocol
 * of its own but uses that of the current connection, so a connection job has to come first.
 */
#include "CaTormel/IO/Jobs.h"

#include "Frameworks/Hardware/Native/Gildoran/Management/Tasks.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/ReceiverIO.h"

namespace Vek {

// The controller must already have a device, since the transport and the baud rate both come from
// its descriptor; the caller chooses only the port.
TVfhCaTormelIOJobConnection* TVfhCaTormelIOJobConnection::CreateSerial(TVfhCaDeviceIOController* controller,
                                                                       std::uint32_t portNumber)
{
    VFC_ASSERT(controller && controller->Device());
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateTransport(descriptor, vfhTransportSerial);
    return TVfhCaDeviceIOControllerJobConnection::CreateSerial<TVfhCaTormelIOJobConnection>(
        controller, transport, new TVfhGildoranMcProtocol, portNumber, descriptor.GetBaudRate());
}

TVfhCaTormelIOJobConnection* TVfhCaTormelIOJobConnection::CreateUdp(TVfhCaDeviceIOController* controller,
                                                                    std::uint16_t remotePort, std::uint16_t localPort,
                                                                    std::uint32_t remoteAddress)
{
    VFC_ASSERT(controller && controller->Device());
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateTransport(descriptor, vfhTransportUdp);
    // The base takes address, local port, remote port, the reverse of this method's own order.
    // Both ports are 16-bit integers, so the compiler would not notice a swap.
    return TVfhCaDeviceIOControllerJobConnection::CreateUdp<TVfhCaTormelIOJobConnection>(
        controller, transport, new TVfhGildoranMcProtocol, remoteAddress, localPort, remotePort);
}

TVfhCaTormelIOJobFirmwareUpdate* TVfhCaTormelIOJobFirmwareUpdate::Create(TVfhCaDeviceIOController* controller,
                                                                         const TVfhNativeMdFirmware& firmware)
{
    // Chosen after its line dropped, the file goes nowhere: refused before anything is made.
    TVfhGildoranMcProtocol* protocol = VfhReceiverConnectionOf(controller)->Protocol();
    auto* job = new TVfhCaTormelIOJobFirmwareUpdate(controller, FlagDropConnection);
    // The task works over the connection's protocol, so the upload uses the line already open.
    return Start(job, job->Locked(new TVfhGildoranMcTaskFirmwareUpdate(protocol, firmware, 0, 0, true)));
}

} // namespace Vek
