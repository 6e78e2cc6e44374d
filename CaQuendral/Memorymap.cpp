/*
 * Builds the blank memory image and translates values between the model's numbering and the
 * device's bytes; an input outside a conversion table gets a fixed fallback instead of an
 * out-of-range read.
 */
#include "CaQuendral/Memorymap.h"

#include <algorithm>
#include <cstdint>

#include "Native/Conventional/Application/Panels.h"

namespace Vek::VfhQuendralImage {

std::vector<std::uint8_t> BuildBlankImage()
{
    std::vector<std::uint8_t> image(ImageSize, 0);
    // Each region is filled whole: CallbackNumbers, six records of 6 bytes, becomes 0xFF from 997
    // to 1032.
    for (const TVfhImageTable& numbers : {CallbackNumbers, GsmNumbers, UserPhones})
        std::fill_n(image.begin() + numbers.Offset, numbers.Size(), std::uint8_t(0xFF));
    return image;
}

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept
{
    return zoneType < ZoneTypeCodes.size() ? ZoneTypeCodes[zoneType] : 0;
}

std::int32_t ZoneTypeFromCode(std::uint8_t code) noexcept
{
    // An out-of-table code such as 40 still yields a zone; only code 0 gives -1.
    return code < ZoneTypesByCode.size() ? ZoneTypesByCode[code] : VfhZoneTypeNoDelay;
}

std::uint8_t ProtocolToBits(std::uint8_t protocol) noexcept
{
    return protocol < ProtocolBits.size() ? ProtocolBits[protocol] : 0;
}

std::uint8_t ProtocolFromBits(std::uint8_t bits) noexcept
{
    // The order of the list sets the precedence: 0x90 holds bits 7 and 4 and returns 2.
    for (std::uint8_t protocol : {1, 2, 3})
        if (bits & ProtocolBits[protocol]) return protocol;
    return 0;
}

std::uint8_t PowerCheckModeFromBits(std::uint8_t bits) noexcept { return bits != 0 ? 1 : 0; }

std::optional<std::array<std::uint8_t, 4>> ServerAddressBytes(std::string_view text) noexcept
{
    auto bytes = ParseIPv4(text);
    if (!bytes) return std::nullopt;
    const bool none = std::all_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b == 0; });
    const bool broadcast = std::all_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b == 0xFF; });
    if (none || broadcast) return std::nullopt;
    return bytes;
}

} // namespace Vek::VfhQuendralImage
