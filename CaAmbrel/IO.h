#pragma once
// Reading a Ambrel panel into its model and writing the model back (unit
// Vek.Hardware.CaAmbrel.IO): the memory image generator (model to image),
// the memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
// Every other job of a Ambrel pane is a generic one.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaAmbrel/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhAmbrel;

// Turns the model of a panel into its 2673-byte image: the factory image
// with the model's values written over it. Reads the store only.
class TVfhCaAmbrelIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 2673 bytes. A client whose pending
    // changes hold failing validations, numbers outside the image's tables
    // (a key fob beyond 16, a sensor beyond 48, a zone beyond 10) and a sensor
    // without a zone or a place in it are assertion failures, so no job is
    // made; a code that is not hexadecimal raises EConvertError. On failure
    // the area holds a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhAmbrel* panel, std::span<std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel.
// Runs inside the caller's transaction and never commits.
class TVfhCaAmbrelIOMemorymapParser {
public:
    // An image that is not 2673 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Values the model cannot hold (a
    // sensor's zone above 10, a zone's missing group, a key fob beyond the key
    // table, a place in a zone above 4) are skipped with a line in the
    // diagnostic log.
    static void Parse(TVfcStorageAbstractClient* client, TVfhAmbrel* panel, std::span<const std::uint8_t> image);
};

// Opens and keeps the serial connection to a panel (there is no UDP variant).
class TVfhCaAmbrelIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaAmbrelIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaAmbrel.IO")
public:
    // The port number comes from the serial port registry.
    static TVfhCaAmbrelIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaAmbrelIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0.
class TVfhCaAmbrelIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhAmbrel, &TVfhCaAmbrelIOMemorymapGenerator::Generate,
                                        VfhAmbrelImage::ImageSize> {
    VEK_CLASS_IN(TVfhCaAmbrelIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaAmbrel.IO")
public:
    // Needs a connected controller whose device is a Ambrel panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaAmbrelIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// Start-up registration of the unit: the factory image resource. Later calls
// do nothing.
void RegisterAmbrelIO();

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhAmbrelPanelLayout();

} // namespace Vek
