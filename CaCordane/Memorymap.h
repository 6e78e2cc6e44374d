#pragma once
// The memory image of a Cordane panel (device type 85): 6882 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout: regions, record fields with their codecs, the code tables between
// model values and device values, and the factory-default image. The
// generator and the parser (CaCordane/IO.h) reach the bytes only through it.
//
// Record fields are relative to their record (or block); place them with the
// table: `Zones.Field(n, ZoneRecord::Group)`.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek::VfhCordaneImage {

using namespace VfhField;

inline constexpr std::uint32_t ImageSize = 6882;
inline constexpr std::string_view ResourceName = "VEK.HARDWARE.APPLICATION.MEMORYMAPS.CORDANE";

// ---- Region map -----------------------------------------------------------------

inline constexpr TVfhImageTable Header{0, 40, 1};
inline constexpr TVfhImageTable Zones{40, 3, 64};
inline constexpr TVfhImageTable Groups{232, 6, 4};
inline constexpr TVfhImageTable Outputs{256, 11, 46};
inline constexpr TVfhImageTable Users{762, 18, 65};
inline constexpr TVfhImageTable ZoneNames{1932, 12, 64};
inline constexpr TVfhImageTable GroupNames{2700, 12, 4};
inline constexpr TVfhImageTable OutputNames{2748, 12, 46};
inline constexpr TVfhImageTable UserNames{3300, 12, 65};
inline constexpr TVfhImageTable GroupsAutomatic{4080, 5, 4};
inline constexpr TVfhImageTable Holidays{4100, 2, 16};
inline constexpr TVfhImageTable Modules{4132, 9, 19};
inline constexpr TVfhImageTable WirelessRanges{4303, 4, 2};
inline constexpr TVfhImageTable ZoneSensors{4311, 4, 64};
inline constexpr TVfhImageTable RadioSlots{4567, 6, 128};
inline constexpr TVfhImageTable Keys{5335, 8, 60};
inline constexpr TVfhImageTable Communicators{5815, 418, 2};
inline constexpr TVfhImageTable Ethernet{6651, 100, 1};
inline constexpr TVfhImageTable Unused{6751, 131, 1};

static_assert(VfhTablesTile({Header, Zones, Groups, Outputs, Users, ZoneNames, GroupNames, OutputNames, UserNames,
                             GroupsAutomatic, Holidays, Modules, WirelessRanges, ZoneSensors, RadioSlots, Keys,
                             Communicators, Ethernet, Unused},
                            0, ImageSize),
              "the regions of the Cordane image must tile its 6882 bytes");

// Module slots, one table per module class, in the order of the module table.
inline constexpr TVfhImageTable KeypadSlots{4132, 9, 4};
inline constexpr TVfhImageTable RelaySlots{4168, 9, 2};
inline constexpr TVfhImageTable TransistorSlots{4186, 9, 4};
inline constexpr TVfhImageTable WiredZoneSlots{4222, 9, 4};
inline constexpr TVfhImageTable WirelessZoneSlots{4258, 9, 2};
inline constexpr TVfhImageTable GsmSlots{4276, 9, 2};
inline constexpr TVfhImageTable EthernetSlots{4294, 9, 1};
static_assert(VfhTablesTile({KeypadSlots, RelaySlots, TransistorSlots, WiredZoneSlots, WirelessZoneSlots, GsmSlots,
                             EthernetSlots},
                            Modules.Offset, Modules.End()),
              "the module slots must tile the module table");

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
inline constexpr TVfhImageField LineEnabled = Bit(10, 0);
inline constexpr TVfhImageField GsmEnabled[2] = {Bit(10, 1), Bit(10, 2)};  // by communicator block
inline constexpr TVfhImageField EthernetEnabled = Bit(10, 3);
inline constexpr TVfhImageField AlarmEventCounterResetTime = Byte(11);  // minutes
inline constexpr TVfhImageField LineTestHours = Byte(12);
inline constexpr TVfhImageField LineTestMinutes = Byte(13);
inline constexpr TVfhImageField SmsUsersCode = Code(14, 3);
inline constexpr TVfhImageField SensorTroublesSendDelay = Byte(21);     // minutes
inline constexpr TVfhImageField KeyboardAlarmSoundDuration = Byte(22);  // seconds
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
static_assert(SmsNumberFlags.Offset >= Header.Offset && SmsNumberFlags.End() == 21);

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
static_assert(Zones.Holds({ZoneRecord::Type, ZoneRecord::AllowSystemAlarmCancel, ZoneRecord::Group}));

namespace GroupRecord {
inline constexpr TVfhImageField Account = U16BE(0);
inline constexpr TVfhImageField EnterTimeout = Byte(2);            // seconds
inline constexpr TVfhImageField ExitTimeout = Byte(3);             // seconds
inline constexpr TVfhImageField FireDelayedZoneTimeout = Byte(4);  // seconds
inline constexpr TVfhImageField Masters = Byte(5);  // bit m - 1: master group m
} // namespace GroupRecord
static_assert(Groups.Holds({GroupRecord::Account, GroupRecord::Masters}));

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
inline constexpr TVfhImageField Code = Bits(0, 0, 5);
inline constexpr TVfhImageField SignalType = Bit(0, 5);
inline constexpr TVfhImageField Inversed = Bit(0, 6);
inline constexpr TVfhImageField AllowUserEditing = Bit(0, 7);
inline constexpr TVfhImageField Duration = Byte(1);  // seconds
inline constexpr TVfhImageField GroupsSet = Set(2, 1);
inline constexpr TVfhImageField ZonesSet = Set(3, 8);
inline constexpr TVfhImageField TroublesSet = Set(2, 2);  // a 16-bit little-endian word
inline constexpr std::uint32_t GroupBits = 4;
inline constexpr std::uint32_t ZoneBits = 64;
inline constexpr std::uint32_t TroubleBits = 16;
} // namespace OutputRecord
static_assert(Outputs.Holds({OutputRecord::Code, OutputRecord::Duration, OutputRecord::GroupsSet,
                             OutputRecord::ZonesSet, OutputRecord::TroublesSet}));

namespace UserRecord {
inline constexpr TVfhImageField Code = VfhField::Code(5, 3);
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
inline constexpr TVfhImageField OutputsSet = Set(12, 6);
inline constexpr std::uint32_t GroupBits = 4;
inline constexpr std::uint32_t OutputBits = 48;
} // namespace UserRecord
static_assert(Users.Holds({UserRecord::Code, UserRecord::InUse, UserRecord::AllowRCOutputManagement,
                           UserRecord::GroupsSet, UserRecord::OutputsSet}));

inline constexpr TVfhImageField NameField = Name(0, 12);
static_assert(ZoneNames.Holds({NameField}) && UserNames.Holds({NameField}));

namespace HolidayRecord {
inline constexpr TVfhImageField Day = Byte(0);
inline constexpr TVfhImageField Month = Byte(1);
} // namespace HolidayRecord
static_assert(Holidays.Holds({HolidayRecord::Day, HolidayRecord::Month}));

namespace ModuleRecord {
inline constexpr TVfhImageField Present = Byte(0);     // 1: the module exists
inline constexpr TVfhImageField Serial = Set(1, 5);    // serial bytes s2 to s6
inline constexpr TVfhImageField KeypadGroup = Bits(6, 0, 5);
inline constexpr TVfhImageField ConnectionControlEnabled = Bit(6, 5);
inline constexpr TVfhImageField ExitBuzzerEnabled = Bit(6, 6);
inline constexpr TVfhImageField AlarmBuzzerEnabled = Bit(6, 7);
inline constexpr TVfhImageField FirmwareVersion = U16BE(7);
} // namespace ModuleRecord
static_assert(Modules.Holds({ModuleRecord::Present, ModuleRecord::Serial, ModuleRecord::AlarmBuzzerEnabled,
                             ModuleRecord::FirmwareVersion}));

namespace WirelessRange {
inline constexpr TVfhImageField First = Byte(0);  // FirstZoneId - 1; 0xFF: key fobs only
inline constexpr TVfhImageField Last = Byte(1);   // LastZoneId - 1
} // namespace WirelessRange
static_assert(WirelessRanges.Holds({WirelessRange::First, WirelessRange::Last}));

// Position p (1 to 4) of a zone: the sensor Id - 1 placed there, 0xFF none.
constexpr TVfhImageField ZoneSensorPosition(std::uint32_t p) { return Byte(p - 1); }
static_assert(ZoneSensors.Holds({ZoneSensorPosition(1), ZoneSensorPosition(4)}));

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
static_assert(RadioSlots.Holds({RadioSlot::Zone, RadioSlot::Module, RadioSlot::Address, RadioSlot::SerialTail}));

// Key k (1 to 4) of a remote control's key record.
constexpr TVfhImageField KeyAction(std::uint32_t k) { return Byte(2 * (k - 1)); }
constexpr TVfhImageField KeyTarget(std::uint32_t k) { return Byte(2 * (k - 1) + 1); }
static_assert(Keys.Holds({KeyAction(1), KeyTarget(4)}));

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
                            0, Communicators.RecordSize),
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
static_assert(Ethernet.Holds({EthernetBlock::IpAddress, EthernetBlock::WaitTimeout, EthernetBlock::ServerName2}));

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

// Key actions stored as themselves; 8 and 9 are not stored.
bool KeyActionStored(std::uint8_t action) noexcept;
// Codes of no stored action give 0.
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept;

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

// ---- Factory image ----------------------------------------------------------------

// The factory-default image, built from the factory table.
std::vector<std::uint8_t> BuildFactoryImage();
// The factory image as the registered program resource (RegisterCordaneIO
// registers it).
std::span<const std::uint8_t> FactoryImage();

} // namespace Vek::VfhCordaneImage
