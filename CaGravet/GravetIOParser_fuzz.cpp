// The Gravet image parser against untrusted images of 3685 bytes and of
// other sizes (the shared fuzz body). The panel has no factory image: the
// mutations land on the image of a new panel.
#include "CaGravet/IO.h"
#include "CaGravet/Memorymap.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

struct TGravetFamily {
    using Panel = Vek::TVfhGravet;
    static constexpr std::size_t ImageSize = Vek::VfhGravetImage::ImageSize;
    static const std::vector<std::uint8_t>& FactoryImage()
    {
        static const std::vector<std::uint8_t> image = [] {
            Vek::Testing::TDeviceModelStore model(true, &Vek::RegisterGravetMetadata);
            auto* panel = model.InTransaction([&] { return Vek::TVfhGravet::Create(&model.Client); });
            std::vector<std::uint8_t> bytes(ImageSize);
            Vek::TVfhCaGravetIOMemorymapGenerator::Generate(&model.Client, panel, bytes);
            return bytes;
        }();
        return image;
    }
    static void Register() { Vek::RegisterGravetModel(); }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterGravetMetadata(catalogue); }
    static constexpr auto Parse = &Vek::TVfhCaGravetIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaGravetIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(GravetIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TGravetFamily>(data, size);
}
