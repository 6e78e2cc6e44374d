#pragma once
// Reading a Wendal communicator panel into its model and writing the model
// back (unit Vek.Hardware.CaWendal.IO): the memory image generator and the
// family's connection and write jobs on the device input/output controller.
#include <cstdint>
#include <span>
#include <string>

#include "Application/PanelIOJobs.h"
#include "CaWendal/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhWendal;

// Turns the model of a panel into its 2728-byte image: the factory image with
// the model's values written over it. Reads the store only.
class TVfhCaWendalIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 2728 bytes. A client whose pending
    // changes hold failing validations, and numbers outside the image's tables
    // (a zone above 4, an output above 3, a user above 21, a GSM number above
    // 8, more modules than records, a module Id of 0 or less) are assertion
    // failures; a code that is not hexadecimal raises EConvertError. On
    // failure the area holds a partial image.
    static void Generate(TVfcStorageAbstractClient* client, TVfhWendal* panel, std::span<std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel.
// Runs inside the caller's transaction and never commits.
class TVfhCaWendalIOMemorymapParser {
public:
    // An image that is not 2728 bytes is refused ("Невозможно выполнить
    // команду") before anything changes; an output 1 to 3 the model lacks is
    // an assertion failure (the caller's transaction then leaves the store as
    // it was). A read never deletes a user and leaves every code masked.
    static void Parse(TVfcStorageAbstractClient* client, TVfhWendal* panel, std::span<const std::uint8_t> image);
};

// Opens and keeps the serial connection to a panel (there is no UDP variant).
class TVfhCaWendalIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaWendalIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaWendal.IO")
public:
    // The port number comes from the serial port registry.
    static TVfhCaWendalIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaWendalIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0.
class TVfhCaWendalIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhWendal, &TVfhCaWendalIOMemorymapGenerator::Generate,
                                        VfhWendalImage::ImageSize> {
    VEK_CLASS_IN(TVfhCaWendalIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaWendal.IO")
public:
    // Needs a connected controller whose device is a Wendal panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaWendalIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);
    // The users the written image leaves off the panel for want of a code:
    // an ordinary user (1 to 16) or user 21 whom the configuration holds
    // without one and the panel held no record of, by number and name.
    std::string NotWritten() const override;
    std::vector<TObject*> LeftOff() const override;

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

// Start-up registration of the unit: the factory image resource. Later calls
// do nothing.
void RegisterWendalIO();

// How a write's question names the fields of the image, and the fields a
// configuration file never carries.
const TVfhPanelLayout& VfhWendalPanelLayout();

} // namespace Vek
