#include "Application/IO.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Unicode.h"
#include "Native/Conventional/Application/Devices.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Vek {

namespace {

// ---- Single-byte code pages ---------------------------------------------------

// Unicode of the bytes 0x80..0xFF; 0 marks a position the page leaves undefined.
using TCodePageTable = std::array<char16_t, 128>;

constexpr TCodePageTable Cp1250 = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr TCodePageTable Cp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

constexpr TCodePageTable Cp1252 = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

const TCodePageTable& TableOf(int codePage) noexcept
{
    switch (NormalizeCodePage(codePage)) {
    case 1250: return Cp1250;
    case 1252: return Cp1252;
    default: return Cp1251;
    }
}

// ---- Code-page conversion ----------------------------------------------------

// UTF-8 to single-byte text; a character the page cannot hold becomes
// `replacement`, and `unmapped` tells whether any did.
std::string EncodeSingleByte(const TCodePageTable& table, std::string_view text, char replacement, bool& unmapped)
{
    std::string result;
    result.reserve(text.size());
    unmapped = false;
    for (std::size_t position = 0; position < text.size();) {
        const char32_t value = NextCodePoint(text, position);
        if (value < 0x80) {
            result += static_cast<char>(value);
            continue;
        }
        const auto found = value <= 0xFFFF ? std::find(table.begin(), table.end(), static_cast<char16_t>(value))
                                            : table.end();
        if (found != table.end()) {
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
    bool unmapped = false;
    return EncodeSingleByte(TableOf(SystemAnsiCodePage), text, '?', unmapped);
}

// ---- Digits -------------------------------------------------------------------

int HexValue(std::uint32_t character) noexcept
{
    if (character >= '0' && character <= '9') return static_cast<int>(character - '0');
    if (character >= 'A' && character <= 'F') return static_cast<int>(character - 'A' + 10);
    if (character >= 'a' && character <= 'f') return static_cast<int>(character - 'a' + 10);
    return -1;
}

// Names the character at `start` of the text; a byte that is not valid UTF-8 is
// shown by its code so that the message stays valid UTF-8.
[[noreturn]] void RaiseNotHexadecimal(std::string_view text, std::size_t start)
{
    std::size_t end = start;
    std::string shown;
    if (NextCodePoint(text, end) == InvalidCodePoint) {
        static constexpr char digits[] = "0123456789ABCDEF";
        const auto byte = static_cast<std::uint8_t>(text[start]);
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
        if (value < 0) RaiseNotHexadecimal(characters, i);
        values.push_back(static_cast<std::uint8_t>(value));
    }
    return values;
}

void CheckBitRun(std::size_t areaSize, std::size_t firstBit, std::size_t bitCount)
{
    // Written so that no product or sum can wrap around.
    VFC_ASSERT(areaSize <= SIZE_MAX / 8);
    VFC_ASSERT(firstBit <= areaSize * 8 && bitCount <= areaSize * 8 - firstBit);
}

} // namespace

// ---- Bits -----------------------------------------------------------------------

void CopyBits(std::span<std::uint8_t> destination, std::size_t destinationBit,
              std::span<const std::uint8_t> source, std::size_t sourceBit, std::size_t bitCount)
{
    CheckBitRun(destination.size(), destinationBit, bitCount);
    CheckBitRun(source.size(), sourceBit, bitCount);
    // Bit by bit in increasing order, so that a run copied within one area has a
    // defined result (it reads bits it has already written).
    for (std::size_t i = 0; i < bitCount; ++i) {
        const std::size_t from = sourceBit + i;
        const std::size_t to = destinationBit + i;
        const auto mask = static_cast<std::uint8_t>(1u << (to % 8));
        if ((source[from / 8] >> (from % 8)) & 1u)
            destination[to / 8] |= mask;
        else
            destination[to / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

void WriteBit(std::span<std::uint8_t> area, std::size_t bit, bool value)
{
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
    const std::vector<std::uint8_t> values = HexValues(text.substr(0, std::min(text.size(), 2 * destination.size())));
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint8_t& byte = destination[i / 2];
        byte = i % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | values[i] << 4)
                          : static_cast<std::uint8_t>((byte & 0xF0) | values[i]);
    }
}

// ---- Code pages and fixed-length texts -------------------------------------------

int CodePageByIndex(int index) noexcept
{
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
    return CodePageByIndex(CodePageToIndex(codePage));
}

std::string EncodeCodePageText(int codePage, std::string_view text)
{
    bool unmapped = false;
    std::string result = EncodeSingleByte(TableOf(codePage), text, ' ', unmapped);
    if (unmapped) {
        const auto isBlank = [](char c) { return static_cast<std::uint8_t>(c) <= 0x20; };
        const auto first = std::find_if_not(result.begin(), result.end(), isBlank);
        const auto last = std::find_if_not(result.rbegin(), result.rend(), isBlank).base();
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

void WriteText(std::string_view text, std::span<std::uint8_t> field)
{
    std::string bytes = EncodeAnsi(text);
    bytes += '\0';
    std::copy_n(bytes.begin(), std::min(bytes.size(), field.size()), field.begin());
}

void WriteTextSplit(std::string_view text, std::span<std::uint8_t> first, std::span<std::uint8_t> second)
{
    std::string bytes = EncodeAnsi(text);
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
    digits.resize(std::min(digits.size(), digits.find('F')));
    return digits;
}

std::string DecodePhoneNumberInternational(std::span<const std::uint8_t> source)
{
    std::string number = DecodePhoneNumber(source);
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
        const std::size_t start = position;
        char32_t value = NextCodePoint(text, position);
        if (value == '+') continue;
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
    nibbles.resize(digitCount, 0x0F);
    for (std::size_t i = 0; i < destination.size(); ++i)
        destination[i] = static_cast<std::uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
}

// ---- Reusing store objects while parsing ----------------------------------------

namespace {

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
    return ExtractFirst(Items,
                        [&](const TVfhNativeDeviceItem* item) { return item->Device == device && item->Id == id; });
}

void TVfhCaDeviceItemsGrowArray::DeleteRemaining(TVfcStorageAbstractClient& client) { DeleteAll(Items, client); }

void TVfhCaDevicesGrowArray::Add(TVfhNativeDevice* device) { AddToFirstFree(Items, device); }

TVfhNativeDevice* TVfhCaDevicesGrowArray::ExtractBySerial(std::string_view serial)
{
    return ExtractFirst(Items, [&](const TVfhNativeDevice* device) { return device->Serial == serial; });
}

void TVfhCaDevicesGrowArray::DeleteRemaining(TVfcStorageAbstractClient& client) { DeleteAll(Items, client); }

} // namespace Vek
