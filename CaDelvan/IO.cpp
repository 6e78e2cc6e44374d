/*
 * Writes a Delvan model into its memory image through the shared generator, makes the job that
 * sends that image, and supplies the factory image and field layout the shared code works from.
 */
#include "CaDelvan/IO.h"

#include "Application/PanelImageGenerator.h"
#include "CaDelvan/IOImage.h"

namespace Vek {

void TVfhCaDelvanIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhDelvan* panel,
                                                std::span<std::uint8_t> image)
{
    TVfhPanelImageGeneratorT<TVfhDelvanTraits, VfhDelvanIO::TDelvanImage>::Generate(client, panel, image);
}

TVfhCaDelvanIOJobSetSettings* TVfhCaDelvanIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaDelvanIOJobSetSettings>(controller);
}

void RegisterDelvanIO()
{
    VfhRegisterMemoryMapResource(VfhDelvanImage::ResourceName, &VfhDelvanImage::BuildFactoryImage);
}

const TVfhPanelLayout& VfhDelvanPanelLayout()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TVfhPanelLayout layout = VfhPanelImage::PanelLayout(
        VfhDelvanImage::Map, &VfhPanelImage::UserHeld<std::uint32_t(TVfhDelvanTraits::OrdinaryUsers)>);
    return layout;
}

} // namespace Vek
