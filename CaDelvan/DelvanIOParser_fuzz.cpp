// Images read from a panel are untrusted: the parser must reconcile any
// 2728 bytes into a model without an assertion, a crash or an access out of
// range, and refuse any other size. The model it leaves must then either
// become an image again or be refused with an error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CaDelvan/IO.h"
#include "CaDelvan/Memorymap.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Testing/DeviceModelStore.h"

namespace {

// A whole image as given; otherwise the first two bytes place the rest over
// the factory image (one byte alone: an image of the wrong size).
std::vector<std::uint8_t> ImageOf(const std::uint8_t* data, std::size_t size)
{
    using namespace Vek::VfhDelvanImage;
    if (size == ImageSize || size < 2) return std::vector<std::uint8_t>(data, data + size);
    const auto factory = FactoryImage();
    std::vector<std::uint8_t> image(factory.begin(), factory.end());
    const std::size_t offset = (data[0] | std::size_t(data[1]) << 8) % ImageSize;
    const std::size_t count = std::min(size - 2, ImageSize - offset);
    std::copy_n(data + 2, count, image.begin() + std::ptrdiff_t(offset));
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Vek;
    static const bool registered = (RegisterDelvanModel(), RegisterDelvanIO(), true);
    (void)registered;
    const std::vector<std::uint8_t> image = ImageOf(data, size);

    // One model for every input, as a pane reads one panel again and again:
    // each image is reconciled with what the previous ones left.
    static Testing::TDeviceModelStore model(true, &RegisterDelvanMetadata);
    static TVfhDelvan* panel = model.InTransaction([&] { return TVfhDelvan::Create(&model.Client); });
    try {
        model.InTransaction([&] { TVfhCaDelvanIOMemorymapParser::Parse(&model.Client, panel, image); });
    } catch (const EAssertionFailed&) {
        std::abort();
    } catch (const Exception&) {
        // A refused image (wrong size) is an error, not a fault.
        if (image.size() == VfhDelvanImage::ImageSize) std::abort();
    }
    try {
        std::vector<std::uint8_t> out(VfhDelvanImage::ImageSize);
        TVfhCaDelvanIOMemorymapGenerator::Generate(&model.Client, panel, out);
    } catch (const Exception&) {
        // Values the device holds but the model's validation rejects.
    }
    return 0;
}
