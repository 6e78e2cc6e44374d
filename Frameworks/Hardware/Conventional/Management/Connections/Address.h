#pragma once
// An IPv4 address as one 32-bit value, the way the whole program holds it:
// the first octet in the lowest byte. That is what the address editor keeps
// (it shows "a.b.c.d" from the lowest byte up), what the per-user settings
// store as the last UDP address, and what a socket address carries on the
// wire, first octet first. The sockets take and give the four octets, never
// the number, so no host byte order comes in between.
#include <array>
#include <cstdint>
#include <string>

namespace Vek {

using TVfhIPv4Octets = std::array<std::uint8_t, 4>;

constexpr std::uint32_t VfhIPv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) noexcept
{
    return std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
}

constexpr std::uint32_t VfhIPv4Address(const TVfhIPv4Octets& octets) noexcept
{
    return VfhIPv4Address(octets[0], octets[1], octets[2], octets[3]);
}

constexpr TVfhIPv4Octets VfhIPv4Octets(std::uint32_t address) noexcept
{
    return {std::uint8_t(address), std::uint8_t(address >> 8), std::uint8_t(address >> 16),
            std::uint8_t(address >> 24)};
}

// "a.b.c.d".
inline std::string VfhIPv4Text(std::uint32_t address)
{
    const TVfhIPv4Octets o = VfhIPv4Octets(address);
    return std::to_string(o[0]) + "." + std::to_string(o[1]) + "." + std::to_string(o[2]) + "." + std::to_string(o[3]);
}

} // namespace Vek
