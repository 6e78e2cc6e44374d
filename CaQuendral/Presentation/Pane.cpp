/*
 * Supplies the Quendral-specific parts that the shared pane and its navigation controller work
 * with. The controller takes one table of kinds, which holds the folders and three functions: two
 * build forms and one tells which folder shows a value. The pane takes its image range, layouts
 * and input/output hooks from the data struct, and registration puts the model in place before the
 * pane that displays it.
 */
#include "CaQuendral/Presentation/Pane.h"

#include "CaQuendral/IO.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Quendral/Presentation/So/Forms.h"
#include "Native/Quendral/Presentation/So/Forms/Communication.h"

namespace Vek {

namespace {

using TQ = TVfhSoCaQuendralController;
using F = TVfhQuendralSoForms;

// Only the folders that list instances stand here; the communication and settings folders show one
// card each, which FormById builds.
const TVfhSoCaPanelFolder kFolders[] = {
    {TQ::ZonesKind, F::ZonesView, &TVfhQuendralZone::StaticClassInfo(), true},
    {TQ::UsersKind, F::UsersView, &TVfhQuendralUser::StaticClassInfo(), true},
};

constexpr std::uint8_t kHidden[] = {2, TQ::CommunicationKind, TQ::SettingsKind};

// Classes are compared by the address of their class info, so an instance of a derived class
// matches neither branch and gets null.
TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    const ClassInfo& cls = instance->GetClassInfo();
    if (&cls == &TVfhQuendralUser::StaticClassInfo())
        return new TVfhNativeSoForm(manager, instance, mode, F::UserBar, F::UserItem, F::UserGrid);
    if (&cls == &TVfhQuendralZone::StaticClassInfo())
        return new TVfhNativeSoForm(manager, instance, mode, F::ZoneBar, F::ZoneItem, F::ZoneGrid);
    return nullptr;
}

TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    if (kind == TQ::CommunicationKind) return new TVfhQuendralSoFormCommunication(manager, mode, panel);
    if (kind != TQ::SettingsKind) return nullptr;
    auto* form = new TVfhNativeSoForm(manager, panel, mode, F::SettingsBar, F::SettingsItem, F::SettingsGrid);
    // This form edits the panel object itself, not a list entry, so it must not offer deletion.
    VfhSetDeleteToolHidden(*form, true);
    return form;
}

// Finds the folder whose card shows the value; 0 means that neither card does.
std::uint8_t FolderShowing(TObject* panel, TObject* instance, const TVfcMetadataAttribute* attribute)
{
    switch (F::CardShowing(panel, instance, attribute)) {
    case F::TCard::Settings: return TQ::SettingsKind;
    case F::TCard::Communication: return TQ::CommunicationKind;
    case F::TCard::None: break;
    }
    return 0;
}

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TQ::NodeMask,
    .SettingsKind = TQ::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
    .FolderShowing = &FolderShowing,
};

} // namespace

// ---------------------------------------------------------------------------

const TVfhSoCaPanelKinds& TVfhSoCaQuendralController::Kinds() { return kKinds; }

// Pane.h repeats the size as a literal, so this stops the build if only one of the two numbers is
// changed.
static_assert(TVfhSoCaQuendralPaneData::ImageSize == VfhQuendralImage::ImageSize);
// The 21 user records: loading a remote image back deletes every user, as it
// always has.
const TVfhSoCaImageRange TVfhSoCaQuendralPaneData::RemoteBlank{VfhQuendralImage::Users.Offset,
                                                              VfhQuendralImage::Users.Size()};

void TVfhSoCaQuendralPaneData::DefineLayouts(TVfcStorageAbstractClient& client)
{
    TVfhQuendralSoForms::DefineConfigurations(client);
}

const TVfhSoCaPanelIO<TVfhQuendral> TVfhSoCaQuendralPaneData::IO =
    VfhSoCaPanelIO<TVfhQuendral, TVfhCaQuendralIOMemorymapGenerator, TVfhCaQuendralIOMemorymapParser,
                   TVfhCaQuendralIOJobConnection, TVfhCaQuendralIOJobSetSettings>();

TVfhSoCaQuendralPane::TVfhSoCaQuendralPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

void RegisterQuendralPane()
{
    RegisterQuendralModel();
    VfhRegisterDevicePane<TVfhSoCaQuendralPane>(3, TVfhQuendralTraits::PanelTypeId, vfhPaneKindPanel);
}

} // namespace Vek
