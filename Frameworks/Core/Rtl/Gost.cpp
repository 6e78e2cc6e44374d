/*
 * Expands a key and S-boxes into two round-key orders and four lookup tables, then runs 64-bit
 * blocks through one 32-round routine. Electronic codebook applies that routine to the data with
 * the key order of its direction. Cipher feedback uses it with the encryption order both ways, to
 * make gamma that is combined with the data by exclusive-or. The buffers are changed in place, and
 * the object itself stays constant after construction.
 */
#include "Frameworks/Core/Rtl/Gost.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include "Frameworks/Core/Rtl/ByteOrder.h"

namespace Vek {


TVfcGost::TVfcGost(const TVfcGostKey& key, const TVfcGostSBoxes& sboxes)
{
    // A value above 15 would bleed into the neighbouring group of the expanded tables.
    for (const auto& row : sboxes)
        for (uint8_t v : row) VFC_ASSERT(v < 16);

    uint32_t k[8];
    for (int i = 0; i < 8; ++i) k[i] = LoadLE32(key.data() + 4 * i);
    // Encryption takes K0..K7 three times and then K7..K0 once; decryption is that list reversed,
    // K0..K7 once and then K7..K0 three times.
    for (int i = 0; i < 24; ++i) EncryptKeys[i] = k[i % 8];
    for (int i = 0; i < 8; ++i) {
        EncryptKeys[24 + i] = k[7 - i];
        DecryptKeys[i] = k[i];
    }
    for (int i = 8; i < 32; ++i) DecryptKeys[i] = k[7 - i % 8];

    // The rotation distributes over the four disjoint bytes, so each table
    // holds its byte's substitution already in place and rotated.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 256; ++j) {
            // For i = 0 and j = 0x21 this joins entry 1 of row 0 with entry 2 of row 1, the latter
            // four bits higher.
            const uint32_t s = uint32_t(sboxes[2 * i][j & 15] | (sboxes[2 * i + 1][j >> 4] << 4)) << (8 * i);
            Tables[i][j] = (s << 11) | (s >> 21);
        }
}

inline uint32_t TVfcGost::F(uint32_t x) const noexcept
{
    return Tables[0][x & 0xFF] ^ Tables[1][(x >> 8) & 0xFF] ^ Tables[2][(x >> 16) & 0xFF] ^ Tables[3][x >> 24];
}

inline void TVfcGost::Transform(uint32_t& n1, uint32_t& n2, const uint32_t* keys) const noexcept
{
    uint32_t a = n1, b = n2;
    for (int i = 0; i < 31; ++i) {
        const uint32_t t = F(a + keys[i]) ^ b;
        b = a;
        a = t;
    }
    // The last round leaves the halves unswapped, so the same routine undoes itself when given the
    // reversed keys.
    b ^= F(a + keys[31]);
    n1 = a;
    n2 = b;
}

void TVfcGost::CipherBlock(uint8_t* block, const uint32_t* keys) const noexcept
{
    uint32_t n1 = LoadLE32(block), n2 = LoadLE32(block + 4);
    Transform(n1, n2, keys);
    StoreLE32(block, n1);
    StoreLE32(block + 4, n2);
}

void TVfcGost::EncryptEcb(void* data, uint32_t count) const
{
    VFC_ASSERT(count % 8 == 0);
    uint8_t* p = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < count; i += 8) CipherBlock(p + i, EncryptKeys);
}

void TVfcGost::DecryptEcb(void* data, uint32_t count) const
{
    VFC_ASSERT(count % 8 == 0);
    uint8_t* p = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < count; i += 8) CipherBlock(p + i, DecryptKeys);
}

void TVfcGost::EncryptCfb(void* data, uint32_t count, TVfcGostIv iv) const
{
    uint8_t* p = static_cast<uint8_t*>(data);
    uint32_t g1 = LoadLE32(iv.data()), g2 = LoadLE32(iv.data() + 4);
    for (; count >= 8; count -= 8, p += 8) {
        Transform(g1, g2, EncryptKeys);
        // The register now holds the ciphertext block, which is stored and also encrypted for the
        // next gamma.
        g1 ^= LoadLE32(p);
        g2 ^= LoadLE32(p + 4);
        StoreLE32(p, g1);
        StoreLE32(p + 4, g2);
    }
    if (count) {
        Transform(g1, g2, EncryptKeys);
        uint8_t gamma[8];
        StoreLE32(gamma, g1);
        StoreLE32(gamma + 4, g2);
        for (uint32_t i = 0; i < count; ++i) p[i] ^= gamma[i];
    }
}

void TVfcGost::DecryptCfb(void* data, uint32_t count, TVfcGostIv iv) const
{
    uint8_t* p = static_cast<uint8_t*>(data);
    uint32_t g1 = LoadLE32(iv.data()), g2 = LoadLE32(iv.data() + 4);
    for (; count >= 8; count -= 8, p += 8) {
        Transform(g1, g2, EncryptKeys);
        // The ciphertext is read before the plaintext overwrites it, because it feeds the next
        // gamma.
        const uint32_t c1 = LoadLE32(p), c2 = LoadLE32(p + 4);
        StoreLE32(p, c1 ^ g1);
        StoreLE32(p + 4, c2 ^ g2);
        g1 = c1;
        g2 = c2;
    }
    if (count) {
        Transform(g1, g2, EncryptKeys);
        uint8_t gamma[8];
        StoreLE32(gamma, g1);
        StoreLE32(gamma + 4, g2);
        for (uint32_t i = 0; i < count; ++i) p[i] ^= gamma[i];
    }
}

} // namespace Vek
