#pragma once
// The memory image of a Gravet panel (device type 148): 3685 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout: the regions (checked at compile time to tile the image), the record
// fields, how its lists are kept and the tail's own fields after those the
// radio panels share. The generator and the parser reach the bytes only
// through it.
#include <cstdint>

#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhGravetImage {

using namespace VfhImageField;
namespace Header = VfhWirelessImage::Header;

inline constexpr std::uint32_t ImageSize = 3685;

inline constexpr TVfhImageTable HeaderArea{0, 47, 1};  // settings, then 24 unused bytes
inline constexpr TVfhImageTable Zones{47, 3, 16};
inline constexpr TVfhImageTable Groups{95, 6, 2};
inline constexpr TVfhImageTable Outputs{107, 5, 48};  // by the outputs' through-numbers
inline constexpr TVfhImageTable Users{347, 18, 21};
inline constexpr TVfhImageTable ZoneNames{725, 20, 16};
inline constexpr TVfhImageTable GroupNames{1045, 20, 2};
inline constexpr TVfhImageTable OutputNames{1085, 20, 48};
inline constexpr TVfhImageTable UserNames{2045, 20, 21};
inline constexpr TVfhImageTable Expansions{2465, VfhWirelessImage::ExpansionEntry::Size, 37};
inline constexpr TVfhImageTable Keypads{2724, 3, 2};
inline constexpr TVfhImageTable Fobs{2730, VfhWirelessImage::FobRecord::Size, 16};
inline constexpr TVfhImageTable GenericSensors{2858, 2, 16};
inline constexpr TVfhImageTable OutputSensors{2890, 5, 16};  // sensors with outputs
// The communicator tail, from the GSM numbers to the end.
inline constexpr std::uint32_t TailBase = 2970;
inline constexpr TVfhImageTable TailArea{TailBase, ImageSize - TailBase, 1};
static_assert(VfhTablesTile({HeaderArea, Zones, Groups, Outputs, Users, ZoneNames, GroupNames, OutputNames, UserNames,
                             Expansions, Keypads, Fobs, GenericSensors, OutputSensors, TailArea},
                            0, ImageSize),
              "the regions of the Gravet image must tile its 3685 bytes");

inline constexpr TVfhImageField NameField = Name(0, 20);

namespace ZoneRecord = VfhPanelImage::ZoneRecord;
static_assert(Zones.Holds({ZoneRecord::Type, ZoneRecord::AllowSystemAlarmCancel, ZoneRecord::Group}));

// The wired panels' group record: its masters byte holds the groups' bits.
namespace GroupRecord = VfhPanelImage::GroupRecord;
static_assert(Groups.Holds({GroupRecord::Account, GroupRecord::FireDelayedZoneTimeout, GroupRecord::Masters}));

namespace OutputRecord {
using namespace VfhWirelessImage::OutputRecord;
inline constexpr TVfhImageField GroupsSet = Set(2, 1);
inline constexpr TVfhImageField ZonesSet = Set(3, 2);
} // namespace OutputRecord
static_assert(Outputs.Holds({OutputRecord::ReactionCode, OutputRecord::TroublesSet, OutputRecord::ZonesSet}));

// The panel's own output, after the sensors' 47 slots.
inline constexpr std::uint32_t PanelOutput = 48;

namespace UserRecord {
using namespace VfhWirelessImage::UserRecord;
inline constexpr TVfhImageField GroupsSet = Set(11, 1);
inline constexpr TVfhImageField OutputsSet = Set(12, 6);
// No codes, not in use, the default rights, every group, no output.
inline constexpr std::uint8_t Template[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                                              0x33, 0x07, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
} // namespace UserRecord
static_assert(Users.Holds({UserRecord::CardCode, UserRecord::Code, UserRecord::RemoteRights, UserRecord::OutputsSet}));

namespace ExpansionEntry = VfhWirelessImage::ExpansionEntry;
static_assert(Expansions.Holds({ExpansionEntry::Serial, ExpansionEntry::FirmwareVersion}));

namespace KeypadRecord {
using namespace VfhWirelessImage::KeypadRecord;
inline constexpr TVfhImageField GroupsSet = Set(1, 1);
inline constexpr TVfhImageField IndicationTimeout = Byte(2);  // seconds
} // namespace KeypadRecord
static_assert(
    Keypads.Holds({KeypadRecord::AlarmBuzzerEnabled, KeypadRecord::GroupsSet, KeypadRecord::IndicationTimeout}));

namespace FobRecord {
using namespace VfhWirelessImage::FobRecord;
inline constexpr std::uint8_t NoSource = 0xFF;  // of "Отмена тревоги" without a group
} // namespace FobRecord
static_assert(Fobs.Holds({FobRecord::Action(4), FobRecord::Source(4)}));

namespace SensorRecord = VfhWirelessImage::SensorRecord;
static_assert(OutputSensors.Holds({SensorRecord::Zone, SensorRecord::Output(3)}) &&
              GenericSensors.Holds({SensorRecord::Zone}));

// The tail: the radio panels' shared fields at TailBase, then Gravet's own.
namespace Tail {
using namespace VfhWirelessImage::Tail;
inline constexpr std::uint32_t ArmConfirmationBytes = 6;  // outputs 1 to 48
inline constexpr TVfhImageField CodePage = U16LE(0x299);
// The Ethernet/Wi-Fi module's network settings (room for one module).
inline constexpr TVfhImageField IPAddress = U32LE(0x29B);
inline constexpr TVfhImageField IPMask = U32LE(0x29F);
inline constexpr TVfhImageField Gateway = U32LE(0x2A3);
inline constexpr TVfhImageField DNS = U32LE(0x2A7);
static_assert(Sim2PasswordRest(ArmConfirmationBytes).End() == CodePage.Offset);
static_assert(TailArea.Holds({FirmwareLocation, FirmwareReserved, ArmConfirmationOutputsSet(ArmConfirmationBytes),
                              CodePage, DNS}));
static_assert(TailBase + CodePage.Offset == 3635 && TailBase + DNS.End() == 3653, "32 unused bytes end the image");
} // namespace Tail

// The lists' "all" patterns are whole bytes; only their meaningful bits count
// when read back.
inline constexpr VfhWirelessImage::TListCodec GroupsList{{}, 2};
inline constexpr VfhWirelessImage::TListCodec ZonesList{{}, 16};
inline constexpr VfhWirelessImage::TListCodec OutputsList{{}, 48};
inline constexpr VfhWirelessImage::TListCodec TroublesList{{}, 16};

// What the image shares with the other radio panels, where it lies here.
inline constexpr VfhWirelessImage::TImageLayout Layout{
    .Unit = "Vek.Hardware.CaGravet.IO",
    .LogName = "Gravet memory image",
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
    .SensorOutputSlots = PanelOutput - 1,
    .ArmConfirmationBits = 48,
    .CodePage = Tail::CodePage,
    .Protocols = VfhWirelessImage::DtmfBell110Protocols,
    .InputTerminalResistance = false,
    .FobNoSource = FobRecord::NoSource,
    .AlarmCancelTakesGroup = true,
};
static_assert(Layout.ArmConfirmationBytes() == Tail::ArmConfirmationBytes);
static_assert(Layout.TailArea().Offset == TailArea.Offset && Layout.TailArea().End() == TailArea.End());
static_assert(Layout.InTail(VfhWirelessImage::Tail::CallbackNumbers).Offset == 3106 &&
              Layout.InTail(VfhWirelessImage::Tail::CommunicatorFlags).Offset == 3142 &&
              Layout.InTail(VfhWirelessImage::Tail::AlarmDelivery).Offset == 3144 &&
              Layout.InTail(VfhWirelessImage::Tail::Sim1AccessPoint).Offset == 3168 &&
              Layout.InTail(VfhWirelessImage::Tail::Server1Port).Offset == 3296 &&
              Layout.InTail(VfhWirelessImage::Tail::TestPeriodGprs).Offset == 3410 &&
              Layout.InTail(VfhWirelessImage::Tail::FirmwareLocation).Offset == 3426 &&
              Layout.InTail(VfhWirelessImage::Tail::TriggerOutputByCall).Offset == 3557 &&
              Layout.InTail(VfhWirelessImage::Tail::ArmConfirmationOutputsSet(6)).Offset == 3565 &&
              Layout.InTail(VfhWirelessImage::Tail::Sim1LoginRest(6)).Offset == 3571);

} // namespace Vek::VfhGravetImage
