#pragma once
// Reading a Gravet panel into its model and writing the model back (unit
// Vek.Hardware.CaGravet.IO): the memory image generator (model to image), the
// memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaGravet/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhGravet;

// Turns the model of a panel into its 3685-byte image. Reads the store only.
class TVfhCaGravetIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 3685 bytes. A client whose pending
    // changes hold failing validations and a number outside its table
    // (checked before anything is written) are assertion failures; a code
    // that is not hexadecimal raises EConvertError. On failure the area holds
    // a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhGravet* panel, std::span<std::uint8_t> image);
    // The first slot of the expansion table whose type and serial bytes are
    // all FF; 37 when none is.
    static std::uint32_t FindFreeExpansionSlot(std::span<const std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel.
// Runs inside the caller's transaction and never commits.
class TVfhCaGravetIOMemorymapParser {
public:
    // An image that is not 3685 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Values the model cannot hold (a
    // device numbered beyond its kind, a zone naming no group) are skipped or
    // replaced with a line in the diagnostic log.
    static void Parse(TVfcStorageAbstractClient* client, TVfhGravet* panel, std::span<const std::uint8_t> image);
};

// Opens and keeps the serial connection to a panel.
class TVfhCaGravetIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaGravetIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaGravet.IO")
public:
    static TVfhCaGravetIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaGravetIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0; the connection
// stays open after a success.
class TVfhCaGravetIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhGravet, &TVfhCaGravetIOMemorymapGenerator::Generate,
                                        VfhGravetImage::ImageSize, 0> {
    VEK_CLASS_IN(TVfhCaGravetIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaGravet.IO")
public:
    // Needs a connected controller whose device is a Gravet panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaGravetIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhGravetPanelLayout();

} // namespace Vek
