/*
 * Builds and splits integers one byte at a time with shifts, so results do not depend on the
 * host's byte order and the pointer needs no alignment. The caller must provide all 2, 4 or 8
 * bytes; nothing here checks a length.
 */
#pragma once
#include <cstdint>

namespace Vek {

// Fixed-order integer access to byte buffers. Wire formats and files are
// little-endian; the panels' memory images keep 16-bit numbers big-endian.

inline std::uint16_t LoadLE16(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadLE32(const std::uint8_t* p) noexcept
{
    // Each byte is widened before its shift, because a promoted int would take a top byte of 0x80
    // or more into its sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t LoadLE64(const std::uint8_t* p) noexcept
{
    return std::uint64_t(LoadLE32(p)) | (std::uint64_t(LoadLE32(p + 4)) << 32);
}
inline void StoreLE16(std::uint8_t* p, std::uint16_t v) noexcept
{
    // The cast keeps only the low 8 bits.
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void StoreLE32(std::uint8_t* p, std::uint32_t v) noexcept
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
inline void StoreLE64(std::uint8_t* p, std::uint64_t v) noexcept
{
    StoreLE32(p, std::uint32_t(v));
    StoreLE32(p + 4, std::uint32_t(v >> 32));
}

inline std::uint16_t LoadBE16(const std::uint8_t* p) noexcept
{
    // Bytes 12 34 give 0x1234 here and 0x3412 in LoadLE16.
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t LoadBE32(const std::uint8_t* p) noexcept
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}
inline void StoreBE16(std::uint8_t* p, std::uint16_t v) noexcept
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
inline void StoreBE32(std::uint8_t* p, std::uint32_t v) noexcept
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

} // namespace Vek
