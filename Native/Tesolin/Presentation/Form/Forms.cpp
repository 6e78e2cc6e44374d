/*
 * Ties the Tesolin panel forms to their shared templates and stores the layouts that the generic
 * forms show. The template members are instantiated here for TVfhTesolinTraits, where the Impl
 * headers bring their bodies into view. DefineConfigurations stores layouts under the ids from
 * Forms.h, and the code-only user form later opens with the same three CodeUser ids, so the two
 * must stay in step.
 */
#include "Native/Tesolin/Presentation/Form/Forms.h"

#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Conventional/Presentation/So/WirelessFormsImpl.h"
#include "Native/Tesolin/Presentation/Form/Communication.h"
#include "Native/Tesolin/Presentation/Form/Group.h"
#include "Native/Tesolin/Presentation/Form/Keyboard.h"
#include "Native/Tesolin/Presentation/Form/Output.h"
#include "Native/Tesolin/Presentation/Form/Pendant.h"
#include "Native/Tesolin/Presentation/Form/Sensor.h"
#include "Native/Tesolin/Presentation/Form/State.h"
#include "Native/Tesolin/Presentation/Form/User.h"
#include "Native/Tesolin/Presentation/Form/Zone.h"

namespace Vek {

// An explicit instantiation emits only members whose definitions are visible at this point, so the
// Impl includes must stay above it.
template class TVfhPanelSoFormGroupT<TVfhTesolinTraits>;
VFH_WIRELESS_FORMS_INSTANTIATE(TVfhTesolinTraits)

std::string VfhTesolinPanelModel()
{
    return std::string(GetDeviceDescriptor(TVfhTesolinTraits::PanelTypeId).GetModelName());
}

void TVfhTesolinSoForms::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    // Read once from the panel type's descriptor, so both store calls below caption their layouts
    // with the same name.
    const std::string panel = VfhTesolinPanelModel();
    VfhWirelessStoreGenericLayouts<TVfhTesolinTraits>(client,
                                                      {.ModuleBar = ModuleBar,
                                                       .ModuleItem = ModuleItem,
                                                       .ModuleGrid = ModuleGrid,
                                                       .TransmitterGrid = TransmitterGrid,
                                                       .EthernetGrid = VesprinGrid,
                                                       .WifiGrid = QuilmetGrid,
                                                       .SensorGrid = SensorGrid,
                                                       .SettingsBar = SettingsBar,
                                                       .SettingsItem = SettingsItem,
                                                       .SettingsGrid = SettingsGrid},
                                                      panel);
    VfhPanelStoreCodeUserLayout(client, &TVfhTesolinUser::StaticClassInfo(), CodeUserBar, CodeUserItem, CodeUserGrid,
                                panel);
}

TVfhTesolinSoFormUserCodeOnly::TVfhTesolinSoFormUserCodeOnly(TVpsFormManager& manager, std::uint8_t mode,
                                                             TObject* instance)
    : TVfhNativeSoForm(manager, instance, mode, TVfhTesolinSoForms::CodeUserBar, TVfhTesolinSoForms::CodeUserItem,
                       TVfhTesolinSoForms::CodeUserGrid)
{
    // The base constructor has already received the instance by the time this runs. Null fails the
    // first test, so Is is not called through a null pointer.
    VFC_ASSERT(instance && instance->Is<TVfhTesolinUser>());
}

} // namespace Vek
