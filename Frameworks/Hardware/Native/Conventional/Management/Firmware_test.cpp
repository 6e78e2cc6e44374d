/*
 * Builds firmware images in memory, damages them in chosen ways and checks what the parser makes
 * of each. Format1 and Format23 assemble well-formed files from the helpers for little-endian
 * fields, CRCs and digests; Outcome reduces a parse to a short word for comparison. One literal
 * image guards against the builders and the parser sharing the same mistake. Where a test targets
 * a length check, it recomputes the header CRC after the change, since otherwise the CRC would
 * reject the file first.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"

#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace Vek {
namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites bytes in place, lowest first, so the vector must already reach at + size.
void PutLe(Bytes& b, size_t at, uint32_t v, int size)
{
    for (int i = 0; i < size; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The CRC lands directly behind the bytes it covers, so it must be stored after they have their
// final values.
void StoreCrc(Bytes& b, size_t start, size_t count)
{
    PutLe(b, start + count, TVfcHashCrc16::Instance().Calculate(b.data() + start, static_cast<uint32_t>(count)), 2);
}

// The digest covers the block data alone, not the header in front of it.
void AppendDigest(Bytes& b, const Bytes& data)
{
    TVfcMd5Digest d;
    TVfcMd5Digest::Calculate(d, data.data(), static_cast<uint32_t>(data.size()));
    b.insert(b.end(), d.Bytes, d.Bytes + 16);
}

// Starts at the seed and steps by 13 modulo 256: seed 1 gives 1, 14, 27. Neighbouring bytes
// differ, so data copied from a shifted offset would not compare equal.
Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13);
    return b;
}

Bytes Format1(const Bytes& data, uint32_t address)
{
    Bytes f(24, 0);
    f[0] = 'C', f[1] = 'G', f[2] = 'F', f[3] = 1;
    PutLe(f, 4, 0xCAFEF00D, 4);
    PutLe(f, 8, 0x0025, 2);
    PutLe(f, 10, address, 4);
    // Covers bytes 0 to 21, so the address and other fields have to be in place by now.
    StoreCrc(f, 0, 22);
    f.insert(f.end(), data.begin(), data.end());
    AppendDigest(f, data);
    return f;
}

struct TBlockSpec {
    uint8_t Type;
    uint32_t Address;
    Bytes Data;
};

Bytes Format23(uint8_t format, const std::vector<TBlockSpec>& blocks)
{
    Bytes f(32, 0);
    f[0] = 'C', f[1] = 'G', f[2] = 'F', f[3] = format;
    PutLe(f, 4, 0x01020304, 4);
    PutLe(f, 8, 0x0123, 2);
    // Bytes the parser does not interpret get nonzero values; they still count towards the CRC.
    for (size_t i = 10; i < 30; ++i) f[i] = static_cast<uint8_t>(i);
    StoreCrc(f, 0, 30);
    for (const auto& b : blocks) {
        // An index rather than a pointer, because growing the vector may move its storage.
        size_t at = f.size();
        // The new header starts out filled with 0x5A, so the 21 bytes that carry no field are not
        // zero.
        f.resize(at + 32, 0x5A);
        f[at] = b.Type;
        PutLe(f, at + 1, static_cast<uint32_t>(b.Data.size()), 4);
        PutLe(f, at + 5, b.Address, 4);
        StoreCrc(f, at, 30);
        f.insert(f.end(), b.Data.begin(), b.Data.end());
        AppendDigest(f, b.Data);
    }
    return f;
}

// Outcome of reading a file: "ok", "invalid", "no blocks" or another message.
std::string Outcome(const Bytes& file)
{
    try {
        TVfhNativeMdFirmware fw(file.data(), file.size());
        // Reached only if the constructor did not throw; the object itself is discarded.
        return "ok";
    } catch (const EVfhNativeMdFirmwareInvalidFile& e) {
        EXPECT_STREQ(e.what(), "Invalid firmware file");
        // The specific type has to be caught ahead of its base class, or every damaged file would
        // land in the general handler.
        return "invalid";
    } catch (const Exception& e) {
        return e.Message() == "Микропрограмма не содержит ни одного блока" ? "no blocks" : e.Message();
    }
}

TEST(TVfhNativeMdFirmware, SmallestFormat1FileGivesOneBlockOf16Bytes)
{
    // Made independently of the library's checksums: CRC-16/ARC 0x4D5A, MD5 of A0..AF.
    const Bytes file = {
        0x43, 0x47, 0x46, 0x01, 0x44, 0x33, 0x22, 0x11, 0x25, 0x00, 0x00, 0x10, 0x00, 0x08,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5A, 0x4D, 0xA0, 0xA1, 0xA2, 0xA3,
        0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0x7A, 0x9F,
        0x77, 0x27, 0xB9, 0xC8, 0x6C, 0x1D, 0x99, 0xF7, 0x7F, 0xBB, 0x06, 0xFC, 0x16, 0xBD};
    ASSERT_EQ(file.size(), 56u);
    TVfhNativeMdFirmware fw(file.data(), file.size());
    ASSERT_EQ(fw.GetBlockCount(), 1u);
    const auto& b = fw.GetBlock(0);
    EXPECT_EQ(b.Data, Bytes(file.begin() + 24, file.begin() + 40));
    EXPECT_EQ(b.Type, 1);
    // Bytes 00 10 00 08 at offset 10, read lowest first.
    EXPECT_EQ(b.Address, 0x08001000u);
    EXPECT_EQ(fw.GetHeaderValue32(), 0x11223344u);
    EXPECT_EQ(fw.GetHeaderValue16(), 0x0025);
    // With one block, index 1 is the first one out of range.
    EXPECT_THROW(fw.GetBlock(1), EAssertionFailed);

    // The builder the other tests use agrees with it.
    EXPECT_EQ(Outcome(Format1(Pattern(1000, 3), 0x100)), "ok");
}

TEST(TVfhNativeMdFirmware, Formats2And3GiveEveryBlockInFileOrder)
{
    // Zero type and zero address are ordinary values and must come back as written; the differing
    // lengths show that each block starts where the one before it ended.
    std::vector<TBlockSpec> blocks = {{0, 0x08000000, Pattern(16, 1)}, {7, 0x1234, Pattern(300, 2)}, {2, 0, Pattern(40, 3)}};
    for (uint8_t format : {2, 3}) {
        Bytes file = Format23(format, blocks);
        TVfhNativeMdFirmware fw(file.data(), file.size());
        ASSERT_EQ(fw.GetBlockCount(), blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(fw.GetBlocks()[i].Data, blocks[i].Data);
            EXPECT_EQ(fw.GetBlocks()[i].Type, blocks[i].Type);
            EXPECT_EQ(fw.GetBlocks()[i].Address, blocks[i].Address);
        }
        EXPECT_EQ(fw.GetHeaderValue32(), 0x01020304u);
        EXPECT_EQ(fw.GetHeaderValue16(), 0x0123);
    }
}

TEST(TVfhNativeMdFirmware, FaultyFilesAreRejected)
{
    const Bytes one = Format1(Pattern(16, 9), 0);
    const Bytes two = Format23(2, {{1, 0, Pattern(20, 4)}});
    // These helpers take or build their own copy, so the two good files stay intact for the later
    // cases.
    auto with = [](Bytes b, size_t at, uint8_t v) { b[at] = v; return b; };
    auto flipped = [](Bytes b, size_t at) { b[at] ^= 0x01; return b; };
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<ptrdiff_t>(n)); };
    Bytes overlong = two;
    // Offset 33 is the length field of the first block: 32 bytes of file header plus the type
    // byte. The true length is 20.
    PutLe(overlong, 33, 21, 4); // one byte more data than the file holds
    StoreCrc(overlong, 32, 30);
    Bytes hugeLength = two;
    // Adding the 48 framing bytes to this in 32 bits would wrap to 0x20 and look small, so it
    // catches a check that sums instead of comparing with what remains.
    PutLe(hugeLength, 33, 0xFFFFFFF0, 4);
    StoreCrc(hugeLength, 32, 30);
    Bytes shortTail = two;
    shortTail.insert(shortTail.end(), 63, 0x00); // too little for another block
    // 32 + 15 + 16 = 63 bytes follow the file header, one fewer than the smallest remainder
    // accepted.
    Bytes tinyBlock = Format23(3, {{1, 0, Pattern(15, 4)}});

    struct TCase {
        const char* Name;
        Bytes File;
        const char* Expected;
    } cases[] = {
        {"empty", {}, "invalid"},
        {"nine bytes", cut(one, 9), "invalid"},
        {"signature", with(one, 1, 'g'), "invalid"},
        {"format 0", with(one, 3, 0), "invalid"},
        {"format 4", with(one, 3, 4), "invalid"},
        {"format 0 of a long file", with(two, 3, 0), "invalid"},
        {"format 1 of 55 bytes", cut(one, 55), "invalid"},
        {"format 1 header CRC", flipped(one, 15), "invalid"},
        {"format 1 data byte", flipped(one, 30), "invalid"},
        {"format 1 digest byte", flipped(one, 55), "invalid"},
        {"format 2 shorter than its header", cut(two, 20), "invalid"},
        {"format 2 header CRC", flipped(two, 12), "invalid"},
        {"format 2 header only", cut(two, 32), "no blocks"},
        {"format 3 header only", with(cut(two, 32), 3, 3), "invalid"}, // the CRC covers the format byte
        {"block claims more data than the file holds", overlong, "invalid"},
        {"block claims almost 4 GiB", hugeLength, "invalid"},
        {"block header CRC", flipped(two, 40), "invalid"},
        {"block data byte", flipped(two, 70), "invalid"},
        {"block digest byte", flipped(two, two.size() - 1), "invalid"},
        {"bytes after the last block", shortTail, "invalid"},
        {"block of fewer than 16 data bytes", tinyBlock, "invalid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outcome(c.File), c.Expected) << c.Name;

    // Built with a matching CRC, unlike the table's format 3 entry, so this one gets past the
    // header and fails for having no blocks.
    Bytes format3 = Format23(3, {});
    ASSERT_EQ(format3.size(), 32u);
    EXPECT_EQ(Outcome(format3), "no blocks");
}

TEST(TVfhNativeMdFirmware, EveryTruncationAndByteChangeIsCaught)
{
    const Bytes a = Pattern(24, 5), b = Pattern(17, 6);
    const Bytes file = Format23(2, {{1, 0x10, a}, {2, 0x20, b}});
    // 32 + 32 + 24 + 16 = 104, where the first block's digest ends.
    const size_t firstEnd = 32 + 32 + a.size() + 16;
    for (size_t n = 0; n <= file.size(); ++n) {
        // The header holds no block count that the parser checks, so a file cut exactly between
        // blocks is still whole: 104 bytes give one block and all 169 give two. A cut anywhere
        // else leaves a partial header or block.
        const char* expected = n == 32 ? "no blocks" : n == firstEnd || n == file.size() ? "ok" : "invalid";
        EXPECT_EQ(Outcome(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(n))), expected) << n << " bytes";
    }
    for (size_t at = 0; at < file.size(); ++at) {
        Bytes changed = file;
        // One flipped bit per file. Each byte is covered by a CRC or a digest or is part of one,
        // so no position may go unnoticed.
        changed[at] ^= 0x80;
        EXPECT_EQ(Outcome(changed), "invalid") << "byte " << at;
    }
    const Bytes one = Format1(Pattern(40, 1), 0x400);
    for (size_t at = 0; at < one.size(); ++at) {
        // Bytes 14-21 of a format-1 header are not interpreted, but the CRC covers them.
        Bytes changed = one;
        // This bit turns format 1 into 5, which is out of range; flipping 0x02 instead would make
        // it 3 and send the file down the other branch.
        changed[at] ^= 0x04;
        EXPECT_EQ(Outcome(changed), "invalid") << "byte " << at;
    }
}

} // namespace
} // namespace Vek
