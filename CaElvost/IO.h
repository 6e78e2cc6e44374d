#pragma once
// Reading an Elvost panel into its model and writing the model back (unit
// Vek.Hardware.CaElvost.IO): the memory image generator (model to image), the
// memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
// Every other job of an Elvost pane is a generic one.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaElvost/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhElvost;

// Turns the model of a panel into its 7814-byte image: the factory image with
// the model's values written over it. Reads the store only.
class TVfhCaElvostIOMemoryMapGenerator {
public:
    // Fills the whole area, which must be 7814 bytes. A client whose pending
    // changes hold failing validations, and numbers the image has no record
    // for (a group above 16, a zone above 128, a radio sensor or key fob
    // outside 1..250, a sensor without a zone, in zone 127 or 128, or without
    // a number 1..4 in it, more radio devices than slots) are assertion
    // failures; a code that is not hexadecimal raises EConvertError. On
    // failure the area holds a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::span<std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel or
// opened from a file. Runs inside the caller's transaction and never commits.
class TVfhCaElvostIOMemoryMapParser {
public:
    // An image that is not 7814 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Values the model cannot hold (a key
    // fob beyond the button table, a zone's group that does not exist, a
    // sensor's number in its zone above 4, a sensor in a zone without owner)
    // are read as the nearest value the model holds or skipped, with a line in
    // the diagnostic log.
    static void Parse(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::span<const std::uint8_t> image);
};

// Opens and keeps the serial connection to a panel (there is no UDP variant).
class TVfhCaElvostIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaElvostIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaElvost.IO")
public:
    // The port number comes from the serial port registry.
    static TVfhCaElvostIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaElvostIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0.
class TVfhCaElvostIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhElvost, &TVfhCaElvostIOMemoryMapGenerator::Generate,
                                        VfhElvostImage::ImageSize> {
    VEK_CLASS_IN(TVfhCaElvostIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaElvost.IO")
public:
    // Needs a connected controller whose device is an Elvost panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaElvostIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// Start-up registration of the unit: the factory image resource. Later calls
// do nothing.
void RegisterElvostIO();

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhElvostPanelLayout();

} // namespace Vek
