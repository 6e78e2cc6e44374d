/*
 * Supplies the model name for the Cordane captions and stores the generic module, sensor and
 * code-only user layouts. DefineConfigurations fetches the name first and hands it on together
 * with the layout ids.
 */
#include "Native/Cordane/Presentation/So/Forms.h"

#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

std::string VfhCordanePanelModel()
{
    // The name is looked up by the traits' panel type id on each call and not cached here.
    return std::string(GetDeviceDescriptor(TVfhCordaneTraits::PanelTypeId).GetModelName());
}

void TVfhCordaneSoForms::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhCordanePanelModel();
    VfhPanelStoreGenericLayouts<TVfhCordaneTraits>(client,
                                                   {ModuleBar, ModuleItem, ModuleGrid, JorralGrid, KalvetGrid,
                                                    IstrinGrid, NorvathGrid, SensorBar, SensorItem, SensorGrid,
                                                    CodeUserBar, CodeUserItem, CodeUserGrid},
                                                   panel);
}

} // namespace Vek
