/*
 * Reads and writes typed fields and item lists of a panel image held as raw bytes, and serves
 * named byte maps to start from. A table turns a record number into an image offset; reader and
 * writer take such a field, get its bytes through their own Bytes and convert them by the field's
 * codec. The writer's Bytes also tells the thread's current recorder where the write lands, and
 * the recorder later cuts the noted places into units that do not overlap. The list functions turn
 * a kind and bit numbers into a bit set and back. The byte maps are built on first request and
 * kept under one mutex.
 */
#include "Native/Conventional/Application/MemoryLayout.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "Application/IO.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

// Records count from 1: with Offset 100 and RecordSize 16, record 3 starts at 100 + 16 * 2 = 132.
// Number 0 must be refused, as the unsigned n - 1 would wrap.
std::uint32_t TVfhImageTable::Record(std::uint32_t n) const
{
    VFC_ASSERT(n >= 1 && n <= Count);
    return Offset + RecordSize * (n - 1);
}

TVfhImageField TVfhImageTable::Field(std::uint32_t n, const TVfhImageField& field) const
{
    // The field's offset counts from the start of its record, so a field that passes this check
    // cannot reach into the next record.
    VFC_ASSERT(field.FitsIn(RecordSize));
    return field.At(Record(n));
}

TVfhImageField TVfhImageTable::Whole(std::uint32_t n) const
{
    return VfhImageField::Set(Record(n), RecordSize);
}

// ---- Reader -------------------------------------------------------------------

std::span<const std::uint8_t> TVfhImageReader::Bytes(const TVfhImageField& field) const
{
    VFC_ASSERT(field.Width > 0);
    return ImageField(FImage, field.Offset, field.Width);
}

std::uint32_t TVfhImageReader::Get(const TVfhImageField& field) const
{
    const auto bytes = Bytes(field);
    switch (field.Codec) {
    case TVfhFieldCodec::Byte: return bytes[0];
    case TVfhFieldCodec::Bits:
        VFC_ASSERT(field.FitsIn(field.End()));
        // With Bit 4 and BitCount 2, a byte of 0x30 gives (0x30 >> 4) & 3 = 3.
        return (bytes[0] >> field.Bit) & ((1u << field.BitCount) - 1);
    // The bytes 0x12 0x34 read as 0x1234 here and as 0x3412 in the little-endian case below.
    case TVfhFieldCodec::U16BE: return std::uint32_t(bytes[0]) << 8 | bytes[1];
    case TVfhFieldCodec::U16LE: return std::uint32_t(bytes[1]) << 8 | bytes[0];
    case TVfhFieldCodec::U32LE:
        return std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[0];
    // Text, phone and code fields are no numbers; they have getters of their own and must not come
    // here.
    default: AssertionFailure(__FILE__, __LINE__);
    }
}

std::string TVfhImageReader::GetText(const TVfhImageField& field) const
{
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Name || field.Codec == TVfhFieldCodec::Text);
    return ReadText(Bytes(field));
}

std::string TVfhImageReader::GetPhone(const TVfhImageField& field) const
{
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Phone);
    return DecodePhoneNumber(Bytes(field));
}

std::string TVfhImageReader::GetName(const TVfhImageField& field, int codePage) const
{
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Name);
    const auto bytes = Bytes(field);
    // A name that fills its field has no closing 0; the search then stops at the field's end and
    // the whole field is the name.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    return DecodeCodePageText(codePage, std::string(bytes.begin(), end));
}

std::string TVfhImageReader::GetTextSplit(const TVfhImageField& first, const TVfhImageField& second) const
{
    VFC_ASSERT(first.Codec == TVfhFieldCodec::Text && second.Codec == TVfhFieldCodec::Text);
    return ReadTextSplit(Bytes(first), Bytes(second));
}

std::string TVfhImageReader::GetCode(const TVfhImageField& field) const
{
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Code || field.Codec == TVfhFieldCodec::HexText);
    const auto bytes = Bytes(field);
    // Two digits per byte, so a 3-byte field always gives 6 digits, leading zeros included. The
    // string gets its full size first because BytesToHex fills it in place.
    std::string digits(2 * bytes.size(), '0');
    BytesToHex(bytes, digits);
    return digits;
}

bool TVfhImageReader::AllEqual(const TVfhImageField& field, std::uint8_t value) const
{
    const auto bytes = Bytes(field);
    return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == value; });
}

// ---- Writer -------------------------------------------------------------------

namespace {
// One recorder per thread: writes made on another thread are not noted by this one.
thread_local TVfhImageFieldRecorder* CurrentRecorder = nullptr;
} // namespace

// Recorders nest as a stack. The newest one takes all notes of its thread until it is destroyed,
// so they must be destroyed in reverse order, on the thread that made them, and the image must
// outlive them.
TVfhImageFieldRecorder::TVfhImageFieldRecorder(std::span<const std::uint8_t> image)
    : FImage(image), FOuter(CurrentRecorder)
{
    CurrentRecorder = this;
}

TVfhImageFieldRecorder::~TVfhImageFieldRecorder() { CurrentRecorder = FOuter; }

// Works by address, not by the field's own offset, since a writer may cover only part of the
// image. A field at offset 4 of a writer that starts at byte 0x100 is noted at 0x104; a write to
// memory outside the image is ignored.
void TVfhImageFieldRecorder::Note(const std::uint8_t* at, const TVfhImageField& field)
{
    const std::uint8_t* begin = FImage.data();
    if (FImage.empty() || at < begin || at >= begin + FImage.size()) return;
    TVfhImageField noted = field;
    noted.Offset = std::uint32_t(at - begin);
    // A field that starts in the image but ends past it is dropped; Units relies on this when it
    // indexes its arrays by End().
    if (noted.End() > FImage.size()) return;
    FFields.push_back(noted);
}

// Cuts the image at each start and end of a noted field and returns the covered stretches in image
// order. Fields at 2..5 and 4..5 give the units 2..3 and 4..5. The result does not depend on the
// order or the number of times the fields were written.
std::vector<TVfhImageUnit> TVfhImageFieldRecorder::Units() const
{
    const std::size_t size = FImage.size();
    // Per byte: whether a field starts there (a cut), whether a field covers
    // it, whether a field of its own byte (not bits) does, and the bit
    // fields of the byte.
    std::vector<std::uint8_t> cut(size + 1, 0), whole(size, 0);
    // Holds differences: +1 where a field starts, -1 just past its end, so the running sum is the
    // number of fields over a byte. The extra element takes the end of a field that closes the
    // image.
    std::vector<std::int32_t> cover(size + 1, 0);
    std::vector<std::vector<std::uint8_t>> bits(size);
    for (const TVfhImageField& field : FFields) {
        // Counted in, such a field would cover every byte, and gaps that no smaller field touches
        // would become units too.
        if (VfhFieldTakesWholeImage(field, size)) continue;
        cut[field.Offset] = 1;
        cut[field.End()] = 1;
        ++cover[field.Offset];
        --cover[field.End()];
        if (field.Codec == TVfhFieldCodec::Bits)
            bits[field.Offset].push_back(std::uint8_t(((1u << field.BitCount) - 1) << field.Bit));
        else if (field.Width == 1)
            whole[field.Offset] = 1;
    }
    std::vector<TVfhImageUnit> units;
    std::int32_t covered = 0;
    for (std::size_t i = 0; i < size;) {
        covered += cover[i];
        std::size_t end = i + 1;
        // Stops before the next cut without adding its difference; the next round adds it as
        // cover[i], so it is counted once.
        std::int32_t running = covered;
        while (end < size && !cut[end]) running += cover[end++];
        // A stretch of two or more bytes has no cut inside. It is marked as text only if a name or
        // text field has exactly these bounds, not if it is a piece of one.
        if (covered > 0 && end - i >= 2) {
            const bool text = std::any_of(FFields.begin(), FFields.end(), [&](const TVfhImageField& field) {
                return field.Offset == i && field.End() == end &&
                       (field.Codec == TVfhFieldCodec::Name || field.Codec == TVfhFieldCodec::Text);
            });
            units.push_back({std::uint32_t(i), std::uint32_t(end - i), 0xFF, text});
        } else if (covered > 0 && (whole[i] || bits[i].empty())) {
            // Either a field of exactly this byte was written, or the byte is a piece that other
            // fields cut from a wider one; both ways it is one unit with all its bits.
            units.push_back({std::uint32_t(i), 1, 0xFF});
        } else if (covered > 0) {
            // Overlapping bit fields are one; the byte's other bits one more.
            std::vector<std::uint8_t> masks;
            // The masks kept so far never share a bit, so a mask that grows by one of them cannot
            // meet one already passed, and a single pass is enough. Masks 0x03, 0x06 and 0x30
            // become 0x07 and 0x30, and the rest below is 0xC8.
            for (std::uint8_t mask : bits[i]) {
                for (auto it = masks.begin(); it != masks.end();)
                    if (*it & mask) {
                        mask |= *it;
                        it = masks.erase(it);
                    } else {
                        ++it;
                    }
                masks.push_back(mask);
            }
            std::uint8_t rest = 0xFF;
            for (std::uint8_t mask : masks) rest &= std::uint8_t(~mask);
            if (rest) masks.push_back(rest);
            // Sorted so that the units of a byte do not depend on the order in which its bit
            // fields were written.
            std::sort(masks.begin(), masks.end());
            for (std::uint8_t mask : masks) units.push_back({std::uint32_t(i), 1, mask});
        }
        covered = running;
        i = end;
    }
    return units;
}

// The setters below take their bytes from here, which is what makes their writes known to the
// recorder. The place is noted even if the value written equals the old one.
std::span<std::uint8_t> TVfhImageWriter::Bytes(const TVfhImageField& field) const
{
    VFC_ASSERT(field.Width > 0);
    auto bytes = ImageField(FBytes, field.Offset, field.Width);
    if (CurrentRecorder) CurrentRecorder->Note(bytes.data(), field);
    return bytes;
}

// Keeps only the low bits that fit the field: 0x1FF in a byte field is stored as 0xFF. A caller
// that needs a range check must make it before.
void TVfhImageWriter::Set(const TVfhImageField& field, std::uint32_t value) const
{
    const auto bytes = Bytes(field);
    switch (field.Codec) {
    case TVfhFieldCodec::Byte: bytes[0] = std::uint8_t(value); break;
    case TVfhFieldCodec::Bits: {
        VFC_ASSERT(field.FitsIn(field.End()));
        // With Bit 4 and BitCount 2 the mask is 0x30; a value of 5 is stored as 0x50 & 0x30 =
        // 0x10, and the byte's other six bits stay as they were.
        const std::uint32_t mask = ((1u << field.BitCount) - 1) << field.Bit;
        bytes[0] = std::uint8_t((bytes[0] & ~mask) | ((value << field.Bit) & mask));
        break;
    }
    case TVfhFieldCodec::U16BE:
        bytes[0] = std::uint8_t(value >> 8);
        bytes[1] = std::uint8_t(value);
        break;
    case TVfhFieldCodec::U16LE:
        bytes[0] = std::uint8_t(value);
        bytes[1] = std::uint8_t(value >> 8);
        break;
    case TVfhFieldCodec::U32LE:
        for (int i = 0; i < 4; ++i) bytes[i] = std::uint8_t(value >> (8 * i));
        break;
    default: AssertionFailure(__FILE__, __LINE__);
    }
}

void TVfhImageWriter::SetText(const TVfhImageField& field, std::string_view text) const
{
    const auto bytes = Bytes(field);
    if (field.Codec == TVfhFieldCodec::Name) {
        // Cleared first so that a shorter name leaves no tail of a longer one. A name as long as
        // the field or longer is cut to it and gets no closing 0.
        std::fill(bytes.begin(), bytes.end(), 0);
        const std::string encoded = EncodeCodePageText(SystemAnsiCodePage, text);
        std::copy_n(encoded.begin(), std::min(encoded.size(), bytes.size()), bytes.begin());
        return;
    }
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Text);
    WriteText(text, bytes);
}

void TVfhImageWriter::SetPhone(const TVfhImageField& field, std::string_view number) const
{
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Phone);
    EncodePhoneNumber(number, Bytes(field));
}

// GetCode reads both codecs the same way, but they are written by different conversions, so the
// codec must be the one the field is declared with.
void TVfhImageWriter::SetCode(const TVfhImageField& field, std::string_view code) const
{
    if (field.Codec == TVfhFieldCodec::HexText) {
        HexTextToBytes(code, Bytes(field));
        return;
    }
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Code);
    HexNumberToBytes(code, Bytes(field));
}

// Unlike SetText, the caller names the code page; GetName must be given the same one to get the
// text back.
void TVfhImageWriter::SetName(const TVfhImageField& field, std::string_view text, int codePage) const
{
    VFC_ASSERT(field.Codec == TVfhFieldCodec::Name);
    const auto bytes = Bytes(field);
    std::fill(bytes.begin(), bytes.end(), 0);
    const std::string encoded = EncodeCodePageText(codePage, text);
    std::copy_n(encoded.begin(), std::min(encoded.size(), bytes.size()), bytes.begin());
}

void TVfhImageWriter::SetTextSplit(const TVfhImageField& first, const TVfhImageField& second,
                                   std::string_view text) const
{
    VFC_ASSERT(first.Codec == TVfhFieldCodec::Text && second.Codec == TVfhFieldCodec::Text);
    // Each part is fetched, and so noted by the recorder, as a field of its own.
    WriteTextSplit(text, Bytes(first), Bytes(second));
}

void TVfhImageWriter::Fill(const TVfhImageField& field, std::uint8_t value) const
{
    const auto bytes = Bytes(field);
    std::fill(bytes.begin(), bytes.end(), value);
}

// ---- Lists --------------------------------------------------------------------

void VfhWriteListSet(std::span<std::uint8_t> set, std::uint8_t kind, std::span<const std::uint32_t> listedBits,
                     TVfhListedBit listed)
{
    const bool filled = kind == 0 || kind == 2;
    // With OppositeToFill a listed bit always stands out from the fill. Otherwise the kind
    // decides: kinds 0 and 1 set listed bits and the others clear them, so a list passed with kind
    // 0 leaves the set full. Kind 2 with bit 3 gives all ones but bit 3 in both modes.
    const bool listedSet = listed == TVfhListedBit::OppositeToFill ? !filled : kind == 0 || kind == 1;
    std::fill(set.begin(), set.end(), filled ? 0xFF : 0x00);
    // Bit numbers past the end of the set are skipped, not reported.
    for (std::uint32_t bit : listedBits)
        if (bit < 8 * set.size()) WriteBit(set, bit, listedSet);
}

TVfhListSet VfhReadListSet(std::span<const std::uint8_t> set, std::uint32_t meaningfulBits, TVfhSpareBits spare)
{
    const std::uint32_t setBits = std::uint32_t(8 * set.size());
    // A count larger than the set is cut to it, so the loops below never read past its end.
    meaningfulBits = std::min(meaningfulBits, setBits);
    TVfhListSet list;
    // Nothing set means nothing listed: the list goes back as constructed, before the spare bits
    // are looked at.
    if (std::all_of(set.begin(), set.end(), [](std::uint8_t b) { return b == 0; })) return list;
    bool all = true;
    for (std::uint32_t bit = 0; bit < meaningfulBits && all; ++bit) all = ReadBit(set, bit);
    // A set with room beyond its items tells "Кроме тех" and "Все" from
    // "Только те": the first two fill the spare bits, the last leaves them
    // clear. Read so, the same items come back in the kind that writes the
    // same bytes again, and a read followed by a write changes nothing on the
    // panel; "Только те" naming every item stays itself.
    bool spareFilled = spare == TVfhSpareBits::SpareBitsTellKinds && meaningfulBits < setBits;
    for (std::uint32_t bit = meaningfulBits; bit < setBits && spareFilled; ++bit) spareFilled = ReadBit(set, bit);
    const bool spareTells = spare == TVfhSpareBits::SpareBitsTellKinds && meaningfulBits < setBits;
    // With 12 items in 16 bits and SpareBitsTellKinds: all 16 set is kind 0; the 12 set and the
    // spare 4 clear is kind 1 listing all twelve; the spare 4 set and only item 5 clear is kind 2
    // listing bit 5. Without spare bits to tell, kind 2 is never returned.
    if (all && (spareFilled || !spareTells)) {
        list.Kind = 0;
        return list;
    }
    list.Kind = spareFilled ? 2 : 1;
    for (std::uint32_t bit = 0; bit < meaningfulBits; ++bit)
        if (ReadBit(set, bit) != spareFilled) list.Bits.push_back(bit);
    return list;
}

void VfhWriteListSet(std::span<std::uint8_t> set, const TVfhListSetShape& shape, std::uint8_t kind,
                     std::span<const std::uint32_t> listedBits, TVfhListedBit listed)
{
    VFC_ASSERT(shape.Valid() && set.size() == shape.All.size());
    const bool filled = kind == 0 || kind == 2;
    const bool listedSet = listed == TVfhListedBit::OppositeToFill ? !filled : kind == 0 || kind == 1;
    // Only the shape's own range is written; the set's bits outside it may belong to something
    // else and stay as they are. A full set means the bits that shape.All has, not all ones.
    for (std::uint32_t bit = shape.FirstBit; bit < shape.FirstBit + shape.BitCount; ++bit)
        WriteBit(set, bit, filled && ReadBit(shape.All, bit));
    for (std::uint32_t bit : listedBits)
        if (shape.Holds(bit)) WriteBit(set, bit, listedSet);
}

// Never returns kind 2: a set written as all but some items comes back as kind 1 naming those that
// remain. Bits outside the shape's range do not affect the result.
TVfhListSet VfhReadListSet(std::span<const std::uint8_t> set, const TVfhListSetShape& shape)
{
    VFC_ASSERT(shape.Valid() && set.size() == shape.All.size());
    TVfhListSet list;
    bool empty = true;
    bool all = true;
    for (std::uint32_t bit = shape.FirstBit; bit < shape.FirstBit + shape.BitCount; ++bit) {
        const bool value = ReadBit(set, bit);
        empty = empty && !value;
        all = all && value == ReadBit(shape.All, bit);
        if (value) list.Bits.push_back(bit);
    }
    // Kinds 3 and 0 say everything by themselves, so their list is empty. If shape.All has no bit
    // in the range, a clear set matches both tests and reads as 3.
    if (empty || all) list.Bits.clear();
    list.Kind = empty ? 3 : all ? 0 : 1;
    return list;
}

// ---- Radio panels -------------------------------------------------------------

namespace VfhWirelessImage {

// A type past the end of the table is written with the code of type 1.
std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept
{
    return reactionType < ReactionCodes.size() ? ReactionCodes[reactionType] : ReactionCodes[1];
}

// A code the table lacks reads as type 1, so writing it back replaces it with the code of type 1.
// If several types share a code, the lowest one is returned.
std::uint8_t ReactionFromCode(std::uint8_t code) noexcept
{
    for (std::size_t type = 0; type < ReactionCodes.size(); ++type)
        if (ReactionCodes[type] == code) return static_cast<std::uint8_t>(type);
    return 1;
}

} // namespace VfhWirelessImage

// ---- Resources ----------------------------------------------------------------

namespace {

struct TResource {
    TVfhMemoryMapBuilder Builder = nullptr;
    // Null until the first request. The bytes have their own allocation, so spans handed out stay
    // valid when the list of resources grows and moves its entries.
    std::unique_ptr<std::vector<std::uint8_t>> Bytes;
};

// A static inside a function is made on first use, so a resource can be registered from another
// file's static initialiser.
std::mutex& ResourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::pair<std::string, TResource>>& Resources()
{
    static std::vector<std::pair<std::string, TResource>> resources;
    return resources;
}

// Call with the mutex held and use the pointer only while holding it: a later registration may
// move the entries.
TResource* FindResource(std::string_view name)
{
    for (auto& [key, resource] : Resources())
        if (VfcSameText(key, name)) return &resource;
    return nullptr;
}

} // namespace

void VfhRegisterMemoryMapResource(std::string_view name, TVfhMemoryMapBuilder builder)
{
    VFC_ASSERT(builder);
    std::lock_guard lock(ResourceMutex());
    // The first registration of a name wins; a later one is ignored, so bytes already handed out
    // are never replaced.
    if (FindResource(name)) return;
    Resources().emplace_back(std::string(name), TResource{builder, nullptr});
}

// An unknown name gives an empty span. The span may be used after the mutex is released, since
// entries are never removed and their bytes are built once.
std::span<const std::uint8_t> VfhMemoryMapResource(std::string_view name)
{
    std::lock_guard lock(ResourceMutex());
    TResource* resource = FindResource(name);
    if (!resource) return {};
    // The builder runs with the mutex held, so it must not ask for or register a resource itself.
    // If it throws, nothing is stored and the next request calls it again.
    if (!resource->Bytes) resource->Bytes = std::make_unique<std::vector<std::uint8_t>>(resource->Builder());
    return *resource->Bytes;
}

void VfhLoadMemoryMapResource(std::string_view name, std::span<std::uint8_t> area)
{
    const auto bytes = VfhMemoryMapResource(name);
    // Checked before the copy, so a failed load leaves the area untouched; an unknown name fails
    // here too unless the area is empty. A longer resource is fine: only its first area.size()
    // bytes are taken.
    if (bytes.size() < area.size()) throw Exception("Stream read error");
    std::copy_n(bytes.begin(), area.size(), area.begin());
}

} // namespace Vek
