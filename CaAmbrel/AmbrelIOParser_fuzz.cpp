// The Ambrel image parser against untrusted images of 2673 bytes and of
// other sizes (the shared fuzz body).
#include "CaAmbrel/IO.h"
#include "CaAmbrel/Memorymap.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

// Binds the shared fuzz body to this panel family at compile time: the body takes the panel type,
// image size, registrations and parser and generator from these static members, so no instance is
// needed.
struct TAmbrelFamily {
    using Panel = Vek::TVfhAmbrel;
    static constexpr std::size_t ImageSize = Vek::VfhAmbrelImage::ImageSize;
    static auto FactoryImage() { return Vek::VfhAmbrelImage::FactoryImage(); }
    static void Register()
    {
        Vek::RegisterAmbrelModel();
        Vek::RegisterAmbrelIO();
    }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterAmbrelMetadata(catalogue); }
    // Deducing the pointer type with auto requires Parse to have a single, non-overloaded
    // signature; Generate likewise.
    static constexpr auto Parse = &Vek::TVfhCaAmbrelIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaAmbrelIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(AmbrelIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TAmbrelFamily>(data, size);
}
