#pragma once
#include <cstdint>
#include <string>

namespace Vek {

// An MD5 digest: the state words A, B, C, D in this order, each little-endian
// (the byte order of RFC 1321). During a computation the same record holds the
// running state.
struct TVfcMd5Digest {
    uint8_t Bytes[16] = {};

    // MD5 of a block. With store set the 16 digest bytes are also written right
    // after the block, which the caller must have reserved.
    static void Calculate(TVfcMd5Digest& digest, const void* data, uint32_t count);
    static void Calculate(TVfcMd5Digest& digest, void* data, uint32_t count, bool store);

    // Incremental use: Init, then ProcessBlocks over whole 64-byte blocks (pointer
    // and count are left on the tail), then Final with the tail and the total
    // length of everything hashed. Final also takes tails of 64 bytes and more.
    static void Init(TVfcMd5Digest& state) noexcept;
    static void ProcessBlocks(TVfcMd5Digest& state, const uint8_t*& data, uint32_t& count) noexcept;
    static void Final(TVfcMd5Digest& state, const uint8_t*& data, uint32_t count, uint64_t total) noexcept;

    static bool Equal(const TVfcMd5Digest& a, const TVfcMd5Digest& b) noexcept;
    static bool NotEqual(const TVfcMd5Digest& a, const TVfcMd5Digest& b) noexcept { return !Equal(a, b); }
    friend bool operator==(const TVfcMd5Digest& a, const TVfcMd5Digest& b) noexcept { return Equal(a, b); }

    // 32 upper-case hexadecimal digits, byte by byte, high nibble first.
    static std::string ToHex(const TVfcMd5Digest& digest);
    // The same 32 characters into a caller's buffer (no terminator).
    static void WriteHex(const TVfcMd5Digest& digest, char* buffer) noexcept;
};

} // namespace Vek
