#pragma once
// The body of a panel family's image parser fuzz target. Images read from a
// panel are untrusted: the parser must reconcile any image of the family's
// size into a model without an assertion, a crash or an access out of range,
// and refuse any other size. The model it leaves must then either become an
// image again or be refused with an error.
//
// The family (Family) gives: Panel, ImageSize, FactoryImage(), Register()
// (model and image registration), RegisterMetadata(catalogue), Parse(client,
// panel, image) and Generate(client, panel, image).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/DeviceModelStore.h"

namespace Vek::Testing {

// A whole image as given; otherwise the first two bytes place the rest over
// the factory image (one byte alone: an image of the wrong size).
template <class Family>
std::vector<std::uint8_t> FuzzImageOf(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t imageSize = Family::ImageSize;
    if (size == imageSize || size < 2) return std::vector<std::uint8_t>(data, data + size);
    const auto factory = Family::FactoryImage();
    std::vector<std::uint8_t> image(factory.begin(), factory.end());
    const std::size_t offset = (data[0] | std::size_t(data[1]) << 8) % imageSize;
    const std::size_t count = std::min(size - 2, imageSize - offset);
    std::copy_n(data + 2, count, image.begin() + std::ptrdiff_t(offset));
    return image;
}

template <class Family>
int FuzzPanelImageParser(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (Family::Register(), true);
    (void)registered;
    const std::vector<std::uint8_t> image = FuzzImageOf<Family>(data, size);

    // One model for every input, as a pane reads one panel again and again:
    // each image is reconciled with what the previous ones left.
    static TDeviceModelStore model(true, [](TVfcMetadataCatalogue& catalogue) { Family::RegisterMetadata(catalogue); });
    static typename Family::Panel* panel =
        model.InTransaction([&] { return Family::Panel::Create(&model.Client); });
    try {
        model.InTransaction([&] { Family::Parse(&model.Client, panel, image); });
    } catch (const EAssertionFailed&) {
        std::abort();
    } catch (const Exception&) {
        // A refused image (wrong size) is an error, not a fault.
        if (image.size() == Family::ImageSize) std::abort();
    }
    try {
        std::vector<std::uint8_t> out(Family::ImageSize);
        Family::Generate(&model.Client, panel, out);
    } catch (const Exception&) {
        // Values the device holds but the model's validation rejects.
    }
    return 0;
}

} // namespace Vek::Testing
