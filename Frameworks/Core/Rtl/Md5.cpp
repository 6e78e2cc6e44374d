/*
 * Computes MD5 digests, either in one call or incrementally over a running state kept in the
 * digest record itself. Data flows through ProcessBlocks, which unpacks the record into four
 * words, runs Compress on each whole 64-byte block and packs the words back. Final hashes what is
 * left, builds the padding in a local buffer and sends that through ProcessBlocks too, after which
 * the record holds the finished digest. Init has to come first, and nothing may be hashed into the
 * record after Final.
 */
#include "Frameworks/Core/Rtl/Md5.h"

#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"

namespace Vek {

namespace {

// Rotates left by n bits, for example Rol(0x80000001, 4) is 0x00000018. n must stay within 1 to
// 31, because 0 would make the right shift 32 bits wide, which is undefined for a 32-bit value.
inline uint32_t Rol(uint32_t x, int n) noexcept { return (x << n) | (x >> (32 - n)); }

// Expands to two statements, so it cannot serve as the unbraced body of an if or a loop. The sums
// rely on unsigned wraparound modulo 2^32.
#define VEK_MD5_STEP(f, a, b, c, d, x, t, s) \
    a += f(b, c, d) + (x) + (t);             \
    a = Rol(a, s) + b;

// Bitwise choice without a NOT: where a bit of x is 1 the result takes y, where it is 0 it takes
// z. G below does the same with z as the selector between x and y.
#define VEK_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define VEK_MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define VEK_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define VEK_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Mixes one 64-byte block into s. The block must be fully readable, since all 16 words are loaded
// before the first step.
void Compress(uint32_t s[4], const uint8_t* block) noexcept
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    // The rounds work on copies because the old state is still needed at the end, where it is
    // added to the result word by word.
    uint32_t a = s[0], b = s[1], c = s[2], d = s[3];

    // The register roles rotate a, d, c, b, so every fourth step is back at the start. For step i
    // (0 to 15) of a round the message word is i in the first, (5i + 1) mod 16 in the second, (3i
    // + 5) mod 16 in the third and 7i mod 16 in the fourth. Each step reads the result of the one
    // before, so the order is fixed.
    VEK_MD5_STEP(VEK_MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
    VEK_MD5_STEP(VEK_MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
    VEK_MD5_STEP(VEK_MD5_F, c, d, a, b, x[2], 0x242070db, 17)
    VEK_MD5_STEP(VEK_MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
    VEK_MD5_STEP(VEK_MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
    VEK_MD5_STEP(VEK_MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
    VEK_MD5_STEP(VEK_MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
    VEK_MD5_STEP(VEK_MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
    VEK_MD5_STEP(VEK_MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
    VEK_MD5_STEP(VEK_MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
    VEK_MD5_STEP(VEK_MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
    VEK_MD5_STEP(VEK_MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
    VEK_MD5_STEP(VEK_MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
    VEK_MD5_STEP(VEK_MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
    VEK_MD5_STEP(VEK_MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
    VEK_MD5_STEP(VEK_MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

    VEK_MD5_STEP(VEK_MD5_G, a, b, c, d, x[1], 0xf61e2562, 5)
    VEK_MD5_STEP(VEK_MD5_G, d, a, b, c, x[6], 0xc040b340, 9)
    VEK_MD5_STEP(VEK_MD5_G, c, d, a, b, x[11], 0x265e5a51, 14)
    VEK_MD5_STEP(VEK_MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
    VEK_MD5_STEP(VEK_MD5_G, a, b, c, d, x[5], 0xd62f105d, 5)
    VEK_MD5_STEP(VEK_MD5_G, d, a, b, c, x[10], 0x02441453, 9)
    VEK_MD5_STEP(VEK_MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14)
    VEK_MD5_STEP(VEK_MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
    VEK_MD5_STEP(VEK_MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5)
    VEK_MD5_STEP(VEK_MD5_G, d, a, b, c, x[14], 0xc33707d6, 9)
    VEK_MD5_STEP(VEK_MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14)
    VEK_MD5_STEP(VEK_MD5_G, b, c, d, a, x[8], 0x455a14ed, 20)
    VEK_MD5_STEP(VEK_MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5)
    VEK_MD5_STEP(VEK_MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9)
    VEK_MD5_STEP(VEK_MD5_G, c, d, a, b, x[7], 0x676f02d9, 14)
    VEK_MD5_STEP(VEK_MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

    VEK_MD5_STEP(VEK_MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
    VEK_MD5_STEP(VEK_MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
    VEK_MD5_STEP(VEK_MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
    VEK_MD5_STEP(VEK_MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
    VEK_MD5_STEP(VEK_MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
    VEK_MD5_STEP(VEK_MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
    VEK_MD5_STEP(VEK_MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
    VEK_MD5_STEP(VEK_MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
    VEK_MD5_STEP(VEK_MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
    VEK_MD5_STEP(VEK_MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
    VEK_MD5_STEP(VEK_MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
    VEK_MD5_STEP(VEK_MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
    VEK_MD5_STEP(VEK_MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
    VEK_MD5_STEP(VEK_MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
    VEK_MD5_STEP(VEK_MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
    VEK_MD5_STEP(VEK_MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

    VEK_MD5_STEP(VEK_MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
    VEK_MD5_STEP(VEK_MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
    VEK_MD5_STEP(VEK_MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
    VEK_MD5_STEP(VEK_MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
    VEK_MD5_STEP(VEK_MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
    VEK_MD5_STEP(VEK_MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
    VEK_MD5_STEP(VEK_MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
    VEK_MD5_STEP(VEK_MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
    VEK_MD5_STEP(VEK_MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
    VEK_MD5_STEP(VEK_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
    VEK_MD5_STEP(VEK_MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
    VEK_MD5_STEP(VEK_MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
    VEK_MD5_STEP(VEK_MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
    VEK_MD5_STEP(VEK_MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
    VEK_MD5_STEP(VEK_MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
    VEK_MD5_STEP(VEK_MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

    s[0] += a;
    s[1] += b;
    s[2] += c;
    s[3] += d;
}

#undef VEK_MD5_STEP
#undef VEK_MD5_F
#undef VEK_MD5_G
#undef VEK_MD5_H
#undef VEK_MD5_I

void LoadState(const TVfcMd5Digest& d, uint32_t s[4]) noexcept
{
    for (int i = 0; i < 4; ++i) s[i] = LoadLE32(d.Bytes + 4 * i);
}

// Exact inverse of LoadState, so a state can rest in the record between calls and be picked up
// again unchanged.
void StoreState(TVfcMd5Digest& d, const uint32_t s[4]) noexcept
{
    for (int i = 0; i < 4; ++i) StoreLE32(d.Bytes + 4 * i, s[i]);
}

} // namespace

void TVfcMd5Digest::Init(TVfcMd5Digest& state) noexcept
{
    // The starting words that MD5 prescribes. Stored low byte first, the record begins 01 23 45
    // 67.
    const uint32_t s[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    StoreState(state, s);
}

void TVfcMd5Digest::ProcessBlocks(TVfcMd5Digest& state, const uint8_t*& data, uint32_t& count) noexcept
{
    // With less than a block there is nothing to do, and the state, pointer and count stay as they
    // are.
    if (count < 64) return;
    uint32_t s[4];
    LoadState(state, s);
    // A count of 150 runs twice, moving data on by 128 and leaving 22 for the caller to carry
    // over.
    while (count >= 64) {
        Compress(s, data);
        data += 64;
        count -= 64;
    }
    StoreState(state, s);
}

void TVfcMd5Digest::Final(TVfcMd5Digest& state, const uint8_t*& data, uint32_t count, uint64_t total) noexcept
{
    // Afterwards count is below 64. It is a by-value copy, so the caller sees only the pointer
    // move.
    ProcessBlocks(state, data, count);
    // Zero-filled up front, so the gap between the marker byte and the length needs no further
    // writing.
    uint8_t tail[128] = {};
    // The test keeps a null pointer with an empty tail away from memcpy, which does not accept
    // null even for zero bytes.
    if (count) std::memcpy(tail, data, count);
    data += count;
    tail[count] = 0x80;
    // The bit length must fit behind the marker byte: a tail of 56 bytes or more
    // spills into a second padding block.
    const uint32_t padded = count < 56 ? 64 : 128;
    // Depends on total, not count, so blocks hashed by earlier calls are included. It wraps modulo
    // 2^64, as MD5 defines.
    const uint64_t bits = total * 8;
    // Low byte first into the last 8 bytes: a total of 3 gives 24 bits, so tail[56] is 0x18 and
    // the rest stay 0.
    for (int i = 0; i < 8; ++i) tail[padded - 8 + i] = uint8_t(bits >> (8 * i));
    // ProcessBlocks advances its arguments by reference, so it needs variables of its own here.
    const uint8_t* p = tail;
    uint32_t n = padded;
    ProcessBlocks(state, p, n);
}

// The digest is overwritten by Init before data is read, so the two must not overlap.
void TVfcMd5Digest::Calculate(TVfcMd5Digest& digest, const void* data, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Init(digest);
    Final(digest, p, count, count);
}

void TVfcMd5Digest::Calculate(TVfcMd5Digest& digest, void* data, uint32_t count, bool store)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Init(digest);
    Final(digest, p, count, count);
    // Written after hashing has finished, so the appended bytes are not part of the digest.
    if (store) std::memcpy(static_cast<uint8_t*>(data) + count, digest.Bytes, sizeof digest.Bytes);
}

bool TVfcMd5Digest::Equal(const TVfcMd5Digest& a, const TVfcMd5Digest& b) noexcept
{
    return std::memcmp(a.Bytes, b.Bytes, sizeof a.Bytes) == 0;
}

void TVfcMd5Digest::WriteHex(const TVfcMd5Digest& digest, char* buffer) noexcept
{
    static const char Hex[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        // A byte of 0xD4 becomes 'D' followed by '4'.
        buffer[2 * i] = Hex[digest.Bytes[i] >> 4];
        buffer[2 * i + 1] = Hex[digest.Bytes[i] & 15];
    }
}

std::string TVfcMd5Digest::ToHex(const TVfcMd5Digest& digest)
{
    // Sized to 32 beforehand because WriteHex fills existing characters and does not grow the
    // string.
    std::string text(32, '0');
    WriteHex(digest, text.data());
    return text;
}

} // namespace Vek
