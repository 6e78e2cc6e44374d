/*
 * Describes the Wendal panel to the shared device pane. Constant tables pair the tree's node kinds
 * with list views and classes, and two functions choose the form, one for a selected instance and
 * one for a node without a list; kKinds ties them together for the controller. The default layouts
 * are stored under the view ids that the folder table names, so the two must stay in step.
 */
#include "CaWendal/Presentation/Pane.h"

#include "CaWendal/IO.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
#include "Native/Wendal/Presentation/So/Forms.h"
#include "Native/Wendal/Presentation/So/Forms/Output.h"
#include "Native/Wendal/Presentation/So/Forms/PhoneNumbers.h"

namespace Vek {

namespace {

// Kinds 8 and 10 share one view, which is defined below on TVfhWendalExpansion. The closing flag
// is set for zones alone, the one folder whose list lets items be added.
const TVfhSoCaPanelFolder kFolders[] = {
    {8, vfhWendalViewModules, VfhClassOf<TVfhWendalExpansionKalvet>(), false},
    {10, vfhWendalViewModules, VfhClassOf<TVfhWendalExpansionNorvath>(), false},
    {12, vfhWendalViewZones, VfhClassOf<TVfhWendalZone>(), true},
    {13, vfhWendalViewOutputs, VfhClassOf<TVfhWendalOutput>(), false},
    {14, vfhWendalViewUsers, VfhClassOf<TVfhWendalUser>(), false},
};

// Kinds whose node shows no unit list. With the five folders above they make up the eight bits of
// NodeMask: 0x0004F504 has bits 2, 8, 10, 12 to 15 and 18 set, so a new kind needs its bit there
// and a place in one of these tables.
constexpr std::uint8_t kHidden[] = {2, 15, 18};

// The generic form of the ids with its delete tool shown or hidden.
TVpsForm* Generic(TVpsFormManager& manager, TObject* instance, std::int32_t bar, std::int32_t item,
                  std::int32_t grid, bool deleteHidden)
{
    auto* form = new TVfhNativeSoForm(manager, instance, TVpsForm::ModeEditImmediate, bar, item, grid);
    // The flag can only hide the tool; when it is false the form keeps its own default.
    if (deleteHidden) VfhSetDeleteToolHidden(*form, true);
    return form;
}

// Only the administrators and the engineer open a form: their code alone.
TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    using F = TVfhWendalSoForms;
    // Class infos are compared by address, so the match is on the exact class; an instance of a
    // class derived from one of these falls through to nullptr and opens no form.
    const ClassInfo& cls = instance->GetClassInfo();
    // Module 1 still opens its form but without the delete tool; for the other modules of this
    // class the tool is left alone.
    if (&cls == VfhClassOf<TVfhWendalExpansionNorvath>())
        return Generic(manager, instance, F::ModuleBar, F::ModuleItem, F::NorvathGrid,
                       static_cast<TVfhWendalExpansionNorvath*>(instance)->Id == 1);
    if (&cls == VfhClassOf<TVfhWendalExpansionKalvet>())
        return Generic(manager, instance, F::ModuleBar, F::ModuleItem, F::KalvetGrid, false);
    if (&cls == VfhClassOf<TVfhWendalOutput>())
        return new TVfhWendalSoFormOutput(manager, TVpsForm::ModeEditImmediate, instance);
    if (&cls == VfhClassOf<TVfhWendalUser>()) {
        const std::int32_t id = static_cast<TVfhWendalUser*>(instance)->Id;
        // Both ends are included, so the numbers from Admin to Engineer must stay contiguous.
        if (id < TVfhWendalUser::Admin || id > TVfhWendalUser::Engineer) return nullptr;
        return Generic(manager, instance, F::CodeUserBar, F::CodeUserItem, F::CodeUserGrid, true);
    }
    if (&cls == VfhClassOf<TVfhWendalZone>())
        return Generic(manager, instance, F::ZoneBar, F::ZoneItem, F::ZoneGrid, false);
    return nullptr;
}

// These nodes have no listed instance to edit, so the forms are given the panel object itself.
// Kind 2 gets nullptr here although its list is hidden too.
TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    using F = TVfhWendalSoForms;
    if (kind == 15) {
        auto* form = new TVfhWendalSoFormPhoneNumbers(manager, TVpsForm::ModeEditImmediate, panel);
        VfhSetDeleteToolHidden(*form, true);
        return form;
    }
    if (kind != TVfhSoCaWendalController::SettingsKind) return nullptr;
    return Generic(manager, panel, F::SettingsBar, F::SettingsItem, F::SettingsGrid, true);
}

// The window neither deletes an ordinary user nor edits his code: the
// panel's keypad enrols him and takes him away.
const TVfhSoUserCodeRule kUserCodes{
    &TVfhWendalUser::StaticClassInfo, &VfhSoCodeClearable<TVfhWendalUser>,
    "Очистить PIN код выбранного пользователя: при записи панель не сохранит его код. Обычных пользователей "
    "добавляют и удаляют с клавиатуры панели"};

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaWendalController::NodeMask,
    .SettingsKind = TVfhSoCaWendalController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
    .UserCodes = &kUserCodes,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaWendalController::Kinds() { return kKinds; }

void VfhWendalDefineLayouts(TVfcStorageAbstractClient& client)
{
    VfcInTransaction(client, [&] {
        TVfhWendalSoForms::DefineConfigurations(client);
        TVfhWendalSoFormOutput::DefineConfigurations(client);
        TVfhWendalSoFormPhoneNumbers::DefineConfigurations(client);
        VfhStoreLayoutViews(
            client,
            {{vfhWendalViewModules,
              VfhClassOf<TVfhWendalExpansion>(),
              "Модули расширения",
              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[Serial]", 60}}},
             {vfhWendalViewOutputs,
              VfhClassOf<TVfhWendalOutput>(),
              "Выходы",
              {{"$.[Id]", 8}, {"$.[Name]", 23}, {"$.[ReactionType]", 23}, {"$.[Description]", 23}}},
             {vfhWendalViewUsers,
              VfhClassOf<TVfhWendalUser>(),
              "Пользователи и SMS информирование",
              VfhUserListColumns()},
             // The zone type stands in column 3; column 2 stays empty.
             {vfhWendalViewZones,
              VfhClassOf<TVfhWendalZone>(),
              "Зоны",
              {{"$.[Id]", 10}, {"$.[Name]", 30}, {.Expression = "$.[ZoneType]", .Width = 30, .Col = 3}}}});
    });
}

// ---------------------------------------------------------------------------

static_assert(TVfhSoCaWendalPaneData::ImageSize == VfhWendalImage::ImageSize);
// The bytes a remote configuration leaves blank, given as offset and length. The pane test expects
// bytes 163 to 456 of the image to be zero.
const TVfhSoCaImageRange TVfhSoCaWendalPaneData::RemoteBlank{VfhWendalImage::Map.Users.Offset,
                                                             VfhWendalImage::Map.Users.Size()};

const TVfhSoCaPanelIO<TVfhWendal> TVfhSoCaWendalPaneData::IO =
    VfhSoCaPanelIO<TVfhWendal, TVfhCaWendalIOMemorymapGenerator, TVfhCaWendalIOMemorymapParser,
                   TVfhCaWendalIOJobConnection, TVfhCaWendalIOJobSetSettings>();

TVfhSoCaWendalPane::TVfhSoCaWendalPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

void RegisterWendalPane()
{
    // The pane goes last, so it is not on offer before the model and the image code it works with
    // are registered.
    RegisterWendalModel();
    RegisterWendalIO();
    VfhRegisterDevicePane<TVfhSoCaWendalPane>(1, TVfhWendalTraits::PanelTypeId, vfhPaneKindPanel);
}

} // namespace Vek
