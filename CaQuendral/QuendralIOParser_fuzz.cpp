// The Quendral image parser against untrusted images of 1485 bytes and of
// other sizes (the shared fuzz body).
#include <vector>

#include "CaQuendral/IO.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Testing/PanelImageParserFuzz.h"
#include "Testing/FuzzEntry.h"

namespace {

struct TQuendralFamily {
    using Panel = Vek::TVfhQuendral;
    static constexpr std::size_t ImageSize = Vek::VfhQuendralImage::ImageSize;
    // The generator starts from zeros: a new panel's image stands for the
    // factory one.
    static const std::vector<std::uint8_t>& FactoryImage()
    {
        static const std::vector<std::uint8_t> image = [] {
            Register();
            Vek::Testing::TDeviceModelStore model(true, &RegisterMetadata);
            std::vector<std::uint8_t> bytes(ImageSize);
            model.InTransaction([&] { Generate(&model.Client, Panel::Create(&model.Client), bytes); });
            return bytes;
        }();
        return image;
    }
    static void Register() { Vek::RegisterQuendralModel(); }
    static void RegisterMetadata(Vek::TVfcMetadataCatalogue& catalogue) { Vek::RegisterQuendralMetadata(catalogue); }
    static constexpr auto Parse = &Vek::TVfhCaQuendralIOMemorymapParser::Parse;
    static constexpr auto Generate = &Vek::TVfhCaQuendralIOMemorymapGenerator::Generate;
};

} // namespace

VEK_FUZZ_ENTRY(QuendralIOParser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    return Vek::Testing::FuzzPanelImageParser<TQuendralFamily>(data, size);
}
