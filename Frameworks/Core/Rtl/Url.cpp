#include "Frameworks/Core/Rtl/Url.h"

namespace Vek {

namespace {

struct TSchemeInfo {
    std::string_view Prefix;
    std::uint8_t Scheme;
    std::uint16_t DefaultPort;
};

constexpr TSchemeInfo Schemes[] = {
    {"http://", TVfcUrl::SchemeHttp, 80},
    {"ftp://", TVfcUrl::SchemeFtp, 21},
};

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A decimal port number 1..65535; no sign, no blanks, no other base.
bool ParsePort(std::string_view text, std::uint16_t& port)
{
    if (text.empty()) return false;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return false;
    }
    if (value == 0) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

bool TVfcUrl::Parse(std::string_view text, TVfcUrl& url)
{
    url = TVfcUrl();
    url.Text = std::string(text);

    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) return false;

    const TSchemeInfo* scheme = nullptr;
    for (const TSchemeInfo& s : Schemes) {
        if (StartsWithIgnoreCase(rest, s.Prefix)) {
            scheme = &s;
            break;
        }
    }
    if (scheme == nullptr) return false;
    url.Scheme = scheme->Scheme;
    rest.remove_prefix(scheme->Prefix.size());

    std::size_t end = rest.find_first_of("/@");
    if (end != std::string_view::npos && rest[end] == '@') {
        const std::string_view user = rest.substr(0, end);
        const std::size_t colon = user.find(':');
        url.UserName = std::string(user.substr(0, colon));
        if (colon != std::string_view::npos) url.Password = std::string(user.substr(colon + 1));
        rest.remove_prefix(end + 1);
        end = rest.find('/');
    }

    const std::string_view authority = rest.substr(0, end);
    const std::size_t colon = authority.find(':');
    url.Host = std::string(authority.substr(0, colon));
    if (url.Host.empty()) return false;
    if (colon == std::string_view::npos) {
        url.Port = scheme->DefaultPort;
    } else if (!ParsePort(authority.substr(colon + 1), url.Port)) {
        return false;
    }

    if (end == std::string_view::npos) return true;
    url.Resource = std::string(rest.substr(end + 1));
    const std::size_t slash = url.Resource.rfind('/');
    if (slash != std::string::npos) {
        url.Path = url.Resource.substr(0, slash);
        url.Document = url.Resource.substr(slash + 1);
    } else {
        url.Document = url.Resource;
    }
    return true;
}

} // namespace Vek
