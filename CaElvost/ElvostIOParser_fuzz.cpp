// The Elvost image parser against untrusted images of 7814 bytes and of
// other sizes (the shared fuzz body).
#include "CaElvost/IO.h"
#include "CaElvost/Memorymap.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

// Binds the shared fuzz body to this panel. The body takes the type as a template argument and
// gets the image size, the factory image, the registrations, the parser and the generator from its
// static members, so no object of it is needed.
struct TElvostFamily {
    using Panel = Vek::TVfhElvost;
    static constexpr std::size_t ImageSize = Vek::VfhElvostImage::ImageSize;
    static auto FactoryImage() { return Vek::VfhMemoryMapResource(Vek::VfhElvostImage::ResourceName); }
    static void Register()
    {
        Vek::RegisterElvostModel();
        Vek::RegisterElvostIO();
    }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterElvostMetadata(catalogue); }
    static constexpr auto Parse = &Vek::TVfhCaElvostIOMemoryMapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaElvostIOMemoryMapGenerator::Generate;
};

} // namespace

// The input goes on unchanged, whatever its size, and the body's result is the entry's.
VEK_FUZZ_ENTRY(ElvostIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TElvostFamily>(data, size);
}
