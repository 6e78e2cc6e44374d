#include "Frameworks/Presentation/Icons.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include "Testing/FuzzEntry.h"

// Icon bytes come from files the user adds and from other stores: every
// lookup, extraction and overlay must stay inside the bytes it is given.
VEK_FUZZ_ENTRY(Icons_fuzz)(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (std::uint8_t sizeClass : {Vek::vfpIconSizeOther, Vek::vfpIconSize24, Vek::vfpIconSize32}) {
        Vek::TVfpIconDirectoryEntry entry;
        const bool found = Vek::TVfpIcon::FindImage(bytes, sizeClass, entry);
        if (found && (entry.ImageOffset > size || entry.ImageSize > size - entry.ImageOffset)) std::abort();
        Vek::TVfcByteDynArray single;
        if (Vek::TVfpIcon::ExtractImage(bytes, sizeClass, single) != found) std::abort();
        if (found && single.size() != 22u + entry.ImageSize) std::abort();
    }
    // The bytes drawn over a copy of themselves and over a fixed icon, both ways.
    const Vek::TVfpIcon input(data, size);
    Vek::TVfpIcon self(data, size);
    self.Overlay(input);
    if (self.Data.size() != size) std::abort();
    // One 16 x 16 image of 32 bits per pixel, every pixel 0x5A5A5A5A.
    constexpr std::uint32_t imageSize = 40 + 16 * 16 * 4;
    Vek::TVfcByteDynArray fixedBytes(22 + imageSize, 0x5A);
    const std::uint8_t head[22] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0,
                                   imageSize & 0xFF, imageSize >> 8, 0, 0, 22, 0, 0, 0};
    std::copy(head, head + 22, fixedBytes.begin());
    const std::uint8_t bitmap[12] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0};
    std::copy(bitmap, bitmap + 12, fixedBytes.begin() + 22);
    Vek::TVfpIcon fixed(fixedBytes);
    fixed.Overlay(input);
    Vek::TVfpIcon over(data, size);
    over.Overlay(Vek::TVfpIcon(fixedBytes));
    return 0;
}
