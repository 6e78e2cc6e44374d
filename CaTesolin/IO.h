#pragma once
// Reading a Tesolin panel into its model and writing the model back (unit
// Vek.Hardware.CaTesolin.IO): the memory image generator (model to image),
// the memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaTesolin/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhTesolin;

// Turns the model of a panel into its 12334-byte image. Reads the store only.
class TVfhCaTesolinIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 12334 bytes. A client whose pending
    // changes hold failing validations and a number outside its kind's range
    // (checked before any offset is computed) are assertion failures; a code
    // that is not hexadecimal raises EConvertError. On failure the area holds
    // a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhTesolin* panel, std::span<std::uint8_t> image);
    // The first entry of the expansion table whose type and serial bytes are
    // all FF; 255 when none is.
    static std::uint32_t FindFreeDirectoryEntry(std::span<const std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel.
// Runs inside the caller's transaction and never commits.
class TVfhCaTesolinIOMemorymapParser {
public:
    // An image that is not 12334 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Values the model cannot hold (an
    // expansion number outside its kind's range, a zone's missing group) are
    // skipped or replaced with a line in the diagnostic log.
    static void Parse(TVfcStorageAbstractClient* client, TVfhTesolin* panel, std::span<const std::uint8_t> image);
};

// Opens and keeps the serial connection to a panel.
class TVfhCaTesolinIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaTesolinIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaTesolin.IO")
public:
    static TVfhCaTesolinIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaTesolinIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0; the connection
// stays open after a success.
class TVfhCaTesolinIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhTesolin, &TVfhCaTesolinIOMemorymapGenerator::Generate,
                                        VfhTesolinImage::ImageSize, 0> {
    VEK_CLASS_IN(TVfhCaTesolinIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaTesolin.IO")
public:
    // Needs a connected controller whose device is a Tesolin panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaTesolinIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhTesolinPanelLayout();

} // namespace Vek
