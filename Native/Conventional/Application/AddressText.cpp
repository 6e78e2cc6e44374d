#include "Native/Conventional/Application/AddressText.h"

#include <algorithm>

namespace Vek {

namespace {

// One part of an address: its value, or none.
std::optional<std::uint64_t> ParsePart(std::string_view part) noexcept
{
    if (part.empty()) return std::nullopt;
    std::uint32_t base = 10;
    if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
        // "0x" alone is zero, as the firmware's conversion takes it.
        if (part.empty()) return 0;
    }
    // A leading zero is no octal mark: "192.168.001.010" is what a technician
    // copies from a sheet of padded addresses, and means 192.168.1.10.
    std::uint64_t value = 0;
    for (char c : part) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = std::uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = std::uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = std::uint32_t(c - 'A' + 10);
        else
            return std::nullopt;
        if (digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::array<std::uint8_t, 4>> VfhParseIPv4(std::string_view text) noexcept
{
    std::array<std::uint64_t, 4> parts{};
    std::size_t count = 0;
    while (true) {
        if (count == parts.size()) return std::nullopt;
        const std::size_t dot = text.find('.');
        const auto part = ParsePart(text.substr(0, dot));
        if (!part) return std::nullopt;
        parts[count++] = *part;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // Every part but the last is one byte; the last fills the bytes left.
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (parts[i] > 0xFF) return std::nullopt;
    const std::uint32_t lastBytes = std::uint32_t(5 - count);
    if (lastBytes < 4 && parts[count - 1] >> (8 * lastBytes)) return std::nullopt;
    std::uint32_t address = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) address |= std::uint32_t(parts[i]) << (8 * (3 - i));
    address |= std::uint32_t(parts[count - 1]);
    return std::array<std::uint8_t, 4>{std::uint8_t(address >> 24), std::uint8_t(address >> 16),
                                       std::uint8_t(address >> 8), std::uint8_t(address)};
}

bool VfhLooksNumeric(std::string_view text) noexcept
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string VfhDottedText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += '.';
        text += std::to_string(bytes[i]);
    }
    return text;
}

} // namespace Vek
