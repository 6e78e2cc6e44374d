#include "Application/PanelImageIO.h"

#include <array>

#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

namespace Vek::VfhPanelIO {

std::string SerialText(std::string prefix, std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) prefix += ':';
        prefix += digits[bytes[i] >> 4];
        prefix += digits[bytes[i] & 15];
    }
    return prefix;
}

void WriteModuleSerial(const TVfhImageWriter& image, const TVfhImageField& field, std::string_view serial,
                       bool overPanel)
{
    const std::span<std::uint8_t> bytes = image.Bytes(field);
    std::array<std::uint8_t, 6> parsed{};
    if (ParseMacAddress(parsed, serial) == vfhMacParsed)
        std::copy(parsed.begin() + 1, parsed.end(), bytes.begin());
    else if (overPanel && serial.empty() && !bytes.empty() && bytes[0] != 0xFF)
        std::fill(bytes.begin(), bytes.end(), std::uint8_t(0xFF));
}

void WriteModuleVersion(const TVfhImageWriter& image, const TVfhImageField& field, std::uint16_t version,
                        bool panelHolds)
{
    if (version != 0 || !panelHolds) image.Set(field, version);
}

} // namespace Vek::VfhPanelIO
