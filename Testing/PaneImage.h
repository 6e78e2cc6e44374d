#pragma once
// The memory image a device pane generates from its configuration, as its
// write job would send it (the generator is the pane's own, protected).
#include "Presentation/So/CaDevicePanes.h"

namespace Vek::Testing {

struct TPaneImage : TVfhSoCaDevicePane {
    static TVfcByteDynArray Of(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray bytes;
        (pane.*(&TPaneImage::GenerateMemoryImage))(bytes);
        return bytes;
    }
};

} // namespace Vek::Testing
