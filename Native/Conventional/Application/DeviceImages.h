#pragma once
// The image a panel holds, as far as this program knows it: the base a write
// to that panel is generated over, so that the bytes the model does not hold
// go back to the panel as the panel gave them, and a read followed by a
// write changes nothing the user did not change.
//
// The base belongs to a panel, not to a pane. The device model keeps it as
// no stored attribute (no file, snapshot or change log carries it), together
// with the identity its connection reported for the panel the image came
// from, and it serves only while the model is connected to that same panel
// and nothing is known to have changed the panel since: a write of another
// image, a factory reset, a firmware update or a search for new modules,
// from any pane of this program. Otherwise a write starts from the factory
// image, and never carries one panel's bytes to another.
//
// The model also remembers which panel its configuration came from (read
// from it or written to it; a configuration file carries it on). A write to
// that same panel without a serving base reads the panel's image first and
// goes over it: a file saved after a read and written back on another day
// changes nothing the user did not change.
//
// Everything here runs on the main thread, with the device model's store.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vek {

class TVfhNativeDevice;

// What a connection learnt of the device at its far end.
struct TVfhPanelIdentity {
    std::uint16_t TypeId = 0;
    std::uint16_t FirmwareVersion = 0;
    // As the connection reported it ("00:0C:18:AB:01:FF"); empty when the
    // device reported none.
    std::string Serial;
    // Without a serial two panels of one type cannot be told apart: such an
    // identity holds for the one connection it was learnt on (its number).
    std::uint64_t Connection = 0;

    auto operator<=>(const TVfhPanelIdentity&) const = default;
};

// A connection's own number, for identities without a serial: never 0, never
// given twice in the process.
std::uint64_t VfhNextConnectionNumber() noexcept;

// The device model's part of it (TVfhNativeDevice::ImageBase).
struct TVfhDeviceImageBase {
    // The panel the model is connected to now.
    bool Connected = false;
    TVfhPanelIdentity Panel;
    // The image last read from or written to a panel, with that panel and
    // the count of known changes it had then; empty when there is none.
    std::vector<std::uint8_t> Image;
    TVfhPanelIdentity ImagePanel;
    std::uint64_t ImageChanges = 0;
    // Tells this image from every other one the process has kept (0: none).
    std::uint64_t ImageNumber = 0;
    // The image last generated from the model, and the number it takes
    // when it is what the panel was written.
    std::vector<std::uint8_t> Generated;
    std::uint64_t GeneratedNumber = 0;
    // A panel took an image generated from this model in this run: only
    // then has a code been placed by a generation. An image generated and
    // never written (a check of the model) places nothing.
    bool GeneratedTaken = false;
    // The image was read from the panel just before a write, for a model
    // whose codes were never placed in this run (it came from a file): a
    // hidden code lies in its own user's record there.
    bool ImageForFile = false;
    // This model set out to change the panel (a write, a factory reset, a
    // firmware update, a search for modules) and holds no image of it since:
    // the panel holds what that change left, which the factory image stands for.
    bool ChangedHere = false;
    // The panel the configuration came from: read from it or written to it,
    // in this run or in the run that saved the file it was opened from.
    // OriginKnown false: a new configuration, one of a file that does not
    // say, or one loaded from an image without a connection.
    bool OriginKnown = false;
    TVfhPanelIdentity Origin;
};

// Two identities name one panel: type, firmware and serial agree (a
// connection's number is no part of the panel).
bool VfhSamePanel(const TVfhPanelIdentity& a, const TVfhPanelIdentity& b) noexcept;

// The panel the device model's configuration came from; null when unknown.
const TVfhPanelIdentity* VfhDeviceOrigin(const TVfhNativeDevice* device) noexcept;
// As a configuration file tells it (null: it does not).
void VfhSetDeviceOrigin(TVfhNativeDevice* device, const TVfhPanelIdentity* origin);

// How the connected panel stands to the one the configuration came from.
enum TVfhOriginMatch : std::uint8_t {
    vfhOriginNotConnected = 0,
    vfhOriginUnknown = 1, // a new configuration, or one that does not say
    vfhOriginSame = 2,
    vfhOriginOther = 3, // another type, firmware or serial
};
TVfhOriginMatch VfhConnectedPanelMatch(const TVfhNativeDevice* device) noexcept;
// The connected panel (null while none is).
const TVfhPanelIdentity* VfhConnectedPanel(const TVfhNativeDevice* device) noexcept;

// Whether a write of `size` bytes to the connected panel has to read the
// panel's image first: the configuration came from that very panel and no
// image of it from this run serves as the base (it was opened from a file,
// or the panel changed since).
bool VfhDeviceWantsPanelImage(const TVfhNativeDevice* device, std::size_t size);
// The image read for that write: the base of the image generated now. It
// does not touch the model.
void VfhDeviceImageReadForWrite(TVfhNativeDevice* device, std::span<const std::uint8_t> image);

// Where the write-only code of an item, which the model shows hidden, lies in
// the base image it was read from. No attribute either: a file, a snapshot
// or a copy never carries it, and it serves only while that image is the
// base. An item the user renumbers keeps it, so that its code goes with it
// to its new record rather than the old record's code staying there.
struct TVfhHiddenCodeSlot {
    std::int32_t Record = 0;
    std::uint64_t Image = 0;
    // Where the last image generated put it (its own number then), should
    // that image become the base.
    std::int32_t GeneratedRecord = 0;
    std::uint64_t GeneratedImage = 0;
};

// The connection of the device model reached the panel (again, when what it
// reports of itself changes), or ended.
void VfhDevicePanelConnected(TVfhNativeDevice* device, const TVfhPanelIdentity& panel);
void VfhDevicePanelDisconnected(TVfhNativeDevice* device) noexcept;

// The model was brought into line with an image (the image parsers call it):
// connected, the image came from the panel and becomes its base; otherwise
// the model holds no panel's image and the device has no base.
void VfhRememberDeviceImage(TVfhNativeDevice* device, std::span<const std::uint8_t> image);
// The program is about to change what the connected panel holds: every base
// of that panel, in any device model, stops serving.
void VfhDevicePanelChanging(TVfhNativeDevice* device);
// The connected panel took the image from this device model: its new base.
void VfhDeviceImageWritten(TVfhNativeDevice* device, std::span<const std::uint8_t> image);

// A write-only code field holds these bytes (every digit F) where the panel
// keeps no code: what a cleared code is written as, over any base.
inline constexpr std::uint8_t VfhNoCodeByte = 0xFF;
// A write-only code as a read shows it: "******" where the panel holds one,
// empty where the field holds no code. The code itself is never shown.
std::string VfhCodeShown(std::span<const std::uint8_t> field);

// The items read just now from the base hold their codes in their own records.
void VfhHiddenCodeRead(const TVfhNativeDevice* device, TVfhHiddenCodeSlot& slot, std::int32_t id) noexcept;
template <class Item, class Client>
void VfhHiddenCodesRead(Client* client, const TVfhNativeDevice* device)
{
    for (auto* instance : client->GetInstances(Item::StaticClassInfo())) {
        auto* item = static_cast<Item*>(instance);
        if (item->Device == device) VfhHiddenCodeRead(device, item->CodeSlot, item->Id);
    }
}
// An image was generated from the model: each item's code is in its own
// record there, should the panel take it.
std::uint64_t VfhDeviceImageGenerated(TVfhNativeDevice* device, std::span<const std::uint8_t> image);
template <class Item, class Client>
void VfhHiddenCodesGenerated(Client* client, TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    const std::uint64_t number = VfhDeviceImageGenerated(device, image);
    for (auto* instance : client->GetInstances(Item::StaticClassInfo())) {
        auto* item = static_cast<Item*>(instance);
        if (item->Device == device) {
            item->CodeSlot.GeneratedRecord = item->Id;
            item->CodeSlot.GeneratedImage = number;
        }
    }
}
// The record (1..count) of the device's base whose code bytes are the hidden
// code of the item; 0 when the base is neither the image the code was read
// from nor the one generated from the model since and written (the item was
// made since, or the panel took another image, or none is known), and
// nobody knows the code: it is then written as a new panel has it, never
// taken from whatever record the item's number now points to.
std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhHiddenCodeSlot& slot,
                                  std::uint32_t count) noexcept;
// The same for the item numbered `id`: a code it never had a record for in
// this run (opened from a file) lies in its own record of an image read
// from its panel for the write (VfhDeviceImageReadForWrite).
std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhHiddenCodeSlot& slot, std::int32_t id,
                                  std::uint32_t count) noexcept;

// The base of the connected panel when there is one that fills the area
// exactly (true), else the factory image of the resource
// (VfhLoadMemoryMapResource; false): a generator tells by it whether the
// area holds the panel's own bytes.
bool VfhLoadDeviceImageBase(const TVfhNativeDevice* device, std::string_view resource, std::span<std::uint8_t> area);

} // namespace Vek
