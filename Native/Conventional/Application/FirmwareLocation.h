#pragma once
// A radio panel's firmware location as its image field keeps it: user name,
// password, host, port in decimal, path and document, each ended by a 0 byte,
// in the system's code page and cut to the field; and the address a read
// makes of the field again. The panel's model keeps an address as the field
// gives it back, so what the user sees is what the panel holds.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Application/IO.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek::VfhFirmwareLocation {

inline constexpr std::uint32_t FieldSize = VfhWirelessImage::Tail::FirmwareLocation.Width;
// The port the generator writes for an address that names none.
inline constexpr const char* DefaultPort = "21";

// The field's text of a parsed address: its six parts joined by 0 bytes.
inline std::string Text(const TVfcUrl& url)
{
    std::string text = url.UserName;
    for (const std::string* part : {&url.Password, &url.Host}) text.append(1, '\0').append(*part);
    text.append(1, '\0').append(std::to_string(url.Port));
    for (const std::string* part : {&url.Path, &url.Document}) text.append(1, '\0').append(*part);
    return text;
}

// The six parts a field holds, the missing ones empty.
inline std::vector<std::string> Parts(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> parts(1);
    for (std::uint8_t b : bytes) {
        if (b != 0) {
            parts.back().push_back(char(b));
        } else if (parts.size() < 6) {
            parts.emplace_back();
        } else {
            break;
        }
    }
    parts.resize(6);
    for (std::string& part : parts) part = DecodeCodePageText(SystemAnsiCodePage, part);
    return parts;
}

// The address of six parts, written so that it parses into the same parts
// again: a password without a user name keeps its ":" and "@", a path
// without a document its closing "/"; the port the generator writes for an
// address without one is left out.
inline std::string Url(const std::vector<std::string>& parts)
{
    std::string url = "ftp://";
    if (!parts[0].empty() || !parts[1].empty()) {
        url += parts[0];
        if (!parts[1].empty()) url += ":" + parts[1];
        url += "@";
    }
    url += parts[2];
    if (!parts[3].empty() && parts[3] != DefaultPort) url += ":" + parts[3];
    if (!parts[4].empty()) url += "/" + parts[4] + "/" + parts[5];
    else if (!parts[5].empty()) url += "/" + parts[5];
    return url;
}

// The field's bytes of an address; all 0 for a text that is no address.
inline std::vector<std::uint8_t> Bytes(const std::string& url)
{
    std::vector<std::uint8_t> bytes(FieldSize, 0);
    TVfcUrl parsed;
    if (TVfcUrl::Parse(url, parsed)) WriteText(Text(parsed), bytes);
    return bytes;
}

// The address as the panel gives it back; a text that is no address as it is.
inline std::string AsKept(const std::string& url)
{
    TVfcUrl parsed;
    if (!TVfcUrl::Parse(url, parsed)) return url;
    return Url(Parts(Bytes(url)));
}

} // namespace Vek::VfhFirmwareLocation
