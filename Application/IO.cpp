/*
 * Converts between in-memory values and the packed byte fields of device data: single bits,
 * hexadecimal digits, single-byte text and phone numbers. It also keeps lists of store objects for
 * reuse while parsing. Text to be written goes from UTF-8 through one shared table lookup to bytes
 * and is then cut to its field; reading finds the end of the text first and decodes afterwards.
 * The parsers of hexadecimal and phone text check the characters they use before they change the
 * destination, so a conversion error leaves it as it was. The object lists expect adding first,
 * then extracting each object that is matched again, and last deleting what was not claimed.
 */
#include "Application/IO.h"
#include "Frameworks/Core/Rtl/CodePages.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Unicode.h"
#include "Native/Conventional/Application/Devices.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Vek {

namespace {

// ---- Single-byte code pages ---------------------------------------------------

using TCodePageTable = TVfcCodePageTable;

// The number is normalized first, so the lookup is asked only for 1250, 1251 or 1252.
const TCodePageTable& TableOf(int codePage) noexcept { return VfcCodePageTable(NormalizeCodePage(codePage)); }

// ---- Code-page conversion ----------------------------------------------------

// UTF-8 to single-byte text; a character the page cannot hold becomes
// `replacement`, and `unmapped` tells whether any did.
std::string EncodeSingleByte(const TCodePageTable& table, std::string_view text, char replacement, bool& unmapped)
{
    std::string result;
    result.reserve(text.size());
    unmapped = false;
    for (std::size_t position = 0; position < text.size();) {
        // NextCodePoint moves `position` forward itself, which is why the loop header has no
        // increment.
        const char32_t value = NextCodePoint(text, position);
        if (value < 0x80) {
            result += static_cast<char>(value);
            continue;
        }
        // The range test must come before the cast: U+10402 cut to 16 bits would be 0x0402 and
        // could match an unrelated entry. Zero entries cannot match, because values below 0x80
        // were handled above.
        const auto found = value <= 0xFFFF ? std::find(table.begin(), table.end(), static_cast<char16_t>(value))
                                            : table.end();
        if (found != table.end()) {
            // The table covers only the upper half of the page, so entry 0 stands for byte 0x80.
            // In page 1251, U+0410 is entry 0x40 and becomes byte 0xC0.
            result += static_cast<char>(0x80 + (found - table.begin()));
        } else {
            result += replacement;
            unmapped = true;
        }
    }
    return result;
}

std::string EncodeAnsi(std::string_view text)
{
    // The flag is dropped: an unmapped character simply stays as '?', and nothing is trimmed as it
    // is in EncodeCodePageText.
    bool unmapped = false;
    return EncodeSingleByte(TableOf(SystemAnsiCodePage), text, '?', unmapped);
}

// ---- Digits -------------------------------------------------------------------

int HexValue(std::uint32_t character) noexcept
{
    // Takes a full 32-bit value so that EncodePhoneNumber can pass a whole code point without
    // cutting it down to something that looks like a digit. Anything that is not a digit gives -1.
    if (character >= '0' && character <= '9') return static_cast<int>(character - '0');
    if (character >= 'A' && character <= 'F') return static_cast<int>(character - 'A' + 10);
    if (character >= 'a' && character <= 'f') return static_cast<int>(character - 'a' + 10);
    return -1;
}

// Names the character at `start` of the text; a byte that is not valid UTF-8 is
// shown by its code so that the message stays valid UTF-8.
[[noreturn]] void RaiseNotHexadecimal(std::string_view text, std::size_t start)
{
    // A copy of `start` is advanced, so that start to end spans the whole character, even one of
    // several bytes.
    std::size_t end = start;
    std::string shown;
    if (NextCodePoint(text, end) == InvalidCodePoint) {
        static constexpr char digits[] = "0123456789ABCDEF";
        const auto byte = static_cast<std::uint8_t>(text[start]);
        // The two nibbles are written out, so a stray byte 0xE9 is shown as \xE9.
        shown = std::string("\\x") + digits[byte >> 4] + digits[byte & 0x0F];
    } else {
        shown = text.substr(start, end - start);
    }
    throw EConvertError("'" + shown + "' is not a valid hexadecimal digit");
}

// The hexadecimal values of the characters; the first that is not a digit raises.
std::vector<std::uint8_t> HexValues(std::string_view characters)
{
    std::vector<std::uint8_t> values;
    values.reserve(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const int value = HexValue(static_cast<std::uint8_t>(characters[i]));
        // Everything before `i` was a one-byte digit, so `i` is the first byte of the offending
        // character and not the middle of one.
        if (value < 0) RaiseNotHexadecimal(characters, i);
        values.push_back(static_cast<std::uint8_t>(value));
    }
    return values;
}

void CheckBitRun(std::size_t areaSize, std::size_t firstBit, std::size_t bitCount)
{
    // Written so that no product or sum can wrap around.
    VFC_ASSERT(areaSize <= SIZE_MAX / 8);
    // The left test must pass first, or the subtraction would wrap. An area of 2 bytes has 16
    // bits: a run from bit 10 may have up to 6 bits, and a run from bit 16 only none.
    VFC_ASSERT(firstBit <= areaSize * 8 && bitCount <= areaSize * 8 - firstBit);
}

} // namespace

// ---- Bits -----------------------------------------------------------------------

void CopyBits(std::span<std::uint8_t> destination, std::size_t destinationBit,
              std::span<const std::uint8_t> source, std::size_t sourceBit, std::size_t bitCount)
{
    // Both runs are checked before the first bit changes. A count of zero passes and copies
    // nothing.
    CheckBitRun(destination.size(), destinationBit, bitCount);
    CheckBitRun(source.size(), sourceBit, bitCount);
    // Bit by bit in increasing order, so that a run copied within one area has a
    // defined result (it reads bits it has already written).
    for (std::size_t i = 0; i < bitCount; ++i) {
        const std::size_t from = sourceBit + i;
        const std::size_t to = destinationBit + i;
        // Bits are numbered from the least significant bit of byte 0, so bit 10 is mask 0x04 in
        // byte 1. Copying 3 bits from bit 0 to bit 1 of the same area therefore spreads bit 0 over
        // bits 1 to 3.
        const auto mask = static_cast<std::uint8_t>(1u << (to % 8));
        if ((source[from / 8] >> (from % 8)) & 1u)
            destination[to / 8] |= mask;
        else
            destination[to / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

void WriteBit(std::span<std::uint8_t> area, std::size_t bit, bool value)
{
    // The value becomes bit 0 of a one-byte source, which leaves the range check and the masking
    // to CopyBits.
    const std::uint8_t source = value ? 1 : 0;
    CopyBits(area, bit, std::span(&source, 1), 0, 1);
}

bool ReadBit(std::span<const std::uint8_t> area, std::size_t bit)
{
    CheckBitRun(area.size(), bit, 1);
    return (area[bit / 8] >> (bit % 8)) & 1u;
}

bool TestByteBit(std::uint8_t value, unsigned bit) noexcept
{
    // A bit number out of range reads as false, whereas SetByteBit asserts on it. The range test
    // comes first because shifting by the width of the type or more is undefined.
    return bit < 8 && ((value >> bit) & 1u);
}

bool TestWordBit(std::uint16_t value, unsigned bit) noexcept
{
    return bit < 16 && ((value >> bit) & 1u);
}

void SetByteBit(std::uint8_t& value, unsigned bit, bool state)
{
    VFC_ASSERT(bit < 8);
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    // The neighbouring bits are kept: 0x05 with bit 1 set gives 0x07, and with bit 0 cleared gives
    // 0x04.
    value = state ? static_cast<std::uint8_t>(value | mask) : static_cast<std::uint8_t>(value & ~mask);
}

void SetWordBit(std::uint16_t& value, unsigned bit, bool state)
{
    VFC_ASSERT(bit < 16);
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    value = state ? static_cast<std::uint16_t>(value | mask) : static_cast<std::uint16_t>(value & ~mask);
}

// ---- Hexadecimal and packed-digit codes -----------------------------------------

void BytesToDigits(std::span<const std::uint8_t> source, std::span<char> destination, std::string_view alphabet)
{
    VFC_ASSERT(alphabet.size() == 16);
    // Stops at whichever area ends first. Bytes 4A B3 into three characters give "4AB" with an
    // alphabet of upper-case hex digits: an odd destination ends with a high nibble. Characters
    // beyond the source are left alone.
    for (std::size_t i = 0; i < source.size() && 2 * i < destination.size(); ++i) {
        destination[2 * i] = alphabet[source[i] >> 4];
        if (2 * i + 1 < destination.size()) destination[2 * i + 1] = alphabet[source[i] & 0x0F];
    }
}

void BytesToHex(std::span<const std::uint8_t> source, std::span<char> destination)
{
    BytesToDigits(source, destination, HexDigitsAlphabet);
}

void HexNumberToBytes(std::string_view text, std::span<std::uint8_t> destination)
{
    const std::size_t digitCount = 2 * destination.size();
    std::string digits;
    // Short text is treated as a number and padded on the left: "1F3" into two bytes gives 01 F3.
    // Long text keeps its leading digits, so "12345" gives 12 34, and the dropped rest is not
    // checked.
    if (text.size() < digitCount)
        digits.assign(digitCount - text.size(), '0').append(text);
    else
        digits.assign(text.substr(0, digitCount));
    // Every digit is checked before the first byte changes.
    const std::vector<std::uint8_t> values = HexValues(digits);
    for (std::size_t i = 0; i < destination.size(); ++i)
        destination[i] = static_cast<std::uint8_t>(values[2 * i] << 4 | values[2 * i + 1]);
}

void HexTextToBytes(std::string_view text, std::span<std::uint8_t> destination)
{
    // Unlike HexNumberToBytes, this aligns to the left and pads nothing. All used digits are
    // checked here, before any byte changes.
    const std::vector<std::uint8_t> values = HexValues(text.substr(0, std::min(text.size(), 2 * destination.size())));
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint8_t& byte = destination[i / 2];
        // Only the nibble that has a digit is replaced: "1F3" over FF FF gives 1F 3F.
        byte = i % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | values[i] << 4)
                          : static_cast<std::uint8_t>((byte & 0xF0) | values[i]);
    }
}

// ---- Code pages and fixed-length texts -------------------------------------------

int CodePageByIndex(int index) noexcept
{
    // Any other index, negative ones included, falls back to 1251. Keep this in step with
    // CodePageToIndex, since NormalizeCodePage relies on the two being inverse for the three
    // pages.
    switch (index) {
    case 0: return 1250;
    case 2: return 1252;
    default: return 1251;
    }
}

int CodePageToIndex(int codePage) noexcept
{
    switch (codePage) {
    case 1250: return 0;
    case 1252: return 2;
    default: return 1;
    }
}

int NormalizeCodePage(int codePage) noexcept
{
    // The round trip leaves the three known pages alone and turns any other into 1251: 866 gives
    // index 1, which gives 1251.
    return CodePageByIndex(CodePageToIndex(codePage));
}

std::string EncodeCodePageText(int codePage, std::string_view text)
{
    bool unmapped = false;
    std::string result = EncodeSingleByte(TableOf(codePage), text, ' ', unmapped);
    // Trimming happens only if a character was replaced, so fully mappable text keeps its own
    // outer blanks. A replaced character at the start or end disappears, while one in the middle
    // stays as a space.
    if (unmapped) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
        // blank.
        const auto isBlank = [](char c) { return static_cast<std::uint8_t>(c) <= 0x20; };
        const auto first = std::find_if_not(result.begin(), result.end(), isBlank);
        const auto last = std::find_if_not(result.rbegin(), result.rend(), isBlank).base();
        // If all is blank, `first` is the end and `last` the beginning, which is no valid range;
        // the comparison turns that case into an empty string.
        result = first < last ? std::string(first, last) : std::string();
    }
    return result;
}

std::string DecodeCodePageText(int codePage, std::string_view text)
{
    const TCodePageTable& table = TableOf(codePage);
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // The unsigned value is needed for the table index below. A byte whose table entry is zero
        // has no character and is left out of the result.
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80)
            result += c;
        else if (const char16_t value = table[byte - 0x80]; value != 0)
            AppendUtf8(result, value);
    }
    return result;
}

std::string ReadText(std::span<const std::uint8_t> field)
{
    // Without a zero byte the whole field is text, so a completely filled field needs no
    // terminator.
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const std::string bytes(field.begin(), end);
    return DecodeCodePageText(SystemAnsiCodePage, bytes);
}

std::string ReadTextSplit(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second)
{
    const auto ends = [](std::uint8_t b) { return b == 0x00 || b == 0xFF; };
    std::string bytes;
    std::span<const std::uint8_t> area = first;
    bool inFirst = true;
    std::size_t index = 0;
    while (bytes.size() < first.size() + second.size()) {
        // Moves to the second field once, when the first is used up or its text ends early: "AB",
        // 0, 0 followed by "CD" reads as "ABCD". With an empty second field, an end mark in the
        // first ends the text below. The size test must precede the access to first[index].
        if (inFirst && (index == first.size() || (ends(first[index]) && !second.empty()))) {
            inFirst = false;
            area = second;
            index = 0;
        }
        // After an early switch the budget of characters exceeds what the second
        // field holds: its end ends the text too.
        if (index == area.size() || ends(area[index])) break;
        bytes += static_cast<char>(area[index++]);
    }
    return DecodeCodePageText(SystemAnsiCodePage, bytes);
}

std::size_t WriteText(std::string_view text, std::span<std::uint8_t> field)
{
    std::string bytes = EncodeAnsi(text);
    bytes += '\0';
    // The count includes the terminating zero if it fits: "AB" into five bytes writes and returns
    // 3, while "ABCDE" returns 5 and has no terminator. Bytes after the written part keep their
    // content.
    const std::size_t written = std::min(bytes.size(), field.size());
    std::copy_n(bytes.begin(), written, field.begin());
    return written;
}

void WriteTextSplit(std::string_view text, std::span<std::uint8_t> first, std::span<std::uint8_t> second)
{
    std::string bytes = EncodeAnsi(text);
    // Measured before the zero is added, so that a text exactly filling the first field does not
    // spill its terminator into the second. "ABCDEFG" into fields of 4 and 2 bytes gives "ABCD"
    // and "EF"; the rest is dropped.
    const std::size_t length = bytes.size();
    bytes += '\0';
    std::copy_n(bytes.begin(), std::min(bytes.size(), first.size()), first.begin());
    if (length > first.size()) {
        const std::size_t rest = std::min(second.size(), length - first.size());
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(first.size()), rest, second.begin());
    }
}

// ---- Phone numbers ------------------------------------------------------------------

std::string DecodePhoneNumber(std::span<const std::uint8_t> source)
{
    std::string digits(2 * source.size(), '\0');
    BytesToDigits(source, digits, PhoneDigitsAlphabet);
    // The number ends before the first 'F'. If there is none, find returns npos, the largest size,
    // and the minimum keeps all digits.
    digits.resize(std::min(digits.size(), digits.find('F')));
    return digits;
}

std::string DecodePhoneNumberInternational(std::span<const std::uint8_t> source)
{
    std::string number = DecodePhoneNumber(source);
    // An empty number stays empty instead of becoming a lone "+".
    if (!number.empty() && number.front() != '+') number.insert(number.begin(), '+');
    return number;
}

void EncodePhoneNumber(std::string_view text, std::span<std::uint8_t> destination)
{
    const std::size_t digitCount = 2 * destination.size();
    std::vector<std::uint8_t> nibbles;
    nibbles.reserve(digitCount);
    // Positions count UTF-16 units after every "+" is gone; characters from
    // position 2n on are dropped unread.
    for (std::size_t position = 0, units = 0; position < text.size() && units < digitCount;) {
        // Remembered because NextCodePoint moves `position` past the character, while the error
        // message must name the character itself.
        const std::size_t start = position;
        char32_t value = NextCodePoint(text, position);
        if (value == '+') continue;
        // The phone signs are turned into the letters that HexValue reads as 10 to 14, so '*'
        // becomes nibble 0xA. Digits and the letters A to F pass through unchanged.
        switch (value) {
        case '*': value = 'A'; break;
        case '#': value = 'B'; break;
        case 'W': case 'w': value = 'C'; break;
        case 'T': case 't': value = 'D'; break;
        case ',': value = 'E'; break;
        default: break;
        }
        const int nibble = value == InvalidCodePoint ? -1 : HexValue(value);
        if (nibble < 0) RaiseNotHexadecimal(text, start);
        nibbles.push_back(static_cast<std::uint8_t>(nibble));
        ++units;
    }
    // Unused nibbles are filled with 0xF: "+123" into three bytes gives 12 3F FF, and an empty
    // text gives only FF bytes.
    nibbles.resize(digitCount, 0x0F);
    for (std::size_t i = 0; i < destination.size(); ++i)
        destination[i] = static_cast<std::uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
}

// ---- Reusing store objects while parsing ----------------------------------------

namespace {

// Clearing the slot hands the object over to the caller: it cannot match again and DeleteAll will
// not see it. The vector keeps its length, and the empty slot is open to AddToFirstFree.
template <class T, class Match>
T* ExtractFirst(std::vector<T*>& slots, Match match)
{
    for (T*& slot : slots)
        if (slot && match(slot)) {
            T* found = slot;
            slot = nullptr;
            return found;
        }
    return nullptr;
}

// Filling gaps first keeps the vector from growing, but slot order is then not the order of
// adding, and that order decides which of several matches is extracted first.
template <class T>
void AddToFirstFree(std::vector<T*>& slots, T* object)
{
    for (T*& slot : slots)
        if (!slot) {
            slot = object;
            return;
        }
    slots.push_back(object);
}

// One deletion for all of them: a cascade from one (a device taking its items
// along) may reach another, which must not be deleted a second time.
template <class T>
void DeleteAll(std::vector<T*>& slots, TVfcStorageAbstractClient& client)
{
    std::vector<TObject*> remaining;
    for (T*& slot : slots) {
        // Skips objects the client no longer contains and those listed twice, so each is handed
        // over for deletion once. The slot is cleared in any case, leaving no pointer to a deleted
        // object.
        if (slot && client.ContainsInstance(slot) && std::find(remaining.begin(), remaining.end(), slot) == remaining.end())
            remaining.push_back(slot);
        slot = nullptr;
    }
    if (remaining.empty()) return;
    TVfcInstanceDynArray deleted;
    client.DeleteInstances(remaining, deleted);
}

} // namespace

TVfhNativeDeviceItem* ExtractDeviceItemById(TVfcInstanceDynArray& items, std::int32_t id)
{
    // The array may hold objects of other classes, so the class test has to come before the cast
    // and the read of Id. Other objects stay in their slots.
    for (TObject*& slot : items)
        if (slot && slot->InheritsFrom(TVfhNativeDeviceItem::StaticClassInfo()) &&
            static_cast<TVfhNativeDeviceItem*>(slot)->Id == id) {
            auto* found = static_cast<TVfhNativeDeviceItem*>(slot);
            slot = nullptr;
            return found;
        }
    return nullptr;
}

void TVfhCaDeviceItemsGrowArray::Add(TVfhNativeDeviceItem* item) { AddToFirstFree(Items, item); }

TVfhNativeDeviceItem* TVfhCaDeviceItemsGrowArray::ExtractById(std::int32_t id)
{
    return ExtractFirst(Items, [&](const TVfhNativeDeviceItem* item) { return item->Id == id; });
}

TVfhNativeDeviceItem* TVfhCaDeviceItemsGrowArray::ExtractByDeviceAndId(const TVfhNativeDevice* device, std::int32_t id)
{
    // The device is compared by identity, not by serial. This separates items of different devices
    // that share an Id, where ExtractById would take whichever comes first.
    return ExtractFirst(Items,
                        [&](const TVfhNativeDeviceItem* item) { return item->Device == device && item->Id == id; });
}

void TVfhCaDeviceItemsGrowArray::DeleteRemaining(TVfcStorageAbstractClient& client) { DeleteAll(Items, client); }

void TVfhCaDevicesGrowArray::Add(TVfhNativeDevice* device) { AddToFirstFree(Items, device); }

TVfhNativeDevice* TVfhCaDevicesGrowArray::ExtractBySerial(std::string_view serial)
{
    // If two devices have the same serial, repeated calls return them one after the other, then
    // null, as each call empties the slot it found.
    return ExtractFirst(Items, [&](const TVfhNativeDevice* device) { return device->Serial == serial; });
}

void TVfhCaDevicesGrowArray::DeleteRemaining(TVfcStorageAbstractClient& client) { DeleteAll(Items, client); }

} // namespace Vek
