#pragma once
// The memory image of an Elvost panel (device type 48): 7814 bytes of EEPROM
// holding the panel's whole configuration. This is the one declaration of its
// layout: the region map, checked at compile time to tile the image, the
// record fields (the zone, module, radio-slot and key-fob records are the
// shapes the panel families share, PanelImage.h), the code tables and the
// factory-default image. The generator and the parser (CaElvost/IO.h) reach
// the bytes only through it.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhElvostImage {

using namespace VfhPanelImage;

inline constexpr std::uint32_t ImageSize = 7814;
inline constexpr std::string_view ResourceName = "Vek.Hardware.Application.MemoryMaps.Elvost";

// ---- Region map ------------------------------------------------------------------

inline constexpr TVfhImageTable Header{0, 24, 1};
inline constexpr TVfhImageTable Zones{24, 3, 128};
inline constexpr TVfhImageTable Groups{408, 8, 16};
inline constexpr TVfhImageTable Outputs{536, 20, 52};
inline constexpr TVfhImageTable Users{1576, 20, 64};
inline constexpr TVfhImageTable GsmNumbers{2856, 8, 8};
inline constexpr TVfhImageTable LineNumbers{2920, 8, 4};
inline constexpr TVfhImageTable Spare2952{2952, 32, 1};  // filled with 0xFF
inline constexpr TVfhImageTable GsmFlags{2984, 4, 1};
inline constexpr TVfhImageTable LineFlags{2988, 2, 1};
inline constexpr TVfhImageTable Spare2990{2990, 2, 1};
inline constexpr TVfhImageTable GprsBlock{2992, 80, 1};
inline constexpr TVfhImageTable ChannelFlags{3072, 3, 1};
inline constexpr TVfhImageTable CallbackNumbers{3075, 6, 6};
inline constexpr TVfhImageTable GprsNames{3111, 32, 2};
inline constexpr TVfhImageTable GsmTestPeriod{3175, 2, 1};
inline constexpr TVfhImageTable Spare3177{3177, 39, 1};
inline constexpr TVfhImageTable Ethernet{3216, EthernetBlockSize, 1};
inline constexpr TVfhImageTable Spare3316{3316, 56, 1};
inline constexpr TVfhImageTable Keypad0{3372, ModuleRecordSize, 1};  // never written
inline constexpr TVfhImageTable Keypads{3381, ModuleRecordSize, 16};
inline constexpr TVfhImageTable Relays{3525, ModuleRecordSize, 4};
inline constexpr TVfhImageTable Transistors{3561, ModuleRecordSize, 4};
inline constexpr TVfhImageTable WiredZoneModules{3597, ModuleRecordSize, 15};
inline constexpr TVfhImageTable RadioExpanders{3732, ModuleRecordSize, 4};
inline constexpr TVfhImageTable GsmModule{3768, ModuleRecordSize, 1};
inline constexpr TVfhImageTable EthernetModule{3777, ModuleRecordSize, 1};
inline constexpr TVfhImageTable ExpanderRanges{3786, 4, 4};
inline constexpr TVfhImageTable ZoneSensors{3802, 4, 128};
inline constexpr TVfhImageTable RadioSlots{4314, 6, 250};
inline constexpr TVfhImageTable KeyFobs{5814, 8, 250};

static_assert(VfhTablesTile({Header,      Zones,          Groups,      Outputs,         Users,
                             GsmNumbers,  LineNumbers,    Spare2952,   GsmFlags,        LineFlags,
                             Spare2990,   GprsBlock,      ChannelFlags, CallbackNumbers, GprsNames,
                             GsmTestPeriod, Spare3177,    Ethernet,    Spare3316,       Keypad0,
                             Keypads,     Relays,         Transistors, WiredZoneModules, RadioExpanders,
                             GsmModule,   EthernetModule, ExpanderRanges, ZoneSensors,  RadioSlots,
                             KeyFobs},
                            0, ImageSize),
              "the regions of the Elvost image must tile its 7814 bytes");

// The module table of a type code; nil for a type the image has no record for.
const TVfhImageTable* ModuleTable(std::uint16_t typeId) noexcept;

// ---- Panel header and channels -------------------------------------------------------

// The shared header fields (HeaderField) hold the flag field, Account, the
// counters and times; these are the bytes only this family has.
namespace ElvostHeader {
inline constexpr TVfhImageField LineTestPeriodHours = Byte(12);
inline constexpr TVfhImageField LineTestPeriodMinutes = Byte(13);
inline constexpr TVfhImageField FactoryCode = Code(14, 3);  // never written
} // namespace ElvostHeader
static_assert(Header.Holds({ElvostHeader::FactoryCode, HeaderField::SensorTroublesSendDelay}));

namespace Gprs {
inline constexpr TVfhImageField AccessPoint = Text(2992, 32);
inline constexpr TVfhImageField Login = Text(3024, 16);
inline constexpr TVfhImageField Password = Text(3040, 16);
inline constexpr TVfhImageField Port = U16LE(3056);
inline constexpr TVfhImageField ServerPort = U16LE(3058);
inline constexpr TVfhImageField ServerAddress1 = U32LE(3060);
inline constexpr TVfhImageField TestPeriod = Byte(3064);   // seconds
inline constexpr TVfhImageField WaitTimeout = Byte(3065);  // seconds
inline constexpr TVfhImageField ServerAddress2 = U32LE(3068);
inline constexpr TVfhImageField ServerName1 = Text(3111, 32);
inline constexpr TVfhImageField ServerName2 = Text(3143, 32);
} // namespace Gprs
inline constexpr TVfhImageField LineSendGid = Bit(3067, 0);

// The channel flag bytes: alarm delivery (3072), non-alarm delivery (3073) and
// the channel switches (3074). A protocol sets one bit per value, none for 0.
namespace Channel {
inline constexpr std::uint32_t Alarm = 3072;
inline constexpr std::uint32_t NonAlarm = 3073;
inline constexpr TVfhImageField FinishedBySms(std::uint32_t d) { return Bit(d, 0); }
inline constexpr TVfhImageField GsmProtocol1(std::uint32_t d) { return Bit(d, 1); }
inline constexpr TVfhImageField StartedWithSms = Bit(Alarm, 3);
inline constexpr TVfhImageField GsmProtocol2(std::uint32_t d) { return Bit(d, 4); }
inline constexpr TVfhImageField LineProtocol1(std::uint32_t d) { return Bit(d, 5); }
inline constexpr TVfhImageField LineProtocol2(std::uint32_t d) { return Bit(d, 6); }
inline constexpr TVfhImageField GprsEnabled = Bit(3074, 0);
inline constexpr TVfhImageField GsmPriorDialup = Bit(3074, 1);
inline constexpr TVfhImageField GsmEnabled = Bit(3074, 2);
inline constexpr TVfhImageField LineEnabled = Bit(3074, 3);
inline constexpr TVfhImageField LinePulseDial = Bit(3074, 4);
inline constexpr TVfhImageField SystemEventsByGsmOnly = Bit(3074, 5);
inline constexpr TVfhImageField EthernetEnabled = Bit(3074, 6);
inline constexpr TVfhImageField LineControl = Bit(3074, 7);
inline constexpr TVfhImageField GsmTestPeriodHours = Byte(3175);
inline constexpr TVfhImageField GsmTestPeriodMinutes = Byte(3176);
} // namespace Channel

// ---- Records -----------------------------------------------------------------------

// Zones: the shared ZoneRecord. Groups: the shared GroupRecord but the
// masters, a 16-bit set at bytes 6 and 7.
namespace ElvostGroup {
inline constexpr TVfhImageField Masters = Set(6, 2);
} // namespace ElvostGroup
static_assert(Groups.Holds({GroupRecord::Account, GroupRecord::FireDelayedZoneTimeout, ElvostGroup::Masters}));

// Outputs: the shared OutputRecord's first two bytes, then the groups and a
// 128-bit set of zones or of troubles.
namespace ElvostOutput {
inline constexpr TVfhImageField GroupsSet = Set(2, 2);
inline constexpr TVfhImageField ItemsSet = Set(4, 16);
inline constexpr std::uint32_t TroubleBits = 12;  // bits 12 and above name no trouble
} // namespace ElvostOutput
static_assert(Outputs.Holds({OutputRecord::Code, OutputRecord::Duration, ElvostOutput::ItemsSet}));

// Users: the shared UserRecord up to the permissions, then the sets.
namespace ElvostUser {
inline constexpr TVfhImageField GroupsSet = Set(11, 2);
inline constexpr TVfhImageField OutputsSet = Set(13, 7);
} // namespace ElvostUser
static_assert(Users.Holds({UserRecord::Code, UserRecord::AllowRCOutputManagement, ElvostUser::OutputsSet}));

inline constexpr TVfhImageField PhoneNumber8 = Phone(0, 8);
constexpr TVfhImageField GsmPriority(std::uint32_t n) { return Bit(2984, 4 * (n - 1)); }
constexpr TVfhImageField GsmSameOperator(std::uint32_t n) { return Bit(2984, 4 * (n - 1) + 1); }
constexpr TVfhImageField LinePriority(std::uint32_t n) { return Bit(2988, 4 * (n - 1)); }
constexpr TVfhImageField LineSecondFlag(std::uint32_t n) { return Bit(2988, 4 * (n - 1) + 1); }
namespace Callback {
inline constexpr TVfhImageField Number = Phone(0, 5);  // the last 10 digits
inline constexpr TVfhImageField Type = Bits(5, 0, 5);
inline constexpr std::size_t Digits = 10;
} // namespace Callback
static_assert(CallbackNumbers.Holds({Callback::Number, Callback::Type}));

// Modules: the shared ModuleRecord with one presence bit; a keypad's byte 6
// holds its group, the connection control, the inverted exit buzzer and a 1.
namespace ElvostModule {
inline constexpr TVfhImageField Present = Bit(0, 0);
inline constexpr TVfhImageField KeypadByte = Byte(6);
inline constexpr TVfhImageField KeypadExitBuzzerOff = ModuleRecord::ExitBuzzerEnabled;
inline constexpr TVfhImageField KeypadMark = ModuleRecord::AlarmBuzzerEnabled;
} // namespace ElvostModule

// A radio expander's zone range: each end less one, 0xFF for "key fobs only".
namespace ExpanderRange {
inline constexpr TVfhImageField First = WirelessRange::First;
inline constexpr TVfhImageField Last = WirelessRange::Last;
} // namespace ExpanderRange

// Radio slot k (1-based here: slot index k - 1) is the shared RadioSlot with
// this family's byte-0 markers.
namespace ElvostSlot {
inline constexpr std::uint8_t SensorMark = 0x80;  // + zone Id - 1
inline constexpr std::uint8_t RemoteControlMark = 0xFF;
inline constexpr std::uint8_t Free = 0x7F;
inline constexpr std::uint8_t Zone127Mark = 0xFE;  // what a sensor of zone 127 would give
} // namespace ElvostSlot

// ---- Code tables -------------------------------------------------------------------

// Zone types 13, 14 and 20 need firmware 1.57 or newer; a known older
// firmware gets 0, an unknown one (0) the type's code.
inline constexpr std::int32_t ZoneTypeFirmware = 1057;
std::uint8_t ZoneTypeToCode(std::uint8_t zoneType, std::int32_t firmwareNumber) noexcept;
// Codes 16 and 22 to 31 give "Без задержки" (12), code 0 "Отключена" (16).
std::uint8_t ZoneTypeFromCode(std::uint8_t code) noexcept;
// The shared table; codes 14 to 31 give "Нарушение шлейфов" (5).
std::uint8_t ReactionFromCode(std::uint8_t code) noexcept;
// Trouble type to its bit; type 12 shares bit 1 with type 3 and type 13 has
// none (255).
inline constexpr std::array<std::uint8_t, 14> TroubleBits{5, 6, 0, 1, 2, 3, 4, 8, 9, 7, 10, 11, 1, 255};
// The first trouble type of a bit; 255 for a bit that names none.
std::uint8_t TroubleFromBit(std::uint32_t bit) noexcept;
// Call type 0..3 to code and back (another code: false, the type unchanged).
std::uint8_t CallTypeToCode(std::uint8_t callType) noexcept;
bool CallTypeFromCode(std::uint8_t code, std::uint8_t& callType) noexcept;
// Key actions are stored as they are; bytes other than 1..9 read as 0.
std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept;

// The factory-default image, built from the factory table.
std::vector<std::uint8_t> BuildFactoryImage();

} // namespace Vek::VfhElvostImage
