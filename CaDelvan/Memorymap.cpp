/*
 * Writes a panel's factory-default configuration into a zeroed buffer, region by region, at
 * offsets taken from Map. Fill ranges include both end positions, and in the module table the fill
 * runs first so that the keypad record can overwrite part of it. FactoryImage does not call the
 * builder; it returns a view of the registered resource.
 */
#include "CaDelvan/Memorymap.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace Vek::VfhDelvanImage {

bool KeyActionStored(std::uint8_t action) noexcept { return action <= 7; }

// Code 9 gives 0, the same result as a stored 0, so a caller cannot tell the two apart afterwards.
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept { return KeyActionStored(code) ? code : 0; }

namespace {

// Deducing the pointer type with auto works only while PutBytes has a single overload.
constexpr auto Bytes = &VfhPanelImage::PutBytes;
using VfhPanelImage::FillRange;

} // namespace

// Record numbers start at 1 and offsets come from this family's Map, so an image passed in must
// hold its groups and outputs at the same places.
void PutFactoryGroupsAndOutputs(const TVfhImageWriter& image)
{
    for (std::uint32_t n = 1; n <= Map.Groups.Count; ++n)
        Bytes(image, Map.Groups.Record(n), {0x00, 0x00, 0x1E, 0x1E, 0x0A, 0x00});
    for (std::uint32_t n = 1; n <= Map.Outputs.Count; ++n) {
        static constexpr std::uint8_t own[] = {0x2C, 0x27, 0x26};
        const std::uint8_t groups = n <= 2 ? 0x01 : 0xFF;
        // Output 1 gets 2C 78 01 FF FF, output 3 gets 26 78 FF FF FF and output 4 gets 00 78 FF FF
        // FF. The cast keeps the conditional a std::uint8_t; a plain 0x00 would make it an int,
        // which the braces refuse to narrow.
        Bytes(image, Map.Outputs.Record(n), {n <= 3 ? own[n - 1] : std::uint8_t(0x00), 0x78, groups, 0xFF, 0xFF});
    }
}

std::vector<std::uint8_t> BuildFactoryImage()
{
    std::vector<std::uint8_t> bytes(ImageSize, 0);
    const TVfhImageWriter image(bytes);

    // Header; bytes 14 to 16 hold the factory SMS users code.
    Bytes(image, 0, {0x13, 0x0E, 0x00, 0x00, 0x06, 0x02, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00});
    // Six digits take three bytes, between the 14 bytes written above (0 to 13) and the fill from
    // 17.
    image.SetCode(HeaderField::SmsUsersCode, "213046");
    FillRange(image, 17, 20, 0xFF);
    // These are bytes 21 to 28; byte 27 is 0, so communicator mode starts off.
    Bytes(image, 21, {0x05, 0x5A, 0x3E, 0x07, 0x05, 0x00, 0x00, 0x0A});

    for (std::uint32_t n = 1; n <= Map.Zones.Count; ++n) {
        static constexpr std::uint8_t own[] = {0x81, 0xA3, 0x82, 0x87};
        Bytes(image, Map.Zones.Record(n), {n <= 4 ? own[n - 1] : std::uint8_t(0x00), 0x3F, 0x00});
    }
    PutFactoryGroupsAndOutputs(image);
    for (std::uint32_t n = 1; n <= Map.Users.Count; ++n) {
        const std::uint32_t at = Map.Users.Record(n);
        FillRange(image, at, at + 7, 0xFF);
        // The last 6 bytes depend on the user number; users 17 to 21 are those given fixed names
        // below.
        if (n <= 16)
            Bytes(image, at + 8, {0x00, 0x33, 0x07, 0x01, 0x00, 0x00});
        else if (n <= 18)
            Bytes(image, at + 8, {0x01, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF});
        else if (n == 19)
            Bytes(image, at + 8, {0x01, 0x00, 0xF8, 0x00, 0x00, 0x00});
        else
            Bytes(image, at + 8, {0x01, 0x00, 0xF8, 0xFF, 0xFF, 0xFF});
    }

    // Names in code page 1251, with the bytes the factory leaves after them.
    for (std::uint32_t n = 1; n <= Map.ZoneNames.Count; ++n) {
        image.SetText(Map.ZoneNames.Field(n, NameField), PaddedName("Зона " + std::to_string(n), 8));
        if (n > 4) Bytes(image, Map.ZoneNames.Record(n) + 8, {0x00, 0x20, 0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.GroupNames.Count; ++n)
        image.SetText(Map.GroupNames.Field(n, NameField), PaddedName("Раздел " + std::to_string(n), 10));
    for (std::uint32_t n = 1; n <= Map.OutputNames.Count; ++n) {
        image.SetText(Map.OutputNames.Field(n, NameField), PaddedName("Выход " + std::to_string(n), 9));
        if (n > 3) Bytes(image, Map.OutputNames.Record(n) + 11, {0xFF});
    }
    static constexpr const char* special[] = {"Админ.", "Админ.2", "Инженер", "Удалённый", "Система"};
    for (std::uint32_t n = 1; n <= Map.UserNames.Count; ++n) {
        if (n > 16) {
            // The table has five entries, for users 17 to 21; a larger count would index past its
            // end.
            image.SetText(Map.UserNames.Field(n, NameField), special[n - 17]);
            continue;
        }
        image.SetText(Map.UserNames.Field(n, NameField), PaddedName("Польз. " + std::to_string(n), 10));
        Bytes(image, Map.UserNames.Record(n) + 11, {0xBF});
    }

    // The module table: keypad 1 present, serial 01 0A 3C 12 FA, no group, its
    // three flags set, firmware 3.18.
    FillRange(image, Map.Modules.Offset, Map.Modules.End() - 1, 0xFF);
    Bytes(image, Map.KeypadSlots.Record(1), {0x01, 0x01, 0x0A, 0x3C, 0x12, 0xFA, 0xE0, 0x03, 0x12});
    FillRange(image, Map.WirelessRanges.Offset, Map.Keys.End() - 1, 0xFF);

    for (std::uint32_t block = 1; block <= Map.Communicators.Count; ++block) {
        const std::uint32_t at = Map.Communicators.Record(block);
        FillRange(image, at, at + 127, 0xFF);
        FillRange(image, at + 136, at + 171, 0xFF);
        Bytes(image, at + 174, {0x30, 0x00, 0x30, 0x00, 0x03});
        Bytes(image, at + 197, {0x3C});
        Bytes(image, at + 326, {0xDC, 0xD6});
        Bytes(image, at + 364, {0xDC, 0xD6});
        Bytes(image, at + 402, {0x5A, 0x0A});
    }
    Bytes(image, Map.Ethernet.Offset + 28, {0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A});
    FillRange(image, Map.Unused.Offset + 1, ImageSize - 9, 0xFF);
    // These are bytes 2720 to 2727; the fill before them stops at 2719.
    FillRange(image, ImageSize - 8, ImageSize - 1, 0x80);
    return bytes;
}

std::span<const std::uint8_t> FactoryImage() { return VfhMemoryMapResource(ResourceName); }

} // namespace Vek::VfhDelvanImage
