#pragma once
// The memory image shape the control-panel families share, declared once
// over MemoryLayout.h: the region map as a constexpr function of a family's
// counts (zones, groups, outputs, users, module slots, radio slots, key
// records), the record fields with their codecs, the communicator and
// Ethernet blocks, the panel header fields every family has, and the code
// tables between model values and device values.
//
// A family declares its image from its counts and adds what only it has:
//
//     inline constexpr TPanelImageMap Map = PanelImageMap({.Zones = 12, ...});
//     static_assert(Map.Tiles(2728));
//     writer.Set(Map.Zones.Field(n, ZoneRecord::Group), group->Id - 1);
//
// Record fields are relative to their record (or block).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {
struct TVfhPanelLayout;
struct TVfhLayoutField;
} // namespace Vek

namespace Vek::VfhPanelImage {

using namespace VfhImageField;

// Bytes of a bit set of n items.
constexpr std::uint32_t SetBytes(std::uint32_t bits) { return (bits + 7) / 8; }

struct TPanelImageCounts {
    std::uint32_t Zones = 0;
    std::uint32_t Groups = 0;
    std::uint32_t Outputs = 0;
    std::uint32_t Users = 0;
    // Bytes after the user names that only the family knows (its group
    // automation and holidays, or nothing the program reads).
    std::uint32_t FamilyArea = 0;
    // Module slots in the order of the module table.
    std::uint32_t Keypads = 0;
    std::uint32_t Relays = 0;
    std::uint32_t Transistors = 0;
    std::uint32_t WiredZones = 0;
    std::uint32_t WirelessZones = 0;
    std::uint32_t Gsm = 0;
    std::uint32_t Ethernet = 0;
    std::uint32_t RadioSlots = 0;
    std::uint32_t KeyRecords = 0;
    // Bytes after the Ethernet block up to the end of the image.
    std::uint32_t Tail = 0;
};

struct TPanelImageMap {
    TVfhImageTable Header, Zones, Groups, Outputs, Users, ZoneNames, GroupNames, OutputNames, UserNames, FamilyArea,
        Modules, WirelessRanges, ZoneSensors, RadioSlots, Keys, Communicators, Ethernet, Unused;
    TVfhImageTable KeypadSlots, RelaySlots, TransistorSlots, WiredZoneSlots, WirelessZoneSlots, GsmSlots,
        EthernetSlots;
    // The list sets sized by the counts: an output's zones, a user's outputs.
    TVfhImageField OutputZonesSet;
    TVfhImageField UserOutputsSet;
    std::uint32_t GroupBits = 0;
    std::uint32_t ZoneBits = 0;
    std::uint32_t OutputBits = 0;

    // The regions tile the image of the size, the module slots the module
    // table, and the group sets fit their byte.
    constexpr bool Tiles(std::uint32_t imageSize) const
    {
        return Ethernet.End() < imageSize && GroupBits <= 8 &&
               VfhTablesTile({Header, Zones, Groups, Outputs, Users, ZoneNames, GroupNames, OutputNames, UserNames,
                              FamilyArea, Modules, WirelessRanges, ZoneSensors, RadioSlots, Keys, Communicators,
                              Ethernet, Unused},
                             0, imageSize) &&
               VfhTablesTile({KeypadSlots, RelaySlots, TransistorSlots, WiredZoneSlots, WirelessZoneSlots, GsmSlots,
                              EthernetSlots},
                             Modules.Offset, Modules.End());
    }
};

inline constexpr std::uint32_t HeaderSize = 40;
inline constexpr std::uint32_t NameSize = 12;
inline constexpr std::uint32_t ModuleRecordSize = 9;
inline constexpr std::uint32_t CommunicatorBlockSize = 418;
inline constexpr std::uint32_t EthernetBlockSize = 100;

constexpr TPanelImageMap PanelImageMap(const TPanelImageCounts& c)
{
    TPanelImageMap m{};
    auto next = [](const TVfhImageTable& previous, std::uint32_t recordSize, std::uint32_t count) {
        return TVfhImageTable{previous.End(), recordSize, count};
    };
    m.Header = {0, HeaderSize, 1};
    m.Zones = next(m.Header, 3, c.Zones);
    m.Groups = next(m.Zones, 6, c.Groups);
    m.Outputs = next(m.Groups, 3 + SetBytes(c.Zones), c.Outputs);
    m.Users = next(m.Outputs, 12 + SetBytes(c.Outputs), c.Users);
    m.ZoneNames = next(m.Users, NameSize, c.Zones);
    m.GroupNames = next(m.ZoneNames, NameSize, c.Groups);
    m.OutputNames = next(m.GroupNames, NameSize, c.Outputs);
    m.UserNames = next(m.OutputNames, NameSize, c.Users);
    m.FamilyArea = next(m.UserNames, c.FamilyArea, 1);
    m.Modules = next(m.FamilyArea, ModuleRecordSize,
                     c.Keypads + c.Relays + c.Transistors + c.WiredZones + c.WirelessZones + c.Gsm + c.Ethernet);
    m.WirelessRanges = next(m.Modules, 4, c.WirelessZones);
    m.ZoneSensors = next(m.WirelessRanges, 4, c.Zones);
    m.RadioSlots = next(m.ZoneSensors, 6, c.RadioSlots);
    m.Keys = next(m.RadioSlots, 8, c.KeyRecords);
    m.Communicators = next(m.Keys, CommunicatorBlockSize, 2);
    m.Ethernet = next(m.Communicators, EthernetBlockSize, 1);
    m.Unused = next(m.Ethernet, c.Tail, 1);

    m.KeypadSlots = {m.Modules.Offset, ModuleRecordSize, c.Keypads};
    m.RelaySlots = next(m.KeypadSlots, ModuleRecordSize, c.Relays);
    m.TransistorSlots = next(m.RelaySlots, ModuleRecordSize, c.Transistors);
    m.WiredZoneSlots = next(m.TransistorSlots, ModuleRecordSize, c.WiredZones);
    m.WirelessZoneSlots = next(m.WiredZoneSlots, ModuleRecordSize, c.WirelessZones);
    m.GsmSlots = next(m.WirelessZoneSlots, ModuleRecordSize, c.Gsm);
    m.EthernetSlots = next(m.GsmSlots, ModuleRecordSize, c.Ethernet);

    m.OutputZonesSet = Set(3, SetBytes(c.Zones));
    m.UserOutputsSet = Set(12, SetBytes(c.Outputs));
    m.GroupBits = c.Groups;
    m.ZoneBits = c.Zones;
    m.OutputBits = c.Outputs;
    return m;
}

// ---- Panel settings header ---------------------------------------------------------

namespace HeaderField {
inline constexpr TVfhImageField ButtonPanicEnabled = Bit(0, 0);
inline constexpr TVfhImageField ButtonFireEnabled = Bit(0, 1);
inline constexpr TVfhImageField SystemEventCounterEnabled = Bit(0, 2);
inline constexpr TVfhImageField RestoreEventsOnAlarmCancelEnabled = Bit(0, 3);
inline constexpr TVfhImageField ArmConfirmationType = Bit(0, 4);
inline constexpr TVfhImageField NearAlarmEventEnabled = Bit(0, 5);
inline constexpr TVfhImageField BellControl = Bit(0, 6);
inline constexpr TVfhImageField AllowUserCodeChange = Bit(0, 7);
inline constexpr TVfhImageField InputTerminalResistanceType = Bit(1, 0);
inline constexpr TVfhImageField InputSensivity = Bit(1, 1);
inline constexpr TVfhImageField FullExitTimeout = Bit(1, 2);
inline constexpr TVfhImageField TestAlarmConfirmationType = Bit(1, 3);
inline constexpr TVfhImageField CardReaderEnabled = Bit(1, 4);
inline constexpr TVfhImageField SmsEnabled = Bit(1, 5);
inline constexpr TVfhImageField SmsDisarmProtected = Bit(1, 6);
inline constexpr TVfhImageField RearmAfterRemoteControlDisarm = Bit(1, 7);
inline constexpr TVfhImageField Account = U16BE(2);
inline constexpr TVfhImageField EventOverflowCounter = Byte(4);
inline constexpr TVfhImageField FastExitAllowed = Bit(5, 0);
inline constexpr TVfhImageField PowerCheckMode = Bits(5, 1, 2);
inline constexpr TVfhImageField SmsLanguage = Byte(6);
inline constexpr TVfhImageField Ac220LossTimeout = Byte(7);             // minutes
inline constexpr TVfhImageField SystemEventCounterResetTime = Byte(8);  // tens of minutes
inline constexpr TVfhImageField TestAlarmTimeout = Byte(9);             // seconds
inline constexpr TVfhImageField GsmEnabled[2] = {Bit(10, 1), Bit(10, 2)};  // by communicator block
inline constexpr TVfhImageField EthernetEnabled = Bit(10, 3);
inline constexpr TVfhImageField AlarmEventCounterResetTime = Byte(11);  // minutes
inline constexpr TVfhImageField SmsUsersCode = Code(14, 3);
inline constexpr TVfhImageField SensorTroublesSendDelay = Byte(21);     // minutes
inline constexpr TVfhImageField KeyboardAlarmSoundDuration = Byte(22);  // seconds
} // namespace HeaderField
static_assert(HeaderField::KeyboardAlarmSoundDuration.FitsIn(HeaderSize));

// The flags byte of SMS number n (1 to 4) at header offset 16 + n.
inline constexpr TVfhImageTable SmsNumberFlags{17, 1, 4};
namespace SmsFlag {
inline constexpr TVfhImageField SendEventsAlarmRestore = Bit(0, 0);
inline constexpr TVfhImageField SendEventsArmDisarm = Bit(0, 1);
inline constexpr TVfhImageField SendEventsSystem = Bit(0, 2);
inline constexpr TVfhImageField AlarmCallBreak = Bit(0, 3);
inline constexpr TVfhImageField SmsArmAllowed = Bit(0, 4);
inline constexpr TVfhImageField SmsDisarmAllowed = Bit(0, 5);
inline constexpr TVfhImageField SmsManagementAllowed = Bit(0, 6);
inline constexpr TVfhImageField SmsGetStateAllowed = Bit(0, 7);
} // namespace SmsFlag
static_assert(SmsNumberFlags.End() == 21);

// ---- Records ---------------------------------------------------------------------

namespace ZoneRecord {
inline constexpr TVfhImageField Type = Bits(0, 0, 5);
inline constexpr TVfhImageField AllowForcedArm = Bit(0, 5);
inline constexpr TVfhImageField AllowBypass = Bit(0, 6);
inline constexpr TVfhImageField AllowAlarmsOverflowCounter = Bit(0, 7);
inline constexpr TVfhImageField ArmSignalType = Bit(1, 0);
inline constexpr TVfhImageField AllowBurglaryAlarmCancel = Bit(1, 1);
inline constexpr TVfhImageField AllowFireAlarmCancel = Bit(1, 2);
inline constexpr TVfhImageField AllowDisarm = Bit(1, 3);
inline constexpr TVfhImageField AllowArm = Bit(1, 4);
inline constexpr TVfhImageField AllowSystemAlarmCancel = Bit(1, 5);
inline constexpr TVfhImageField Group = Byte(2);  // group Id - 1
} // namespace ZoneRecord

namespace GroupRecord {
inline constexpr TVfhImageField Account = U16BE(0);
inline constexpr TVfhImageField EnterTimeout = Byte(2);            // seconds
inline constexpr TVfhImageField ExitTimeout = Byte(3);             // seconds
inline constexpr TVfhImageField FireDelayedZoneTimeout = Byte(4);  // seconds
inline constexpr TVfhImageField Masters = Byte(5);  // bit m - 1: master group m
} // namespace GroupRecord

// The zones set (Map.OutputZonesSet) follows the groups byte.
namespace OutputRecord {
inline constexpr TVfhImageField Code = Bits(0, 0, 5);
inline constexpr TVfhImageField SignalType = Bit(0, 5);
inline constexpr TVfhImageField Inversed = Bit(0, 6);
inline constexpr TVfhImageField AllowUserEditing = Bit(0, 7);
inline constexpr TVfhImageField Duration = Byte(1);  // seconds
inline constexpr TVfhImageField GroupsSet = Set(2, 1);
inline constexpr TVfhImageField TroublesSet = Set(2, 2);  // a 16-bit little-endian word
inline constexpr std::uint32_t TroubleBits = 16;
} // namespace OutputRecord

// The outputs set (Map.UserOutputsSet) follows the groups byte.
namespace UserRecord {
inline constexpr TVfhImageField Code = VfhImageField::Code(5, 3);
inline constexpr TVfhImageField InUse = Byte(8);
inline constexpr TVfhImageField AllowArm = Bit(9, 0);
inline constexpr TVfhImageField AllowDisarm = Bit(9, 1);
inline constexpr TVfhImageField AllowZonesBypass = Bit(9, 2);
inline constexpr TVfhImageField AllowCommandMode = Bit(9, 3);
inline constexpr TVfhImageField AllowBurglaryAlarmCancel = Bit(9, 4);
inline constexpr TVfhImageField AllowFireAlarmCancel = Bit(9, 5);
inline constexpr TVfhImageField AllowSystemAlarmCancel = Bit(9, 6);
inline constexpr TVfhImageField AllowRCArm = Bit(10, 0);
inline constexpr TVfhImageField AllowRCDisarm = Bit(10, 1);
inline constexpr TVfhImageField AllowRCOutputManagement = Bit(10, 2);
inline constexpr TVfhImageField GroupsSet = Set(11, 1);
} // namespace UserRecord

inline constexpr TVfhImageField NameField = Name(0, NameSize);

namespace ModuleRecord {
inline constexpr TVfhImageField Present = Byte(0);     // 1: the module exists
inline constexpr TVfhImageField Serial = Set(1, 5);    // serial bytes s2 to s6
inline constexpr TVfhImageField KeypadGroup = Bits(6, 0, 5);
inline constexpr TVfhImageField ConnectionControlEnabled = Bit(6, 5);
inline constexpr TVfhImageField ExitBuzzerEnabled = Bit(6, 6);
inline constexpr TVfhImageField AlarmBuzzerEnabled = Bit(6, 7);
inline constexpr TVfhImageField FirmwareVersion = U16BE(7);
} // namespace ModuleRecord
static_assert(ModuleRecord::FirmwareVersion.FitsIn(ModuleRecordSize));

namespace WirelessRange {
inline constexpr TVfhImageField First = Byte(0);  // FirstZoneId - 1; 0xFF: key fobs only
inline constexpr TVfhImageField Last = Byte(1);   // LastZoneId - 1
} // namespace WirelessRange

// Position p (1 to 4) of a zone: the sensor Id - 1 placed there, 0xFF none.
constexpr TVfhImageField ZoneSensorPosition(std::uint32_t p) { return Byte(p - 1); }

namespace RadioSlot {
inline constexpr std::uint8_t Free = 0xFF;
inline constexpr std::uint8_t RemoteControlMark = 0xFE;
inline constexpr TVfhImageField Zone = Byte(0);          // sensor: zone Id - 1; else Free or RemoteControlMark
inline constexpr TVfhImageField InZone = Bits(1, 0, 4);  // sensor: InZoneId - 1
inline constexpr TVfhImageField Module = Bits(1, 4, 4);  // sensor of a wireless-zone module: its Id - 1
inline constexpr TVfhImageField RemoteId = Byte(1);      // remote control: Id - 1
inline constexpr TVfhImageField Type = Byte(2);
inline constexpr TVfhImageField Address = Set(3, 3);     // serial bytes s4 to s6
inline constexpr TVfhImageField SerialTail = Set(2, 4);  // read back as serial bytes s3 to s6
} // namespace RadioSlot
static_assert(RadioSlot::SerialTail.FitsIn(6));

// Key k (1 to 4) of a remote control's key record.
constexpr TVfhImageField KeyAction(std::uint32_t k) { return Byte(2 * (k - 1)); }
constexpr TVfhImageField KeyTarget(std::uint32_t k) { return Byte(2 * (k - 1) + 1); }

// ---- Communicator blocks ------------------------------------------------------------

namespace CommunicatorBlock {
inline constexpr TVfhImageTable GsmNumbers{0, 8, 8};
inline constexpr TVfhImageTable LineNumbers{64, 8, 4};
inline constexpr TVfhImageTable SmsNumbers{96, 8, 4};
inline constexpr TVfhImageTable GsmFlags{128, 4, 1};
inline constexpr TVfhImageTable LineFlags{132, 2, 1};
inline constexpr TVfhImageTable Spare134{134, 2, 1};
inline constexpr TVfhImageTable CallbackNumbers{136, 6, 6};
inline constexpr TVfhImageTable Settings{172, 8, 1};  // SIM, line, delivery bytes, GSM test period
inline constexpr TVfhImageTable Spare180{180, 18, 1};
inline constexpr TVfhImageTable SimTexts{198, 64, 2};  // SIM 1, SIM 2
inline constexpr TVfhImageTable Servers{326, 38, 2};    // server 1, server 2
inline constexpr TVfhImageTable Timeouts{402, 2, 1};
inline constexpr TVfhImageTable Spare404{404, 14, 1};
static_assert(VfhTablesTile({GsmNumbers, LineNumbers, SmsNumbers, GsmFlags, LineFlags, Spare134, CallbackNumbers,
                             Settings, Spare180, SimTexts, Servers, Timeouts, Spare404},
                            0, CommunicatorBlockSize),
              "the parts of a communicator block must tile its 418 bytes");

inline constexpr TVfhImageField Number8 = Phone(0, 8);
inline constexpr TVfhImageField CallbackNumber = Phone(0, 5);
inline constexpr TVfhImageField CallbackType = Bits(5, 0, 4);
static_assert(CallbackNumbers.Holds({CallbackNumber, CallbackType}));

constexpr TVfhImageField GsmPriority(std::uint32_t n) { return Bit(128, 4 * (n - 1)); }
constexpr TVfhImageField GsmSameOperator(std::uint32_t n) { return Bit(128, 4 * (n - 1) + 1); }
constexpr TVfhImageField LinePriority(std::uint32_t n) { return Bit(132, 4 * (n - 1)); }
static_assert(GsmSameOperator(8).End() <= GsmFlags.End() && LinePriority(4).End() <= LineFlags.End());

inline constexpr TVfhImageField Sim1Enabled = Bit(172, 0);
inline constexpr TVfhImageField Sim2Enabled = Bit(172, 1);
inline constexpr TVfhImageField Sim1GprsAllowed = Bit(172, 2);
inline constexpr TVfhImageField Sim2GprsAllowed = Bit(172, 3);
inline constexpr TVfhImageField ReturningToPreviousSim = Bit(172, 4);
inline constexpr TVfhImageField SendHeartBeatBeforeEvent = Bit(172, 5);
inline constexpr TVfhImageField HeartBeatSendingType = Bit(172, 6);
inline constexpr TVfhImageField InternetProtocol = Bit(172, 7);
inline constexpr TVfhImageField DialType = Bit(173, 0);
inline constexpr TVfhImageField LineControl = Bit(173, 1);
inline constexpr TVfhImageField SendSerialNumber = Bit(173, 2);
inline constexpr TVfhImageField SystemEventsByGsmOnly = Bit(173, 3);
inline constexpr TVfhImageField PstnAfterGsm = Bit(173, 4);
// The delivery bytes: alarm at 174, non-alarm at 176.
inline constexpr std::uint32_t AlarmDelivery = 174;
inline constexpr std::uint32_t NonAlarmDelivery = 176;
constexpr TVfhImageField FinishedBySms(std::uint32_t d) { return Bit(d, 0); }
constexpr TVfhImageField GsmCsd(std::uint32_t d) { return Bit(d, 1); }
constexpr TVfhImageField StartedWithSms(std::uint32_t d) { return Bit(d, 3); }  // alarm byte only
constexpr TVfhImageField Bell110(std::uint32_t d) { return Bit(d, 4); }
constexpr TVfhImageField LineBell110(std::uint32_t d) { return Bit(d, 5); }
constexpr TVfhImageField LineDtmf(std::uint32_t d) { return Bit(d, 6); }
constexpr TVfhImageField GsmDtmf(std::uint32_t d) { return Bit(d, 7); }
inline constexpr TVfhImageField TestPeriodGsmHours = Byte(178);
inline constexpr TVfhImageField TestPeriodGsmMinutes = Byte(179);

// Record s of SimTexts (1, 2).
inline constexpr TVfhImageField AccessPoint = Text(0, 32);
inline constexpr TVfhImageField Login = Text(32, 16);
inline constexpr TVfhImageField Password = Text(48, 16);
static_assert(SimTexts.Holds({AccessPoint, Login, Password}));
// Record s of Servers (1, 2).
inline constexpr TVfhImageField ServerPort = U16LE(0);
inline constexpr TVfhImageField ServerAddress = U32LE(2);
inline constexpr TVfhImageField ServerName = Text(6, 32);
static_assert(Servers.Holds({ServerPort, ServerAddress, ServerName}));

inline constexpr TVfhImageField TestPeriodGprs = Byte(402);  // seconds
inline constexpr TVfhImageField WaitTimeout = Byte(403);     // seconds
} // namespace CommunicatorBlock

namespace EthernetBlock {
inline constexpr TVfhImageField IpAddress = U32LE(0);
inline constexpr TVfhImageField SubnetMask = U32LE(4);
inline constexpr TVfhImageField Gateway1 = U32LE(8);
inline constexpr TVfhImageField Gateway2 = U32LE(12);
inline constexpr TVfhImageField DNServer = U32LE(16);
inline constexpr TVfhImageField ServerAddress1 = U32LE(20);
inline constexpr TVfhImageField ServerAddress2 = U32LE(24);
inline constexpr TVfhImageField Port = U16LE(28);
inline constexpr TVfhImageField ServerPort = U16LE(30);
inline constexpr TVfhImageField TestPeriod = Byte(32);   // seconds
inline constexpr TVfhImageField WaitTimeout = Byte(33);  // seconds
inline constexpr TVfhImageField ServerName1 = Text(36, 32);
inline constexpr TVfhImageField ServerName2 = Text(68, 32);
} // namespace EthernetBlock
static_assert(EthernetBlock::ServerName2.FitsIn(EthernetBlockSize));

// ---- Code tables --------------------------------------------------------------------

// Zone type value (0 to 22) to device code; value 22 has no code of its own (0).
inline constexpr std::array<std::uint8_t, 23> ZoneTypeCodes{17, 9, 10, 18, 7, 12, 13, 15, 11, 14, 1, 6,
                                                              2,  19, 20, 3, 0, 4, 5,  8,  21, 22, 0};
std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept;
// Codes 2, 16 and 23 to 31 give "Без задержки" (12); code 0 gives "Отключена" (16).
std::uint8_t ZoneTypeFromCode(std::uint8_t code) noexcept;

// Output reaction type value (0 to 13) to device code; above 13 gives code 0.
inline constexpr std::array<std::uint8_t, 14> ReactionCodes{13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12};
std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept;
// Codes 14 to 31 give "Охранно-пожарная тревога" (1).
std::uint8_t ReactionFromCode(std::uint8_t code) noexcept;

// Trouble type value (0 to 12) to its bit of the troubles word.
inline constexpr std::array<std::uint8_t, 13> TroubleBits{4, 7, 8, 6, 5, 1, 2, 0, 10, 11, 12, 9, 13};

// Call-back call type value (0 to 3) to device code; other values give 0.
inline constexpr std::array<std::uint8_t, 4> CallTypeCodes{2, 0, 1, 3};
std::uint8_t CallTypeToCode(std::uint8_t callType) noexcept;
std::uint8_t CallTypeFromCode(std::uint8_t code) noexcept;

// Radio type codes that a slot must carry to be read as a sensor.
inline constexpr std::array<std::uint8_t, 18> SensorTypeCodes{58,  59,  60,  61,  62,  126, 127, 128, 129,
                                                               130, 132, 133, 140, 141, 142, 145, 152, 153};
bool IsSensorTypeCode(std::uint8_t code) noexcept;
inline constexpr std::uint8_t RemoteControlTypeCode = 131;

// Power check mode 0, 1, 2 to bits 1 and 2 of header byte 5 and back (both
// bits set read as 1).
std::uint8_t PowerCheckModeToBits(std::uint8_t mode) noexcept;
std::uint8_t PowerCheckModeFromBits(std::uint8_t bits) noexcept;

// Minutes in tens of minutes, rounded to the nearest, halves to even.
std::uint8_t TensOfMinutes(std::int64_t minutes) noexcept;

// The code tables of a family's image: the shared ones above, or a family's
// own (its image traits give Codes).
struct TPanelImageCodes {
    std::uint8_t (*ZoneTypeToCode)(std::uint8_t zoneType) noexcept;
    std::uint8_t (*ZoneTypeFromCode)(std::uint8_t code) noexcept;
    std::uint8_t (*ReactionToCode)(std::uint8_t reactionType) noexcept;
    std::uint8_t (*ReactionFromCode)(std::uint8_t code) noexcept;
    // Trouble type value to its bit of the output record's troubles set.
    std::span<const std::uint8_t> TroubleBits;
    TVfhImageField TroublesSet;
    std::uint32_t TroubleSetBits;
};
inline constexpr TPanelImageCodes SharedCodes{&ZoneTypeToCode,          &ZoneTypeFromCode, &ReactionToCode,
                                              &ReactionFromCode,        TroubleBits,       OutputRecord::TroublesSet,
                                              OutputRecord::TroubleBits};
template <class I>
constexpr const TPanelImageCodes& CodesOf()
{
    if constexpr (requires { I::Codes; })
        return I::Codes;
    else
        return SharedCodes;
}

// A zone type's code by a family's table of 23 codes, and back: code 0 is
// "Отключена" (16), a code no other value has "Без задержки" (12).
std::uint8_t ZoneTypeToCodeIn(std::span<const std::uint8_t, 23> codes, std::uint8_t zoneType) noexcept;
std::uint8_t ZoneTypeFromCodeIn(std::span<const std::uint8_t, 23> codes, std::uint8_t code) noexcept;

// ---- Factory images ------------------------------------------------------------------

// The bytes from the offset on, as a factory table lists them.
void PutBytes(const TVfhImageWriter& image, std::uint32_t offset, std::initializer_list<std::uint8_t> bytes);
// The value from first to last, both included.
void FillRange(const TVfhImageWriter& image, std::uint32_t first, std::uint32_t last, std::uint8_t value);
// A factory name padded with blanks to the characters given (one byte each
// once in the panel's code page).
std::string PaddedName(std::string text, std::size_t characters);

// ---- Layouts of a write -------------------------------------------------------------
//
// A write weighs a declared record field by field: what each family's
// records hold, by the words the window gives them, and whether a record
// holds anything at all (a user in use, a number set, a module in its slot).

// The fields of the records the panels share, relative to their record.
std::vector<TVfhLayoutField> ZoneFields();
// A group's account and times, and its masters set.
std::vector<TVfhLayoutField> GroupFields(const TVfhImageField& masters);
// An output's reaction code (`code`), switches and duration; its lists (the
// groups and zones, or the troubles over both) as the one field `lists`.
std::vector<TVfhLayoutField> OutputFields(const TVfhImageField& code, const TVfhImageField& lists);
// A user's rights of byte 9 (bits 0 to 6); his code, in-use byte, those
// rights, remote-control rights and lists.
std::vector<TVfhLayoutField> UserRightsFields();
std::vector<TVfhLayoutField> UserFields(const TVfhImageField& groups, const TVfhImageField& outputs);
// A record that is a name (a names table's), a phone number of the width,
// a call-back number with its call type.
std::vector<TVfhLayoutField> NameFields(const TVfhImageField& name);
std::vector<TVfhLayoutField> NumberFields(std::uint32_t width);
std::vector<TVfhLayoutField> CallbackFields(const TVfhImageField& number, const TVfhImageField& type);
// A module slot: its presence (the byte or bit `present`), serial and
// version, and a keypad's group and switches.
std::vector<TVfhLayoutField> ModuleFields(const TVfhImageField& present, bool keypad);
std::vector<TVfhLayoutField> RangeFields();
std::vector<TVfhLayoutField> ZoneSensorFields();
std::vector<TVfhLayoutField> RadioSlotFields();
// A communicator block's SIM texts, servers and test periods (its numbers
// are tables of their own).
std::vector<TVfhLayoutField> CommunicatorFields();
// A key fob's or remote control's four buttons: the action and its object.
std::vector<TVfhLayoutField> KeyFields();

// Users 1..Ordinary are held by their in-use byte, user ByCode (if any) by
// his code alone; the others (the special users) always keep their record.
template <std::uint32_t Ordinary, std::uint32_t ByCode = 0>
bool UserHeld(std::span<const std::uint8_t> record, std::uint32_t n) noexcept
{
    if (n <= Ordinary) return record[UserRecord::InUse.Offset] == 1;
    if (n != ByCode) return true;
    for (std::uint32_t i = UserRecord::Code.Offset; i < UserRecord::Code.End(); ++i)
        if (record[i] != 0xFF) return true;
    return false;
}
// A phone number is set where its first digit is (an F nibble ends it).
bool NumberHeld(std::span<const std::uint8_t> record, std::uint32_t n) noexcept;
// A module's slot holds one where its presence byte is 1.
bool ModuleHeld(std::span<const std::uint8_t> record, std::uint32_t n) noexcept;
// A radio slot holds a device unless its zone byte marks it free.
bool RadioSlotHeld(std::span<const std::uint8_t> record, std::uint32_t n) noexcept;

// The layout a write weighs a panel of the map by, with the users' codes as
// the fields a file never carries; `usersHeld` tells a user in use (the
// family's UserHeld).
TVfhPanelLayout PanelLayout(const TPanelImageMap& map,
                            bool (*usersHeld)(std::span<const std::uint8_t> record, std::uint32_t n));

} // namespace Vek::VfhPanelImage
