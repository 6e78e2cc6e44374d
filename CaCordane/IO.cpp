/*
 * Ties the Cordane image, its factory contents and its layout to the job and layout code the panel
 * families share. RegisterCordaneIO makes the factory image available by its resource name.
 */
#include "CaCordane/IO.h"

#include <vector>

#include "CaCordane/Memorymap.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

TVfhCordaneIOJobConnection* TVfhCordaneIOJobConnection::Create(TVfhCaDeviceIOController* controller,
                                                               std::uint32_t portNumber)
{
    return VfhCreatePanelConnection<TVfhCordaneIOJobConnection>(controller, portNumber);
}

TVfhCordaneIOJobSetSettings* TVfhCordaneIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    // The job's base class takes the size as a plain number, so a change to the map stops the
    // build here until both agree.
    static_assert(VfhCordaneImage::ImageSize == 6882);
    return CreateJob<TVfhCordaneIOJobSetSettings>(controller);
}

void RegisterCordaneIO()
{
    VfhRegisterMemoryMapResource(VfhCordaneImage::ResourceName, &VfhCordaneImage::BuildFactoryImage);
}

const TVfhPanelLayout& VfhCordanePanelLayout()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const TVfhPanelLayout layout = VfhPanelImage::PanelLayout(
        VfhCordaneImage::Map, &VfhPanelImage::UserHeld<std::uint32_t(TVfhCordaneTraits::OrdinaryUsers)>);
    return layout;
}

} // namespace Vek
