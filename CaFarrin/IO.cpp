/*
 * Creates the panel's write job and registers the factory image builder.
 */
#include "CaFarrin/IO.h"

#include "Native/Farrin/Application/Farrin.h"

namespace Vek {

TVfhCaFarrinIOJobSetSettings* TVfhCaFarrinIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaFarrinIOJobSetSettings>(controller);
}

void RegisterFarrinIO()
{
    // The generator passes this same name when loading its base image.
    VfhRegisterMemoryMapResource(VfhFarrinImage::ResourceName, &VfhFarrinImage::BuildFactoryImage);
}

} // namespace Vek
