#include "Native/Delvan/Application/Delvan.h"

#include <mutex>

#include "Application/Registration.h"
#include "Native/Conventional/Application/PanelInstances.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

VFH_INSTANTIATE_PANEL_FAMILY(TVfhDelvanTraits)

TVfhEditorDelvanExpansionLormandId::TVfhEditorDelvanExpansionLormandId(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance,
                               {&TVfhDelvanExpansionLormand::StaticClassInfo(),
                                &TVfhDelvanExpansionIstrin::StaticClassInfo()})
{
}

void TVfhEditorDelvanExpansionLormandId::Compute(TVfcIntegerLine& admitted)
{
    auto* module = static_cast<TVfhDelvanExpansionLormand*>(Instance());
    TVfcStorageAbstractClient* client = StorageClient();
    admitted.AddInterval(1, TVfhDelvanTraits::ModuleIds.WiredZone);
    for (auto* other : VfhSelect<TVfhDelvanExpansionLormand>(
             client, [&](auto* m) { return m != module && m->Master == module->Master; }))
        admitted.RemoveInterval(other->Id, other->Id);
    for (auto* radio :
         VfhSelect<TVfhDelvanExpansionIstrin>(client, [&](auto* m) { return m->Master == module->Master; }))
        if (radio->FirstZoneId >= TVfhDelvanTraits::PanelZones + 1 &&
            radio->FirstZoneId <= TVfhDelvanTraits::LastZoneId)
            admitted.RemoveInterval(1, 1);
}

void RegisterDelvanMetadata(TVfcMetadataCatalogue& catalogue)
{
    VfhRegisterPanelFamilyMetadata<TVfhDelvanTraits>(catalogue);
}

void RegisterDelvanModel()
{
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] { VfhRegisterPanelFamilyIcons<TVfhDelvanTraits>(true); });
}

} // namespace Vek
