// The Fennik image parser against untrusted images of 2244 bytes and of
// other sizes (the shared fuzz body). The panel has no factory image: the
// mutations land on the image of a new panel.
#include "CaFennik/IO.h"
#include "CaFennik/Memorymap.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

struct TFennikFamily {
    using Panel = Vek::TVfhFennik;
    static constexpr std::size_t ImageSize = Vek::VfhFennikImage::ImageSize;
    static const std::vector<std::uint8_t>& FactoryImage()
    {
        static const std::vector<std::uint8_t> image = [] {
            Vek::Testing::TDeviceModelStore model(true, &Vek::RegisterFennikMetadata);
            auto* panel = model.InTransaction([&] { return Vek::TVfhFennik::Create(&model.Client); });
            std::vector<std::uint8_t> bytes(ImageSize);
            Vek::TVfhCaFennikIOMemorymapGenerator::Generate(&model.Client, panel, bytes);
            return bytes;
        }();
        return image;
    }
    static void Register() { Vek::RegisterFennikModel(); }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterFennikMetadata(catalogue); }
    static constexpr auto Parse = &Vek::TVfhCaFennikIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaFennikIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(FennikIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TFennikFamily>(data, size);
}
