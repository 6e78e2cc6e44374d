// The Tesolin image parser against untrusted images of 12334 bytes and of
// other sizes (the shared fuzz body). The panel has no factory image: the
// mutations land on the image of a new panel.
#include "CaTesolin/IO.h"
#include "CaTesolin/Memorymap.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

struct TTesolinFamily {
    using Panel = Vek::TVfhTesolin;
    static constexpr std::size_t ImageSize = Vek::VfhTesolinImage::ImageSize;
    static const std::vector<std::uint8_t>& FactoryImage()
    {
        static const std::vector<std::uint8_t> image = [] {
            Vek::Testing::TDeviceModelStore model(true, &Vek::RegisterTesolinMetadata);
            auto* panel = model.InTransaction([&] { return Vek::TVfhTesolin::Create(&model.Client); });
            std::vector<std::uint8_t> bytes(ImageSize);
            Vek::TVfhCaTesolinIOMemorymapGenerator::Generate(&model.Client, panel, bytes);
            return bytes;
        }();
        return image;
    }
    static void Register() { Vek::RegisterTesolinModel(); }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterTesolinMetadata(catalogue); }
    static constexpr auto Parse = &Vek::TVfhCaTesolinIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaTesolinIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(TesolinIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TTesolinFamily>(data, size);
}
