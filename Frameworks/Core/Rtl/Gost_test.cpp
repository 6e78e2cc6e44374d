/*
 * Tests the block cipher at three levels. A known plaintext and ciphertext pair fixes the byte
 * order and the whole transformation, and a slow bit-group version written here is compared with
 * the table-driven one for random keys and S-boxes. The fixture then covers the two modes: round
 * trips of many lengths, the feedback chain rebuilt by hand from single-block encryptions, short
 * tails, restarts and rejected arguments.
 */
#include "Frameworks/Core/Rtl/Gost.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace Vek {
namespace {

// The substitution set that GOST R 34.12-2015 fixed for the 64-bit cipher,
// row 0 for the least significant 4-bit group.
const TVfcGostSBoxes TestSBoxes = {{
    {12, 4, 6, 2, 10, 5, 11, 9, 14, 8, 13, 7, 0, 3, 15, 1},
    {6, 8, 2, 3, 9, 10, 5, 12, 1, 14, 4, 7, 11, 13, 0, 15},
    {11, 3, 5, 8, 2, 15, 10, 13, 14, 1, 7, 4, 12, 9, 6, 0},
    {12, 8, 2, 1, 13, 4, 15, 6, 7, 0, 10, 5, 3, 14, 9, 11},
    {7, 15, 5, 10, 8, 1, 6, 13, 0, 9, 3, 14, 11, 4, 2, 12},
    {5, 13, 15, 6, 9, 2, 12, 10, 11, 7, 8, 1, 4, 3, 14, 0},
    {8, 14, 2, 5, 6, 9, 1, 12, 15, 4, 11, 0, 13, 10, 3, 7},
    {1, 7, 14, 13, 0, 5, 8, 3, 4, 15, 10, 6, 9, 12, 11, 2},
}};

// Little-endian whatever the host is: 0xffeeddcc is stored as cc dd ee ff.
void PutWord(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The standard's published key ffeeddcc..fcfdfeff, first round key ffeeddcc,
// as eight little-endian words.
TVfcGostKey TestKey()
{
    const uint32_t words[8] = {0xffeeddcc, 0xbbaa9988, 0x77665544, 0x33221100,
                               0xf0f1f2f3, 0xf4f5f6f7, 0xf8f9fafb, 0xfcfdfeff};
    TVfcGostKey key;
    for (int i = 0; i < 8; ++i) PutWord(key.data() + 4 * i, words[i]);
    return key;
}

// A plain rendering of the round, one 4-bit group at a time, to check the
// expanded tables against for arbitrary S-boxes.
void ReferenceBlock(uint8_t* block, const TVfcGostKey& key, const TVfcGostSBoxes& s, bool decrypt)
{
    // The words are put together here with shifts, not with the library's loaders, so that a
    // byte-order mistake there cannot hide in both versions.
    uint32_t k[8], n1 = 0, n2 = 0;
    for (int i = 0; i < 8; ++i)
        k[i] = uint32_t(key[4 * i]) | uint32_t(key[4 * i + 1]) << 8 | uint32_t(key[4 * i + 2]) << 16 |
               uint32_t(key[4 * i + 3]) << 24;
    for (int i = 0; i < 4; ++i) {
        n1 |= uint32_t(block[i]) << (8 * i);
        n2 |= uint32_t(block[4 + i]) << (8 * i);
    }
    for (int round = 0; round < 32; ++round) {
        // Encryption goes up through the key three times, then down: round 23 uses word 7, round
        // 24 word 7 again and round 31 word 0. Decryption goes up once, round 8 uses word 7, and
        // round 31 ends at word 0.
        int index = decrypt ? (round < 8 ? round : 7 - round % 8) : (round < 24 ? round % 8 : 31 - round);
        uint32_t sum = n1 + k[index], out = 0;
        for (int g = 0; g < 8; ++g) out |= uint32_t(s[g][(sum >> (4 * g)) & 15]) << (4 * g);
        out = (out << 11) | (out >> 21);
        // Rounds 0 to 30 swap the halves; round 31 changes only n2 and leaves them in place.
        if (round < 31) {
            uint32_t t = out ^ n2;
            n2 = n1;
            n1 = t;
        } else {
            n2 ^= out;
        }
    }
    PutWord(block, n1);
    PutWord(block + 4, n2);
}

TEST(Gost, EcbKnownAnswer)
{
    const TVfcGost gost(TestKey(), TestSBoxes);
    // Plaintext fedcba98 76543210: N1 is the low half.
    uint8_t block[8];
    PutWord(block, 0x76543210);
    PutWord(block + 4, 0xfedcba98);
    gost.EncryptEcb(block, 8);
    uint8_t expected[8];
    PutWord(expected, 0xc2d8ca3d);
    PutWord(expected + 4, 0x4ee901e5);
    EXPECT_EQ(std::memcmp(block, expected, 8), 0);
    gost.DecryptEcb(block, 8);
    uint8_t plain[8];
    PutWord(plain, 0x76543210);
    PutWord(plain + 4, 0xfedcba98);
    EXPECT_EQ(std::memcmp(block, plain, 8), 0);
}

TEST(Gost, ExpandedTablesMatchThePlainRoundForAnySBoxes)
{
    // The fixed seed makes a failing trial repeat on the next run; the trial number is printed
    // with the failure.
    std::mt19937 rng(28147);
    for (int trial = 0; trial < 20; ++trial) {
        TVfcGostKey key;
        TVfcGostSBoxes s;
        for (auto& b : key) b = uint8_t(rng());
        for (auto& row : s) {
            // Each row is a shuffled 0..15, so the values stay below the limit that the
            // constructor asserts.
            for (int j = 0; j < 16; ++j) row[j] = uint8_t(j);
            std::shuffle(row.begin(), row.end(), rng);
        }
        const TVfcGost gost(key, s);
        uint8_t block[8], reference[8];
        for (auto& b : block) b = uint8_t(rng());
        std::memcpy(reference, block, 8);
        gost.EncryptEcb(block, 8);
        ReferenceBlock(reference, key, s, false);
        ASSERT_EQ(std::memcmp(block, reference, 8), 0) << trial;
        // Both buffers hold the same ciphertext here, so the two decryptions start from equal
        // input.
        gost.DecryptEcb(block, 8);
        ReferenceBlock(reference, key, s, true);
        ASSERT_EQ(std::memcmp(block, reference, 8), 0) << trial;
    }
}

// Holds one cipher and one vector that the mode tests share; the vector is the bytes A0 to A7.
class GostModes : public ::testing::Test {
protected:
    GostModes() : Gost(TestKey(), TestSBoxes)
    {
        for (int i = 0; i < 8; ++i) Iv[i] = uint8_t(0xA0 + i);
    }

    std::vector<uint8_t> Plain(size_t n) const
    {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + 5);
        return v;
    }

    // E(block) through the electronic-codebook path.
    std::array<uint8_t, 8> Encrypted(const uint8_t* block) const
    {
        std::array<uint8_t, 8> out;
        std::memcpy(out.data(), block, 8);
        Gost.EncryptEcb(out.data(), 8);
        return out;
    }

    TVfcGost Gost;
    TVfcGostIv Iv;
};

TEST_F(GostModes, RoundTripInBothModes)
{
    // Lengths 0 to 41 cover zero to five whole blocks, with every tail length from 0 to 7 after
    // most of them.
    for (uint32_t n = 0; n <= 41; ++n) {
        SCOPED_TRACE(n);
        const auto plain = Plain(n);
        auto data = plain;
        data.push_back(0x5A); // guard byte
        Gost.EncryptCfb(data.data(), n, Iv);
        EXPECT_EQ(data.back(), 0x5A);
        // The change is only checked from a whole block up; an empty range would compare equal,
        // and a very short one could do so by chance.
        if (n >= 8) {
            EXPECT_FALSE(std::equal(plain.begin(), plain.end(), data.begin()));
        }
        Gost.DecryptCfb(data.data(), n, Iv);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), data.begin()));
        if (n % 8 == 0) {
            Gost.EncryptEcb(data.data(), n);
            // With n = 0 the two ranges are empty and equal, so a difference cannot be expected.
            if (n) {
                EXPECT_FALSE(std::equal(plain.begin(), plain.end(), data.begin()));
            }
            Gost.DecryptEcb(data.data(), n);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), data.begin()));
        }
    }
}

TEST_F(GostModes, CfbFeedsBackTheCiphertext)
{
    const auto plain = Plain(20);
    auto data = plain;
    Gost.EncryptCfb(data.data(), 20, Iv);

    // Block 1 = P1 xor E(IV); block 2 = P2 xor E(C1); the 4-byte tail = P3 xor E(C2).
    auto g = Encrypted(Iv.data());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data[i], plain[i] ^ g[i]) << i;
    // The first ciphertext block, already in data, is the input for the second gamma.
    g = Encrypted(data.data());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data[8 + i], plain[8 + i] ^ g[i]) << i;
    g = Encrypted(data.data() + 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data[16 + i], plain[16 + i] ^ g[i]) << i;
}

TEST_F(GostModes, ShortCfbChangesExactlyItsBytes)
{
    uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Gost.EncryptCfb(data, 0, Iv);
    const uint8_t original[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(data, original, 8), 0);

    Gost.EncryptCfb(data, 3, Iv);
    const auto g = Encrypted(Iv.data());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(data[i], original[i] ^ g[i]);
    // Only three gamma bytes are used, so the last five bytes of the block must be as before.
    EXPECT_EQ(std::memcmp(data + 3, original + 3, 5), 0);
    Gost.DecryptCfb(data, 3, Iv);
    EXPECT_EQ(std::memcmp(data, original, 8), 0);
}

TEST_F(GostModes, EachCfbCallRestartsFromItsVector)
{
    const auto plain = Plain(32);
    auto whole = plain, halves = plain;
    Gost.EncryptCfb(whole.data(), 32, Iv);
    Gost.EncryptCfb(halves.data(), 16, Iv);
    // The second call starts again from Iv, so its first block is combined with E(Iv), where the
    // single call used E(C2). That is why the first 16 bytes agree and the rest do not.
    Gost.EncryptCfb(halves.data() + 16, 16, Iv);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 16, halves.begin()));
    EXPECT_FALSE(std::equal(whole.begin() + 16, whole.end(), halves.begin() + 16));
}

TEST_F(GostModes, BadArgumentsAreAssertionFailures)
{
    auto data = Plain(12);
    const auto before = data;
    EXPECT_THROW(Gost.EncryptEcb(data.data(), 12), EAssertionFailed);
    // The length 7 is tested beside 12 to cover a count below one block as well as one above it.
    EXPECT_THROW(Gost.DecryptEcb(data.data(), 7), EAssertionFailed);
    // The assertion comes before the first block is processed, so even the whole block inside the
    // 12 bytes is untouched.
    EXPECT_EQ(data, before);

    TVfcGostSBoxes bad = TestSBoxes;
    // 16 is the smallest value that no longer fits four bits.
    bad[5][9] = 16;
    EXPECT_THROW(TVfcGost(TestKey(), bad), EAssertionFailed);
}

} // namespace
} // namespace Vek
