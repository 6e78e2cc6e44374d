#pragma once
// The device jobs the panel families share: the serial connection to a panel,
// and the write of the whole configuration as one image from address 0. A
// family names its job classes (for class identity) and gives the write job
// its generator and image size:
//
//   class TVfhCaDelvanIOJobSetSettings
//       : public TVfhPanelIOJobSetSettingsT<TVfhDelvan, &Generate, 2728> { ... };
#include <algorithm>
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
//
// A write starts from what the connected panel holds now: the first write
// of a connection that has not read or written the panel yet (whatever the
// configuration is: read on another day, opened from a file, of another
// panel, new) reads the panel's image first, with its progress told as a
// read's, and is written over it: what the model does not hold (the codes it
// shows hidden, bytes no editor shows) stays as the panel has it now. The read leaves
// the model alone; the image is generated when it has arrived. Where that
// image removes what the technician is asked about (VfhDeviceWriteAsks), the
// job ends there having written nothing and awaits his answer
// (AwaitsAnswer); "Да" starts a write over the image just read.
template <class Panel, void (*Generate)(TVfcStorageAbstractClient*, Panel*, std::span<std::uint8_t>),
          std::uint32_t ImageSize, std::uint8_t JobFlags = TVfhCaDeviceIOControllerJob::FlagDropConnection>
class TVfhPanelIOJobSetSettingsT : public TVfhCaDeviceIOControllerJobProgress {
public:
    // Null while the panel's image is read first.
    TVfhHarvelMcTaskEepromSetEx* WriteTask() const noexcept { return FWriteTask; }
    bool ReadingBeforeWrite() const noexcept override { return FReadTask != nullptr; }
    bool WroteNothing() const noexcept override { return FWriteTask == nullptr; }
    bool ReadBeforeWrite() const noexcept override { return FRead; }
    bool AwaitsAnswer() const noexcept override { return FAsks; }
    bool SentNothing() const noexcept override { return FSentNothing; }

protected:
    // The model's image as the generator made it for the write, before the
    // panel's own changes were weighed into it, whether or not anything was
    // sent: what the configuration gives the panel.
    std::span<const std::uint8_t> GeneratedImage() const noexcept { return FGenerated; }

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

        // A model the generator refuses is refused before anything is sent,
        // whatever the image it goes over.
        std::vector<std::uint8_t> image(ImageSize), generated;
        GenerateWeighed(controller->Client(), device, image, generated);
        auto* job = new Derived(controller);
        job->FGenerated = std::move(generated);
        // An answered write that would send what the panel holds already
        // reads it again, to end there having sent nothing.
        if (VfhDeviceWantsPanelImage(device, ImageSize) || VfhDevicePanelHolds(device, image)) {
            // The read alone must not end the connection.
            job->FFlags = 0;
            job->FReadTask = new TVfhHarvelMcTaskEepromGetEx(connection->Protocol(), 0, ImageSize);
            return Start(job, job->Locked(job->FReadTask));
        }
        return Start(job, job->WriteRoot(std::move(image)));
    }

    void JobFinished(TVfhMcTaskState state) override
    {
        if (FReadTask) {
            TVfhHarvelMcTaskEepromGetEx* read = std::exchange(FReadTask, nullptr);
            if (state != vfhTaskSucceeded) {
                TVfhCaDeviceIOControllerJobProgress::JobFinished(state);
                return;
            }
            std::vector<std::uint8_t> image(ImageSize);
            if (!HandOver([&] {
                    if (read->Data().size() < ImageSize) throw Exception(ShortImage);
                    TVfhNativeDevice* device = FController->Device();
                    VfhDeviceImageReadForWrite(device, std::span(read->Data()).first(ImageSize));
                    FRead = true;
                    GenerateWeighed(FController->Client(), device, image, FGenerated);
                }))
                return;
            if (VfhDeviceWriteAsks(FController->Device())) {
                // Nothing is sent before the technician answers.
                FAsks = true;
                TVfhCaDeviceIOControllerJobProgress::JobFinished(vfhTaskSucceeded);
                return;
            }
            FFlags = JobFlags;
            if (std::equal(image.begin(), image.end(), read->Data().begin())) {
                // The panel holds every byte the write would send: it is
                // the configuration's base as it stands, and nothing goes out.
                FSentNothing = true;
                VfhDeviceImageWritten(FController->Device(), image);
                // The read's end was taken as the read's, which keeps the
                // connection: a write's success drops it here. The job may
                // be gone once it has reported.
                TVfhCaDeviceIOController* controller = FController;
                TVfhCaDeviceIOControllerJobProgress::JobFinished(vfhTaskSucceeded);
                if ((JobFlags & TVfhCaDeviceIOControllerJob::FlagDropConnection) && controller->ConnectionJob())
                    controller->ConnectionJob()->Free();
                return;
            }
            ContinueWith(WriteRoot(std::move(image)));
            return;
        }
        // What the panel took is the base of the next write to it.
        if (state == vfhTaskSucceeded) VfhDeviceImageWritten(FController->Device(), FImage);
        TVfhCaDeviceIOControllerJobProgress::JobFinished(state);
    }

private:
    static constexpr const char* ShortImage = "Устройство передало неполный образ памяти";

    // The image of the model over the panel's, weighed against the base the
    // configuration came from (VfhDeviceWeighWrite).
    static void GenerateWeighed(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                std::span<std::uint8_t> image, std::vector<std::uint8_t>& generated)
    {
        TVfhImageFieldRecorder recorder(image);
        Generate(client, static_cast<Panel*>(device), image);
        generated.assign(image.begin(), image.end());
        KeepNameLeftovers(device, image, recorder.Fields());
        VfhDeviceWeighWrite(device, image, recorder.Units(), recorder.Fields());
        VfhDeviceNoteWriteWithoutBase(device, image);
    }

    // A name the write gives as the connected panel holds it keeps the
    // panel's bytes after its terminator (a keypad's or the factory's
    // padding), which no model holds: a generation that fills a name field
    // from zeros would otherwise change a name nobody touched.
    static void KeepNameLeftovers(const TVfhNativeDevice* device, std::span<std::uint8_t> image,
                                  std::span<const TVfhImageField> fields)
    {
        const TVfhDeviceImageBase* base = device->FindImageBase();
        if (!base || !base->Connected || base->Image.size() != image.size() || !(base->ImagePanel == base->Panel))
            return;
        const std::span<const std::uint8_t> panel(base->Image);
        const auto text = [](std::span<const std::uint8_t> field) {
            return field.first(std::size_t(std::find(field.begin(), field.end(), std::uint8_t(0)) - field.begin()));
        };
        for (const TVfhImageField& field : fields) {
            if (field.Codec != TVfhFieldCodec::Name) continue;
            const auto written = image.subspan(field.Offset, field.Width);
            const auto held = panel.subspan(field.Offset, field.Width);
            if (std::ranges::equal(text(written), text(held))) std::ranges::copy(held, written.begin());
        }
    }

    // The write of the image, locked to the panel.
    TVfhMcTask* WriteRoot(std::vector<std::uint8_t> image)
    {
        // The task copies the bytes into its chunk requests.
        FWriteTask = new TVfhHarvelMcTaskEepromSetEx(RequireConnection()->Protocol(), 0, image.data(),
                                                     std::uint32_t(image.size()));
        FImage = std::move(image);
        // From its first chunk on, the panel no longer holds the image it
        // was last known to hold.
        VfhDeviceImageSending(FController->Device(), FImage);
        return Locked(FWriteTask);
    }

    TVfhHarvelMcTaskEepromGetEx* FReadTask = nullptr;
    TVfhHarvelMcTaskEepromSetEx* FWriteTask = nullptr;
    std::vector<std::uint8_t> FImage;
    std::vector<std::uint8_t> FGenerated;
    bool FRead = false;
    bool FAsks = false;
    bool FSentNothing = false;
};

} // namespace Vek
