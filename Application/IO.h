#pragma once
#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <ranges>
#include <vector>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Byte-level helpers with which the panel families turn their device model into
// a flat memory image and back. Every helper works only inside the spans it is
// given: device images are untrusted, so nothing here reads or writes past a
// field. A bad index or field size from the caller's layout is a programming
// error (assertion); bad content (a code that is not hexadecimal) raises
// EConvertError before anything is written.
//
// Texts outside the image are UTF-8. Texts inside it are single-byte texts in
// code page 1250, 1251 or 1252, converted through tables of our own: the lower
// half is ASCII, the upper half maps to Unicode, and the few undefined positions
// of a page map to nothing (such a byte decodes to no character, and no character
// encodes to it).
//
// Bit n of an area is bit (n mod 8) of byte (n div 8), bit 0 being the least
// significant bit of a byte.

namespace Vek {

// The code page the devices' plain texts (server names, logins, passwords) use.
inline constexpr int SystemAnsiCodePage = 1251;

inline constexpr std::string_view HexDigitsAlphabet = "0123456789ABCDEF";
// Nibble values 0..15 of a packed phone number; the digit F ends a number.
inline constexpr std::string_view PhoneDigitsAlphabet = "0123456789*#WT,F";

// The field of `length` bytes at `offset` of an image (or of another field), with
// the bounds checked: a field that does not lie wholly inside is an assertion.
template <class Bytes>
auto ImageField(Bytes&& image, std::size_t offset, std::size_t length)
{
    static_assert(std::is_lvalue_reference_v<Bytes> || std::ranges::borrowed_range<Bytes>,
                  "a field of a temporary buffer would dangle");
    std::span area(image);
    VFC_ASSERT(offset <= area.size() && length <= area.size() - offset);
    return area.subspan(offset, length);
}

// ---- Bits --------------------------------------------------------------------

// Copies bitCount bits one by one, in increasing order, from the source area to
// the destination area; other destination bits keep their values. Either run
// lying outside its area is an assertion.
void CopyBits(std::span<std::uint8_t> destination, std::size_t destinationBit,
              std::span<const std::uint8_t> source, std::size_t sourceBit, std::size_t bitCount);
void WriteBit(std::span<std::uint8_t> area, std::size_t bit, bool value);
bool ReadBit(std::span<const std::uint8_t> area, std::size_t bit);

// False for a bit beyond the value's width.
bool TestByteBit(std::uint8_t value, unsigned bit) noexcept;
bool TestWordBit(std::uint16_t value, unsigned bit) noexcept;

// Sets the bit when state is true, clears it otherwise; a bit beyond the value's
// width is an assertion.
void SetByteBit(std::uint8_t& value, unsigned bit, bool state);
void SetWordBit(std::uint16_t& value, unsigned bit, bool state);

// ---- Hexadecimal and packed-digit codes ---------------------------------------

// Each source byte as two characters of the 16-character alphabet, high nibble
// first; positions beyond the destination are not written.
void BytesToDigits(std::span<const std::uint8_t> source, std::span<char> destination, std::string_view alphabet);
void BytesToHex(std::span<const std::uint8_t> source, std::span<char> destination);

// Fills the whole destination from a hexadecimal number (either case): a shorter
// text is taken right-aligned with leading "0" digits, a longer one by its first
// 2 × size characters.
void HexNumberToBytes(std::string_view text, std::span<std::uint8_t> destination);

// Writes the text's digits left-aligned, high nibble first, for at most
// 2 × size characters; nibbles beyond the text keep their previous values.
void HexTextToBytes(std::string_view text, std::span<std::uint8_t> destination);

// ---- Code pages and fixed-length texts ----------------------------------------

// Index 0, 1, 2 gives 1250, 1251, 1252; any other index gives 1251.
int CodePageByIndex(int index) noexcept;
// 1250, 1251, 1252 give 0, 1, 2; any other code page gives 1.
int CodePageToIndex(int codePage) noexcept;
// Any code page other than 1250..1252 becomes 1251.
int NormalizeCodePage(int codePage) noexcept;

// UTF-8 text to single-byte text in the (normalised) code page. Characters the
// page cannot hold (and bytes that are not valid UTF-8) become blanks; when any
// did, blanks and control characters are trimmed from both ends.
std::string EncodeCodePageText(int codePage, std::string_view text);
// Single-byte text of the (normalised) code page to UTF-8.
std::string DecodeCodePageText(int codePage, std::string_view text);

// The field's bytes up to the first byte 0 (all of them when there is none),
// decoded from the system ANSI code page.
std::string ReadText(std::span<const std::uint8_t> field);

// A text stored over two fields: characters are taken from the first field until
// it is used up, or until a byte 0 or 0xFF when the second field is not empty,
// then from the start of the second; a byte 0 or 0xFF ends the text in either
// field, and so does the end of the second field.
std::string ReadTextSplit(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);

// The text in the system ANSI code page followed by one byte 0, cut to the field;
// bytes after the written ones keep their values. Characters the page cannot
// hold become '?'. How many bytes it wrote.
std::size_t WriteText(std::string_view text, std::span<std::uint8_t> field);

// The text (in the system ANSI code page) and one byte 0 into the first field, cut
// to it; the characters beyond the first field's length, at most the second
// field's length of them, into the second field without a terminator. Bytes not
// written keep their values.
void WriteTextSplit(std::string_view text, std::span<std::uint8_t> first, std::span<std::uint8_t> second);

// ---- Phone numbers ------------------------------------------------------------

// The digits of the phone alphabet, high nibble first, up to the first F.
std::string DecodePhoneNumber(std::span<const std::uint8_t> source);
// As DecodePhoneNumber, with "+" in front of a non-empty number.
std::string DecodePhoneNumberInternational(std::span<const std::uint8_t> source);

// Packs a number two digits a byte, high nibble first: "*", "#", "W", "T", ","
// (either case) become A..E, every "+" is dropped, the nibbles after the number
// are F and digits beyond the destination are dropped. Any other character that
// is not a hexadecimal digit raises EConvertError and leaves the destination
// as it was.
void EncodePhoneNumber(std::string_view text, std::span<std::uint8_t> destination);

// ---- Reusing store objects while parsing ----------------------------------------
//
// A parser fills a grow array with the objects of the store, takes out each one
// the image still holds (by number, by device and number, or by serial), makes
// the missing ones, and finally deletes what is left, so that objects the image
// no longer holds disappear. Slots may be nil.

class TVfhNativeDevice;
class TVfhNativeDeviceItem;
class TVfcStorageAbstractClient;

// The first item whose Id equals; its slot becomes nil. Nil when none (slots
// holding anything but a device item are passed over).
TVfhNativeDeviceItem* ExtractDeviceItemById(TVfcInstanceDynArray& items, std::int32_t id);

struct TVfhCaDeviceItemsGrowArray {
    std::vector<TVfhNativeDeviceItem*> Items;

    // Into the first nil slot, else appended.
    void Add(TVfhNativeDeviceItem* item);
    // New slots are nil.
    void SetLength(std::size_t count) { Items.resize(count, nullptr); }
    TVfhNativeDeviceItem* ExtractById(std::int32_t id);
    TVfhNativeDeviceItem* ExtractByDeviceAndId(const TVfhNativeDevice* device, std::int32_t id);
    // Deletes every item still held through the client (inside its open
    // transaction) and empties the slots. Items that a cascade has already
    // taken with another one are not deleted twice.
    void DeleteRemaining(TVfcStorageAbstractClient& client);
};

struct TVfhCaDevicesGrowArray {
    std::vector<TVfhNativeDevice*> Items;

    void Add(TVfhNativeDevice* device);
    void SetLength(std::size_t count) { Items.resize(count, nullptr); }
    // The first device whose Serial equals the text exactly; its slot becomes nil.
    TVfhNativeDevice* ExtractBySerial(std::string_view serial);
    // The first device of class T (numbered by its Id) with the type code and
    // number; its slot becomes nil. Nil when none.
    template <class T, class Device = TVfhNativeDevice>
    T* ExtractByTypeAndId(std::uint16_t typeId, std::int32_t id)
    {
        for (TVfhNativeDevice*& slot : Items) {
            auto* held = static_cast<Device*>(slot);
            if (!held || !held->InheritsFrom(T::StaticClassInfo())) continue;
            auto* device = static_cast<T*>(held);
            if (device->TypeId != typeId || device->Id != id) continue;
            slot = nullptr;
            return device;
        }
        return nullptr;
    }
    void DeleteRemaining(TVfcStorageAbstractClient& client);
};

} // namespace Vek
