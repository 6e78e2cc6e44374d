/*
 * Supplies what the shared panel pane needs to know about the Delvan panel: which object classes
 * hang under which tree kind, which form opens for an object or kind, which layouts and list views
 * are stored, and which jobs move the image. The tables are compile-time wiring: the pane reaches
 * kKinds through the controller's Kinds() and the rest through TVfhSoCaDelvanPaneData, so the pane
 * class adds only a constructor. Kind numbers and view ids are shared between the tables and
 * functions here, and a change to one must be carried to the others.
 */
#include "CaDelvan/Presentation/Pane.h"

#include "CaDelvan/IO.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
#include "Native/Delvan/Presentation/So/Forms.h"
#include "Native/Delvan/Presentation/So/Forms/Group.h"
#include "Native/Delvan/Presentation/So/Forms/Istrin.h"
#include "Native/Delvan/Presentation/So/Forms/Output.h"
#include "Native/Delvan/Presentation/So/Forms/PhoneNumbers.h"
#include "Native/Delvan/Presentation/So/Forms/RemoteControl.h"
#include "Native/Delvan/Presentation/So/Forms/User.h"
#include "Native/Delvan/Presentation/So/Forms/Zone.h"

namespace Vek {

namespace {

// A row ties a tree kind to a stored view and an object class. The module kinds 3 to 8 and 10
// share one view and differ only by class, so kind 4 lists TVfhDelvanExpansionIstrin objects in
// the same columns as kind 3. The last flag is true for 11, 12 and 14, the folders the pane test
// expects to offer adding.
const TVfhSoCaPanelFolder kFolders[] = {
    {3, vfhDelvanViewModules, VfhClassOf<TVfhDelvanExpansionLormand>(), false},
    {4, vfhDelvanViewModules, VfhClassOf<TVfhDelvanExpansionIstrin>(), false},
    {5, vfhDelvanViewModules, VfhClassOf<TVfhDelvanExpansionPardel>(), false},
    {6, vfhDelvanViewModules, VfhClassOf<TVfhDelvanExpansionMirvane>(), false},
    {7, vfhDelvanViewModules, VfhClassOf<TVfhDelvanExpansionJorral>(), false},
    {8, vfhDelvanViewModules, VfhClassOf<TVfhDelvanExpansionKalvet>(), false},
    {10, vfhDelvanViewModules, VfhClassOf<TVfhDelvanExpansionNorvath>(), false},
    {11, vfhDelvanViewGroups, VfhClassOf<TVfhDelvanGroup>(), true},
    {12, vfhDelvanViewZones, VfhClassOf<TVfhDelvanZone>(), true},
    {13, vfhDelvanViewOutputs, VfhClassOf<TVfhDelvanOutput>(), false},
    {14, vfhDelvanViewUsers, VfhClassOf<TVfhDelvanUser>(), true},
    {21, vfhDelvanViewSensors, VfhClassOf<TVfhDelvanSensor>(), false},
    {22, vfhDelvanViewRemoteControls, VfhClassOf<TVfhDelvanRemoteControl>(), false},
};

// None of these kinds has a row in kFolders, so no list view is tied to them here. Kind 15 still
// opens a form, through FormById.
constexpr std::uint8_t kHidden[] = {2, 15, 18};

// Used only as a template argument of VfhPanelFormFor, never as an object. The phone numbers form
// is left out because it is chosen by kind, not by the class of an opened object.
struct TForms {
    using Generic = TVfhDelvanSoForms;
    using Group = TVfhDelvanSoFormGroup;
    using Istrin = TVfhDelvanSoFormIstrin;
    using Output = TVfhDelvanSoFormOutput;
    using RemoteControl = TVfhDelvanSoFormRemoteControl;
    using User = TVfhDelvanSoFormUser;
    using Zone = TVfhDelvanSoFormZone;
};

// Covers the kinds whose form shows the panel itself rather than one unit of a list. A null result
// means that the kind has no such form.
TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    using F = TVfhDelvanSoForms;
    if (kind == 15) return new TVfhDelvanSoFormPhoneNumbers(manager, mode, panel);
    if (kind != TVfhSoCaDelvanController::SettingsKind) return nullptr;
    // The argument order differs from the phone numbers form above: here the panel comes before
    // the mode.
    auto* form = new TVfhNativeSoForm(manager, panel, mode, F::SettingsBar, F::SettingsItem, F::SettingsGrid);
    VfhSetDeleteToolHidden(*form, true);
    return form;
}

// Must stay below kFolders and kHidden: objects at namespace scope in one file are initialized in
// the order of their definitions. Designated initializers must also follow the order of the
// struct's fields.
const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaDelvanController::NodeMask,
    .SettingsKind = TVfhSoCaDelvanController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &VfhPanelFormFor<TVfhDelvanTraits, TForms>,
    .FormById = &FormById,
    .UserCodes = &VfhSoUserCodeRule<TVfhDelvanUser>,
    .LacksModule = &VfhPanelLacksModule<TVfhDelvanTraits>,
    .PutBackModule = &VfhPanelPutBackModule<TVfhDelvanTraits, &TVfhCaDelvanIOMemorymapParser::ReadPutBack>,
};

} // namespace

// ---------------------------------------------------------------------------

const TVfhSoCaPanelKinds& TVfhSoCaDelvanController::Kinds() { return kKinds; }

void VfhDelvanDefineLayouts(TVfcStorageAbstractClient& client)
{
    VfcInTransaction(client, [&] {
        TVfhDelvanSoForms::DefineConfigurations(client);
        TVfhDelvanSoFormGroup::DefineConfigurations(client);
        TVfhDelvanSoFormIstrin::DefineConfigurations(client);
        TVfhDelvanSoFormOutput::DefineConfigurations(client);
        TVfhDelvanSoFormPhoneNumbers::DefineConfigurations(client);
        TVfhDelvanSoFormRemoteControl::DefineConfigurations(client);
        TVfhDelvanSoFormUser::DefineConfigurations(client);
        TVfhDelvanSoFormZone::DefineConfigurations(client);

        // The view ids are those named in kFolders; a folder whose view were not stored here would
        // have no columns from this function. A column path may go through a reference:
        // $.[Group].[Id] takes the number of the zone's group, and its third entry gives the
        // heading "Раздел".
        VfhStoreLayoutViews(
            client,
            {{vfhDelvanViewModules,
              VfhClassOf<TVfhDelvanExpansion>(),
              "Модули расширения",
              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[Serial]", 60}}},
             {vfhDelvanViewGroups,
              VfhClassOf<TVfhDelvanGroup>(),
              "Разделы (группы)",
              {{"$.[Id]", 5}, {"$.[Name]", 20}, {"$.[Account]", 10}, {"$.[EnterTimeout]", 0}, {"$.[ExitTimeout]", 0}}},
             {vfhDelvanViewRemoteControls,
              VfhClassOf<TVfhDelvanRemoteControl>(),
              "Брелоки",
              {{"$.[Id]", 10}, {"$.[TypeCaption]", 30}, {"$.[Serial]", 50}}},
             {vfhDelvanViewSensors,
              VfhClassOf<TVfhDelvanSensor>(),
              "Датчики",
              {{"$.[Id]", 10}, {"$.[TypeCaption]", 20}, {"$.[Serial]", 30}, {"$.[Zone]", 30}, {"$.[InZoneId]", 10}}},
             {vfhDelvanViewOutputs,
              VfhClassOf<TVfhDelvanOutput>(),
              "Выходы",
              {{"$.[Id]", 8},
               {"$.[Name]", 23},
               {"$.[ReactionType]", 23},
               {"$.[Description]", 23},
               {"$.[Device]", 23, "Модуль"}}},
             {vfhDelvanViewUsers,
              VfhClassOf<TVfhDelvanUser>(),
              "Пользователи и SMS информирование",
              VfhUserListColumns()},
             {vfhDelvanViewZones,
              VfhClassOf<TVfhDelvanZone>(),
              "Зоны",
              {{"$.[Id]", 10},
               {"$.[Name]", 30},
               {"$.[Group].[Id]", 10, "Раздел"},
               {"$.[ZoneType]", 30},
               {"$.[Device]", 20, "Модуль"}}}});
    });
}

// ---------------------------------------------------------------------------

static_assert(TVfhSoCaDelvanPaneData::ImageSize == VfhDelvanImage::ImageSize);

// The same parser class also serves PutBackModule in kKinds, so a change to how it reads the image
// touches both paths.
const TVfhSoCaPanelIO<TVfhDelvan> TVfhSoCaDelvanPaneData::IO =
    VfhSoCaPanelIO<TVfhDelvan, TVfhCaDelvanIOMemorymapGenerator, TVfhCaDelvanIOMemorymapParser,
                   TVfhCaDelvanIOJobConnection, TVfhCaDelvanIOJobSetSettings>();

TVfhSoCaDelvanPane::TVfhSoCaDelvanPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

// Leaves out the configuration-file blocks: RegisterDelvan calls this function first and adds them
// afterwards.
void RegisterDelvanPane()
{
    RegisterDelvanModel();
    RegisterDelvanIO();
    VfhRegisterDevicePane<TVfhSoCaDelvanPane>(7, TVfhDelvanTraits::PanelTypeId, vfhPaneKindPanel);
}

} // namespace Vek
