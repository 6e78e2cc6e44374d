/*
 * Checks the CRC classes, the 8-bit sum and the bit and byte order helpers against fixed expected
 * values. A table of parameter sets drives three CRC widths through one helper, which builds a
 * fresh CRC object for each call, while other tests use the default objects from Instance().
 * Framing tests append a CRC to the data and hand the whole block to Verify, whose length
 * therefore includes the CRC bytes. The tests share only constant data and can run in any order.
 */
#include "Frameworks/Core/Rtl/Crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Vek {
namespace {

// The nine ASCII digits over which published CRC check values are defined. Spelled as an array
// because a string literal would add a tenth, zero byte.
const uint8_t Digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(Crc, DefaultInstancesGivePublishedCheckValues)
{
    EXPECT_EQ(TVfcHashCrc8::Instance().Calculate(Digits, 9), 0xA1);
    EXPECT_EQ(TVfcHashCrc16::Instance().Calculate(Digits, 9), 0xBB3D);
    EXPECT_EQ(TVfcHashCrc32::Instance().Checksum(Digits, 9), 0xCBF43926u);
    // Both calls must give the same object, not two equal ones.
    EXPECT_EQ(&TVfcHashCrc32::Instance(), &TVfcHashCrc32::Instance());
    EXPECT_STREQ(TVfcHashCrc16::Instance().ClassName(), "TVfcHashCrc16");
}

TEST(Crc, ComputeAdvancesThePointerAndChains)
{
    const uint8_t* p = Digits;
    const auto& crc = TVfcHashCrc32::Instance();
    // The pointer is moved to the end of the data, so the next call below starts there with an
    // empty block.
    EXPECT_EQ(crc.Compute(p, 9), 0xCBF43926u);
    EXPECT_EQ(p, Digits + 9);
    // An empty block gives Init XOR XorOut.
    EXPECT_EQ(crc.Compute(p, 0), 0u);
    EXPECT_EQ(p, Digits + 9);
    // With XorOut 0 an empty block returns Init itself, here the distinctive 0x1D0F.
    std::unique_ptr<TVfcHashCrc16> xmodem(new TVfcHashCrc16(0x1021, 0x1D0F, false, false, 0x0000));
    EXPECT_EQ(xmodem->Checksum(Digits, 0), 0x1D0F);
}

// Every one of the table routines against published catalogue entries.
struct CatalogueCase {
    const char* Name;
    int Width;
    // Poly is written high bit first even for reflected rows: CRC-16/MODBUS has 0x8005, not its
    // mirror 0xA001.
    uint32_t Poly, Init;
    bool RefIn, RefOut;
    uint32_t XorOut, Check;
};

const CatalogueCase Catalogue[] = {
    {"CRC-8/SMBUS", 8, 0x07, 0x00, false, false, 0x00, 0xF4},
    {"CRC-8/I-432-1", 8, 0x07, 0x00, false, false, 0x55, 0xA1},
    {"CRC-8/ROHC", 8, 0x07, 0xFF, true, true, 0x00, 0xD0},
    {"CRC-8/DARC", 8, 0x39, 0x00, true, true, 0x00, 0x15},
    {"CRC-16/XMODEM", 16, 0x1021, 0x0000, false, false, 0x0000, 0x31C3},
    {"CRC-16/IBM-3740", 16, 0x1021, 0xFFFF, false, false, 0x0000, 0x29B1},
    {"CRC-16/MODBUS", 16, 0x8005, 0xFFFF, true, true, 0x0000, 0x4B37},
    {"CRC-16/KERMIT", 16, 0x1021, 0x0000, true, true, 0x0000, 0x2189},
    // The catalogue gives Init 0xB2AA in unreflected form; ours is used as given.
    {"CRC-16/RIELLO", 16, 0x1021, 0x554D, true, true, 0x0000, 0x63D0},
    {"CRC-32/BZIP2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF, 0xFC891918},
    {"CRC-32/MPEG-2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0x00000000, 0x0376E6E7},
    {"CRC-32/CKSUM", 32, 0x04C11DB7, 0x00000000, false, false, 0xFFFFFFFF, 0x765E7680},
    {"CRC-32/ISCSI", 32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF, 0xE3069283},
};

// Takes the output order separately from the row, so a caller can ask for the opposite of
// c.RefOut. Widths other than 8 and 16 are treated as 32.
uint32_t CrcOf(const CatalogueCase& c, bool refOut, const void* data, uint32_t count)
{
    switch (c.Width) {
    case 8: return TVfcHashCrc8(uint8_t(c.Poly), uint8_t(c.Init), c.RefIn, refOut, uint8_t(c.XorOut)).Checksum(data, count);
    case 16: return TVfcHashCrc16(uint16_t(c.Poly), uint16_t(c.Init), c.RefIn, refOut, uint16_t(c.XorOut)).Checksum(data, count);
    default: return TVfcHashCrc32(c.Poly, c.Init, c.RefIn, refOut, c.XorOut).Checksum(data, count);
    }
}

// Mirrors within the given width: 0x01 becomes 0x80 for width 8, not 0x80000000.
uint32_t Reverse(int width, uint32_t v)
{
    return width == 8 ? ReverseBits8(uint8_t(v)) : width == 16 ? ReverseBits16(uint16_t(v)) : ReverseBits32(v);
}

TEST(Crc, CatalogueCheckValuesAndMixedReflection)
{
    for (const auto& c : Catalogue) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CrcOf(c, c.RefOut, Digits, 9), c.Check);
        // The other output order is the same register, bit-reversed before XorOut.
        EXPECT_EQ(CrcOf(c, !c.RefOut, Digits, 9), Reverse(c.Width, c.Check ^ c.XorOut) ^ c.XorOut);
    }
}

TEST(Crc, CalculateWithStoreAndVerifyInBothByteOrders)
{
    const TVfcHashCrc16 ccitt(0x1021, 0xFFFF, false, false, 0x0000);
    struct Case {
        const TVfcHashCrc16* Crc;
        uint16_t Expected;
        uint8_t First, Second;
    } cases[] = {
        {&TVfcHashCrc16::Instance(), 0xBB3D, 0x3D, 0xBB}, // reflected: low byte first
        {&ccitt, 0x29B1, 0x29, 0xB1},                      // unreflected: high byte first
    };
    for (const auto& c : cases) {
        // Nine data bytes plus room for the two CRC bytes that the storing call writes behind
        // them.
        uint8_t frame[11];
        std::memcpy(frame, Digits, 9);
        const uint16_t crc = c.Crc->Calculate(frame, 9, true);
        EXPECT_EQ(crc, c.Expected);
        EXPECT_EQ(frame[9], c.First);
        EXPECT_EQ(frame[10], c.Second);
        EXPECT_TRUE(c.Crc->Verify(frame, 11));
        // Damages one bit of each byte in turn, data and CRC alike; the second XOR restores it, so
        // each Verify sees a single error.
        for (int i = 0; i < 11; ++i) {
            frame[i] ^= 0x10;
            EXPECT_FALSE(c.Crc->Verify(frame, 11)) << "byte " << i;
            frame[i] ^= 0x10;
        }
    }

    uint8_t frame8[10];
    std::memcpy(frame8, Digits, 9);
    EXPECT_EQ(TVfcHashCrc8::Instance().Calculate(frame8, 9, true), 0xA1);
    EXPECT_EQ(frame8[9], 0xA1);
    EXPECT_TRUE(TVfcHashCrc8::Instance().Verify(frame8, 10));
    frame8[3] ^= 1;
    EXPECT_FALSE(TVfcHashCrc8::Instance().Verify(frame8, 10));
}

TEST(Crc, Crc32VerifyReadsTheOrderOfItsReflection)
{
    const TVfcHashCrc32 bzip2(0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF);
    uint8_t le[13], be[13];
    std::memcpy(le, Digits, 9);
    std::memcpy(be, Digits, 9);
    // 0xCBF43926 low byte first, and below it 0xFC891918 high byte first.
    const uint8_t leTail[] = {0x26, 0x39, 0xF4, 0xCB};
    const uint8_t beTail[] = {0xFC, 0x89, 0x19, 0x18};
    std::memcpy(le + 9, leTail, 4);
    std::memcpy(be + 9, beTail, 4);
    EXPECT_TRUE(TVfcHashCrc32::Instance().Verify(le, 13));
    EXPECT_FALSE(TVfcHashCrc32::Instance().Verify(be, 13));
    EXPECT_TRUE(bzip2.Verify(be, 13));
    EXPECT_FALSE(bzip2.Verify(le, 13));
}

TEST(Crc, VerifyOfABlockShorterThanItsCrcIsFalse)
{
    // All zeros equal the default CRC-32 and CRC-16 of no data, so only the length can make those
    // two short calls false.
    const uint8_t zero[4] = {};
    EXPECT_FALSE(TVfcHashCrc32::Instance().Verify(zero, 3));
    EXPECT_FALSE(TVfcHashCrc16::Instance().Verify(zero, 1));
    EXPECT_FALSE(TVfcHashCrc8::Instance().Verify(zero, 0));
    // Exactly the CRC over no data: CRC-16/ARC of nothing is 0.
    EXPECT_TRUE(TVfcHashCrc16::Instance().Verify(zero, 2));
}

TEST(Crc, Sum8ChecksumMakesTheBlockSumToZero)
{
    uint8_t block[4] = {0x01, 0x02, 0x03, 0xEE};
    // 1 + 2 + 3 is 6, and 256 - 6 is 0xFA.
    EXPECT_EQ(Sum8Checksum(block, 3), 0xFA);
    EXPECT_EQ(Sum8Checksum(block, 3, true), 0xFA);
    EXPECT_EQ(block[3], 0xFA);
    std::vector<uint8_t> big(1000, 0xFF);
    // Room for the stored checksum; it must exist before the call writes at index 1000.
    big.push_back(0);
    // The data sums to 255,000, which is 24 modulo 256, so the stored byte is 232.
    Sum8Checksum(big.data(), 1000, true);
    unsigned sum = 0;
    for (uint8_t b : big) sum += b;
    EXPECT_EQ(sum % 256, 0u);
}

TEST(Crc, BitAndByteOrderHelpers)
{
    EXPECT_EQ(ReverseBits8(0x01), 0x80);
    EXPECT_EQ(ReverseBits8(0x31), 0x8C);
    // The mirrored polynomials are the forms used by CRCs that shift low bit first.
    EXPECT_EQ(ReverseBits16(0x8005), 0xA001);
    EXPECT_EQ(ReverseBits32(0x04C11DB7), 0xEDB88320u);
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes32(0x12345678), 0x78563412u);
}

} // namespace
} // namespace Vek
