#pragma once
// Memory images of fixed layout, declared once as data.
//
// A panel family describes its image as constexpr tables: regions (record
// tables at an offset, with a record size and a count) and named fields (an
// offset, a width and a codec). The family's generator and parser both reach
// the bytes only through those declarations, so a field is written and read
// at one offset with one codec. Region lists are checked at compile time to
// tile the whole image, and record fields to lie inside their record.
//
//   inline constexpr TVfhImageTable Zones{40, 3, 64};
//   inline constexpr TVfhImageField ZoneGroup = VfhImageField::Byte(2);
//   writer.Set(Zones.Field(n, ZoneGroup), group->Id - 1);
//
// Every access is bounds-checked against the image: device bytes are
// untrusted, and a field outside the image is a programming error
// (assertion), never an access out of range.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vek {

enum class TVfhFieldCodec : std::uint8_t {
    Byte,   // one byte, the value's low 8 bits
    Bits,   // BitCount bits of one byte from bit Bit
    U16BE,  // 16 bits, most significant byte first
    U16LE,  // 16 bits, least significant byte first
    U32LE,  // 32 bits, least significant byte first
    Name,   // a single-byte name in the system ANSI code page, zero-filled, no terminator when full
    Text,   // a terminated text: the bytes after the terminator keep their value
    Phone,  // packed phone digits, F after the number
    Code,   // packed hexadecimal digits of a code, right-aligned with leading zeros
    Set,    // a bit set (lists of items)
    HexText,  // hexadecimal digits of a code, left-aligned; nibbles after it keep their value
};

struct TVfhImageField {
    std::uint32_t Offset = 0;
    std::uint32_t Width = 0;
    TVfhFieldCodec Codec = TVfhFieldCodec::Byte;
    std::uint8_t Bit = 0;
    std::uint8_t BitCount = 0;

    constexpr std::uint32_t End() const { return Offset + Width; }
    // The same field moved by a record's or a block's start.
    constexpr TVfhImageField At(std::uint32_t base) const
    {
        TVfhImageField field = *this;
        field.Offset += base;
        return field;
    }
    // The field is whole inside an area of the size.
    constexpr bool FitsIn(std::uint32_t size) const
    {
        if (Width == 0 || End() > size) return false;
        if (Codec == TVfhFieldCodec::Bits) return Width == 1 && BitCount >= 1 && Bit + BitCount <= 8;
        return true;
    }
};

namespace VfhImageField {

constexpr TVfhImageField Byte(std::uint32_t offset) { return {offset, 1, TVfhFieldCodec::Byte}; }
// Bit n of an area is bit n mod 8 of its byte n div 8.
constexpr TVfhImageField Bit(std::uint32_t offset, std::uint32_t bit)
{
    return {offset + bit / 8, 1, TVfhFieldCodec::Bits, static_cast<std::uint8_t>(bit % 8), 1};
}
constexpr TVfhImageField Bits(std::uint32_t offset, std::uint8_t bit, std::uint8_t count)
{
    return {offset, 1, TVfhFieldCodec::Bits, bit, count};
}
constexpr TVfhImageField U16BE(std::uint32_t offset) { return {offset, 2, TVfhFieldCodec::U16BE}; }
constexpr TVfhImageField U16LE(std::uint32_t offset) { return {offset, 2, TVfhFieldCodec::U16LE}; }
constexpr TVfhImageField U32LE(std::uint32_t offset) { return {offset, 4, TVfhFieldCodec::U32LE}; }
constexpr TVfhImageField Name(std::uint32_t offset, std::uint32_t width = 12)
{
    return {offset, width, TVfhFieldCodec::Name};
}
constexpr TVfhImageField Text(std::uint32_t offset, std::uint32_t width) { return {offset, width, TVfhFieldCodec::Text}; }
constexpr TVfhImageField Phone(std::uint32_t offset, std::uint32_t width)
{
    return {offset, width, TVfhFieldCodec::Phone};
}
constexpr TVfhImageField Code(std::uint32_t offset, std::uint32_t width = 3)
{
    return {offset, width, TVfhFieldCodec::Code};
}
constexpr TVfhImageField Set(std::uint32_t offset, std::uint32_t width) { return {offset, width, TVfhFieldCodec::Set}; }
constexpr TVfhImageField HexText(std::uint32_t offset, std::uint32_t width)
{
    return {offset, width, TVfhFieldCodec::HexText};
}

} // namespace VfhImageField

// A table of Count records of RecordSize bytes at Offset; record n (1-based)
// lies at Offset + RecordSize * (n - 1).
struct TVfhImageTable {
    std::uint32_t Offset = 0;
    std::uint32_t RecordSize = 0;
    std::uint32_t Count = 1;

    constexpr bool operator==(const TVfhImageTable&) const = default;
    constexpr std::uint32_t Size() const { return RecordSize * Count; }
    constexpr std::uint32_t End() const { return Offset + Size(); }
    // The start of record n; a number outside 1..Count is an assertion.
    std::uint32_t Record(std::uint32_t n) const;
    // A record field of record n, at its place in the image.
    TVfhImageField Field(std::uint32_t n, const TVfhImageField& field) const;
    // The whole of record n as a byte field.
    TVfhImageField Whole(std::uint32_t n) const;
    // Whether every field lies inside one record.
    constexpr bool Holds(std::initializer_list<TVfhImageField> fields) const
    {
        for (const TVfhImageField& field : fields)
            if (!field.FitsIn(RecordSize)) return false;
        return true;
    }
};

// The tables follow one another from `from`, with neither gap nor overlap,
// and end exactly at `to`.
constexpr bool VfhTablesTile(std::initializer_list<TVfhImageTable> tables, std::uint32_t from, std::uint32_t to)
{
    std::uint32_t next = from;
    for (const TVfhImageTable& table : tables) {
        if (table.Offset != next || table.RecordSize == 0 || table.Count == 0) return false;
        next = table.End();
    }
    return next == to;
}

// Reading an image through its declared fields.
class TVfhImageReader {
public:
    explicit TVfhImageReader(std::span<const std::uint8_t> image) : FImage(image) {}

    std::span<const std::uint8_t> Image() const { return FImage; }
    std::span<const std::uint8_t> Bytes(const TVfhImageField& field) const;
    // Byte, Bits, U16BE, U16LE, U32LE.
    std::uint32_t Get(const TVfhImageField& field) const;
    bool Test(const TVfhImageField& field) const { return Get(field) != 0; }
    // Name: the bytes up to the first 0, decoded; Text: the same (ReadText).
    std::string GetText(const TVfhImageField& field) const;
    // The digits up to the first F nibble; empty for an absent number.
    std::string GetPhone(const TVfhImageField& field) const;
    // Two upper-case hexadecimal digits a byte (Code and HexText).
    std::string GetCode(const TVfhImageField& field) const;
    // A Name in the given code page (1250, 1251, 1252; another is 1251).
    std::string GetName(const TVfhImageField& field, int codePage) const;
    // A text kept over two Text fields (ReadTextSplit).
    std::string GetTextSplit(const TVfhImageField& first, const TVfhImageField& second) const;
    // Every byte of the field equals the value.
    bool AllEqual(const TVfhImageField& field, std::uint8_t value) const;
    // An erased field (every byte 0xFF, as a blank panel holds it) holds no
    // name or text: decoded it would be a row of "я" in 1251.
    bool Erased(const TVfhImageField& field) const { return AllEqual(field, 0xFF); }
    std::string GetNameUnlessErased(const TVfhImageField& field, int codePage) const
    {
        return Erased(field) ? std::string() : GetName(field, codePage);
    }
    std::string GetTextUnlessErased(const TVfhImageField& field) const
    {
        return Erased(field) ? std::string() : GetText(field);
    }

private:
    std::span<const std::uint8_t> FImage;
};

// Writing an image through its declared fields; bytes no field names keep
// their value.
class TVfhImageWriter : public TVfhImageReader {
public:
    explicit TVfhImageWriter(std::span<std::uint8_t> image) : TVfhImageReader(image), FBytes(image) {}

    std::span<std::uint8_t> Bytes(const TVfhImageField& field) const;
    // Values are cut to the field's width (Bits: its bit count); other bits
    // of a Bits field's byte keep their value.
    void Set(const TVfhImageField& field, std::uint32_t value) const;
    void Put(const TVfhImageField& field, bool value) const { Set(field, value ? 1 : 0); }
    // Name: every byte 0, then the text's bytes cut to the field. Text: the
    // text and one 0 cut to the field (WriteText).
    void SetText(const TVfhImageField& field, std::string_view text) const;
    void SetPhone(const TVfhImageField& field, std::string_view number) const;
    // Raises EConvertError (and writes nothing) for a code that is not hexadecimal.
    // A HexText field takes the digits from its first nibble on (HexTextToBytes).
    void SetCode(const TVfhImageField& field, std::string_view code) const;
    // A Name in the given code page: every byte 0, then the encoded text cut
    // to the field.
    void SetName(const TVfhImageField& field, std::string_view text, int codePage) const;
    // A text over two Text fields (WriteTextSplit).
    void SetTextSplit(const TVfhImageField& first, const TVfhImageField& second, std::string_view text) const;
    void Fill(const TVfhImageField& field, std::uint8_t value) const;

private:
    std::span<std::uint8_t> FBytes;
};

// ---- Units of a three-way comparison -------------------------------------------
//
// A write that weighs three images of a panel (the one the configuration
// came from, the panel now, the write) decides field by field, never byte by
// byte: a code or a name is the technician's or the panel's, never half of
// each, and two flags of one byte are two fields.
struct TVfhImageUnit {
    std::uint32_t Offset = 0;
    std::uint32_t Width = 1;
    // The bits of a one-byte unit that are its own (0xFF: the whole byte).
    std::uint8_t Mask = 0xFF;
    // A name or a text: what follows its terminator is no part of it.
    bool Text = false;

    constexpr std::uint32_t End() const { return Offset + Width; }
    bool operator==(const TVfhImageUnit&) const = default;
};

// A field written over a quarter of an image of `size` bytes or more: the
// whole image taken as the base (copied in, or filled as a new panel's), not
// a field of the model's own.
constexpr bool VfhFieldTakesWholeImage(const TVfhImageField& field, std::size_t size) noexcept
{
    return std::size_t(field.Width) * 4 >= size && size >= 4;
}

// Notes, while it lives, every field written on this thread through any
// TVfhImageWriter over the image: the fields a generation sets are the
// fields its model holds. Recorders nest; the innermost one takes the notes.
class TVfhImageFieldRecorder {
public:
    explicit TVfhImageFieldRecorder(std::span<const std::uint8_t> image);
    ~TVfhImageFieldRecorder();
    TVfhImageFieldRecorder(const TVfhImageFieldRecorder&) = delete;
    TVfhImageFieldRecorder& operator=(const TVfhImageFieldRecorder&) = delete;

    // A field at `at` (its first byte; outside the image: not noted).
    void Note(const std::uint8_t* at, const TVfhImageField& field);
    // The units the noted fields cut the image into, by offset: a field's
    // bytes are one unit where no finer field cuts them; a byte only bit
    // fields cover is one unit a field (its other bits one more). Bytes no
    // field covers are in no unit. A field of a quarter of the image or more
    // (the whole image taken as the base) cuts nothing.
    std::vector<TVfhImageUnit> Units() const;
    // The fields noted, at their place in the image, in the order written.
    std::span<const TVfhImageField> Fields() const { return FFields; }

private:
    std::span<const std::uint8_t> FImage;
    std::vector<TVfhImageField> FFields;
    TVfhImageFieldRecorder* FOuter = nullptr;
};

// ---- Lists as bit sets -----------------------------------------------------
//
// A list of items (what an output reacts to, what a user controls) is a list
// kind (0 all, 1 only the listed, 2 all but the listed, 3 none) over a set of
// items; an image stores it as a bit set: filled by the kind (0xFF for kinds 0
// and 2, 0 for 1 and 3), then every listed item's bit set (kinds 0, 1) or
// cleared (kinds 2, 3). Reading gives kind 3 for an all-zero set, kind 0 when
// every meaningful bit is set, and kind 1 with the set meaningful bits
// otherwise; kind 2 therefore reads back as kind 1 with the other items.

// Some panels instead store every listed item's bit opposite to the fill
// (set for kinds 1 and 3, cleared for 0 and 2).
enum class TVfhListedBit : std::uint8_t { SetForAllAndListed, OppositeToFill };
// Bits beyond the set are ignored.
void VfhWriteListSet(std::span<std::uint8_t> set, std::uint8_t kind, std::span<const std::uint32_t> listedBits,
                     TVfhListedBit listed = TVfhListedBit::SetForAllAndListed);

struct TVfhListSet {
    std::uint8_t Kind = 3;
    std::vector<std::uint32_t> Bits;  // only for kind 1, ascending
};
// The first `meaningfulBits` bits of the set count (at most the set's size).
// With `SpareBitsTellKinds`, a set whose spare bits are all set (as "Кроме тех,
// что в списке" writes them) reads as kind 2 listing the items it clears;
// the reader must then keep kind 2's items as it keeps kind 1's.
enum class TVfhSpareBits : std::uint8_t { Ignored, SpareBitsTellKinds };
TVfhListSet VfhReadListSet(std::span<const std::uint8_t> set, std::uint32_t meaningfulBits,
                           TVfhSpareBits spare = TVfhSpareBits::Ignored);

// A list set whose "all" pattern and bit range are the family's: only the
// bits of the range belong to the list (the set's other bits are other fields
// and keep their value), kind 0 and 2 fill the range with the pattern, and
// reading gives kind 3 for a range of zeros, kind 0 for a range equal to the
// pattern and kind 1 with the range's set bits otherwise. Bit numbers are
// counted from the start of the set.
//
//   inline constexpr std::uint8_t OutputsAll[] = {0x70};
//   inline constexpr TVfhListSetShape UserOutputs{OutputsAll, 4, 3};  // bits 4-6
struct TVfhListSetShape {
    std::span<const std::uint8_t> All;  // as many bytes as the set
    std::uint32_t FirstBit = 0;
    std::uint32_t BitCount = 0;

    constexpr bool Holds(std::uint32_t bit) const { return bit >= FirstBit && bit - FirstBit < BitCount; }
    // The range lies inside the pattern.
    constexpr bool Valid() const { return BitCount > 0 && FirstBit + BitCount <= 8 * All.size(); }
};
// Listed bits outside the range are ignored. A set of another size than the
// pattern is an assertion.
void VfhWriteListSet(std::span<std::uint8_t> set, const TVfhListSetShape& shape, std::uint8_t kind,
                     std::span<const std::uint32_t> listedBits,
                     TVfhListedBit listed = TVfhListedBit::SetForAllAndListed);
TVfhListSet VfhReadListSet(std::span<const std::uint8_t> set, const TVfhListSetShape& shape);

// ---- Radio panels' images ----------------------------------------------------
//
// What the images of the radio panels share: the settings header (bytes 0 to
// 22), the output reaction and trouble codes, and the communicator tail, whose
// fields lie at the same places from the GSM numbers on up to the
// arm-confirmation output mask (the family gives the tail's base).

namespace VfhWirelessImage {

namespace Header {
inline constexpr TVfhImageField ButtonPanicEnabled = VfhImageField::Bit(0, 0);
inline constexpr TVfhImageField ButtonFireEnabled = VfhImageField::Bit(0, 1);
inline constexpr TVfhImageField SystemEventCounterEnabled = VfhImageField::Bit(0, 2);
inline constexpr TVfhImageField RestoreEventsOnAlarmCancelEnabled = VfhImageField::Bit(0, 3);
inline constexpr TVfhImageField ArmConfirmationType = VfhImageField::Bit(0, 4);
inline constexpr TVfhImageField NearAlarmEventEnabled = VfhImageField::Bit(0, 5);
inline constexpr TVfhImageField BellControl = VfhImageField::Bit(0, 6);
inline constexpr TVfhImageField InputTerminalResistanceType = VfhImageField::Bit(1, 0);
inline constexpr TVfhImageField FullExitTimeout = VfhImageField::Bit(1, 2);
inline constexpr TVfhImageField TestAlarmConfirmationType = VfhImageField::Bit(1, 3);
inline constexpr TVfhImageField SmsEnabled = VfhImageField::Bit(1, 5);
inline constexpr TVfhImageField SmsDisarmProtected = VfhImageField::Bit(1, 6);
inline constexpr TVfhImageField RearmAfterRemoteControlDisarm = VfhImageField::Bit(1, 7);
inline constexpr TVfhImageField Account = VfhImageField::U16BE(2);
inline constexpr TVfhImageField EventOverflowCounter = VfhImageField::Byte(4);
inline constexpr TVfhImageField FastExitAllowed = VfhImageField::Bit(5, 0);
inline constexpr TVfhImageField PowerCheckMode = VfhImageField::Bits(5, 1, 2);
inline constexpr TVfhImageField CancelAlarmAutomatically = VfhImageField::Bit(5, 5);
inline constexpr TVfhImageField SmsLanguage = VfhImageField::Byte(6);
inline constexpr TVfhImageField Ac220LossTimeout = VfhImageField::Byte(7);                // minutes
inline constexpr TVfhImageField SystemEventCounterResetTime = VfhImageField::Byte(8);     // tens of minutes
inline constexpr TVfhImageField TestAlarmTimeout = VfhImageField::Byte(9);                // seconds
inline constexpr TVfhImageField GsmEnabled = VfhImageField::Bit(10, 1);
inline constexpr TVfhImageField AlarmEventCounterResetTime = VfhImageField::Byte(11);     // minutes
inline constexpr TVfhImageField RemoteUserCode = VfhImageField::HexText(14, 3);
inline constexpr TVfhImageTable UserPhoneFlags{17, 1, 4};
inline constexpr TVfhImageField SensorTroublesSendDelay = VfhImageField::Byte(21);        // minutes
inline constexpr TVfhImageField KeyboardAlarmSoundDuration = VfhImageField::Byte(22);     // seconds
} // namespace Header

// The communicator tail, relative to the GSM numbers.
namespace Tail {
inline constexpr TVfhImageTable GsmNumbers{0x00, 8, 8};
inline constexpr TVfhImageField WifiAccessPointName = VfhImageField::Set(0x40, 32);
inline constexpr TVfhImageTable UserPhones{0x60, 8, 4};
inline constexpr TVfhImageField GsmNumberFlags = VfhImageField::Set(0x80, 4);  // 4 bits a number
inline constexpr TVfhImageTable CallbackNumbers{0x88, 6, 6};
inline constexpr TVfhImageField CommunicatorFlags = VfhImageField::Byte(0xAC);
inline constexpr TVfhImageField Sim1Enabled = VfhImageField::Bit(0xAC, 0);
inline constexpr TVfhImageField Sim2Enabled = VfhImageField::Bit(0xAC, 1);
inline constexpr TVfhImageField Sim1GprsAllowed = VfhImageField::Bit(0xAC, 2);
inline constexpr TVfhImageField Sim2GprsAllowed = VfhImageField::Bit(0xAC, 3);
inline constexpr TVfhImageField ReturningToPreviousSim = VfhImageField::Bit(0xAC, 4);
inline constexpr TVfhImageField SendHeartBeatBeforeEvent = VfhImageField::Bit(0xAC, 5);
inline constexpr TVfhImageField HeartBeatSendingType = VfhImageField::Bit(0xAC, 6);
inline constexpr TVfhImageField InternetProtocol = VfhImageField::Bit(0xAC, 7);
inline constexpr TVfhImageField AlarmDelivery = VfhImageField::U16LE(0xAE);
inline constexpr TVfhImageField NonAlarmDelivery = VfhImageField::U16LE(0xB0);
inline constexpr TVfhImageField TestPeriodGsmHours = VfhImageField::Byte(0xB2);
inline constexpr TVfhImageField TestPeriodGsmMinutes = VfhImageField::Byte(0xB3);
inline constexpr TVfhImageField Sim1AccessPoint = VfhImageField::Text(0xC6, 32);
inline constexpr TVfhImageField Sim1Login = VfhImageField::Text(0xE6, 16);
inline constexpr TVfhImageField Sim1Password = VfhImageField::Text(0xF6, 16);
inline constexpr TVfhImageField Sim2AccessPoint = VfhImageField::Text(0x106, 32);
inline constexpr TVfhImageField Sim2Login = VfhImageField::Text(0x126, 16);
inline constexpr TVfhImageField Sim2Password = VfhImageField::Text(0x136, 16);
inline constexpr TVfhImageField Server1Port = VfhImageField::U16LE(0x146);
inline constexpr TVfhImageField ServerAddress1 = VfhImageField::U32LE(0x148);
inline constexpr TVfhImageField ServerName1 = VfhImageField::Text(0x14C, 32);
inline constexpr TVfhImageField Server2Port = VfhImageField::U16LE(0x16C);
inline constexpr TVfhImageField ServerAddress2 = VfhImageField::U32LE(0x16E);
inline constexpr TVfhImageField ServerName2 = VfhImageField::Text(0x172, 32);
inline constexpr TVfhImageField CloudServerPort = VfhImageField::U16LE(0x192);
inline constexpr TVfhImageField CloudServerAddress = VfhImageField::U32LE(0x194);
inline constexpr TVfhImageField CloudServerName = VfhImageField::Text(0x198, 32);
inline constexpr TVfhImageField TestPeriodGprs = VfhImageField::U16LE(0x1B8);  // seconds
inline constexpr TVfhImageField WaitTimeout = VfhImageField::Byte(0x1BA);      // seconds
inline constexpr TVfhImageField FirmwareLocation = VfhImageField::Text(0x1C8, 128);
inline constexpr TVfhImageField FirmwareReserved = VfhImageField::Set(0x248, 3);
// Panels that look for new firmware keep the period there, after a 0 byte.
inline constexpr TVfhImageField FirmwareCheckPeriod = VfhImageField::U16LE(0x249);  // minutes
inline constexpr TVfhImageField TriggerOutputByCall = VfhImageField::Byte(0x24B);
inline constexpr TVfhImageField ArmGroupByCall = VfhImageField::Byte(0x24C);
inline constexpr TVfhImageField SmsDailyLimit = VfhImageField::Byte(0x24D);
// The arm-confirmation output mask starts here; its width is the family's.
inline constexpr std::uint32_t ArmConfirmationOutputs = 0x253;
// The second halves of the SIM logins and passwords follow the mask.
constexpr TVfhImageField ArmConfirmationOutputsSet(std::uint32_t maskBytes)
{
    return VfhImageField::Set(ArmConfirmationOutputs, maskBytes);
}
constexpr TVfhImageField Sim1LoginRest(std::uint32_t maskBytes)
{
    return VfhImageField::Text(ArmConfirmationOutputs + maskBytes, 16);
}
constexpr TVfhImageField Sim1PasswordRest(std::uint32_t maskBytes)
{
    return VfhImageField::Text(ArmConfirmationOutputs + maskBytes + 16, 16);
}
constexpr TVfhImageField Sim2LoginRest(std::uint32_t maskBytes)
{
    return VfhImageField::Text(ArmConfirmationOutputs + maskBytes + 32, 16);
}
constexpr TVfhImageField Sim2PasswordRest(std::uint32_t maskBytes)
{
    return VfhImageField::Text(ArmConfirmationOutputs + maskBytes + 48, 16);
}
} // namespace Tail

// A user record starts with the two codes, the in-use byte and the rights;
// the control lists after them are the family's.
namespace UserRecord {
inline constexpr TVfhImageField CardCode = VfhImageField::HexText(0, 5);
inline constexpr TVfhImageField Code = VfhImageField::HexText(5, 3);
inline constexpr TVfhImageField InUse = VfhImageField::Byte(8);
inline constexpr TVfhImageField Rights = VfhImageField::Byte(9);  // bits 0-6 rights, bit 7 kept
inline constexpr TVfhImageField RemoteRights = VfhImageField::Byte(10);
} // namespace UserRecord

// A slot of the expansion table: 7 bytes a radio device.
namespace ExpansionEntry {
inline constexpr TVfhImageField Number = VfhImageField::Byte(0);  // Id - 1
inline constexpr TVfhImageField TypeCode = VfhImageField::Byte(1);
inline constexpr TVfhImageField Serial = VfhImageField::Set(2, 3);  // the serial's last three bytes
inline constexpr TVfhImageField FirmwareVersion = VfhImageField::U16BE(5);
inline constexpr TVfhImageField Key = VfhImageField::Set(1, 4);  // all FF: the slot is free
inline constexpr std::uint8_t Free[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
inline constexpr std::uint32_t Size = 7;
} // namespace ExpansionEntry

// The keypad record's first byte; its group field and timeout are the family's.
namespace KeypadRecord {
inline constexpr TVfhImageField ConnectionControlEnabled = VfhImageField::Bit(0, 5);
inline constexpr TVfhImageField ExitBuzzerEnabled = VfhImageField::Bit(0, 6);
inline constexpr TVfhImageField AlarmBuzzerEnabled = VfhImageField::Bit(0, 7);
} // namespace KeypadRecord

// A key fob record: two bytes a button, the action, then the source.
namespace FobRecord {
constexpr TVfhImageField Action(std::uint32_t button) { return VfhImageField::Byte(2 * (button - 1)); }
constexpr TVfhImageField Source(std::uint32_t button) { return VfhImageField::Byte(2 * (button - 1) + 1); }
inline constexpr std::uint32_t Size = 8;
} // namespace FobRecord

// The record of a radio sensor bound to a zone: the zone's Id - 1 (FF none);
// for a sensor with outputs, then a reserved byte and the through-numbers - 1
// of its outputs 1 to 3.
namespace SensorRecord {
inline constexpr TVfhImageField Zone = VfhImageField::Byte(0);
inline constexpr std::uint8_t NoZone = 0xFF;
constexpr TVfhImageField Output(std::uint32_t output) { return VfhImageField::Byte(1 + output); }
} // namespace SensorRecord

// An output record's first bytes; where its group and zone lists lie is the
// family's, the troubles word always follows the duration.
namespace OutputRecord {
inline constexpr TVfhImageField ReactionCode = VfhImageField::Bits(0, 0, 5);
inline constexpr TVfhImageField SignalType = VfhImageField::Bit(0, 5);
inline constexpr TVfhImageField Inversed = VfhImageField::Bit(0, 6);
inline constexpr TVfhImageField AllowUserEditing = VfhImageField::Bit(0, 7);
inline constexpr TVfhImageField Duration = VfhImageField::Byte(1);  // seconds
inline constexpr TVfhImageField TroublesSet = VfhImageField::Set(2, 2);
} // namespace OutputRecord

// Delivery word bits.
inline constexpr std::uint32_t DeliveryFinishedBySms = 0;
inline constexpr std::uint32_t DeliveryStartedWithSms = 3;
inline constexpr std::uint32_t DeliveryBell110 = 4;
inline constexpr std::uint32_t DeliveryDtmf = 7;

// Output reaction type (0 to 15) to device code and back; codes outside the
// table give "Охранно-пожарная тревога" (1).
inline constexpr std::array<std::uint8_t, 16> ReactionCodes{13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 17, 31, 12};
std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept;
std::uint8_t ReactionFromCode(std::uint8_t code) noexcept;
// Trouble type (0 to 10) to its bit of the troubles word.
inline constexpr std::array<std::uint8_t, 11> TroubleBits{4, 8, 6, 5, 1, 2, 0, 10, 11, 9, 13};

// The selection masks by their "all" patterns.
inline constexpr std::uint8_t GroupsAll[] = {0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr std::uint8_t TroublesAll[] = {0xFF, 0xFF};


// How a family keeps one kind of list: by a shape (a pattern over a bit
// range), or, with MeaningfulBits set, as a plain set whose first bits count.
struct TListCodec {
    TVfhListSetShape Shape{};
    std::uint32_t MeaningfulBits = 0;
};
// An alarm protocol value and the bit of the delivery word that stands for it.
struct TProtocolBit {
    std::uint8_t Protocol;
    std::uint8_t Bit;
};
// The alarm protocols of the panels that offer two: 1 "GSM DTMF", 2
// "Bell 110", in the order they are read.
inline constexpr TProtocolBit DtmfBell110Protocols[] = {{1, DeliveryDtmf}, {2, DeliveryBell110}};

// Where a family's image keeps what the radio panels share, and the values
// in which the families differ.
struct TImageLayout {
    const char* Unit = nullptr;     // of the assertions
    const char* LogName = nullptr;  // of the parser's log lines
    std::uint32_t Size = 0;
    std::uint32_t TailBase = 0;     // the GSM numbers
    TVfhImageField NameField{};     // a name in its record of a names table
    TVfhImageTable Header{};        // the settings before the zones
    TVfhImageTable Groups{};
    TVfhImageTable GroupNames{};
    TVfhImageTable Users{};
    TVfhImageTable UserNames{};
    std::span<const std::uint8_t> UserTemplate;  // an absent user's record
    TVfhImageField UserGroupsSet{};              // in the user record
    TVfhImageField UserOutputsSet{};
    TListCodec UserGroups{};
    TListCodec UserOutputs{};
    TVfhImageField OutputGroupsSet{};  // in the output record
    TVfhImageField OutputZonesSet{};
    TListCodec OutputGroups{};
    TListCodec OutputZones{};
    TListCodec OutputTroubles{};
    TVfhImageTable Expansions{};
    TVfhImageTable Keypads{};
    TVfhImageTable Fobs{};
    TVfhImageTable Zones{};
    TVfhImageTable ZoneNames{};
    TVfhImageTable Outputs{};
    TVfhImageTable OutputNames{};
    // Families whose radio sensors are bound to a zone and carry outputs: the
    // sensors' two record tables and how many output slots the sensors'
    // outputs may take (those after are the panel's own).
    TVfhImageTable GenericSensors{};
    TVfhImageTable OutputSensors{};
    std::uint32_t SensorOutputSlots = 0;
    std::uint32_t ArmConfirmationBits = 0;  // outputs the arm-confirmation mask covers
    TVfhImageField CodePage{};              // in the tail
    std::span<const TProtocolBit> Protocols;  // in the order the reader tries them
    bool InputTerminalResistance = false;     // bit 0 of byte 1 is the panel's
    // A key fob button's source byte when it has none, and whether "Отмена
    // тревоги" takes a group.
    std::uint8_t FobNoSource = 0;
    bool AlarmCancelTakesGroup = false;

    constexpr std::uint32_t ArmConfirmationBytes() const { return (ArmConfirmationBits + 7) / 8; }
    constexpr TVfhImageField InTail(const TVfhImageField& field) const { return field.At(TailBase); }
    constexpr TVfhImageTable InTail(const TVfhImageTable& table) const
    {
        return {TailBase + table.Offset, table.RecordSize, table.Count};
    }
    constexpr TVfhImageTable GsmNumbers() const { return InTail(Tail::GsmNumbers); }
    constexpr TVfhImageTable UserPhones() const { return InTail(Tail::UserPhones); }
    constexpr TVfhImageTable CallbackNumbers() const { return InTail(Tail::CallbackNumbers); }
    // The communicator tail, from the GSM numbers to the end of the image.
    constexpr TVfhImageTable TailArea() const { return {TailBase, Size - TailBase, 1}; }
};

} // namespace VfhWirelessImage

// ---- Image resources ----------------------------------------------------------
//
// Factory-default images are program resources addressed by name (compared
// ignoring ASCII case). A family registers the builder of its image at
// start-up; the image is built once, on first use.

using TVfhMemoryMapBuilder = std::vector<std::uint8_t> (*)();
// A second registration of a name keeps the first.
void VfhRegisterMemoryMapResource(std::string_view name, TVfhMemoryMapBuilder builder);
// The image; empty when no resource has the name.
std::span<const std::uint8_t> VfhMemoryMapResource(std::string_view name);
// Copies the resource into the area, which it must fill exactly: a missing
// or shorter resource is a read error of the resource (Exception "Stream read
// error").
void VfhLoadMemoryMapResource(std::string_view name, std::span<std::uint8_t> area);

} // namespace Vek
