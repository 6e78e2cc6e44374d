/*
 * Instantiates the shared panel code for the Morvid traits, and registers the panel's attributes
 * and the family's metadata.
 */
#include "Native/Morvid/Application/Morvid.h"

#include "Native/Conventional/Application/PanelInstances.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_DEVICES(TVfhMorvidTraits)
VFH_INSTANTIATE_PANEL_SCHEDULE(TVfhMorvidTraits)

void TVfhMorvid::RegisterAttributes(TVfcMetadataClass* c)
{
    // The method hides the shared one of the same name, so the common panel attributes are
    // registered just through this explicit call.
    TVfhPanelT::RegisterAttributes(c);
    VfcAttribute<&TVfhMorvid::AdditionalText>(*c, "AdditionalText", "Дополнительный текст");
    VfcAttribute<&TVfhMorvid::AdditionalNumber>(*c, "AdditionalNumber", "Дополнительное число");
    VfcAttribute<&TVfhMorvid::AdditionalFlag>(*c, "AdditionalFlag", "Дополнительный признак");
}

void RegisterMorvidMetadata(TVfcMetadataCatalogue& catalogue)
{
    VfhRegisterPanelFamilyMetadata<TVfhMorvidTraits>(catalogue);
}

} // namespace Vek
