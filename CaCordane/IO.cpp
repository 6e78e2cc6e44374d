#include "CaCordane/IO.h"

#include <vector>

#include "CaCordane/Memorymap.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

TVfhCordaneIOJobConnection* TVfhCordaneIOJobConnection::Create(TVfhCaDeviceIOController* controller,
                                                               std::uint32_t portNumber)
{
    VFC_ASSERT(controller && controller->Device());
    // The descriptor's key record selects the framing and its frame size.
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateSerialTransport(descriptor);
    return CreateSerial<TVfhCordaneIOJobConnection>(controller, transport, new TVfhHarvelMcProtocol, portNumber,
                                                    descriptor.GetBaudRate());
}

TVfhCordaneIOJobSetSettings::TVfhCordaneIOJobSetSettings(TVfhCaDeviceIOController* controller)
    : TVfhCaDeviceIOControllerJobProgress(controller, FlagDropConnection)
{
}

TVfhCordaneIOJobSetSettings* TVfhCordaneIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    VFC_ASSERT(controller);
    TVfhCaDeviceIOControllerJobConnection* connection = controller->ConnectionJob();
    VFC_ASSERT(connection && connection->Protocol());
    TVfhNativeDevice* device = controller->Device();
    VFC_ASSERT(device && device->InheritsFrom(TVfhCordane::StaticClassInfo()));

    // The image of the model as it is now; later edits do not reach the job.
    std::vector<std::uint8_t> image(VfhCordaneImage::ImageSize);
    TVfhCordaneIOMemorymapGenerator::Generate(controller->Client(), static_cast<TVfhCordane*>(device), image);
    // The task copies the bytes into its chunk requests, so the buffer may go.
    auto* write = new TVfhHarvelMcTaskEepromSetEx(connection->Protocol(), 0, image.data(),
                                                  std::uint32_t(image.size()));
    auto* job = new TVfhCordaneIOJobSetSettings(controller);
    job->FWriteTask = write;
    return Start(job, job->Locked(write));
}

void RegisterCordaneIO()
{
    VfhRegisterMemoryMapResource(VfhCordaneImage::ResourceName, &VfhCordaneImage::BuildFactoryImage);
}

} // namespace Vek
