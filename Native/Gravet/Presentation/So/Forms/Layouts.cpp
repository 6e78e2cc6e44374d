// The Gravet forms' stored layouts, as the radio panels' shapes over the
// Gravet presentation record.
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/RadioPanelFormsImpl.h"
#include "Native/Conventional/Presentation/So/WirelessFormsImpl.h"
#include "Native/Gravet/Presentation/So/Forms.h"
#include "Native/Gravet/Presentation/So/Forms/Communication.h"
#include "Native/Gravet/Presentation/So/Forms/Group.h"
#include "Native/Gravet/Presentation/So/Forms/Keyboard.h"
#include "Native/Gravet/Presentation/So/Forms/Output.h"
#include "Native/Gravet/Presentation/So/Forms/Pendant.h"
#include "Native/Gravet/Presentation/So/Forms/Sensor.h"
#include "Native/Gravet/Presentation/So/Forms/State.h"
#include "Native/Gravet/Presentation/So/Forms/User.h"
#include "Native/Gravet/Presentation/So/Forms/Zone.h"

namespace Vek {

// Explicit instantiation emits the shared templates' code for the Gravet types in this one unit,
// which is why the two Impl headers are included above. Without these lines, a use that sees just
// the declarations would fail to link.
VFH_RADIO_FORMS_INSTANTIATE(TVfhGravetPresentation)
template class TVfhWirelessSoFormCommunicationT<TVfhGravetTraits>;
template class TVfhWirelessSoFormRemoteControlT<TVfhGravetTraits>;
template class TVfhWirelessSoFormStateT<TVfhGravetTraits>;
template class TVfhWirelessSoFormKeyboardT<TVfhGravetTraits>;

// Hands the class's own grid id table to the shared state form. The body stands here, not in the
// header, next to the template's instantiation.
TVfhGravetSoFormState::TVfhGravetSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVfhWirelessSoFormStateT(manager, mode, instance, Ids)
{
}

namespace {

// Maps the form names the shared radio code works with onto the Gravet classes. It is passed as a
// template argument, so an alias that code uses but cannot find here stops the build rather than
// failing at run time.
struct TForms {
    using Communication = TVfhGravetSoFormCommunication;
    using State = TVfhGravetSoFormState;
    using Group = TVfhGravetSoFormGroup;
    using Keyboard = TVfhGravetSoFormKeyboard;
    using Output = TVfhGravetSoFormOutput;
    using RemoteControl = TVfhGravetSoFormRemoteControl;
    using Sensor = TVfhGravetSoFormSensor;
    using User = TVfhGravetSoFormUser;
    using UserCodeOnly = TVfhGravetSoFormUserCodeOnly;
    using Zone = TVfhGravetSoFormZone;
};

} // namespace

// Takes no kind number: the form has to follow from the instance itself, with TForms supplying the
// candidate classes.
TVpsForm* VfhGravetFormFor(TVpsFormManager& manager, TObject* instance)
{
    return VfhRadioFormFor<TVfhGravetPresentation, TForms>(manager, instance);
}

// Here the caller names the form by number and passes the panel to open it on.
TVpsForm* VfhGravetFormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    return VfhRadioFormById<TVfhGravetPresentation, TForms>(manager, kind, panel);
}

std::string TVfhGravetPresentation::PanelModel()
{
    // The name comes from the descriptor of the traits' panel type on each call, so the stored
    // layouts and the form classes use the same text.
    return std::string(GetDeviceDescriptor(TVfhGravetTraits::PanelTypeId).GetModelName());
}

void VfhGravetDefineLayouts(TVfcStorageAbstractClient& client)
{
    using P = TVfhGravetPresentation;
    const std::string panel = P::PanelModel();
    // One transaction covers all the layouts. The lambda captures the client and the model name by
    // reference, so it has to run before this function returns.
    VfcInTransaction(client, [&] {
        VfhRadioStoreStates<P>(client, panel);
        VfhRadioStoreExpansionLayouts<P>(client, panel);
        VfhRadioStoreKeyboardLayout<P>(client, panel);
        VfhRadioStoreViews<P>(client);
        // The seven forms declared with VFH_PANEL_FORM_BODY each have a DefineConfigurations call
        // in this block, and another form of that kind needs its own line. The keypad and state
        // forms get their layouts from the shared calls above.
        TVfhGravetSoFormRemoteControl::DefineConfigurations(client);
        TVfhGravetSoFormGroup::DefineConfigurations(client);
        TVfhGravetSoFormOutput::DefineConfigurations(client);
        TVfhGravetSoFormUserCodeOnly::DefineConfigurations(client);
        TVfhGravetSoFormUser::DefineConfigurations(client);
        TVfhGravetSoFormZone::DefineConfigurations(client);
        VfhRadioStoreSettingsLayout<P>(client, panel);
        TVfhGravetSoFormCommunication::DefineConfigurations(client);
    });
}

} // namespace Vek
