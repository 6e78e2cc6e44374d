/*
 * Translates zone and reaction types between the program's values and the panel's device codes,
 * and assembles the factory-default memory image. The four converters share the header's code
 * tables: encoding indexes a table, decoding searches it, and neither direction throws. The image
 * builder starts from zeros and lays down fixed bytes and numbered names at offsets taken from the
 * Delvan map, so later writes win wherever ranges overlap.
 */
#include "CaWendal/Memorymap.h"

#include <string>

namespace Vek::VfhWendalImage {

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept
{
    // The bounds check keeps values above 22 from reading past the table; they give 0, just like a
    // type the family lacks.
    return zoneType < ZoneTypeCodes.size() ? ZoneTypeCodes[zoneType] : std::uint8_t(0);
}

bool ZoneTypeFromCode(std::uint8_t code, std::uint8_t& zoneType) noexcept
{
    // Zero fills the table's gaps, so without this test code 0 would match type 3, the first gap.
    if (code == 0) return false;
    for (std::uint8_t type = 0; type < ZoneTypeCodes.size(); ++type)
        if (ZoneTypeCodes[type] == code) {
            zoneType = type;
            return true;
        }
    // The output argument keeps its old value here, so callers must test the result before using
    // it.
    return false;
}

std::uint8_t ReactionFromCode(std::uint8_t code) noexcept
{
    for (std::uint8_t type = 0; type < ReactionCodes.size(); ++type)
        if (ReactionCodes[type] == code) return type;
    // An unknown code does not survive a round trip: 5 reads as type 2, which is written back as
    // 16.
    return 2;
}

std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept
{
    return reactionType < ReactionCodes.size() ? ReactionCodes[reactionType] : std::uint8_t(0);
}

namespace {

constexpr auto Bytes = &VfhPanelImage::PutBytes;

// The factory's name: the word, a blank and the number, padded.
std::string FactoryName(const char* word, std::uint32_t n, std::size_t characters)
{
    return PaddedName(std::string(word) + " " + std::to_string(n), characters);
}

} // namespace

std::vector<std::uint8_t> BuildFactoryImage()
{
    // Bytes that no later step writes stay zero.
    std::vector<std::uint8_t> bytes(ImageSize, 0);
    const TVfhImageWriter image(bytes);

    Bytes(image, 0, {0x13, 0x0E, 0x00, 0x00, 0x06, 0x00, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00});
    image.SetCode(HeaderField::SmsUsersCode, "213046");
    Bytes(image, 0x11, {0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x5A, 0x3E, 0x07, 0x05, 0x00, 0x01, 0x0A});

    for (std::uint32_t n = 1; n <= Map.Zones.Count; ++n) {
        // Zone 1 gets 17, which decodes to type 0, and zone 2 gets 21, which decodes to type 20.
        // Zones 3 and 4 get 0, and the rest get 2, which names no type, so they decode as absent.
        const std::uint8_t code = n == 1 ? 0x11 : n == 2 ? 0x15 : n <= 4 ? 0x00 : 0x02;
        Bytes(image, Map.Zones.Record(n), {code, 0x3F, 0x00});
    }
    // Delvan code writes this part, so a change there alters this image too.
    VfhDelvanImage::PutFactoryGroupsAndOutputs(image);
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
        image.SetText(Map.ZoneNames.Field(n, NameField), FactoryName("Зона", n, 8));
        Bytes(image, Map.ZoneNames.Record(n) + 8, {0x00, 0x20, 0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.GroupNames.Count; ++n) {
        image.SetText(Map.GroupNames.Field(n, NameField), FactoryName("Раздел", n, 10));
        Bytes(image, Map.GroupNames.Record(n) + 10, {0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.OutputNames.Count; ++n) {
        image.SetText(Map.OutputNames.Field(n, NameField), FactoryName("Выход", n, 9));
        Bytes(image, Map.OutputNames.Record(n) + 9, {0x00, 0x00, 0xFF});
    }
    for (std::uint32_t n = 1; n <= Map.UserNames.Count; ++n)
        image.SetText(Map.UserNames.Field(n, NameField), FactoryName("Польз.", n, 10));

    // Covers the GSM and Ethernet slots at 0x48A and 0x49C. It must precede the module writes
    // below, or it would wipe any that fall inside it.
    FillRange(image, 0x43B, 0x6FC, 0xFF);
    for (std::uint32_t block = 1; block <= Map.Communicators.Count; ++block) {
        namespace C = CommunicatorBlock;
        const std::uint32_t at = Map.Communicators.Record(block);
        FillRange(image, at, at + 0x7F, 0xFF);
        // These record offsets count from the start of the block, hence the added base.
        for (std::uint32_t n = 1; n <= C::CallbackNumbers.Count; ++n)
            Bytes(image, at + C::CallbackNumbers.Record(n), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
        Bytes(image, at + 0x0AE, {0x30});
        Bytes(image, at + 0x0B0, {0x30});
        Bytes(image, at + 0x0B2, {0x03});
        Bytes(image, at + 0x0C5, {0x3C});
        Bytes(image, at + 0x146, {0xDC, 0xD6});
        Bytes(image, at + 0x16C, {0xDC, 0xD6});
        Bytes(image, at + 0x192, {0x5A, 0x0A});
    }
    Bytes(image, Map.Ethernet.Offset + 28, {0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A});
    FillRange(image, 0xA26, 0xAA7, 0xFF);
    return bytes;
}

// Looks the image up by resource name instead of building it, so the resource must be registered
// first.
std::span<const std::uint8_t> FactoryImage() { return VfhMemoryMapResource(ResourceName); }

} // namespace Vek::VfhWendalImage
