#pragma once
// The memory image of a Delvan panel (device type 84): 2728 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout, over the shape the panel families share (PanelImage.h): the counts
// that size its regions, what only this family has, and the factory-default
// image. The generator and the parser (CaDelvan/IO.h) reach the bytes only
// through it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhDelvanImage {

using namespace VfhPanelImage;

inline constexpr std::uint32_t ImageSize = 2728;
inline constexpr std::string_view ResourceName = "VEK.HARDWARE.APPLICATION.MEMORYMAPS.DELVAN";

inline constexpr TPanelImageCounts Counts{.Zones = 12,
                                          .Groups = 2,
                                          .Outputs = 15,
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
static_assert(Map.Tiles(ImageSize), "the regions of the Delvan image must tile its 2728 bytes");
static_assert(Map.Modules.Offset == 1099 && Map.Communicators.Offset == 1661 && Map.Ethernet.Offset == 2497);

// The header byte only this family has: 4 in communicator mode, else 0.
namespace DelvanHeader {
inline constexpr TVfhImageField CommunicatorMode = Byte(27);
inline constexpr std::uint8_t CommunicatorModeOn = 4;
} // namespace DelvanHeader

// Key actions 0 to 7 are stored as themselves; codes of others read as 0.
bool KeyActionStored(std::uint8_t action) noexcept;
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept;

// The factory's group and output records (the Wendal factory image has the
// same).
void PutFactoryGroupsAndOutputs(const TVfhImageWriter& image);

// The factory-default image, built from the factory table.
std::vector<std::uint8_t> BuildFactoryImage();
// The factory image as the registered program resource (RegisterDelvanIO
// registers it).
std::span<const std::uint8_t> FactoryImage();

} // namespace Vek::VfhDelvanImage
