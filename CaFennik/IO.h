#pragma once
// Reading a Fennik panel into its model and writing the model back (unit
// Vek.Hardware.CaFennik.IO): the memory image generator (model to image), the
// memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaFennik/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhFennik;

// Turns the model of a panel into its 2244-byte image. Reads the store only.
class TVfhCaFennikIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 2244 bytes. A client whose pending
    // changes hold failing validations and a number outside its table
    // (checked before anything is written) are assertion failures; a code
    // that is not hexadecimal raises EConvertError. On failure the area holds
    // a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhFennik* panel, std::span<std::uint8_t> image);
    // The first slot of the expansion table whose type and serial bytes are
    // all FF; 29 when none is.
    static std::uint32_t FindFreeExpansionSlot(std::span<const std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel.
// Runs inside the caller's transaction and never commits.
class TVfhCaFennikIOMemorymapParser {
public:
    // An image that is not 2244 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Values the model cannot hold (a
    // device numbered beyond its kind, a zone naming no group) are skipped or
    // replaced with a line in the diagnostic log.
    static void Parse(TVfcStorageAbstractClient* client, TVfhFennik* panel, std::span<const std::uint8_t> image);
};

// Opens and keeps the serial connection to a panel.
class TVfhCaFennikIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaFennikIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaFennik.IO")
public:
    static TVfhCaFennikIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaFennikIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0; the connection
// stays open after a success.
class TVfhCaFennikIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhFennik, &TVfhCaFennikIOMemorymapGenerator::Generate,
                                        VfhFennikImage::ImageSize, 0> {
    VEK_CLASS_IN(TVfhCaFennikIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaFennik.IO")
public:
    // Needs a connected controller whose device is a Fennik panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaFennikIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhFennikPanelLayout();

} // namespace Vek
