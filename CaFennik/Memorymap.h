#pragma once
// The memory image of a Fennik panel (device type 144): 2244 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout: the regions (checked at compile time to tile the image), the record
// fields, how its lists are kept and the tail's own fields after those the
// radio panels share. The generator and the parser (CaFennik/IO.h) reach the
// bytes only through it.
#include <cstdint>

#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhFennikImage {

using namespace VfhImageField;
namespace Header = VfhWirelessImage::Header;

inline constexpr std::uint32_t ImageSize = 2244;

inline constexpr TVfhImageTable HeaderArea{0x000, 47, 1};  // settings, then 24 reserved bytes
inline constexpr TVfhImageTable Zones{0x02F, 3, 8};
inline constexpr TVfhImageTable Groups{0x047, 6, 1};
inline constexpr TVfhImageTable Outputs{0x04D, 4, 24};  // by the outputs' through-numbers
inline constexpr TVfhImageTable Users{0x0AD, 15, 21};
inline constexpr TVfhImageTable ZoneNames{0x1E8, 12, 8};
inline constexpr TVfhImageTable GroupNames{0x248, 12, 1};
inline constexpr TVfhImageTable OutputNames{0x254, 12, 24};
inline constexpr TVfhImageTable UserNames{0x374, 12, 21};
inline constexpr TVfhImageTable Expansions{0x470, VfhWirelessImage::ExpansionEntry::Size, 29};
inline constexpr TVfhImageTable Keypads{0x53B, 3, 2};
inline constexpr TVfhImageTable Fobs{0x541, VfhWirelessImage::FobRecord::Size, 16};
inline constexpr TVfhImageTable GenericSensors{0x5C1, 2, 8};
inline constexpr TVfhImageTable OutputSensors{0x5D1, 5, 8};  // sensors with outputs
// The communicator tail, from the GSM numbers to the end.
inline constexpr std::uint32_t TailBase = 0x5F9;
inline constexpr TVfhImageTable TailArea{TailBase, ImageSize - TailBase, 1};
static_assert(VfhTablesTile({HeaderArea, Zones, Groups, Outputs, Users, ZoneNames, GroupNames, OutputNames, UserNames,
                             Expansions, Keypads, Fobs, GenericSensors, OutputSensors, TailArea},
                            0, ImageSize),
              "the regions of the Fennik image must tile its 2244 bytes");

inline constexpr TVfhImageField NameField = Name(0, 12);

namespace ZoneRecord = VfhPanelImage::ZoneRecord;
static_assert(Zones.Holds({ZoneRecord::Type, ZoneRecord::AllowSystemAlarmCancel, ZoneRecord::Group}));

// The wired panels' group record: its masters byte holds the one group's bit.
namespace GroupRecord = VfhPanelImage::GroupRecord;
static_assert(Groups.Holds({GroupRecord::Account, GroupRecord::FireDelayedZoneTimeout, GroupRecord::Masters}));

namespace OutputRecord {
using namespace VfhWirelessImage::OutputRecord;
inline constexpr TVfhImageField GroupsSet = Set(2, 1);
inline constexpr TVfhImageField ZonesSet = Set(3, 1);
} // namespace OutputRecord
static_assert(Outputs.Holds({OutputRecord::ReactionCode, OutputRecord::TroublesSet, OutputRecord::ZonesSet}));

namespace UserRecord {
using namespace VfhWirelessImage::UserRecord;
inline constexpr TVfhImageField GroupsSet = Set(11, 1);
inline constexpr TVfhImageField OutputsSet = Set(12, 3);
// No codes, not in use, the default rights, every group, no output.
inline constexpr std::uint8_t Template[15] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0x00, 0x33, 0x07, 0xFF, 0x00, 0x00, 0x00};
} // namespace UserRecord
static_assert(Users.Holds({UserRecord::CardCode, UserRecord::Code, UserRecord::RemoteRights, UserRecord::OutputsSet}));

namespace ExpansionEntry = VfhWirelessImage::ExpansionEntry;
static_assert(Expansions.Holds({ExpansionEntry::Serial, ExpansionEntry::FirmwareVersion}));

namespace KeypadRecord {
using namespace VfhWirelessImage::KeypadRecord;
inline constexpr TVfhImageField Group = Byte(1);  // the group's Id, 0 none
inline constexpr TVfhImageField IndicationTimeout = Byte(2);  // seconds
} // namespace KeypadRecord
static_assert(Keypads.Holds({KeypadRecord::AlarmBuzzerEnabled, KeypadRecord::IndicationTimeout}));

namespace FobRecord = VfhWirelessImage::FobRecord;
static_assert(Fobs.Holds({FobRecord::Action(4), FobRecord::Source(4)}));

namespace SensorRecord = VfhWirelessImage::SensorRecord;
static_assert(OutputSensors.Holds({SensorRecord::Zone, SensorRecord::Output(3)}) &&
              GenericSensors.Holds({SensorRecord::Zone}));

// The tail: the radio panels' shared fields at TailBase, then Fennik's own.
namespace Tail {
using namespace VfhWirelessImage::Tail;
inline constexpr std::uint32_t ArmConfirmationBytes = 3;  // outputs 1 to 24
inline constexpr TVfhImageField CodePage = U16LE(0x296);
static_assert(Sim2PasswordRest(ArmConfirmationBytes).End() == CodePage.Offset);
static_assert(TailArea.Holds({FirmwareLocation, FirmwareCheckPeriod, ArmConfirmationOutputsSet(ArmConfirmationBytes),
                              CodePage}));
static_assert(TailBase + CodePage.End() == 0x891, "51 reserved bytes end the image");
} // namespace Tail

// The lists' "all" patterns are whole bytes; only their meaningful bits count
// when read back.
inline constexpr VfhWirelessImage::TListCodec GroupsList{{}, 1};
inline constexpr VfhWirelessImage::TListCodec ZonesList{{}, 8};
inline constexpr VfhWirelessImage::TListCodec OutputsList{{}, 24};
inline constexpr VfhWirelessImage::TListCodec TroublesList{{}, 16};

// The alarm protocols: 1 "GSM CSD", 2 "GSM DTMF", 3 "Bell 110", in the order
// they are read.
inline constexpr VfhWirelessImage::TProtocolBit Protocols[] = {
    {1, 1}, {2, VfhWirelessImage::DeliveryDtmf}, {3, VfhWirelessImage::DeliveryBell110}};

// What the image shares with the other radio panels, where it lies here.
inline constexpr VfhWirelessImage::TImageLayout Layout{
    .Unit = "Vek.Hardware.CaFennik.IO",
    .LogName = "Fennik memory image",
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
    .UserGroups = GroupsList,
    .UserOutputs = OutputsList,
    .OutputGroupsSet = OutputRecord::GroupsSet,
    .OutputZonesSet = OutputRecord::ZonesSet,
    .OutputGroups = GroupsList,
    .OutputZones = ZonesList,
    .OutputTroubles = TroublesList,
    .Expansions = Expansions,
    .Keypads = Keypads,
    .Fobs = Fobs,
    .Zones = Zones,
    .ZoneNames = ZoneNames,
    .Outputs = Outputs,
    .OutputNames = OutputNames,
    .GenericSensors = GenericSensors,
    .OutputSensors = OutputSensors,
    .SensorOutputSlots = Outputs.Count,
    .ArmConfirmationBits = 24,
    .CodePage = Tail::CodePage,
    .Protocols = Protocols,
    .InputTerminalResistance = false,
    .FobNoSource = 0,
    .AlarmCancelTakesGroup = false,
};
static_assert(Layout.ArmConfirmationBytes() == Tail::ArmConfirmationBytes);
static_assert(Layout.TailArea().Offset == TailArea.Offset && Layout.TailArea().End() == TailArea.End());
static_assert(Layout.InTail(VfhWirelessImage::Tail::CallbackNumbers).Offset == 0x681 &&
              Layout.InTail(VfhWirelessImage::Tail::CommunicatorFlags).Offset == 0x6A5 &&
              Layout.InTail(VfhWirelessImage::Tail::FirmwareLocation).Offset == 0x7C1 &&
              Layout.InTail(VfhWirelessImage::Tail::TriggerOutputByCall).Offset == 0x844);

} // namespace Vek::VfhFennikImage
