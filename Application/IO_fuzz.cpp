#include "Application/IO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>
#include "Testing/FuzzEntry.h"

// Texts and phone numbers come straight out of device images: any bytes must
// decode without reading past their fields, and what decodes must encode back to
// the bytes it came from.
namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

// The bytes of a page that decode to a character, in order.
std::string DefinedBytes(int codePage, std::span<const std::uint8_t> bytes)
{
    std::string result;
    for (const std::uint8_t b : bytes) {
        const std::string one(1, static_cast<char>(b));
        if (!Vek::DecodeCodePageText(codePage, one).empty()) result += one;
    }
    return result;
}

} // namespace

VEK_FUZZ_ENTRY(IO_fuzz)(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte chooses the code page and where the second field starts; the
    // fields are copied so that a read past either end is caught.
    const int codePage = Vek::CodePageByIndex(data[0] % 4);
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::size_t split = rest.empty() ? 0 : (data[0] >> 2) % (rest.size() + 1);
    const std::vector<std::uint8_t> first(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(split));
    const std::vector<std::uint8_t> second(rest.begin() + static_cast<std::ptrdiff_t>(split), rest.end());

    // Any bytes of a page decode, and encode back without the undefined ones.
    const std::string text = Vek::DecodeCodePageText(codePage, std::string(rest.begin(), rest.end()));
    Check(Vek::EncodeCodePageText(codePage, text) == DefinedBytes(codePage, rest));

    // A fixed-length text ends at its first zero and reads back the same after
    // being written into a field of its own length.
    const std::string single = Vek::ReadText(first);
    std::vector<std::uint8_t> rewritten(first.size(), 0xEE);
    Vek::WriteText(single, rewritten);
    Check(Vek::ReadText(rewritten) == single);

    // A split text holds neither 0 nor 0xFF, fits both fields, and comes back
    // from zero-filled fields written with it.
    const std::string joined = Vek::ReadTextSplit(first, second);
    const std::string joinedBytes = Vek::EncodeCodePageText(Vek::SystemAnsiCodePage, joined);
    Check(joinedBytes.size() <= first.size() + second.size());
    Check(joinedBytes.find('\0') == std::string::npos && joinedBytes.find('\xFF') == std::string::npos);
    std::vector<std::uint8_t> firstCopy(first.size(), 0), secondCopy(second.size(), 0);
    Vek::WriteTextSplit(joined, firstCopy, secondCopy);
    Check(Vek::ReadTextSplit(firstCopy, secondCopy) == joined);

    // A packed phone number encodes back to its field: the digits up to the first
    // F, then F to the end.
    const std::string number = Vek::DecodePhoneNumber(rest);
    Check(number.size() <= 2 * rest.size());
    const std::string international = Vek::DecodePhoneNumberInternational(rest);
    Check(number.empty() ? international.empty() : international == "+" + number);
    std::vector<std::uint8_t> packed(rest.size(), 0x00);
    Vek::EncodePhoneNumber(international, packed);
    for (std::size_t i = 0; i < 2 * rest.size(); ++i) {
        const unsigned expected = i < number.size() ? (rest[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F : 0x0F;
        Check(((packed[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F) == expected);
    }

    // Random bytes as a code either convert or are refused without a change.
    std::vector<std::uint8_t> code(3, 0x5A);
    try {
        Vek::HexNumberToBytes(std::string(rest.begin(), rest.end()), code);
    } catch (const Vek::EConvertError&) {
        Check(code == std::vector<std::uint8_t>(3, 0x5A));
    }
    try {
        Vek::EncodePhoneNumber(std::string(rest.begin(), rest.end()), code);
    } catch (const Vek::EConvertError&) {
    }
    return 0;
}
