#pragma once
// Reading a Quendral panel into its model and writing the model back (unit
// Vek.Hardware.CaQuendral.IO): the memory image generator (model to image),
// the memory image parser (image to model, reconciling the store), and the
// family's connection and write jobs on the device input/output controller.
// Reading uses the generic read job.
#include <cstdint>
#include <span>

#include "Application/PanelIOJobs.h"
#include "CaQuendral/Memorymap.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhQuendral;

// Turns the model of a panel into its 1485-byte image, from zeros.
class TVfhCaQuendralIOMemorymapGenerator {
public:
    // Fills the whole area, which must be 1485 bytes. Pending changes that fail
    // validation, and a zone above 8, a call-back number above 6, a GSM number
    // above 8 or a user above 4, are assertion failures. A test-alarm time-out
    // above 255 s or a GPRS test period above 65535 s (values only a file can
    // bring) is refused with "Значение поля выходит за границы", and a code or
    // number the packing alphabet lacks raises EConvertError; in both cases
    // before any byte is written.
    static void Generate(TVfcStorageAbstractClient* client, TVfhQuendral* panel, std::span<std::uint8_t> image);
};

// Brings the model of a panel into line with an image read from the panel:
// reuses the zones, users and numbers the image names, makes the missing ones
// and deletes the rest. Runs inside the caller's transaction and never commits.
class TVfhCaQuendralIOMemorymapParser {
public:
    // An image that is not 1485 bytes is refused ("Невозможно выполнить
    // команду") before anything changes; any 1485 bytes are read.
    static void Parse(TVfcStorageAbstractClient* client, TVfhQuendral* panel, std::span<const std::uint8_t> image);
};

// The image's tables by the words the window gives them, with their
// records' fields and whether a record is held (a zone, a user in use, a
// number set): what a write weighs against the panel's own changes.
const TVfhPanelLayout& VfhQuendralPanelLayout();

// Opens and keeps the serial connection to a panel (there is no UDP variant).
class TVfhCaQuendralIOJobConnection : public TVfhCaDeviceIOControllerJobConnection {
    VEK_CLASS_IN(TVfhCaQuendralIOJobConnection, TVfhCaDeviceIOControllerJobConnection, "Vek.Hardware.CaQuendral.IO")
public:
    // The port number comes from the serial port registry.
    static TVfhCaQuendralIOJobConnection* Create(TVfhCaDeviceIOController* controller, std::uint32_t portNumber)
    {
        return VfhCreatePanelConnection<TVfhCaQuendralIOJobConnection>(controller, portNumber);
    }

protected:
    using TVfhCaDeviceIOControllerJobConnection::TVfhCaDeviceIOControllerJobConnection;
    friend class TVfhCaDeviceIOControllerJobConnection;
};

// Writes the whole configuration as one image from address 0; a success
// drops the connection.
class TVfhCaQuendralIOJobSetSettings
    : public TVfhPanelIOJobSetSettingsT<TVfhQuendral, &TVfhCaQuendralIOMemorymapGenerator::Generate,
                                        VfhQuendralImage::ImageSize> {
    VEK_CLASS_IN(TVfhCaQuendralIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress, "Vek.Hardware.CaQuendral.IO")
public:
    // Needs a connected controller whose device is a Quendral panel. Errors of
    // the generator propagate and no job is made.
    static TVfhCaQuendralIOJobSetSettings* Create(TVfhCaDeviceIOController* controller);

protected:
    using TVfhPanelIOJobSetSettingsT::TVfhPanelIOJobSetSettingsT;
    friend class TVfhPanelIOJobSetSettingsT;
};

} // namespace Vek
