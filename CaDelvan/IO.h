#pragma once
// Reading a Delvan panel into its model and writing the model back (unit
// Vek.Hardware.CaDelvan.IO): the memory image generator (model to image),
// the memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
// Every other job of a Delvan pane is a generic one.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaDelvan/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhNativeDevice;
class TVfhDelvan;

// Turns the model of a panel into its 2728-byte image: the factory image
// with the model's values written over it. Reads the store only.
class TVfhCaDelvanIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 2728 bytes. A client whose pending
    // changes hold failing validations, numbers outside the image's tables
    // (a key fob beyond 16, a sensor beyond 48) and a sensor without a zone or
    // a place in it are assertion failures; a code that is not hexadecimal
    // raises EConvertError. On failure the area holds a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhDelvan* panel, std::span<std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel.
// Runs inside the caller's transaction and never commits.
class TVfhCaDelvanIOMemorymapParser {
public:
    // An image that is not 2728 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Values the model cannot hold (a
    // sensor's zone above 12, a zone's missing group, a key fob beyond the key
    // table) are skipped with a line in the diagnostic log.
    static void Parse(TVfcStorageAbstractClient* client, TVfhDelvan* panel, std::span<const std::uint8_t> image);
    // Keypad 1 put back after it was deleted takes its record, settings,
    // serial and version, from the image the model last read from its panel
    // (or wrote to it), where that image holds one. Caller's transaction.
    static void ReadPutBack(TVfcStorageAbstractClient* client, TVfhDelvan* panel, TVfhNativeDevice* module);
};

// Opens and keeps the serial connection to a panel (there is no UDP variant).
class TVfhCaDelvanIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaDelvanIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaDelvan.IO")
public:
    // The port number comes from the serial port registry.
    static TVfhCaDelvanIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaDelvanIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0.
class TVfhCaDelvanIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhDelvan, &TVfhCaDelvanIOMemorymapGenerator::Generate,
                                        VfhDelvanImage::ImageSize> {
    VEK_CLASS_IN(TVfhCaDelvanIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaDelvan.IO")
public:
    // Needs a connected controller whose device is a Delvan panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaDelvanIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// Start-up registration of the unit: the factory image resource. Later calls
// do nothing.
void RegisterDelvanIO();

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhDelvanPanelLayout();

} // namespace Vek
