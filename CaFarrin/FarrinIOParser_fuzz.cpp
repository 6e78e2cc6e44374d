// The Farrin image parser against untrusted images of 576 bytes and of other
// sizes (the shared fuzz body).
#include "CaFarrin/IO.h"
#include "CaFarrin/Memorymap.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

// Passed to the shared fuzz body as a template argument. It has only static members and a type, so
// the body can use the family without making an object.
struct TFarrinFamily {
    using Panel = Vek::TVfhFarrin;
    static constexpr std::size_t ImageSize = Vek::VfhFarrinImage::ImageSize;
    static auto FactoryImage() { return Vek::VfhFarrinImage::FactoryImage(); }
    static void Register()
    {
        // The model is registered before its IO, in the same order as in the image fixture.
        Vek::RegisterFarrinModel();
        Vek::RegisterFarrinIO();
    }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterFarrinMetadata(catalogue); }
    // Both are static functions, so plain function pointers carry them.
    static constexpr auto Parse = &Vek::TVfhCaFarrinIOMemoryMapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaFarrinIOMemoryMapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(FarrinIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TFarrinFamily>(data, size);
}
