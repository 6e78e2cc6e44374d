/*
 * Translates zone, reaction and call types to and from device codes by table lookup, and supplies
 * the 576-byte factory image. Encoding indexes a table by model value, while decoding searches the
 * same table for the code, so the two directions share one source. The image is built in ascending
 * address order over a zeroed buffer, whereas FactoryImage reads the registered resource and
 * builds nothing.
 */
#include "CaFarrin/Memorymap.h"

#include <initializer_list>

#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhFarrinImage {

namespace {

// The first value whose code the table gives; none when no value has it.
template <std::size_t N>
std::optional<std::uint8_t> ValueOf(const std::array<std::uint8_t, N>& codes, std::uint8_t code) noexcept
{
    for (std::uint8_t value = 0; value < N; ++value)
        if (codes[value] == code) return value;
    return std::nullopt;
}

template <std::size_t N>
std::uint8_t CodeOf(const std::array<std::uint8_t, N>& codes, std::uint8_t value) noexcept
{
    // A value past the table encodes as 0. Zone code 0 decodes to type 16, but reaction code 0
    // decodes to none because that table has no 0.
    return value < N ? codes[value] : 0;
}

constexpr auto Bytes = &VfhPanelImage::PutBytes;
using VfhPanelImage::FillRange;

} // namespace

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept { return CodeOf(ZoneTypeCodes, zoneType); }

std::optional<std::uint8_t> ZoneTypeFromCode(std::uint8_t code) noexcept
{
    // Types 3, 16, 17, 18 and 22 share code 0; the plain search would return 3.
    if (code == 0) return ZoneTypeOfCode0;
    return ValueOf(ZoneTypeCodes, code);
}

std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept { return CodeOf(ReactionCodes, reactionType); }

std::optional<std::uint8_t> ReactionFromCode(std::uint8_t code) noexcept { return ValueOf(ReactionCodes, code); }

std::uint8_t CallTypeToCode(std::uint8_t callType) noexcept { return VfhPanelImage::CallTypeToCode(callType); }

std::optional<std::uint8_t> CallTypeFromCode(std::uint8_t code) noexcept
{
    return ValueOf(VfhPanelImage::CallTypeCodes, code);
}

std::vector<std::uint8_t> BuildFactoryImage()
{
    // Bytes not written below stay 0, among them the GPRS access point, login, password and server
    // names.
    std::vector<std::uint8_t> bytes(ImageSize, 0);
    const TVfhImageWriter image(bytes);

    Bytes(image, 0x000, {0x1C, 0x2C, 0x00, 0x00, 0x06, 0x1E, 0x03, 0x00, 0x12, 0x1E, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF});
    static constexpr std::uint8_t zoneCodes[] = {0x21, 0x22, 0x2D, 0x27, 0x27, 0x27};
    static constexpr std::uint8_t zoneFlags[] = {0x08, 0x08, 0x00, 0x00, 0x00, 0x00};
    // The low five bits hold the code: 0x2D gives 0x0D, which is zone type 6.
    for (std::uint32_t n = 1; n <= Zones.Count; ++n)
        Bytes(image, Zones.Record(n), {zoneCodes[n - 1], zoneFlags[n - 1], 0x20});
    FillRange(image, 0x022, 0x027, 0xFF);
    Bytes(image, 0x028, {0x00, 0x00, 0x1E, 0x1E, 0x0F, 0xA0, 0x00, 0x00, 0x1E, 0x1E, 0x0F, 0x00,
                         0x00, 0x00, 0x1E, 0x1E, 0x0F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // First output: 0x0F is reaction type 3, 0x1E is 30 seconds, and 0xFF lists all.
    Bytes(image, 0x040, {0x0F, 0x1E, 0xFF, 0x01, 0x04, 0x1E, 0xFF, 0x01, 0x17, 0x1E, 0x00, 0x01});
    FillRange(image, 0x04C, 0x04F, 0xFF);
    for (std::uint32_t n = 1; n <= Users.Count; ++n) {
        const std::uint32_t at = Users.Record(n);
        FillRange(image, at, at + 8, 0xFF);
        // 0x33 grants arming, disarming and cancelling burglary and fire alarms; 0x7F grants all
        // but the duress code.
        const std::uint8_t rights = n <= 8 ? 0x33 : n == 9 ? 0x7F : 0x00;
        const std::uint8_t control = n <= 8 ? 0x0F : n == 9 ? 0xFF : 0x00;
        Bytes(image, at + 9, {rights, control});
    }
    for (std::uint32_t n = 1; n <= CallbackNumbers.Count; ++n) {
        const std::uint32_t at = CallbackNumbers.Record(n);
        // The sixth byte stays 0, leaving call type and marker clear.
        FillRange(image, at, at + 4, 0xFF);
    }
    for (const TVfhImageTable& numbers : {GsmNumbers, SmsNumbers})
        for (std::uint32_t n = 1; n <= numbers.Count; ++n) {
            const std::uint32_t at = numbers.Record(n);
            FillRange(image, at, at + 7, 0xFF);
            Bytes(image, at + 8, {0xF0});
        }
    Bytes(image, 0x190, {0x0D, 0x05, 0x00});
    image.SetCode(GsmField::SmsAccessCode, "213046");
    FillRange(image, 0x196, 0x199, 0xFF);
    // Ports are little-endian: DC D6 is 0xD6DC, or 55004.
    Bytes(image, 0x1E0, {0xDC, 0xD6, 0xDC, 0xD6, 0x00, 0x00, 0x00, 0x00, 0x5A, 0x0A, 0x0A});
    FillRange(image, 0x1F0, 0x1FF, 0xFF);
    return bytes;
}

std::span<const std::uint8_t> FactoryImage() { return VfhMemoryMapResource(ResourceName); }

} // namespace Vek::VfhFarrinImage
