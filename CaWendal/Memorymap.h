#pragma once
// The memory image of a Wendal communicator panel (device type 262): the
// Delvan panel's 2728-byte layout, of which this family uses four zones,
// three outputs, the codes of 21 users, eight GSM numbers, two GSM/GPRS
// modules and one Ethernet module; its own code tables and factory image.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "CaDelvan/Memorymap.h"

namespace Vek::VfhWendalImage {

using namespace VfhPanelImage;

inline constexpr std::uint32_t ImageSize = VfhDelvanImage::ImageSize;
inline constexpr std::string_view ResourceName = "VEK.HARDWARE.APPLICATION.MEMORYMAPS.WENDAL";
inline constexpr const TPanelImageMap& Map = VfhDelvanImage::Map;
inline constexpr std::uint32_t Zones = 4;
inline constexpr std::uint32_t Outputs = 3;
static_assert(Map.GsmSlots.Offset == 0x48A && Map.EthernetSlots.Offset == 0x49C);

// Zone type value (0 to 22) to device code; types the family lacks give 0.
inline constexpr std::array<std::uint8_t, 23> ZoneTypeCodes{17, 9, 10, 0, 7, 0, 0, 15, 11, 14, 0, 0,
                                                              0,  19, 20, 0, 0, 0, 0, 0,  21, 0, 0};
std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept;

// The zone type of a device code; false for a code that names none (the zone
// is not there).
bool ZoneTypeFromCode(std::uint8_t code, std::uint8_t& zoneType) noexcept;

// Reaction type 0 to 2 to device code.
inline constexpr std::array<std::uint8_t, 3> ReactionCodes{4, 6, 16};
std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept;
// Codes other than 4 and 6 read as indication.
std::uint8_t ReactionFromCode(std::uint8_t code) noexcept;

// Trouble type 0 to 8 to its bit of the troubles word.
inline constexpr std::array<std::uint8_t, 9> TroubleBits{4, 1, 2, 0, 5, 7, 9, 11, 15};

// The factory-default image, built from the factory table.
std::vector<std::uint8_t> BuildFactoryImage();
// The factory image as the registered program resource (RegisterWendalIO
// registers it).
std::span<const std::uint8_t> FactoryImage();

} // namespace Vek::VfhWendalImage
