// The Fennik forms' stored layouts, as the radio panels' shapes over the
// Fennik presentation record.
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/RadioPanelFormsImpl.h"
#include "Native/Conventional/Presentation/So/WirelessFormsImpl.h"
#include "Native/Fennik/Presentation/So/Forms.h"
#include "Native/Fennik/Presentation/So/Forms/Communication.h"
#include "Native/Fennik/Presentation/So/Forms/Group.h"
#include "Native/Fennik/Presentation/So/Forms/Output.h"
#include "Native/Fennik/Presentation/So/Forms/Pendant.h"
#include "Native/Fennik/Presentation/So/Forms/Sensor.h"
#include "Native/Fennik/Presentation/So/Forms/State.h"
#include "Native/Fennik/Presentation/So/Forms/User.h"
#include "Native/Fennik/Presentation/So/Forms/Zone.h"

namespace Vek {

// Builds the Fennik forms from the shared radio panel templates by instantiating them here for the
// Fennik traits and presentation record. Opening a form passes through two thin functions, which
// give the shared selection code the record and the table of form classes. The default layouts are
// written by a separate function, which must have run on a client before its store holds them.
VFH_RADIO_FORMS_INSTANTIATE(TVfhFennikPresentation)
template class TVfhWirelessSoFormCommunicationT<TVfhFennikTraits>;
template class TVfhWirelessSoFormRemoteControlT<TVfhFennikTraits>;
template class TVfhWirelessSoFormStateT<TVfhFennikTraits>;

// The Fennik layout ids are handed to the shared state form as a constructor argument.
TVfhFennikSoFormState::TVfhFennikSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVfhWirelessSoFormStateT(manager, mode, instance, Ids)
{
}

namespace {

// The table maps roles to form classes at compile time. The shared templates take it as a
// parameter and refer to these alias names, so renaming one breaks their instantiation.
struct TForms {
    using Communication = TVfhFennikSoFormCommunication;
    using State = TVfhFennikSoFormState;
    using Group = TVfhFennikSoFormGroup;
    using Output = TVfhFennikSoFormOutput;
    using RemoteControl = TVfhFennikSoFormRemoteControl;
    using Sensor = TVfhFennikSoFormSensor;
    using User = TVfhFennikSoFormUser;
    using UserCodeOnly = TVfhFennikSoFormUserCodeOnly;
    using Zone = TVfhFennikSoFormZone;
};

} // namespace

TVpsForm* VfhFennikFormFor(TVpsFormManager& manager, TObject* instance)
{
    return VfhRadioFormFor<TVfhFennikPresentation, TForms>(manager, instance);
}

TVpsForm* VfhFennikFormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    return VfhRadioFormById<TVfhFennikPresentation, TForms>(manager, kind, panel);
}

std::string TVfhFennikPresentation::PanelModel()
{
    // The name is looked up by the panel's type id and returned as a string of its own, so the
    // captions follow the descriptor.
    return std::string(GetDeviceDescriptor(TVfhFennikTraits::PanelTypeId).GetModelName());
}

void VfhFennikDefineLayouts(TVfcStorageAbstractClient& client)
{
    using P = TVfhFennikPresentation;
    const std::string panel = P::PanelModel();
    // One transaction covers the whole set, so the layouts are committed together. The model name
    // is read once beforehand and passed to the steps that take it.
    VfcInTransaction(client, [&] {
        VfhRadioStoreStates<P>(client, panel);
        VfhRadioStoreExpansionLayouts<P>(client, panel);
        VfhRadioStoreViews<P>(client);
        TVfhFennikSoFormRemoteControl::DefineConfigurations(client);
        TVfhFennikSoFormGroup::DefineConfigurations(client);
        TVfhFennikSoFormOutput::DefineConfigurations(client);
        TVfhFennikSoFormUserCodeOnly::DefineConfigurations(client);
        TVfhFennikSoFormUser::DefineConfigurations(client);
        TVfhFennikSoFormZone::DefineConfigurations(client);
        VfhRadioStoreSettingsLayout<P>(client, panel);
        TVfhFennikSoFormCommunication::DefineConfigurations(client);
    });
}

} // namespace Vek
