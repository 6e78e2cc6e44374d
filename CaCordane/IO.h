#pragma once
// Reading a Cordane panel into its model and writing the model back
// (unit Vek.Hardware.CaCordane.IO): the memory image generator (model to
// image), the memory image parser (image to model, reconciling the store),
// and the family's connection and write jobs on the device input/output
// controller.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhNativeDevice;
class TVfhCordane;

// Turns the model of a panel into its 6882-byte image: the factory image with
// the model's values written over it. Reads the store only.
class TVfhCordaneIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 6882 bytes. A client whose pending
    // changes hold failing validations, and numbers outside the image's
    // tables, are assertion failures; a code that is not hexadecimal raises
    // EConvertError. On failure the area holds a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhCordane* panel, std::span<std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel:
// objects the image holds are reused (found by number or serial) and
// updated through the model's setters, missing ones are created, the others
// deleted. Runs inside the caller's transaction and never commits.
class TVfhCordaneIOMemorymapParser {
public:
    // An image that is not 6882 bytes is refused ("Невозможно выполнить
    // команду") before anything changes. Values the model cannot hold (a
    // sensor's zone above 64, a zone's missing group, a key fob beyond the
    // key table) are skipped with a line in the diagnostic log.
    static void Parse(TVfcStorageAbstractClient* client, TVfhCordane* panel, std::span<const std::uint8_t> image);
    // Keypad 1 put back after it was deleted takes its record, settings,
    // serial and version, from the image the model last read from its panel
    // (or wrote to it), where that image holds one. Caller's transaction.
    static void ReadPutBack(TVfcStorageAbstractClient* client, TVfhCordane* panel, TVfhNativeDevice* module);
};

// Opens and keeps the serial connection to a panel.
class TVfhCordaneIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCordaneIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaCordane.IO")
public:
    // The port number comes from the serial port registry.
    static TVfhCordaneIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber);

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0; the image is
// generated when the job is created, and a success drops the connection.
class TVfhCordaneIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhCordane, &TVfhCordaneIOMemorymapGenerator::Generate, 6882> {
    VEK_CLASS_IN(TVfhCordaneIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaCordane.IO")
public:
    // Needs a connected controller whose device is a Cordane panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCordaneIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// Start-up registration of the unit: the factory image resource. Later calls
// do nothing.
void RegisterCordaneIO();

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhCordanePanelLayout();

} // namespace Vek
