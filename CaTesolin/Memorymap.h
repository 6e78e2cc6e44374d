#pragma once
// The memory image of a Tesolin panel (device type 147): 12334 bytes of
// EEPROM holding the panel's whole configuration. This is the one declaration
// of its layout: the regions (checked at compile time to tile the image),
// the record fields, the selection masks' "all" patterns and the tail's
// own fields after the fields the radio panels share. The generator and the
// parser (CaTesolin/IO.h) reach the bytes only through it.
#include <cstdint>

#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhTesolinImage {

using namespace VfhImageField;
namespace Header = VfhWirelessImage::Header;

inline constexpr std::uint32_t ImageSize = 12334;

inline constexpr TVfhImageTable HeaderArea{0x0000, 47, 1};
inline constexpr TVfhImageTable Zones{0x002F, 3, 99};
inline constexpr TVfhImageTable Groups{0x0158, 9, 32};
inline constexpr TVfhImageTable Outputs{0x0278, 19, 35};
inline constexpr TVfhImageTable Users{0x0511, 20, 104};
inline constexpr TVfhImageTable ZoneNames{0x0D31, 20, 99};
inline constexpr TVfhImageTable GroupNames{0x14ED, 20, 32};
inline constexpr TVfhImageTable OutputNames{0x176D, 20, 35};
inline constexpr TVfhImageTable UserNames{0x1A29, 20, 104};
inline constexpr TVfhImageTable Expansions{0x2249, 7, 255};
inline constexpr TVfhImageTable Keypads{0x2942, 6, 16};
inline constexpr TVfhImageTable Fobs{0x29A2, 8, 99};
inline constexpr TVfhImageTable SensorZones{0x2CBA, 1, 99};
inline constexpr TVfhImageTable RelayTable{0x2D1D, 2, 35};
// The communicator tail, from the GSM numbers to the end.
inline constexpr std::uint32_t TailBase = 0x2D63;
inline constexpr TVfhImageTable TailArea{TailBase, ImageSize - TailBase, 1};
static_assert(VfhTablesTile({HeaderArea, Zones, Groups, Outputs, Users, ZoneNames, GroupNames, OutputNames, UserNames,
                             Expansions, Keypads, Fobs, SensorZones, RelayTable, TailArea},
                            0, ImageSize),
              "the regions of the Tesolin image must tile its 12334 bytes");

inline constexpr TVfhImageField NameField = Name(0, 20);

// The zone record is the wired panels'; the group record theirs with a
// 32-group masters mask.
namespace ZoneRecord = VfhPanelImage::ZoneRecord;
static_assert(Zones.Holds({ZoneRecord::Type, ZoneRecord::AllowSystemAlarmCancel, ZoneRecord::Group}));

namespace GroupRecord {
using VfhPanelImage::GroupRecord::Account;
using VfhPanelImage::GroupRecord::EnterTimeout;
using VfhPanelImage::GroupRecord::ExitTimeout;
using VfhPanelImage::GroupRecord::FireDelayedZoneTimeout;
inline constexpr TVfhImageField MastersSet = Set(5, 4);
} // namespace GroupRecord
static_assert(Groups.Holds({GroupRecord::Account, GroupRecord::MastersSet}));

namespace OutputRecord {
using namespace VfhWirelessImage::OutputRecord;
inline constexpr TVfhImageField GroupsSet = Set(2, 4);
inline constexpr TVfhImageField ZonesSet = Set(6, 13);
inline constexpr std::uint8_t Absent = 0x1F;  // reaction code 31, "Отключен"
} // namespace OutputRecord
static_assert(Outputs.Holds({OutputRecord::GroupsSet, OutputRecord::ZonesSet}));

namespace UserRecord {
using namespace VfhWirelessImage::UserRecord;
inline constexpr TVfhImageField GroupsSet = Set(11, 4);
inline constexpr TVfhImageField OutputsSet = Set(15, 5);
inline constexpr std::uint8_t Template[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x33,
                                              0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
} // namespace UserRecord
static_assert(Users.Holds({UserRecord::CardCode, UserRecord::Code, UserRecord::OutputsSet}));

namespace ExpansionEntry = VfhWirelessImage::ExpansionEntry;
static_assert(Expansions.Holds({ExpansionEntry::Serial, ExpansionEntry::FirmwareVersion}));

namespace KeypadRecord {
using namespace VfhWirelessImage::KeypadRecord;
inline constexpr TVfhImageField GroupsSet = Set(1, 4);
inline constexpr TVfhImageField IndicationTimeout = Byte(5);  // seconds
} // namespace KeypadRecord
static_assert(Keypads.Holds({KeypadRecord::GroupsSet, KeypadRecord::IndicationTimeout}));

// Two bytes a button: the action, then the source's Id - 1.
namespace FobRecord {
using namespace VfhWirelessImage::FobRecord;
inline constexpr std::uint8_t NoSource = 0xFF;  // of "Отмена тревоги" without a group
} // namespace FobRecord
static_assert(Fobs.Holds({FobRecord::Action(4), FobRecord::Source(4)}));

inline constexpr TVfhImageField SensorZone = Byte(0);  // the zone's Id - 1, FF none

// A pair a relay: whose (the expansion entry, FE the panel, FF none) and which.
namespace RelayPair {
inline constexpr TVfhImageField Owner = Byte(0);
inline constexpr TVfhImageField Relay = Byte(1);
inline constexpr std::uint8_t Panel = 0xFE;
inline constexpr std::uint8_t None = 0xFF;
} // namespace RelayPair

// The tail: the radio panels' shared fields at TailBase, then Tesolin's own.
namespace Tail {
using namespace VfhWirelessImage::Tail;
inline constexpr std::uint32_t ArmConfirmationBytes = 5;  // outputs 1 to 35
static_assert(Sim2PasswordRest(ArmConfirmationBytes).Offset == 0x288);
inline constexpr TVfhImageField IPAddress = U32LE(0x298);
inline constexpr TVfhImageField IPMask = U32LE(0x29C);
inline constexpr TVfhImageField Gateway = U32LE(0x2A0);
inline constexpr TVfhImageField DNS = U32LE(0x2A4);
inline constexpr TVfhImageField CodePage = U16LE(0x2A8);
inline constexpr TVfhImageField WifiPassword = Set(0x2AA, 32);
static_assert(TailArea.Holds({FirmwareLocation, ArmConfirmationOutputsSet(ArmConfirmationBytes),
                              Sim2PasswordRest(ArmConfirmationBytes), CodePage, WifiPassword}));
} // namespace Tail

// A tail field at its place in the image.
constexpr TVfhImageField InTail(const TVfhImageField& field) { return field.At(TailBase); }
inline constexpr TVfhImageTable GsmNumbers{TailBase + Tail::GsmNumbers.Offset, 8, 8};
inline constexpr TVfhImageTable UserPhones{TailBase + Tail::UserPhones.Offset, 8, 4};
inline constexpr TVfhImageTable CallbackNumbers{TailBase + Tail::CallbackNumbers.Offset, 6, 6};

// The selection masks' "all" patterns and meaningful bits.
inline constexpr std::uint8_t ZonesAll[13] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0};
inline constexpr std::uint8_t OutputsAll[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xE0};
inline constexpr TVfhListSetShape GroupsSet{VfhWirelessImage::GroupsAll, 0, 32};
inline constexpr TVfhListSetShape ZonesSet{ZonesAll, 0, 104};
inline constexpr TVfhListSetShape OutputsSet{OutputsAll, 0, 40};
inline constexpr TVfhListSetShape TroublesSet{VfhWirelessImage::TroublesAll, 0, 16};

// What the image shares with the other radio panels, where it lies here.
inline constexpr VfhWirelessImage::TImageLayout Layout{
    .Unit = "Vek.Hardware.CaTesolin.IO",
    .LogName = "Tesolin memory image",
    .Size = ImageSize,
    .TailBase = TailBase,
    .NameField = NameField,
    .Header = HeaderArea,
    .Groups = Groups,
    .GroupNames = GroupNames,
    .Users = Users,
    .UserNames = UserNames,
    .UserTemplate = UserRecord::Template,
    .UserGroupsSet = UserRecord::GroupsSet,
    .UserOutputsSet = UserRecord::OutputsSet,
    .UserGroups = {GroupsSet},
    .UserOutputs = {OutputsSet},
    .OutputGroupsSet = OutputRecord::GroupsSet,
    .OutputZonesSet = OutputRecord::ZonesSet,
    .OutputGroups = {GroupsSet},
    .OutputZones = {ZonesSet},
    .OutputTroubles = {TroublesSet},
    .Expansions = Expansions,
    .Keypads = Keypads,
    .Fobs = Fobs,
    .Zones = Zones,
    .ZoneNames = ZoneNames,
    .Outputs = Outputs,
    .OutputNames = OutputNames,
    .ArmConfirmationBits = 35,
    .CodePage = Tail::CodePage,
    .Protocols = VfhWirelessImage::DtmfBell110Protocols,
    .InputTerminalResistance = true,
    .FobNoSource = FobRecord::NoSource,
    .AlarmCancelTakesGroup = true,
};
static_assert(Layout.ArmConfirmationBytes() == Tail::ArmConfirmationBytes);
static_assert(Layout.TailArea().Offset == TailArea.Offset && Layout.TailArea().End() == TailArea.End());

} // namespace Vek::VfhTesolinImage
