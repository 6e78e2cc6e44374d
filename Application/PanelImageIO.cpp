#include "Application/PanelImageIO.h"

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

} // namespace Vek::VfhPanelIO
