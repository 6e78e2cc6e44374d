// The Delvan image parser against untrusted images of 2728 bytes and of
// other sizes (the shared fuzz body).
#include "CaDelvan/IO.h"
#include "CaDelvan/Memorymap.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

// Binds the Delvan panel to the shared fuzz body at compile time. The body is handed this type
// rather than an object, so everything in it is a type, a constant or a static function.
struct TDelvanFamily {
    using Panel = Vek::TVfhDelvan;
    static constexpr std::size_t ImageSize = Vek::VfhDelvanImage::ImageSize;
    static auto FactoryImage() { return Vek::VfhDelvanImage::FactoryImage(); }
    // The parser and generator work over model classes, so the model is registered ahead of the
    // image input and output.
    static void Register()
    {
        Vek::RegisterDelvanModel();
        Vek::RegisterDelvanIO();
    }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterDelvanMetadata(catalogue); }
    // A constexpr function address lets the shared template call this family's parser with no
    // instance of the struct.
    static constexpr auto Parse = &Vek::TVfhCaDelvanIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaDelvanIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(DelvanIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TDelvanFamily>(data, size);
}
