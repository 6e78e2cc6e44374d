// The Wendal image parser against untrusted images of 2728 bytes and of
// other sizes (the shared fuzz body).
#include "CaWendal/IO.h"
#include "CaWendal/Memorymap.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

// Gives the shared fuzz body the Wendal types and functions at compile time. All members are
// static, so the struct is used as a template argument and needs no instance.
struct TWendalFamily {
    using Panel = Vek::TVfhWendal;
    static constexpr std::size_t ImageSize = Vek::VfhWendalImage::ImageSize;
    static auto FactoryImage() { return Vek::VfhWendalImage::FactoryImage(); }
    static void Register()
    {
        // Registers the model and the image code only; parsing needs no pane.
        Vek::RegisterWendalModel();
        Vek::RegisterWendalIO();
    }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterWendalMetadata(catalogue); }
    static constexpr auto Parse = &Vek::TVfhCaWendalIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaWendalIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(WendalIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    // The size is passed on unchecked, so inputs shorter or longer than ImageSize reach the shared
    // body too.
    return Vek::Testing::FuzzPanelImageParser<TWendalFamily>(data, size);
}
