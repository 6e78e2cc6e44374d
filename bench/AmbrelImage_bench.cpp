// Generating and parsing the image of a fully populated Ambrel panel: every
// module class, all 10 zones, 32 radio sensors, 16 key fobs with their keys,
// 21 users with control lists, every phone number and 14 outputs.
#include "CaAmbrel/AmbrelSample.h"
#include "CaAmbrel/IO.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelImageBench.h"

namespace {

struct TAmbrelImage {
    using Traits = Vek::TVfhAmbrelTraits;
    static constexpr std::size_t ImageSize = Vek::VfhAmbrelImage::ImageSize;
    static void Register()
    {
        Vek::RegisterAmbrelModel();
        Vek::RegisterAmbrelIO();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterAmbrelMetadata;
    static constexpr auto Fill = &Vek::AmbrelSample::Fill;
    static constexpr auto Generate = &Vek::TVfhCaAmbrelIOMemorymapGenerator::Generate;
    static constexpr auto Parse = &Vek::TVfhCaAmbrelIOMemorymapParser::Parse;
};

VEK_PANEL_IMAGE_BENCHMARKS(TAmbrelImage);

} // namespace
