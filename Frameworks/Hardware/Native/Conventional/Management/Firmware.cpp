/*
 * Splits a firmware image into typed, addressed blocks after proving its framing and checksums.
 * The constructor works in two passes: the first walks the bytes and records each verified block
 * as a span, the second copies the spans into the object. Format 1 yields one span, while formats
 * 2 and 3 are walked block by block until the length is used up exactly. Within each step a length
 * check comes before the read it covers, and that order must be kept.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Core/Rtl/ByteOrder.h"

#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Md5.h"

#include <cstring>
#include <limits>
#include <utility>

namespace Vek {

namespace {

constexpr size_t kSignatureSize = 3;
constexpr size_t kFormat1HeaderSize = 24;
constexpr size_t kBlockHeaderSize = 32;
constexpr size_t kDigestSize = 16;
// Header + 16 data bytes + digest: the smallest block a file may hold.
constexpr size_t kMinFormat1Length = kFormat1HeaderSize + 16 + kDigestSize;
// 32 header bytes, 16 data bytes and a 16-byte digest: 64 in all.
constexpr size_t kMinBlockRemainder = kBlockHeaderSize + 32;

[[noreturn]] void RaiseInvalid() { throw EVfhNativeMdFirmwareInvalidFile(); }

// The CRC-16/ARC of the bytes before `crcAt`, against the little-endian value stored there.
bool HeaderCrcMatches(const uint8_t* start, size_t crcAt)
{
    return TVfcHashCrc16::Instance().Calculate(start, static_cast<uint32_t>(crcAt)) == LoadLE16(start + crcAt);
}

bool DigestMatches(const uint8_t* data, size_t count, const uint8_t* digest)
{
    TVfcMd5Digest computed;
    TVfcMd5Digest::Calculate(computed, data, static_cast<uint32_t>(count));
    return std::memcmp(computed.Bytes, digest, kDigestSize) == 0;
}

// Positions into the caller's buffer, not copies; they are meaningful only while the constructor
// runs.
struct TBlockSpan {
    size_t Offset;
    size_t Length;
    uint8_t Type;
    uint32_t Address;
};

} // namespace

EVfhNativeMdFirmwareInvalidFile::EVfhNativeMdFirmwareInvalidFile()
    : Exception("Invalid firmware file")
{
}

TVfhNativeMdFirmware::TVfhNativeMdFirmware(const uint8_t* data, size_t length)
{
    // The checksum routines count in 32 bits; no firmware comes near that.
    if (length > std::numeric_limits<uint32_t>::max())
        RaiseInvalid();
    // Ten bytes reach to the end of the 16-bit header value at offset 8, so the signature, format
    // and both values can be read for every format.
    if (length < 10 || data == nullptr)
        RaiseInvalid();
    if (std::memcmp(data, "CGF", kSignatureSize) != 0)
        RaiseInvalid();
    const uint8_t format = data[3];
    if (format < 1 || format > 3)
        RaiseInvalid();

    // Every block is found and checked before anything is copied, so a bad
    // file leaves nothing half made.
    std::vector<TBlockSpan> spans;
    if (format == 1) {
        if (length < kMinFormat1Length)
            RaiseInvalid();
        if (!HeaderCrcMatches(data, 22))
            RaiseInvalid();
        // The minimum length of 56 was checked above, so this subtraction cannot wrap and leaves
        // at least 16.
        const size_t dataLength = length - kFormat1HeaderSize - kDigestSize;
        if (!DigestMatches(data + kFormat1HeaderSize, dataLength, data + length - kDigestSize))
            RaiseInvalid();
        // This format stores no type byte, so its single block is given type 1.
        spans.push_back({kFormat1HeaderSize, dataLength, 1, LoadLE32(data + 10)});
    } else {
        if (length < kBlockHeaderSize)
            RaiseInvalid();
        if (!HeaderCrcMatches(data, 30))
            RaiseInvalid();
        size_t position = kBlockHeaderSize;
        while (position < length) {
            const size_t remaining = length - position;
            // Leftover bytes too few for a block fail the whole file. Passing this also guarantees
            // that the header can be read and that the subtraction of 48 below cannot wrap.
            if (remaining < kMinBlockRemainder)
                RaiseInvalid();
            const uint8_t* block = data + position;
            if (!HeaderCrcMatches(block, 30))
                RaiseInvalid();
            // Compared against what remains, so no sum can overflow.
            const size_t dataLength = LoadLE32(block + 1);
            // With 68 bytes remaining, at most 68 - 32 - 16 = 20 may be data; a claim of 21 is
            // refused before the digest is looked up.
            if (dataLength > remaining - kBlockHeaderSize - kDigestSize)
                RaiseInvalid();
            const uint8_t* blockData = block + kBlockHeaderSize;
            if (!DigestMatches(blockData, dataLength, blockData + dataLength))
                RaiseInvalid();
            spans.push_back({position + kBlockHeaderSize, dataLength, block[0], LoadLE32(block + 5)});
            // Advances by at least 48 and never beyond the end, so the loop finishes with position
            // equal to length.
            position += kBlockHeaderSize + dataLength + kDigestSize;
        }
        // Reached by a 32-byte file with a valid header; callers can tell it from a damaged file
        // because it is not the invalid-file type.
        if (spans.empty())
            throw Exception("Микропрограмма не содержит ни одного блока");
    }

    FHeaderValue32 = LoadLE32(data + 4);
    FHeaderValue16 = LoadLE16(data + 8);
    FBlocks.reserve(spans.size());
    for (const TBlockSpan& s : spans) {
        TVfhNativeMdFirmwareBlock b;
        b.Data.assign(data + s.Offset, data + s.Offset + s.Length);
        b.Type = s.Type;
        b.Address = s.Address;
        FBlocks.push_back(std::move(b));
    }
}

const TVfhNativeMdFirmwareBlock& TVfhNativeMdFirmware::GetBlock(size_t index) const
{
    VFC_ASSERT(index < FBlocks.size());
    return FBlocks[index];
}

} // namespace Vek
