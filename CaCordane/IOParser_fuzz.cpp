// The Cordane image parser against untrusted images of 6882 bytes and of
// other sizes (the shared fuzz body).
#include "CaCordane/IO.h"
#include "CaCordane/Memorymap.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

// Gives the shared fuzz body its panel type, the image size, the factory image and the
// registration calls, with the parse and generate functions as compile-time constants.
struct TCordaneFamily {
    using Panel = Vek::TVfhCordane;
    static constexpr std::size_t ImageSize = Vek::VfhCordaneImage::ImageSize;
    static auto FactoryImage() { return Vek::VfhCordaneImage::FactoryImage(); }
    static void Register()
    {
        Vek::RegisterCordaneModel();
        Vek::RegisterCordaneIO();
    }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterCordaneMetadata(catalogue); }
    // auto takes the pointer type from the function named, so Parse and Generate must each stay a
    // single function: an overload would make the address ambiguous.
    static constexpr auto Parse = &Vek::TVfhCordaneIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCordaneIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(IOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TCordaneFamily>(data, size);
}
