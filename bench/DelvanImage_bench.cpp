// Generating and parsing the image of a fully populated Delvan panel: every
// module class, all 12 zones, 32 radio sensors, 16 key fobs with their keys,
// 21 users with control lists, every phone number and 15 outputs.
#include "CaDelvan/DelvanSample.h"
#include "CaDelvan/IO.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelImageBench.h"

namespace {

struct TDelvanImage {
    using Traits = Vek::TVfhDelvanTraits;
    static constexpr std::size_t ImageSize = Vek::VfhDelvanImage::ImageSize;
    static void Register()
    {
        Vek::RegisterDelvanModel();
        Vek::RegisterDelvanIO();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterDelvanMetadata;
    static constexpr auto Fill = &Vek::DelvanSample::Fill;
    static constexpr auto Generate = &Vek::TVfhCaDelvanIOMemorymapGenerator::Generate;
    static constexpr auto Parse = &Vek::TVfhCaDelvanIOMemorymapParser::Parse;
};

VEK_PANEL_IMAGE_BENCHMARKS(TDelvanImage);

} // namespace
