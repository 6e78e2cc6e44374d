/*
 * Binds the shared panel image code to the Ambrel: the generator template runs over TAmbrelImage,
 * the write job made here is typed on that generator, and start-up registers the factory image.
 */
#include "CaAmbrel/IO.h"

#include "Application/PanelImageGenerator.h"
#include "CaAmbrel/IOImage.h"

namespace Vek {

void TVfhCaAmbrelIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhAmbrel* panel,
                                                std::span<std::uint8_t> image)
{
    TVfhPanelImageGeneratorT<TVfhAmbrelTraits, VfhAmbrelIO::TAmbrelImage>::Generate(client, panel, image);
}

TVfhCaAmbrelIOJobSetSettings* TVfhCaAmbrelIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaAmbrelIOJobSetSettings>(controller);
}

void RegisterAmbrelIO()
{
    VfhRegisterMemoryMapResource(VfhAmbrelImage::ResourceName, &VfhAmbrelImage::BuildFactoryImage);
}

const TVfhPanelLayout& VfhAmbrelPanelLayout()
{
    // Built on the first call and kept, so the returned reference stays valid afterwards.
    static const TVfhPanelLayout layout = VfhPanelImage::PanelLayout(
        VfhAmbrelImage::Map, &VfhPanelImage::UserHeld<std::uint32_t(TVfhAmbrelTraits::OrdinaryUsers)>);
    return layout;
}

} // namespace Vek
