#pragma once
// The device jobs the panel families share: the serial connection to a panel,
// and the write of the whole configuration as one image from address 0. A
// family names its job classes (for class identity) and gives the write job
// its generator and image size:
//
//   class TVfhCaDelvanIOJobSetSettings
//       : public TVfhPanelIOJobSetSettingsT<TVfhDelvan, &Generate, 2728> { ... };
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

class TVfcStorageAbstractClient;

// Opens and keeps the serial connection to the controller's device, framed
// as its descriptor says, at the descriptor's baud rate. The family's class
// inherits the protected constructor and is a friend of
// TVfhCaDeviceIOControllerJobConnection.
template <class Derived>
Derived* VfhCreatePanelConnection(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
{
    VFC_ASSERT(controller && controller->Device());
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateSerialTransport(descriptor);
    return TVfhCaDeviceIOControllerJobConnection::CreateSerial<Derived>(
        controller, transport, new TVfhHarvelMcProtocol, portNumber, descriptor.GetBaudRate());
}

// Writes the model as one image of ImageSize bytes from address 0; the image
// is generated when the job is made, so later edits do not reach it, and once
// the panel took it, it is the base of the next write to that panel. The
// controller-job flags say what a success does (by default it drops the
// connection; 0 keeps it). Nothing else is sent.
template <class Panel, void (*Generate)(TVfcStorageAbstractClient*, Panel*, std::span<std::uint8_t>),
          std::uint32_t ImageSize, std::uint8_t JobFlags = TVfhCaDeviceIOControllerJob::FlagDropConnection>
class TVfhPanelIOJobSetSettingsT : public TVfhCaDeviceIOControllerJobProgress {
public:
    TVfhHarvelMcTaskEepromSetEx* WriteTask() const noexcept { return FWriteTask; }

protected:
    explicit TVfhPanelIOJobSetSettingsT(TVfhCaDeviceIOController* controller)
        : TVfhCaDeviceIOControllerJobProgress(controller, JobFlags)
    {
    }

    // Needs a connected controller whose device is a Panel. Errors of the
    // generator propagate and no job is made.
    template <class Derived>
    static Derived* CreateJob(TVfhCaDeviceIOController* controller)
    {
        VFC_ASSERT(controller);
        TVfhCaDeviceIOControllerJobConnection* connection = controller->ConnectionJob();
        VFC_ASSERT(connection && connection->Protocol());
        TVfhNativeDevice* device = controller->Device();
        VFC_ASSERT(device && device->InheritsFrom(Panel::StaticClassInfo()));

        std::vector<std::uint8_t> image(ImageSize);
        Generate(controller->Client(), static_cast<Panel*>(device), image);
        // The task copies the bytes into its chunk requests.
        auto* write =
            new TVfhHarvelMcTaskEepromSetEx(connection->Protocol(), 0, image.data(), std::uint32_t(image.size()));
        auto* job = new Derived(controller);
        job->FWriteTask = write;
        job->FImage = std::move(image);
        // From its first chunk on, the panel no longer holds the image it
        // was last known to hold.
        VfhDevicePanelChanging(device);
        return Start(job, job->Locked(write));
    }

    void JobFinished(TVfhMcTaskState state) override
    {
        // What the panel took is the base of the next write to it.
        if (state == vfhTaskSucceeded) VfhDeviceImageWritten(FController->Device(), FImage);
        TVfhCaDeviceIOControllerJobProgress::JobFinished(state);
    }

private:
    TVfhHarvelMcTaskEepromSetEx* FWriteTask = nullptr;
    std::vector<std::uint8_t> FImage;
};

} // namespace Vek
