#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Vek {

// A server address as devices are given it: scheme, optional user name and
// password, host, port, and the resource split into path and document.
struct TVfcUrl {
    enum : std::uint8_t { SchemeNone = 0, SchemeHttp = 1, SchemeFtp = 2 };

    std::string Text;            // the whole input
    std::uint8_t Scheme = SchemeNone;
    std::string Host;
    std::uint16_t Port = 0;      // the scheme's default when the text gives none
    std::string Resource;        // everything after the "/" that ends host and port
    std::string Path;            // Resource up to its last "/"
    std::string Document;        // Resource after its last "/"
    std::string UserName;
    std::string Password;

    // True when the text parses. Leading blanks are skipped; the scheme
    // ("http://" or "ftp://") is matched ignoring case; the port must be 1..65535.
    // On failure the fields read so far stay filled.
    static bool Parse(std::string_view text, TVfcUrl& url);
};

} // namespace Vek
