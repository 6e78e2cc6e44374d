/*
 * Instantiates the Zeltan panel and its radio devices from the shared templates and forwards
 * registration to the family-wide helper.
 */
#include "Native/Zeltan/Application/Zeltan.h"

#include "Native/Conventional/Application/PanelInstances.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_DEVICES(TVfhZeltanTraits)

void RegisterZeltanMetadata(TVfcMetadataCatalogue& catalogue)
{
    VfhRegisterPanelFamilyMetadata<TVfhZeltanTraits>(catalogue);
}

} // namespace Vek
