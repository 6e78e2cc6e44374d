/*
 * Converts Ambrel settings to and from the codes kept in the panel's EEPROM image, and builds the
 * image of a factory-default panel. The converters work in pairs, one for writing and one for
 * reading. The builder starts from zeroes and lays the header, records, names and fills over them
 * at offsets taken mainly from Map. FactoryImage does not run the builder: it hands out the
 * registered resource.
 */
#include "CaAmbrel/Memorymap.h"

#include <string>

namespace Vek::VfhAmbrelImage {

// Only 0 is recoded, to 4, which reads back as 0. Nothing checks the upper end: a 5 would be
// stored as 5 and read back as 0.
std::uint8_t BridgeProtocolToCode(std::uint8_t protocol) noexcept { return protocol == 0 ? 4 : protocol; }

std::uint8_t BridgeProtocolFromCode(std::uint8_t code) noexcept { return code >= 1 && code <= 3 ? code : 0; }

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept { return ZoneTypeToCodeIn(ZoneTypeCodes, zoneType); }

// Each nonzero code stands once in ZoneTypeCodes, so a code names a single type; a new entry must
// keep that.
std::uint8_t ZoneTypeFromCode(std::uint8_t code) noexcept { return ZoneTypeFromCodeIn(ZoneTypeCodes, code); }

std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept
{
    // Type 4 gives 13. A type past the table gives 0, which no reaction uses, so it reads back as
    // type 0.
    return reactionType < ReactionCodes.size() ? ReactionCodes[reactionType] : 0;
}

std::uint8_t ReactionFromCode(std::uint8_t code) noexcept
{
    for (std::uint8_t type = 0; type < ReactionCodes.size(); ++type)
        if (ReactionCodes[type] == code) return type;
    return 0;
}

bool KeyActionStored(std::uint8_t action) noexcept { return action == 0 || (action >= 3 && action <= 6); }

// Codes 1 and 2 fall to 0, while every action that KeyActionStored accepts comes back unchanged.
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept { return code >= 3 && code <= 6 ? code : 0; }

std::vector<std::uint8_t> BuildFactoryImage()
{
    constexpr auto Bytes = &PutBytes;
    std::vector<std::uint8_t> bytes(ImageSize, 0);
    // The writer works on this buffer in place, so the vector has its full size first and is not
    // resized afterwards.
    const TVfhImageWriter image(bytes);

    // Header; bytes 14 to 16 hold the factory SMS users code.
    Bytes(image, 0, {0x13, 0x0E, 0x00, 0x00, 0x06, 0x02, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00});
    image.SetCode(HeaderField::SmsUsersCode, "213046");
    // The end of a fill is inclusive: this one covers bytes 17 to 20, and the next run starts at
    // 21.
    FillRange(image, 17, 20, 0xFF);
    // The last two values land on bytes 27 and 28: pairing protocol 1 and a bridge handshake of 10
    // seconds.
    Bytes(image, 21, {0x05, 0x5A, 0x3E, 0x07, 0x05, 0x00, 0x01, 0x0A});

    for (std::uint32_t n = 1; n <= Map.Zones.Count; ++n) {
        const std::uint32_t at = Map.Zones.Record(n);
        if (n == 1)
            Bytes(image, at, {0x81, 0x3F, 0x00});
        else if (n == 2)
            Bytes(image, at, {0xA3, 0x3F, 0x00});
        else
            Bytes(image, at, {0x1E, 0x1E, 0x0A});
    }
    for (std::uint32_t n = 1; n <= Map.Groups.Count; ++n)
        Bytes(image, Map.Groups.Record(n), {0x00, 0x00, 0x1E, 0x1E, 0x0A, 0x00});
    for (std::uint32_t n = 1; n <= Map.Outputs.Count; ++n) {
        const std::uint32_t at = Map.Outputs.Record(n);
        // Bytes 2 to 4 are the troubles set. Outputs from 3 on have all 24 bits set; the first two
        // keep one bit of byte 2. The casts keep the chosen value a byte, since an int picked at
        // run time would narrow in a braced list.
        if (n <= 2)
            Bytes(image, at, {n == 1 ? std::uint8_t(0x2C) : std::uint8_t(0x27), 0x78, 0x01, 0xFF, 0xFF});
        else
            Bytes(image, at, {0x00, 0x78, 0xFF, 0xFF, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.Users.Count; ++n) {
        const std::uint32_t at = Map.Users.Record(n);
        FillRange(image, at, at + 7, 0xFF);
        if (n <= 16)
            Bytes(image, at + 8, {0x00, 0x33, 0x07, 0x01, 0x00, 0x00});
        else if (n == 19)
            Bytes(image, at + 8, {0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
        else
            Bytes(image, at + 8, {0x02, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF});
    }

    // Names in code page 1251, with the bytes the factory leaves after them.
    for (std::uint32_t n = 1; n <= Map.ZoneNames.Count; ++n) {
        // Pad width and trailing bytes add up to 12 in all four name loops, here 8 + 4. A changed
        // width must move the trailing bytes too.
        image.SetText(Map.ZoneNames.Field(n, NameField), PaddedName("Зона " + std::to_string(n), 8));
        Bytes(image, Map.ZoneNames.Record(n) + 8, {0x00, 0x20, 0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.GroupNames.Count; ++n) {
        image.SetText(Map.GroupNames.Field(n, NameField), PaddedName("Раздел " + std::to_string(n), 10));
        Bytes(image, Map.GroupNames.Record(n) + 10, {0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.OutputNames.Count; ++n) {
        image.SetText(Map.OutputNames.Field(n, NameField), PaddedName("Выход " + std::to_string(n), 9));
        Bytes(image, Map.OutputNames.Record(n) + 9, {0x00, 0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.UserNames.Count; ++n) {
        image.SetText(Map.UserNames.Field(n, NameField), PaddedName("Польз. " + std::to_string(n), 10));
        Bytes(image, Map.UserNames.Record(n) + 10, {0x00, 0xBF});
    }

    // Module records, expander ranges, sensor places, radio slots and keys.
    FillRange(image, 1036, Map.Keys.End() - 1, 0xFF);

    for (std::uint32_t block = 1; block <= Map.Communicators.Count; ++block) {
        const std::uint32_t at = Map.Communicators.Record(block);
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
    Bytes(image, Map.Ethernet.Offset + 28, {0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A});
    // The first byte of the unused region keeps its initial zero.
    FillRange(image, Map.Unused.Offset + 1, ImageSize - 1, 0xFF);
    return bytes;
}

std::span<const std::uint8_t> FactoryImage() { return VfhMemoryMapResource(ResourceName); }

} // namespace Vek::VfhAmbrelImage
