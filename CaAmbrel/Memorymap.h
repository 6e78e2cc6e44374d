#pragma once
// The memory image of an Ambrel panel (device type 97): 2673 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout, over the shape the panel families share (PanelImage.h): the counts
// that size its regions, the code tables and header bytes only this family
// has, and the factory-default image. The generator and the parser
// (CaAmbrel/IO.h) reach the bytes only through it.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhAmbrelImage {

using namespace VfhPanelImage;

inline constexpr std::uint32_t ImageSize = 2673;
inline constexpr std::string_view ResourceName = "VEK.HARDWARE.APPLICATION.MEMORYMAPS.AMBREL";

inline constexpr TPanelImageCounts Counts{.Zones = 10,
                                          .Groups = 2,
                                          .Outputs = 14,
                                          .Users = 21,
                                          .FamilyArea = 42,  // not read
                                          .Keypads = 2,
                                          .Relays = 1,
                                          .Transistors = 1,
                                          .WiredZones = 1,
                                          .WirelessZones = 2,
                                          .Gsm = 2,
                                          .Ethernet = 1,
                                          .RadioSlots = 48,
                                          .KeyRecords = 16,
                                          .Tail = 131};
inline constexpr TPanelImageMap Map = PanelImageMap(Counts);
static_assert(Map.Tiles(ImageSize), "the regions of the Ambrel image must tile its 2673 bytes");
static_assert(Map.Outputs.Offset == 82 && Map.Users.Offset == 152 && Map.Modules.Offset == 1052 &&
              Map.Communicators.Offset == 1606 && Map.Ethernet.Offset == 2442);

// The header bytes only this family has.
namespace AmbrelHeader {
inline constexpr TVfhImageField SystemAccountOnly = Bit(5, 3);
inline constexpr TVfhImageField BridgeProtocol = Byte(27);
inline constexpr TVfhImageField BridgeHandshake = Byte(28);  // seconds
} // namespace AmbrelHeader
static_assert(AmbrelHeader::BridgeHandshake.FitsIn(HeaderSize));

// The pairing protocol 0 to 3 ("Режим ППК" is stored as 4) and back: codes 1
// to 3 are themselves, any other reads as 0.
std::uint8_t BridgeProtocolToCode(std::uint8_t protocol) noexcept;
std::uint8_t BridgeProtocolFromCode(std::uint8_t code) noexcept;

// Zone types as the Ambrel panel codes them: "Тест КТС" (21) has no code.
inline constexpr std::array<std::uint8_t, 23> ZoneTypeCodes{17, 9, 10, 18, 7, 12, 13, 15, 11, 14, 1, 6,
                                                              2,  19, 20, 3, 0, 4, 5,  8,  21, 0,  0};
// Reaction types 0 to 5 to their codes.
inline constexpr std::array<std::uint8_t, 6> ReactionCodes{4, 6, 7, 8, 13, 16};
// Trouble types 0 to 12 to their bits of the 24-bit troubles set (bytes 2 to
// 4 of an output record).
inline constexpr std::array<std::uint8_t, 13> TroubleBits{4, 7, 8, 5, 1, 15, 2, 0, 11, 12, 9, 13, 16};
inline constexpr TVfhImageField TroublesSet = Set(2, 3);
static_assert(TroublesSet.FitsIn(Map.Outputs.RecordSize));

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept;
// Codes 16 and 22 to 31 give "Без задержки" (12).
std::uint8_t ZoneTypeFromCode(std::uint8_t code) noexcept;
std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept;
// A code no reaction has gives "Нарушение шлейфов" (0).
std::uint8_t ReactionFromCode(std::uint8_t code) noexcept;

inline constexpr TPanelImageCodes Codes{&ZoneTypeToCode, &ZoneTypeFromCode, &ReactionToCode,
                                        &ReactionFromCode, TroubleBits, TroublesSet, 24};

// Key actions the panel stores: 0 and 3 to 6; codes of others read as 0.
bool KeyActionStored(std::uint8_t action) noexcept;
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept;

// The factory-default image, built from the factory table.
std::vector<std::uint8_t> BuildFactoryImage();
// The factory image as the registered program resource (RegisterAmbrelIO
// registers it).
std::span<const std::uint8_t> FactoryImage();

} // namespace Vek::VfhAmbrelImage
