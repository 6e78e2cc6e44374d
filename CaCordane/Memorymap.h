#pragma once
// The memory image of a Cordane panel (device type 85): 6882 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout: regions, record fields with their codecs, the code tables between
// model values and device values, and the factory-default image. The
// generator and the parser (CaCordane/IO.h) reach the bytes only through it.
//
// Record fields are relative to their record (or block); place them with the
// table: `Zones.Field(n, ZoneRecord::Group)`. The regions, records, blocks and
// code tables the panel families share are those of PanelImage.h.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhCordaneImage {

using namespace VfhImageField;

inline constexpr std::uint32_t ImageSize = 6882;
inline constexpr std::string_view ResourceName = "VEK.HARDWARE.APPLICATION.MEMORYMAPS.CORDANE";

// ---- Region map -----------------------------------------------------------------

// The shape the panel families share, sized by the Cordane counts.
inline constexpr VfhPanelImage::TPanelImageCounts Counts{.Zones = 64,
                                                         .Groups = 4,
                                                         .Outputs = 46,
                                                         .Users = 65,
                                                         .FamilyArea = 52,  // group automation, holidays
                                                         .Keypads = 4,
                                                         .Relays = 2,
                                                         .Transistors = 4,
                                                         .WiredZones = 4,
                                                         .WirelessZones = 2,
                                                         .Gsm = 2,
                                                         .Ethernet = 1,
                                                         .RadioSlots = 128,
                                                         .KeyRecords = 60,
                                                         .Tail = 131};
inline constexpr VfhPanelImage::TPanelImageMap Map = VfhPanelImage::PanelImageMap(Counts);
static_assert(Map.Tiles(ImageSize), "the regions of the Cordane image must tile its 6882 bytes");

inline constexpr TVfhImageTable Header = Map.Header;
inline constexpr TVfhImageTable Zones = Map.Zones;
inline constexpr TVfhImageTable Groups = Map.Groups;
inline constexpr TVfhImageTable Outputs = Map.Outputs;
inline constexpr TVfhImageTable Users = Map.Users;
inline constexpr TVfhImageTable ZoneNames = Map.ZoneNames;
inline constexpr TVfhImageTable GroupNames = Map.GroupNames;
inline constexpr TVfhImageTable OutputNames = Map.OutputNames;
inline constexpr TVfhImageTable UserNames = Map.UserNames;
inline constexpr TVfhImageTable GroupsAutomatic{Map.FamilyArea.Offset, 5, 4};
inline constexpr TVfhImageTable Holidays{GroupsAutomatic.End(), 2, 16};
inline constexpr TVfhImageTable Modules = Map.Modules;
inline constexpr TVfhImageTable WirelessRanges = Map.WirelessRanges;
inline constexpr TVfhImageTable ZoneSensors = Map.ZoneSensors;
inline constexpr TVfhImageTable RadioSlots = Map.RadioSlots;
inline constexpr TVfhImageTable Keys = Map.Keys;
inline constexpr TVfhImageTable Communicators = Map.Communicators;
inline constexpr TVfhImageTable Ethernet = Map.Ethernet;
inline constexpr TVfhImageTable Unused = Map.Unused;
static_assert(VfhTablesTile({GroupsAutomatic, Holidays}, Map.FamilyArea.Offset, Map.FamilyArea.End()),
              "group automation and holidays must fill the family's area");
static_assert(Modules.Offset == 4132 && Communicators.Offset == 5815);

// Module slots, one table per module class, in the order of the module table.
inline constexpr TVfhImageTable KeypadSlots = Map.KeypadSlots;
inline constexpr TVfhImageTable RelaySlots = Map.RelaySlots;
inline constexpr TVfhImageTable TransistorSlots = Map.TransistorSlots;
inline constexpr TVfhImageTable WiredZoneSlots = Map.WiredZoneSlots;
inline constexpr TVfhImageTable WirelessZoneSlots = Map.WirelessZoneSlots;
inline constexpr TVfhImageTable GsmSlots = Map.GsmSlots;
inline constexpr TVfhImageTable EthernetSlots = Map.EthernetSlots;

// ---- Panel settings header ---------------------------------------------------------

// The fields every panel family has, and the telephone line and schedule.
namespace HeaderField {
using namespace VfhPanelImage::HeaderField;
inline constexpr TVfhImageField LineEnabled = Bit(10, 0);
inline constexpr TVfhImageField LineTestHours = Byte(12);
inline constexpr TVfhImageField LineTestMinutes = Byte(13);
inline constexpr TVfhImageField Sunday = Bit(23, 0);
// Monday to Saturday: bits 1 to 6.
constexpr TVfhImageField Weekday(std::uint32_t mondayBased) { return Bit(23, mondayBased); }
inline constexpr TVfhImageField EnableUserEditingOfTime = Bit(24, 0);
inline constexpr TVfhImageField EnableUserEditingOfSchedules = Bit(24, 1);
inline constexpr TVfhImageField EnableUserEditingOfTimeout = Bit(24, 2);
inline constexpr TVfhImageField ExitTimeoutBeforeAutoArm = Byte(25);  // minutes
inline constexpr TVfhImageField ArmDelay = Byte(26);                  // minutes
} // namespace HeaderField
static_assert(Header.Holds({HeaderField::Account, HeaderField::PowerCheckMode, HeaderField::SmsUsersCode,
                            HeaderField::ArmDelay}));

using VfhPanelImage::SmsNumberFlags;
namespace SmsFlag = VfhPanelImage::SmsFlag;

// ---- Records ---------------------------------------------------------------------

namespace ZoneRecord = VfhPanelImage::ZoneRecord;
namespace GroupRecord = VfhPanelImage::GroupRecord;

namespace GroupAutomaticRecord {
inline constexpr TVfhImageField ArmEnabled = Bit(0, 0);
inline constexpr TVfhImageField DisarmEnabled = Bit(0, 1);
inline constexpr TVfhImageField ArmMinutes = Byte(1);
inline constexpr TVfhImageField ArmHours = Byte(2);
inline constexpr TVfhImageField DisarmMinutes = Byte(3);
inline constexpr TVfhImageField DisarmHours = Byte(4);
} // namespace GroupAutomaticRecord
static_assert(GroupsAutomatic.Holds({GroupAutomaticRecord::ArmEnabled, GroupAutomaticRecord::DisarmHours}));

namespace OutputRecord {
using namespace VfhPanelImage::OutputRecord;
inline constexpr TVfhImageField ZonesSet = Map.OutputZonesSet;
inline constexpr std::uint32_t GroupBits = Map.GroupBits;
inline constexpr std::uint32_t ZoneBits = Map.ZoneBits;
} // namespace OutputRecord
static_assert(Outputs.Holds({OutputRecord::Code, OutputRecord::Duration, OutputRecord::GroupsSet,
                             OutputRecord::ZonesSet, OutputRecord::TroublesSet}));

namespace UserRecord {
using namespace VfhPanelImage::UserRecord;
inline constexpr TVfhImageField OutputsSet = Map.UserOutputsSet;
inline constexpr std::uint32_t GroupBits = Map.GroupBits;
inline constexpr std::uint32_t OutputBits = Map.OutputBits;
} // namespace UserRecord
static_assert(Users.Holds({UserRecord::Code, UserRecord::InUse, UserRecord::AllowRCOutputManagement,
                           UserRecord::GroupsSet, UserRecord::OutputsSet}));

using VfhPanelImage::NameField;

namespace HolidayRecord {
inline constexpr TVfhImageField Day = Byte(0);
inline constexpr TVfhImageField Month = Byte(1);
} // namespace HolidayRecord
static_assert(Holidays.Holds({HolidayRecord::Day, HolidayRecord::Month}));

namespace ModuleRecord = VfhPanelImage::ModuleRecord;
namespace WirelessRange = VfhPanelImage::WirelessRange;
using VfhPanelImage::ZoneSensorPosition;
namespace RadioSlot = VfhPanelImage::RadioSlot;
using VfhPanelImage::KeyAction;
using VfhPanelImage::KeyTarget;

// ---- Communicator and Ethernet blocks -------------------------------------------------

namespace CommunicatorBlock = VfhPanelImage::CommunicatorBlock;
namespace EthernetBlock = VfhPanelImage::EthernetBlock;

// ---- Code tables --------------------------------------------------------------------

using VfhPanelImage::CallTypeCodes;
using VfhPanelImage::CallTypeFromCode;
using VfhPanelImage::CallTypeToCode;
using VfhPanelImage::IsSensorTypeCode;
using VfhPanelImage::PowerCheckModeFromBits;
using VfhPanelImage::PowerCheckModeToBits;
using VfhPanelImage::ReactionCodes;
using VfhPanelImage::ReactionFromCode;
using VfhPanelImage::ReactionToCode;
using VfhPanelImage::RemoteControlTypeCode;
using VfhPanelImage::SensorTypeCodes;
using VfhPanelImage::TensOfMinutes;
using VfhPanelImage::TroubleBits;
using VfhPanelImage::ZoneTypeCodes;
using VfhPanelImage::ZoneTypeFromCode;
using VfhPanelImage::ZoneTypeToCode;

// Key actions stored as themselves; 8 and 9 are not stored.
bool KeyActionStored(std::uint8_t action) noexcept;
// Codes of no stored action give 0.
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept;

// ---- Factory image ----------------------------------------------------------------

// The factory-default image, built from the factory table.
std::vector<std::uint8_t> BuildFactoryImage();
// The factory image as the registered program resource (RegisterCordaneIO
// registers it).
std::span<const std::uint8_t> FactoryImage();

} // namespace Vek::VfhCordaneImage
