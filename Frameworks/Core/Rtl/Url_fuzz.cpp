#include "Frameworks/Core/Rtl/Url.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include "Testing/FuzzEntry.h"

// Addresses come from configuration files and user input: any bytes must parse or
// fail cleanly, and a parsed address must be consistent with its text.
VEK_FUZZ_ENTRY(Url_fuzz)(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Vek::TVfcUrl url;
    if (Vek::TVfcUrl::Parse(text, url)) {
        if (url.Host.empty() || url.Port == 0 || url.Scheme == Vek::TVfcUrl::SchemeNone) std::abort();
        if (url.Resource.size() > text.size()) std::abort();
        const std::string rebuilt = url.Path.empty() && url.Resource.find('/') == std::string::npos
                                        ? url.Document
                                        : url.Path + "/" + url.Document;
        if (rebuilt != url.Resource) std::abort();
    }
    return 0;
}
