#pragma once
// Reading a Farrin panel into its model and writing the model back (unit
// Vek.Hardware.CaFarrin.IO): the memory image generator (model to image),
// the memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
// Every other job of a Farrin pane is a generic one.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaFarrin/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhFarrin;

// Turns the model of a panel into its 576-byte image: the factory image with
// the model's values written over it. Reads the store only.
class TVfhCaFarrinIOMemoryMapGenerator {
public:
    // Fills the whole area, which must be 576 bytes. Objects whose number lies
    // outside their table are passed over; a user's output beyond 3 is an
    // assertion failure and a code that is not hexadecimal raises
    // EConvertError. On failure the area holds a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhFarrin* device, std::span<std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel or
// a file. Runs inside the caller's transaction and never commits.
class TVfhCaFarrinIOMemoryMapParser {
public:
    // An image that is not 576 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Any other bytes give some model.
    static void Parse(TVfcStorageAbstractClient* client, TVfhFarrin* device, std::span<const std::uint8_t> image);
};

// Opens and keeps the serial connection to a panel (there is no UDP variant).
class TVfhCaFarrinIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaFarrinIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaFarrin.IO")
public:
    // The port number comes from the serial port registry.
    static TVfhCaFarrinIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaFarrinIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0; a success
// drops the connection.
class TVfhCaFarrinIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhFarrin, &TVfhCaFarrinIOMemoryMapGenerator::Generate,
                                        VfhFarrinImage::ImageSize, TVfhCaDeviceIOControllerJob::FlagDropConnection> {
    VEK_CLASS_IN(TVfhCaFarrinIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaFarrin.IO")
public:
    // Needs a connected controller whose device is a Farrin panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaFarrinIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// Start-up registration of the unit: the factory image resource. Later calls
// do nothing.
void RegisterFarrinIO();

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhFarrinPanelLayout();

} // namespace Vek
