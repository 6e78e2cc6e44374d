#include "Native/Cordane/Presentation/So/Forms.h"

#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

std::string VfhCordanePanelModel()
{
    return std::string(GetDeviceDescriptor(TVfhCordaneTraits::PanelTypeId).GetModelName());
}

void TVfhCordaneSoForms::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhCordanePanelModel();
    const ClassInfo* user = &TVfhCordaneUser::StaticClassInfo();

    VfhStoreLayout(client,
                   {.Frame = "Хозорган {panel}",
                    .BarId = CodeUserBar,
                    .BarCaption = "Хозорган PIN Код",
                    .Items = {{.Id = CodeUserItem, .IconClass = user, .Caption = "PIN Код", .Order = 0}},
                    .Grids = {{.Id = CodeUserGrid,
                               .Class = user,
                               .Caption = "PIN Код",
                               .Behaviour = 1,
                               .Columns = {{.Expression = "$.[Code]", .Row = 0, .ViewType = 6}}}}},
                   panel);

    VfhPanelStoreGenericLayouts<TVfhCordaneTraits>(client,
                                                   {ModuleBar, ModuleItem, ModuleGrid, JorralGrid, KalvetGrid,
                                                    IstrinGrid, NorvathGrid, SensorBar, SensorItem, SensorGrid},
                                                   panel);
}

} // namespace Vek
