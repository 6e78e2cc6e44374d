#include "CaDelvan/IO.h"

#include "Application/PanelImageGenerator.h"
#include "Application/PanelImageParser.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek {

namespace {

// The Delvan image as the shared generator and parser see it.
struct TDelvanImage {
    static constexpr const char* Unit = "Vek.Hardware.CaDelvan.IO";
    static constexpr const char* LogName = "Delvan memory image";
    static constexpr std::uint32_t ImageSize = VfhDelvanImage::ImageSize;
    static constexpr std::string_view ResourceName = VfhDelvanImage::ResourceName;
    static constexpr const VfhPanelImage::TPanelImageMap& Map = VfhDelvanImage::Map;

    static bool KeyActionStored(std::uint8_t action) noexcept { return VfhDelvanImage::KeyActionStored(action); }
    static std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept
    {
        return VfhDelvanImage::KeyActionFromCode(code);
    }
    static void WriteFamily(TVfcStorageAbstractClient*, TVfhDelvan* panel, const TVfhImageWriter& image)
    {
        namespace D = VfhDelvanImage::DelvanHeader;
        image.Set(D::CommunicatorMode, panel->CommunicatorMode ? D::CommunicatorModeOn : 0);
    }
    static void ReadFamily(TVfcStorageAbstractClient* client, TVfhDelvan* panel, const TVfhImageReader& image)
    {
        panel->CommunicatorMode = image.Get(VfhDelvanImage::DelvanHeader::CommunicatorMode) != 0;
        client->UpdateInstance(panel);
    }
};

} // namespace

void TVfhCaDelvanIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhDelvan* panel,
                                                std::span<std::uint8_t> image)
{
    TVfhPanelImageGeneratorT<TVfhDelvanTraits, TDelvanImage>::Generate(client, panel, image);
}

void TVfhCaDelvanIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhDelvan* panel,
                                          std::span<const std::uint8_t> image)
{
    TVfhPanelImageParserT<TVfhDelvanTraits, TDelvanImage>::Parse(client, panel, image);
}

TVfhCaDelvanIOJobSetSettings* TVfhCaDelvanIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaDelvanIOJobSetSettings>(controller);
}

void RegisterDelvanIO()
{
    VfhRegisterMemoryMapResource(VfhDelvanImage::ResourceName, &VfhDelvanImage::BuildFactoryImage);
}

} // namespace Vek
