/*
 * Supplies the Farrin part of the shared panel pane: the folder tables, the choice of form, the
 * default layouts, and the image and job functions. Tables and form functions meet in kKinds,
 * which the controller hands out through Kinds(); a selected object leads to FormFor, a folder
 * without a list to FormById. Layouts, IO and RemoteBlank reach the pane's base template as
 * members of TVfhSoCaFarrinPaneData. RegisterFarrinPane registers the model and input/output
 * before the pane that uses them.
 */
#include "CaFarrin/Presentation/Pane.h"

#include "CaFarrin/IO.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Farrin/Presentation/So/Forms.h"

namespace Vek {

namespace {

// Each row ties a tree kind to a list view and the class it lists. The view id must be one that
// VfhFarrinDefineLayouts stores. The last flag lets the list add objects, so only zones, kind 12,
// offer an instance factory.
const TVfhSoCaPanelFolder kFolders[] = {
    {12, vfhFarrinViewZones, VfhClassOf<TVfhFarrinZone>(), true},
    {13, vfhFarrinViewOutputs, VfhClassOf<TVfhFarrinOutput>(), false},
    // The panel always holds its ten users, every one of them shown: there
    // is none to add.
    {14, vfhFarrinViewUsers, VfhClassOf<TVfhFarrinUser>(), false},
};

// These kinds hide the unit list and take their form from FormById. With 12-14 of kFolders they
// make up the six bits set in NodeMask, so a new kind needs its bit there as well as an entry in
// one of the two tables.
constexpr std::uint8_t kHidden[] = {11, 15, 18};

// Compares class-info addresses, so only the exact class matches: an object of a derived class
// gets no form. The instance must not be null, as it is dereferenced at once.
TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    const ClassInfo& cls = instance->GetClassInfo();
    if (&cls == VfhClassOf<TVfhFarrinOutput>()) return new TVfhFarrinSoFormOutput(manager, mode, instance);
    if (&cls == VfhClassOf<TVfhFarrinZone>()) return new TVfhFarrinSoFormZone(manager, mode, instance);
    // From here on the object is exactly a TVfhFarrinUser, which the static cast below relies on.
    if (&cls != VfhClassOf<TVfhFarrinUser>()) return nullptr;
    const std::int32_t id = static_cast<TVfhFarrinUser*>(instance)->Id;
    if (id != VfhFarrin::Admin && id != VfhFarrin::Engineer) return new TVfhFarrinSoFormUser(manager, mode, instance);
    // The administrator and the engineer have their code alone, and stay.
    using F = TVfhFarrinSoForms;
    auto* form = new TVfhNativeSoForm(manager, instance, mode, F::CodeUserBar, F::CodeUserItem, F::CodeUserGrid);
    VfhSetDeleteToolHidden(*form, true);
    return form;
}

// The phone numbers edit in a copy of their own whose hidden apply tool
// leaves the form to apply each change itself. The settings page hides its
// apply tool too; its edits go to the store as they are made, which only the
// edit-at-once mode does, as on the group page.
TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* device)
{
    // The cast yields null for a null device as well as for another panel's model, and then no
    // form opens.
    auto* panel = dynamic_cast<TVfhFarrin*>(device);
    if (!panel) return nullptr;
    switch (kind) {
    // This form edits the panel's group object; the other two work on the panel itself.
    case 11: return new TVfhFarrinSoFormGroup(manager, TVpsForm::ModeEditImmediate, panel->Group);
    case 15: return new TVfhFarrinSoFormPhoneNumbers(manager, TVpsForm::ModeEdit, panel);
    case TVfhSoCaFarrinController::SettingsKind:
        return new TVfhFarrinSoFormSettings(manager, TVpsForm::ModeEditImmediate, panel);
    default: return nullptr;
    }
}

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaFarrinController::NodeMask,
    .SettingsKind = TVfhSoCaFarrinController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
};

} // namespace

// ---------------------------------------------------------------------------

const TVfhSoCaPanelKinds& TVfhSoCaFarrinController::Kinds() { return kKinds; }

void VfhFarrinDefineLayouts(TVfcStorageAbstractClient& client)
{
    VfcInTransaction(client, [&] {
        TVfhFarrinSoForms::RegisterConfigurations(client);
        TVfhFarrinSoFormSettings::RegisterConfigurations(client);
        TVfhFarrinSoFormGroup::RegisterConfigurations(client);
        TVfhFarrinSoFormOutput::RegisterConfigurations(client);
        TVfhFarrinSoFormPhoneNumbers::RegisterConfigurations(client);
        TVfhFarrinSoFormUser::RegisterConfigurations(client);
        TVfhFarrinSoFormZone::RegisterConfigurations(client);
        // The numbers beside the expressions add up to 100 in each view: 10+50+40, 10+30+30+30 and
        // 10+90.
        VfhStoreLayoutViews(client,
                            {{vfhFarrinViewZones,
                              VfhClassOf<TVfhFarrinZone>(),
                              "Зоны",
                              {{"$.[Id]", 10}, {"$.[Caption]", 50}, {"$.[ZoneType]", 40}}},
                             {vfhFarrinViewOutputs,
                              VfhClassOf<TVfhFarrinOutput>(),
                              "Выходы",
                              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[ReactionType]", 30}, {"$.[Description]", 30}}},
                             {vfhFarrinViewUsers,
                              VfhClassOf<TVfhFarrinUser>(),
                              "Пользователи и SMS информирование",
                              {{"$.[Id]", 10}, {"$.[Caption]", 90}}}});
    });
}

// ---------------------------------------------------------------------------

static_assert(TVfhSoCaFarrinPaneData::ImageSize == VfhFarrinImage::ImageSize);
// In the 576-byte image this is bytes 80 to 189, 110 in all, which the remote image carries as
// zeros.
const TVfhSoCaImageRange TVfhSoCaFarrinPaneData::RemoteBlank{VfhFarrinImage::Users.Offset,
                                                             VfhFarrinImage::Users.Size()};

const TVfhSoCaPanelIO<TVfhFarrin> TVfhSoCaFarrinPaneData::IO =
    VfhSoCaPanelIO<TVfhFarrin, TVfhCaFarrinIOMemoryMapGenerator, TVfhCaFarrinIOMemoryMapParser,
                   TVfhCaFarrinIOJobConnection, TVfhCaFarrinIOJobSetSettings>();

TVfhSoCaFarrinPane::TVfhSoCaFarrinPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

// RegisterFarrin has already registered the model when it calls this, so that step has to bear
// repeating.
void RegisterFarrinPane()
{
    RegisterFarrinModel();
    RegisterFarrinIO();
    VfhRegisterDevicePane<TVfhSoCaFarrinPane>(6, VfhFarrin::TypeId, vfhPaneKindPanel);
}

} // namespace Vek
