#pragma once
// IPv4 addresses typed as text, as a panel's firmware converts them: what the
// model shows of an address and what the image's fields hold agree.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Vek {

// One to four parts separated by dots, each decimal (a leading zero changes
// nothing) or hexadecimal (0x), the last part filling the bytes that remain
// (10.5 is 10.0.0.5). The four bytes first octet first; none when the text is
// no such address ("1.2.3.256").
std::optional<std::array<std::uint8_t, 4>> VfhParseIPv4(std::string_view text) noexcept;
// Digits and dots alone: a text that can only be meant as an address (no
// host name is a number), so that one VfhParseIPv4 refuses is a mistyped
// address, never a name to send.
bool VfhLooksNumeric(std::string_view text) noexcept;
// What a field says of a text VfhLooksNumeric takes and VfhParseIPv4
// refuses: the address is mistyped, not out of any bounds.
inline constexpr const char* SVfhAddressMalformed = "Неверный формат адреса";
// Dotted decimal text of the bytes.
std::string VfhDottedText(std::span<const std::uint8_t> bytes);

} // namespace Vek
