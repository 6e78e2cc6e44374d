#pragma once
// The memory image of a Quendral GSM panel (device type 265): 1485 bytes of
// EEPROM holding the panel's whole configuration, with neither padding nor
// checksum. This is the one declaration of its layout: the regions that tile
// the image, the fields of each with their codecs, the server record, and the
// code tables between model values and device values. The generator and the
// parser (CaQuendral/IO.h) reach the bytes only through it.
//
// The settings header, the user flag bytes and the zone records have the
// layout the other panel families have (PanelImage.h); the rest is this
// family's own.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/AddressText.h"
#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::VfhQuendralImage {

using namespace VfhImageField;
using VfhPanelImage::HeaderSize;
using VfhPanelImage::NameField;
using VfhPanelImage::NameSize;
using VfhPanelImage::SmsNumberFlags;
using VfhPanelImage::TensOfMinutes;
namespace HeaderField = VfhPanelImage::HeaderField;
namespace SmsFlag = VfhPanelImage::SmsFlag;
namespace ZoneRecord = VfhPanelImage::ZoneRecord;

inline constexpr std::uint32_t ImageSize = 1485;
// The image a configuration of no panel is written over: every byte 0, the
// number lists erased (a number's first F nibble ends it).
inline constexpr std::string_view ResourceName = "VEK.HARDWARE.APPLICATION.MEMORYMAPS.QUENDRAL";
std::vector<std::uint8_t> BuildBlankImage();

// Regions, in image order; the unnamed ones are reserved (written 0, never read).
inline constexpr TVfhImageTable Header{0, HeaderSize, 1};
inline constexpr TVfhImageTable Zones{40, 3, 8};
inline constexpr TVfhImageTable Reserved64{64, 56, 1};
inline constexpr TVfhImageTable Users{120, 13, 21};  // the model uses 1 to 4
inline constexpr TVfhImageTable ZoneNames{393, NameSize, 8};
inline constexpr TVfhImageTable Reserved489{489, 120, 1};
inline constexpr TVfhImageTable UserNames{609, NameSize, 4};
inline constexpr TVfhImageTable Reserved657{657, 204, 1};
inline constexpr TVfhImageTable GsmNumbers{861, 8, 8};
inline constexpr TVfhImageTable Reserved925{925, 32, 1};
inline constexpr TVfhImageTable UserPhones{957, 8, 4};
inline constexpr TVfhImageTable GsmFlags{989, 4, 1};
inline constexpr TVfhImageTable Reserved993{993, 4, 1};
inline constexpr TVfhImageTable CallbackNumbers{997, 6, 6};
inline constexpr TVfhImageTable Delivery{1033, 8, 1};
inline constexpr TVfhImageTable Reserved1041{1041, 18, 1};
inline constexpr TVfhImageTable SimTexts{1059, 64, 2};  // SIM 1, SIM 2
inline constexpr TVfhImageTable Servers{1187, 38, 4};   // SIM1 server 1, 2; SIM2 server 1, 2
inline constexpr TVfhImageTable Timeouts{1339, 3, 1};
inline constexpr TVfhImageTable Tail{1342, 143, 1};
static_assert(VfhTablesTile({Header, Zones, Reserved64, Users, ZoneNames, Reserved489, UserNames, Reserved657,
                             GsmNumbers, Reserved925, UserPhones, GsmFlags, Reserved993, CallbackNumbers, Delivery,
                             Reserved1041, SimTexts, Servers, Timeouts, Tail},
                            0, ImageSize),
              "the regions of the Quendral image must tile its 1485 bytes");

// The settings header: the shared fields (HeaderField, SmsNumberFlags for the
// user flag bytes at 16 + user number), and these.
namespace QuendralHeader {
inline constexpr TVfhImageField SystemAccountOnly = Bit(5, 3);
inline constexpr TVfhImageField GsmEnabled = HeaderField::GsmEnabled[0];  // bit 1 of byte 10
// 6 when the bridge protocol is 1 ("Тормин"), else 0.
inline constexpr TVfhImageField BridgeProtocol = Byte(27);
inline constexpr std::uint8_t BridgeProtocolCode = 6;
inline constexpr TVfhImageField BridgeHandshake = Byte(28);  // seconds
} // namespace QuendralHeader
static_assert(QuendralHeader::BridgeHandshake.FitsIn(HeaderSize));

// Zone records: ZoneRecord's type and attribute bits; the third byte is 0.
// User records: byte 8 is 1 for a user in use; the rest is 0.
inline constexpr TVfhImageField UserInUse = Byte(8);
static_assert(Users.Holds({UserInUse}));

inline constexpr TVfhImageField Number8 = Phone(0, 8);
// A call-back record: ten digits, then the call type in the low nibble.
inline constexpr TVfhImageField CallbackNumber = Phone(0, 5);
inline constexpr TVfhImageField CallbackType = Bits(5, 0, 4);
inline constexpr std::uint32_t CallbackDigits = 10;
static_assert(CallbackNumbers.Holds({CallbackNumber, CallbackType}));

// GSM number n's flags: bit 4(n-1) and 4(n-1)+1 of the area.
constexpr TVfhImageField GsmPriority(std::uint32_t n) { return Bit(GsmFlags.Offset, 4 * (n - 1)); }
constexpr TVfhImageField GsmSameOperator(std::uint32_t n) { return Bit(GsmFlags.Offset, 4 * (n - 1) + 1); }
static_assert(GsmSameOperator(8).End() <= GsmFlags.End());

// The communicator and event-delivery bytes (image offsets).
namespace DeliveryField {
inline constexpr TVfhImageField Sim1Enabled = Bit(1033, 0);
inline constexpr TVfhImageField Sim2Enabled = Bit(1033, 1);
inline constexpr TVfhImageField Sim1GprsAllowed = Bit(1033, 2);
inline constexpr TVfhImageField Sim2GprsAllowed = Bit(1033, 3);
inline constexpr TVfhImageField ReturningToPreviousSim = Bit(1033, 4);
inline constexpr TVfhImageField SendHeartBeatBeforeEvent = Bit(1033, 5);
inline constexpr TVfhImageField HeartBeatSendingType = Bit(1033, 6);
inline constexpr TVfhImageField InternetProtocol = Bit(1033, 7);
inline constexpr TVfhImageField Alarm = Byte(1035);
inline constexpr TVfhImageField NonAlarm = Byte(1037);
inline constexpr std::uint8_t FinishedBySmsBit = 0x01;
inline constexpr std::uint8_t StartedWithSmsBit = 0x08;  // alarm byte only
inline constexpr TVfhImageField TestPeriodGsmHours = Byte(1039);
inline constexpr TVfhImageField TestPeriodGsmMinutes = Byte(1040);
} // namespace DeliveryField
static_assert(DeliveryField::TestPeriodGsmMinutes.End() == Delivery.End());

// Record s of SimTexts (1, 2).
inline constexpr TVfhImageField AccessPoint = Text(0, 32);
inline constexpr TVfhImageField Login = Text(32, 16);
inline constexpr TVfhImageField Password = Text(48, 16);
static_assert(SimTexts.Holds({AccessPoint, Login, Password}));

// Server record (sim - 1) * 2 + server of Servers.
constexpr std::uint32_t ServerRecord(std::uint32_t sim, std::uint32_t server) { return (sim - 1) * 2 + server; }
inline constexpr TVfhImageField ServerPort = U16LE(0);
inline constexpr TVfhImageField ServerAddress = Set(2, 4);  // first octet first
inline constexpr TVfhImageField ServerName = Text(6, 32);
static_assert(Servers.Holds({ServerPort, ServerAddress, ServerName}));

inline constexpr TVfhImageField TestPeriodGprs = U16LE(1339);  // seconds
inline constexpr TVfhImageField WaitTimeout = Byte(1341);      // seconds
static_assert(WaitTimeout.End() == Timeouts.End());

// ---- Code tables --------------------------------------------------------------------

// Zone type value (0 to 22) to its code; 16, 21 and 22 have none (0: no zone).
inline constexpr std::array<std::uint8_t, 23> ZoneTypeCodes{17, 9, 10, 18, 7, 12, 13, 15, 11, 14, 1, 6,
                                                              2,  19, 20, 3, 0, 4, 5,  8,  21, 0, 0};
// By code (0 to 31): the zone type; -1 for code 0, no zone. Codes 16 and 22
// to 31 read as "Без задержки".
inline constexpr std::array<std::int8_t, 32> ZoneTypesByCode{-1, 10, 12, 15, 17, 18, 11, 4,  19, 1,  2,
                                                             8,  5,  6,  9,  7,  12, 0,  3,  13, 14, 20,
                                                             12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept;
// -1: the slot holds no zone.
std::int32_t ZoneTypeFromCode(std::uint8_t code) noexcept;

// An event-delivery protocol (0 "Не используется", 1 "GSM CSD", 2 "GSM DTMF",
// 3 "Bell 110") as its bit of a delivery byte: 1, 7 and 4; read back, bit 1
// wins over bit 7 and bit 7 over bit 4.
inline constexpr std::array<std::uint8_t, 4> ProtocolBits{0x00, 0x02, 0x80, 0x10};
std::uint8_t ProtocolToBits(std::uint8_t protocol) noexcept;
std::uint8_t ProtocolFromBits(std::uint8_t bits) noexcept;

// Power check 0 clears bits 1 and 2 of header byte 5, 1 sets bit 1 alone;
// read back, either bit gives 1.
std::uint8_t PowerCheckModeFromBits(std::uint8_t bits) noexcept;

// ---- Server record ---------------------------------------------------------------

// An address text as the panel's firmware converts it (the model shows
// numeric addresses so too).
inline std::optional<std::array<std::uint8_t, 4>> ParseIPv4(std::string_view text) noexcept
{
    return VfhParseIPv4(text);
}
// The bytes the record's address field gets: those of an address other than
// 0.0.0.0 and 255.255.255.255; none when the text goes to the name field.
std::optional<std::array<std::uint8_t, 4>> ServerAddressBytes(std::string_view text) noexcept;
// Dotted decimal text of four bytes.
inline std::string DottedText(std::span<const std::uint8_t> bytes) { return VfhDottedText(bytes); }

} // namespace Vek::VfhQuendralImage
