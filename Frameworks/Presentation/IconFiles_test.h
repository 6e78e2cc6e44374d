#pragma once
// Icon files made in the tests: each image is a bitmap header, its pixels
// (one 32-bit word each for 32 bits per pixel, else one byte) and no mask.
#include <cstdint>
#include <vector>

#include "Frameworks/Core/Rtl/ByteOrder.h"

namespace Vek::Testing {

struct TIconImage {
    std::uint8_t Size;
    std::uint16_t BitsPerPixel;
    std::uint32_t Fill;  // every pixel's value
};

inline std::vector<std::uint8_t> MakeIconFile(const std::vector<TIconImage>& images, std::uint16_t type = 1)
{
    std::vector<std::uint8_t> file(6 + 16 * images.size());
    StoreLE16(&file[2], type);
    StoreLE16(&file[4], static_cast<std::uint16_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const TIconImage& image = images[i];
        const std::size_t pixels = std::size_t(image.Size) * image.Size;
        const std::size_t pixelBytes = image.BitsPerPixel == 32 ? pixels * 4 : pixels;
        std::vector<std::uint8_t> bitmap(40 + pixelBytes);
        StoreLE32(&bitmap[0], 40);
        StoreLE32(&bitmap[4], image.Size);
        StoreLE32(&bitmap[8], image.Size * 2u);
        StoreLE16(&bitmap[14], image.BitsPerPixel);
        for (std::size_t p = 0; p < pixels; ++p)
            if (image.BitsPerPixel == 32) StoreLE32(&bitmap[40 + p * 4], image.Fill);
            else bitmap[40 + p] = static_cast<std::uint8_t>(image.Fill);
        std::uint8_t* entry = &file[6 + 16 * i];
        entry[0] = entry[1] = image.Size;
        StoreLE16(entry + 4, 1);
        StoreLE16(entry + 6, image.BitsPerPixel);
        StoreLE32(entry + 8, static_cast<std::uint32_t>(bitmap.size()));
        StoreLE32(entry + 12, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), bitmap.begin(), bitmap.end());
    }
    return file;
}

// The first pixel of the best image of the size class (32 bits per pixel).
inline std::uint32_t FirstPixel(const std::vector<std::uint8_t>& file, std::size_t imageIndex)
{
    const std::uint32_t offset = LoadLE32(&file[6 + 16 * imageIndex + 12]);
    return LoadLE32(&file[offset + 40]);
}

} // namespace Vek::Testing
