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
//   inline constexpr TVfhImageField ZoneGroup = VfhField::Byte(2);
//   writer.Set(Zones.Field(n, ZoneGroup), group->Id - 1);
//
// Every access is bounds-checked against the image: device bytes are
// untrusted, and a field outside the image is a programming error
// (assertion), never an access out of range.
#include <array>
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

namespace VfhField {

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

} // namespace VfhField

// A table of Count records of RecordSize bytes at Offset; record n (1-based)
// lies at Offset + RecordSize * (n - 1).
struct TVfhImageTable {
    std::uint32_t Offset = 0;
    std::uint32_t RecordSize = 0;
    std::uint32_t Count = 1;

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
    // Two upper-case hexadecimal digits a byte.
    std::string GetCode(const TVfhImageField& field) const;
    // Every byte of the field equals the value.
    bool AllEqual(const TVfhImageField& field, std::uint8_t value) const;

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
    void SetCode(const TVfhImageField& field, std::string_view code) const;
    void Fill(const TVfhImageField& field, std::uint8_t value) const;

private:
    std::span<std::uint8_t> FBytes;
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

// Bits beyond the set are ignored.
void VfhWriteListSet(std::span<std::uint8_t> set, std::uint8_t kind, std::span<const std::uint32_t> listedBits);

struct TVfhListSet {
    std::uint8_t Kind = 3;
    std::vector<std::uint32_t> Bits;  // only for kind 1, ascending
};
// The first `meaningfulBits` bits of the set count (at most the set's size).
TVfhListSet VfhReadListSet(std::span<const std::uint8_t> set, std::uint32_t meaningfulBits);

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
                     std::span<const std::uint32_t> listedBits);
TVfhListSet VfhReadListSet(std::span<const std::uint8_t> set, const TVfhListSetShape& shape);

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
