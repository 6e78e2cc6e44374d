#pragma once
// The memory image of a Farrin panel (device type 81): 576 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout: the regions (checked at compile time to tile the image), the fields
// of every record with their codecs, the code tables between model values and
// device codes, and the factory-default image. The generator and the parser
// (CaFarrin/IO.h) reach the bytes only through it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek::VfhFarrinImage {

using namespace VfhImageField;

inline constexpr std::uint32_t ImageSize = 576;
inline constexpr std::string_view ResourceName = "VEK.HARDWARE.APPLICATION.MEMORYMAPS.FARRIN";

// ---- Regions ------------------------------------------------------------------

inline constexpr TVfhImageTable Settings{0x000, 12, 1};
inline constexpr TVfhImageTable Spare00C{0x00C, 4, 1};
inline constexpr TVfhImageTable Zones{0x010, 3, 6};
inline constexpr TVfhImageTable Spare022{0x022, 6, 1};
inline constexpr TVfhImageTable GroupArea{0x028, 24, 1};
inline constexpr TVfhImageTable Outputs{0x040, 4, 3};
inline constexpr TVfhImageTable Spare04C{0x04C, 4, 1};
inline constexpr TVfhImageTable Users{0x050, 11, 10};
inline constexpr TVfhImageTable CallbackNumbers{0x0BE, 6, 11};
inline constexpr TVfhImageTable GsmNumbers{0x100, 9, 12};
inline constexpr TVfhImageTable SmsNumbers{0x16C, 9, 4};
inline constexpr TVfhImageTable GsmFlags{0x190, 3, 1};
inline constexpr TVfhImageTable SmsAccess{0x193, 3, 1};
inline constexpr TVfhImageTable SmsFlags{0x196, 1, 4};
inline constexpr TVfhImageTable Spare19A{0x19A, 6, 1};
inline constexpr TVfhImageTable Gprs{0x1A0, 160, 1};
static_assert(VfhTablesTile({Settings, Spare00C, Zones, Spare022, GroupArea, Outputs, Spare04C, Users,
                             CallbackNumbers, GsmNumbers, SmsNumbers, GsmFlags, SmsAccess, SmsFlags, Spare19A, Gprs},
                            0, ImageSize),
              "the regions of the Farrin image must tile its 576 bytes");

// ---- Settings record (0x000-0x00B): a flag word, then numbers -----------------

namespace SettingsField {
inline constexpr TVfhImageField FireCommunicator = Bit(0, 0);
inline constexpr TVfhImageField ZonesNumbering = Bit(0, 1);
inline constexpr TVfhImageField ButtonPanicEnabled = Bit(0, 2);
inline constexpr TVfhImageField ButtonFireEnabled = Bit(0, 3);
inline constexpr TVfhImageField SystemEventCounterEnabled = Bit(0, 4);
inline constexpr TVfhImageField InputTerminalResistanceType = Bit(0, 5);
inline constexpr TVfhImageField RestoreEventsOnAlarmCancelEnabled = Bit(0, 6);
inline constexpr TVfhImageField ArmConfirmationType = Bit(0, 7);
inline constexpr TVfhImageField CommunicatorMode = Bit(0, 8);
inline constexpr TVfhImageField InputSensivity = Bit(0, 9);
inline constexpr TVfhImageField FullExitTimeout = Bit(0, 10);
inline constexpr TVfhImageField CardReaderEnabled = Bit(0, 11);
inline constexpr TVfhImageField TestAlarmConfirmationType = Bit(0, 12);
inline constexpr TVfhImageField SmsDisarmProtection = Bit(0, 13);  // of the GSM settings
inline constexpr TVfhImageField SmsAccessEnabled = Bit(0, 14);     // of the GSM settings
inline constexpr TVfhImageField PowerControl = Bit(0, 15);
inline constexpr TVfhImageField Account = U16BE(0x002);
inline constexpr TVfhImageField EventOverflowCounter = Byte(0x004);
inline constexpr TVfhImageField TestPeriodHours = Byte(0x006);    // GSM test period
inline constexpr TVfhImageField TestPeriodMinutes = Byte(0x007);  // the minutes past the hours
inline constexpr TVfhImageField SystemEventCounterResetTime = Byte(0x008);  // tens of minutes
inline constexpr TVfhImageField TestAlarmTimeout = Byte(0x009);             // seconds
inline constexpr TVfhImageField KeyboardRegistered = Bit(0x00A, 0);
inline constexpr TVfhImageField SlaveModuleRegistered = Bit(0x00A, 1);
inline constexpr TVfhImageField AlarmEventCounterResetTime = Byte(0x00B);  // minutes
static_assert(Settings.Holds({PowerControl, Account, AlarmEventCounterResetTime}));
} // namespace SettingsField

// ---- Group (seconds) ------------------------------------------------------------

namespace GroupField {
inline constexpr TVfhImageField EntranceTimeout = Byte(0x02A);
inline constexpr TVfhImageField ExitTimeout = Byte(0x02B);
} // namespace GroupField

// ---- Records (fields relative to their record) ----------------------------------

namespace ZoneRecord {
inline constexpr TVfhImageField Code = Bits(0, 0, 5);
inline constexpr TVfhImageField CodeHigh = Bits(0, 5, 3);  // written 0
// Common zones.
inline constexpr TVfhImageField AllowForcedArm = Bit(1, 0);
inline constexpr TVfhImageField AllowZoneBypass = Bit(1, 2);
inline constexpr TVfhImageField EnableAlarmsOverflowCounter = Bit(1, 3);
// Arm zones.
inline constexpr TVfhImageField ArmSignalType = Bit(1, 0);
static_assert(Zones.Holds({Code, CodeHigh, EnableAlarmsOverflowCounter}));
} // namespace ZoneRecord

namespace OutputRecord {
inline constexpr TVfhImageField Reaction = Bits(0, 0, 4);
inline constexpr TVfhImageField SignalType = Bit(0, 4);
inline constexpr TVfhImageField Inversed = Bit(0, 5);
inline constexpr TVfhImageField Duration = Byte(1);  // seconds
inline constexpr TVfhImageField List = Set(2, 1);    // zones (bits 0-5) or troubles (bits 0-7)
inline constexpr TVfhImageField ReactionGroupType = Bit(3, 0);
static_assert(Outputs.Holds({Reaction, Inversed, Duration, List, ReactionGroupType}));
// The whole byte counts: six zones all listed are a list, not "all".
inline constexpr std::uint8_t ListAll[] = {0xFF};
inline constexpr TVfhListSetShape ListShape{ListAll, 0, 8};
} // namespace OutputRecord

namespace UserRecord {
inline constexpr TVfhImageField Code = VfhImageField::Code(5, 3);
inline constexpr TVfhImageField CodeEnd = Byte(8);  // 0 once a code is written
// Rights of byte 9, bits 0 to 7.
inline constexpr TVfhImageField AllowArm = Bit(9, 0);
inline constexpr TVfhImageField AllowDisarm = Bit(9, 1);
inline constexpr TVfhImageField AllowZonesBypass = Bit(9, 2);
inline constexpr TVfhImageField AllowCommandMode = Bit(9, 3);
inline constexpr TVfhImageField AllowBurglaryAlarmCancel = Bit(9, 4);
inline constexpr TVfhImageField AllowFireAlarmCancel = Bit(9, 5);
inline constexpr TVfhImageField AllowSystemAlarmCancel = Bit(9, 6);
inline constexpr TVfhImageField AllowUnderDuressCode = Bit(9, 7);
inline constexpr TVfhImageField GroupControl = Bit(10, 0);
// Outputs 1 to 3 in bits 4 to 6; the byte's other bits are not the list's.
inline constexpr TVfhImageField Outputs = Set(10, 1);
inline constexpr std::uint8_t OutputsAll[] = {0x70};
inline constexpr TVfhListSetShape OutputsShape{OutputsAll, 4, 3};
inline constexpr std::uint32_t OutputBit(std::int32_t outputId) { return std::uint32_t(outputId + 3); }
static_assert(Users.Holds({Code, CodeEnd, AllowUnderDuressCode, GroupControl, Outputs}));
} // namespace UserRecord

namespace CallbackRecord {
inline constexpr TVfhImageField Number = Phone(0, 5);  // the last ten digits
inline constexpr TVfhImageField CallType = Bits(5, 0, 5);
inline constexpr TVfhImageField Marker = Bit(5, 5);  // written 1
inline constexpr std::size_t Digits = 10;
static_assert(CallbackNumbers.Holds({Number, CallType, Marker}));
} // namespace CallbackRecord

namespace GsmRecord {
inline constexpr TVfhImageField Number = Phone(0, 8);
inline constexpr TVfhImageField EnableAlarmMessagesPriority = Bit(8, 0);
inline constexpr TVfhImageField SameOperator = Bit(8, 1);
static_assert(GsmNumbers.Holds({Number, SameOperator}));
} // namespace GsmRecord

namespace SmsRecord {
inline constexpr TVfhImageField Number = Phone(0, 8);
static_assert(SmsNumbers.Holds({Number}));
} // namespace SmsRecord

// The SMS number flags, one byte a number (SmsFlags record n).
namespace SmsFlag {
inline constexpr TVfhImageField NotifyAlarmRestore = Bit(0, 0);
inline constexpr TVfhImageField NotifyArmDisarm = Bit(0, 1);
inline constexpr TVfhImageField NotifySystem = Bit(0, 2);
inline constexpr TVfhImageField NotifyCall = Bit(0, 3);
inline constexpr TVfhImageField AllowSmsArm = Bit(0, 4);
inline constexpr TVfhImageField AllowSmsDisarm = Bit(0, 5);
inline constexpr TVfhImageField AllowSmsControl = Bit(0, 6);
inline constexpr TVfhImageField AllowSmsQuery = Bit(0, 7);
} // namespace SmsFlag

// ---- GSM and GPRS flags, SMS access code (0x190-0x195) --------------------------

namespace GsmField {
// A protocol is one of three bits (DataCall, UltraFast, Bell 110); none is "not used".
struct TProtocolBits {
    TVfhImageField FinishedBySms, DataCall, UltraFast, Bell110;
};
inline constexpr TProtocolBits Alarm{Bit(0x190, 0), Bit(0x190, 1), Bit(0x190, 2), Bit(0x190, 4)};
inline constexpr TVfhImageField AlarmEventStartedWithSms = Bit(0x190, 3);
inline constexpr TProtocolBits NonAlarm{Bit(0x191, 0), Bit(0x191, 1), Bit(0x191, 2), Bit(0x191, 4)};
inline constexpr TVfhImageField GprsEnabled = Bit(0x192, 0);
inline constexpr TVfhImageField GprsPacketsAttribute = Bit(0x192, 1);
inline constexpr TVfhImageField SmsAccessCode = Code(0x193, 3);
} // namespace GsmField

// ---- GPRS block (0x1A0-0x23F) ----------------------------------------------------

namespace GprsField {
inline constexpr TVfhImageField AccessPoint = Text(0x1A0, 32);
inline constexpr TVfhImageField Login = Text(0x1C0, 16);
inline constexpr TVfhImageField Password = Text(0x1D0, 16);
inline constexpr TVfhImageField Port = U16LE(0x1E0);
inline constexpr TVfhImageField ServerPort = U16LE(0x1E2);
inline constexpr TVfhImageField ServerAddress1 = U32LE(0x1E4);
inline constexpr TVfhImageField TestPeriod = Byte(0x1E8);   // seconds
inline constexpr TVfhImageField WaitTimeout = Byte(0x1E9);  // seconds
inline constexpr TVfhImageField ServerAddress2 = U32LE(0x1EC);
inline constexpr TVfhImageField ServerName1 = Text(0x200, 32);
inline constexpr TVfhImageField ServerName2 = Text(0x220, 32);
static_assert(ServerName2.End() == Gprs.End());
} // namespace GprsField

// ---- Code tables -------------------------------------------------------------------

// Zone type 0..22 to its 5-bit code.
inline constexpr std::array<std::uint8_t, 23> ZoneTypeCodes{0x11, 0x09, 0x0A, 0x00, 0x07, 0x0C, 0x0D, 0x0F,
                                                            0x0B, 0x0E, 0x01, 0x06, 0x02, 0x13, 0x14, 0x03,
                                                            0x00, 0x00, 0x00, 0x08, 0x15, 0x16, 0x00};
// Code 0 is what a disabled zone and a number without a zone are written as,
// so it reads back as "Отключена", not as the first type of that code.
inline constexpr std::uint8_t ZoneTypeOfCode0 = 16;
std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept;
// None for a code no zone type has.
std::optional<std::uint8_t> ZoneTypeFromCode(std::uint8_t code) noexcept;

// Reaction type 0..4 to its 4-bit code.
inline constexpr std::array<std::uint8_t, 5> ReactionCodes{4, 7, 10, 15, 13};
std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept;
std::optional<std::uint8_t> ReactionFromCode(std::uint8_t code) noexcept;

// Call type 0..3 to its 5-bit code: the panels' shared call-type table.
std::uint8_t CallTypeToCode(std::uint8_t callType) noexcept;
std::optional<std::uint8_t> CallTypeFromCode(std::uint8_t code) noexcept;

// ---- Factory image -------------------------------------------------------------------

// The factory-default image, built from the factory table.
std::vector<std::uint8_t> BuildFactoryImage();
// The factory image as the registered program resource (RegisterFarrinIO
// registers it).
std::span<const std::uint8_t> FactoryImage();

} // namespace Vek::VfhFarrinImage
