/*
 * Composes the default Cordane image byte by byte and filters key action codes. The builder starts
 * from a zeroed buffer, so a byte that no step writes stays 0x00. Some regions are first filled
 * with 0xFF and then patched, which makes the order of those steps matter. FactoryImage takes
 * another route: it looks up a registered resource and returns a view of it, while
 * BuildFactoryImage makes a new vector on each call.
 */
#include "CaCordane/Memorymap.h"

#include <algorithm>
#include <array>
#include <string>

namespace Vek::VfhCordaneImage {

bool KeyActionStored(std::uint8_t action) noexcept
{
    return action <= 7 || action == 10 || action == 11;
}

// Filters rather than translates: 7 and 10 come back unchanged, while 8, 9 and 12 upward become 0,
// itself a stored action.
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept
{
    return KeyActionStored(code) ? code : 0;
}

// ---- Factory image ----------------------------------------------------------------

namespace {

// The number left-aligned in three blank-padded characters.
std::string Padded3(std::uint32_t n)
{
    // The fixed width keeps the bytes written after a name at the same place: 7 becomes the digit
    // and two blanks, 46 the digits and one.
    std::string text = std::to_string(n);
    text.resize(3, ' ');
    return text;
}

constexpr auto Bytes = &VfhPanelImage::PutBytes;
using VfhPanelImage::FillRange;

} // namespace

std::vector<std::uint8_t> BuildFactoryImage()
{
    std::vector<std::uint8_t> bytes(ImageSize, 0);
    const TVfhImageWriter image(bytes);

    // Header; bytes 14 to 16 hold the factory SMS users code.
    Bytes(image, 0, {0x13, 0x0E, 0x00, 0x00, 0x06, 0x02, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00});
    image.SetCode(HeaderField::SmsUsersCode, "213046");
    // Both ends of the range are filled: 17 to 20 is four bytes, and the next row starts at 21.
    // Hence the End() - 1 in the table fills below.
    FillRange(image, 17, 20, 0xFF);
    Bytes(image, 21, {0x05, 0x5A, 0x3E, 0x07, 0x05, 0x00, 0x01, 0x0A});

    for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
        static constexpr std::uint8_t own[] = {0x81, 0xA3, 0x82, 0x87};
        // The cast keeps the conditional a std::uint8_t; with a plain 0x02 it would be an int, and
        // narrowing that inside the braces doesn't compile.
        Bytes(image, Zones.Record(n), {n <= 4 ? own[n - 1] : std::uint8_t(0x02), 0x3F, 0x00});
    }
    for (std::uint32_t n = 1; n <= Groups.Count; ++n) Bytes(image, Groups.Record(n), {0x00, 0x00, 0x1E, 0x1E, 0x0A, 0x00});
    for (std::uint32_t n = 1; n <= Outputs.Count; ++n) {
        const std::uint32_t at = Outputs.Record(n);
        switch (n) {
        case 1: Bytes(image, at, {0x2C, 0x78, 0x01, 0xFF, 0xFF}); break;
        case 2: Bytes(image, at, {0x27, 0x78, 0x01, 0xFF, 0xFF}); break;
        case 3: Bytes(image, at, {0x26, 0x78, 0xFF, 0xFF, 0xFF}); break;
        case 4:
        case 5:
        case 6: Bytes(image, at, {0x2C, 0x00, 0x01, 0xFF, 0xFF}); break;
        default: Bytes(image, at, {0x00, 0x78, 0xFF, 0xFF, 0xFF}); break;
        }
    }
    for (std::uint32_t n = 1; n <= Users.Count; ++n) {
        const std::uint32_t at = Users.Record(n);
        FillRange(image, at, at + 7, 0xFF);
        if (n <= 60) {
            Bytes(image, at + 8, {0x00, 0x33, 0x07, 0x01});
        } else {
            // Users 61 to 65 get two bytes here and 0xFF behind them, where users 1 to 60 keep
            // zeros from offset 12. The list type is spelled out because a bare braced list can't
            // be an operand of ?:.
            Bytes(image, at + 8, n == 63 ? std::initializer_list<std::uint8_t>{0x03, 0x00}
                                         : std::initializer_list<std::uint8_t>{0x02, 0x7F});
            FillRange(image, at + 10, at + 17, 0xFF);
        }
    }

    // Names in code page 1251, with the bytes the factory leaves after them.
    for (std::uint32_t n = 1; n <= ZoneNames.Count; ++n) {
        image.SetText(ZoneNames.Field(n, NameField), "Зона " + Padded3(n));
        Bytes(image, ZoneNames.Record(n) + 8, {0x00, 0x20, 0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= GroupNames.Count; ++n) {
        image.SetText(GroupNames.Field(n, NameField), "Раздел " + std::to_string(n) + "  ");
        Bytes(image, GroupNames.Record(n) + 10, {0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= OutputNames.Count; ++n) {
        image.SetText(OutputNames.Field(n, NameField), "Выход " + Padded3(n));
        Bytes(image, OutputNames.Record(n) + 9, {0x00, 0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= UserNames.Count; ++n)
        image.SetText(UserNames.Field(n, NameField), "Польз. " + Padded3(n));

    for (std::uint32_t n = 9; n <= Holidays.Count; ++n) image.Fill(Holidays.Whole(n), 0xFF);

    FillRange(image, Modules.Offset, Modules.End() - 1, 0xFF);
    // Must follow the fill, which would otherwise overwrite the first keypad's record with 0xFF.
    Bytes(image, KeypadSlots.Record(1), {0x01, 0x01, 0x0A, 0x37, 0x00, 0x01, 0xFF, 0x03, 0x11});

    FillRange(image, WirelessRanges.Offset, Keys.End() - 1, 0xFF);

    for (std::uint32_t block = 1; block <= Communicators.Count; ++block) {
        const std::uint32_t at = Communicators.Record(block);
        FillRange(image, at, at + 127, 0xFF);
        for (std::uint32_t n = 1; n <= CommunicatorBlock::CallbackNumbers.Count; ++n)
            FillRange(image, at + CommunicatorBlock::CallbackNumbers.Record(n),
                      at + CommunicatorBlock::CallbackNumbers.Record(n) + 4, 0xFF);
        Bytes(image, at + 174, {0x30, 0x00, 0x30, 0x00, 0x03});
        Bytes(image, at + 197, {0x3C});
        Bytes(image, at + 326, {0xDC, 0xD6});
        Bytes(image, at + 364, {0xDC, 0xD6});
        Bytes(image, at + 402, {0x5A, 0x0A});
    }
    Bytes(image, Ethernet.Offset + 28, {0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A});
    // The first unused byte keeps its 0x00; the 0xFF run starts one byte later.
    FillRange(image, Unused.Offset + 1, ImageSize - 1, 0xFF);
    return bytes;
}

std::span<const std::uint8_t> FactoryImage()
{
    return VfhMemoryMapResource(ResourceName);
}

} // namespace Vek::VfhCordaneImage
