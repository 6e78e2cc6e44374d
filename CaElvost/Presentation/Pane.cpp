/*
 * Describes the Elvost pane to the shared panel controller and pane: which folders list which
 * objects, which page opens for an object or folder, which views are stored, and which classes do
 * the input and output. The tables and the two page functions are gathered in one constant record,
 * which the controller hands out through Kinds. Objects from a list get their page by class, and
 * the panel's own folders get theirs by kind number. Folders and stored views meet through the
 * view ids, so a folder needs its view to be defined here too.
 */
#include "CaElvost/Presentation/Pane.h"

#include "CaElvost/IO.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Elvost/Presentation/So/Forms.h"

namespace Vek {

namespace {

// Every module kind is one class keyed by its type code, so the module
// folders filter the module view by type.
const TVfhSoCaPanelFolder kFolders[] = {
    {3, vfhElvostViewModules, VfhClassOf<TVfhElvostExpansion>(), false, vfhElvostWiredZones},
    {4, vfhElvostViewModules, VfhClassOf<TVfhElvostExpansionIstrin>(), false},
    {5, vfhElvostViewModules, VfhClassOf<TVfhElvostExpansion>(), false, vfhElvostRelay},
    {6, vfhElvostViewModules, VfhClassOf<TVfhElvostExpansion>(), false, vfhElvostTransistor},
    {7, vfhElvostViewModules, VfhClassOf<TVfhElvostExpansionJorral>(), false},
    {8, vfhElvostViewModules, VfhClassOf<TVfhElvostExpansion>(), false, vfhElvostEthernetModule},
    {9, vfhElvostViewModules, VfhClassOf<TVfhElvostExpansion>(), false, vfhElvostGsmModule},
    {11, vfhElvostViewGroups, VfhClassOf<TVfhElvostGroup>(), true},
    {12, vfhElvostViewZones, VfhClassOf<TVfhElvostZone>(), true},
    {13, vfhElvostViewOutputs, VfhClassOf<TVfhElvostOutput>(), false},
    {14, vfhElvostViewUsers, VfhClassOf<TVfhElvostUser>(), true},
    {21, vfhElvostViewModules, VfhClassOf<TVfhElvostSensor>(), false},
    {22, vfhElvostViewModules, VfhClassOf<TVfhElvostRemoteControl>(), false},
};

// The folders that show a page of the panel itself in place of a unit list. FormById has a case
// for each of them, so the two must change together.
constexpr std::uint8_t kHidden[] = {15, 17, 18};

// The page of an object, by its exact class.
TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    // Object pages take edits at once, unlike the panel's own pages in FormById, which wait to be
    // applied.
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    const ClassInfo& cls = instance->GetClassInfo();
    // Compares the class itself and does not accept a base class. A module of a more special class
    // therefore can't land on the plain TVfhElvostExpansion page, and the order of the tests below
    // does not matter.
    auto exactly = [&]<class T>() { return &cls == &T::StaticClassInfo(); };
    // For classes without a form class of their own: the common form, told by three configuration
    // ids which bar, item and grid to show.
    auto card = [&](std::int32_t bar, std::int32_t item, std::int32_t grid) -> TVpsForm* {
        return new TVfhNativeSoForm(manager, instance, mode, bar, item, grid);
    };
    if (exactly.operator()<TVfhElvostExpansionJorral>())
        return card(vfhElvostJorralBar, vfhElvostJorralItem, vfhElvostJorralGrid);
    if (exactly.operator()<TVfhElvostExpansionIstrin>()) return new TVfhElvostSoFormIstrin(manager, mode, instance);
    if (exactly.operator()<TVfhElvostExpansion>()) return new TVfhElvostSoFormExpansion(manager, mode, instance);
    if (exactly.operator()<TVfhElvostGroup>()) return new TVfhElvostSoFormGroup(manager, mode, instance);
    if (exactly.operator()<TVfhElvostOutput>()) return new TVfhElvostSoFormOutput(manager, mode, instance);
    if (exactly.operator()<TVfhElvostRemoteControl>())
        return new TVfhElvostSoFormRemoteControl(manager, mode, instance);
    if (exactly.operator()<TVfhElvostSensor>()) return card(vfhElvostSensorBar, vfhElvostSensorItem, vfhElvostSensorGrid);
    if (exactly.operator()<TVfhElvostZone>()) return new TVfhElvostSoFormZone(manager, mode, instance);
    if (exactly.operator()<TVfhElvostUser>()) {
        // The administrator and the engineer keep their rights and stay.
        if (!static_cast<TVfhElvostUser*>(instance)->IsFixed()) return new TVfhElvostSoFormUser(manager, mode, instance);
        // A fixed user gets a plain card in place of the user form, and its delete tool is hidden
        // before the form is handed out, so the page offers no way to remove the user.
        TVpsForm* form = card(vfhElvostCodeUserBar, vfhElvostCodeUserItem, vfhElvostCodeUserGrid);
        VfhSetDeleteToolHidden(*form, true);
        return form;
    }
    // A class without a page gives null, so a new model class needs a branch above before it can
    // be opened.
    return nullptr;
}

// The panel's own pages edit, then apply: their edits reach the pane's
// configuration with "Применить".
TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEdit;
    switch (kind) {
    case 15: return new TVfhElvostSoFormPhoneNumbers(manager, mode, panel);
    case 17: return new TVfhElvostSoFormCommunication(manager, mode, panel);
    case 18: return new TVfhElvostSoFormSettings(manager, mode, panel);
    default: return nullptr;
    }
}

// Lives for the whole run, which lets Kinds return a reference to it. The folder and hidden-kind
// arrays above have the same lifetime, as the record may merely point at them.
const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaElvostController::NodeMask,
    .SettingsKind = TVfhSoCaElvostController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaElvostController::Kinds() { return kKinds; }

void VfhElvostDefineLayouts(TVfcStorageAbstractClient& client)
{
    // The form configurations and the views are stored in one transaction, so the client does not
    // end up with one set and not the other if a step fails.
    VfcInTransaction(client, [&] {
        VfhElvostDefineFormConfigurations(client);
        // The module view is stored once though nine folders use it: 3 to 9, 21 and 22. A change
        // to its columns shows in each of those folders.
        VfhStoreLayoutViews(
            client,
            {{vfhElvostViewModules,
              VfhClassOf<TVfhElvostExpansion>(),
              "Модули расширения",
              {{"$.[Id]", 10}, {"$.[Caption]", 90}}},
             {vfhElvostViewGroups,
              VfhClassOf<TVfhElvostGroup>(),
              "Разделы (группы)",
              {{"$.[Id]", 5}, {"$.[Caption]", 20}, {"$.[Account]", 10}, {"$.[EnterTimeout]", 0}, {"$.[ExitTimeout]", 0}}},
             {vfhElvostViewZones,
              VfhClassOf<TVfhElvostZone>(),
              "Зоны",
              {{"$.[Id]", 10}, {"$.[Caption]", 40}, {"$.[Group].[Id]", 20, "Раздел"}, {"$.[ZoneType]", 30}}},
             {vfhElvostViewOutputs,
              VfhClassOf<TVfhElvostOutput>(),
              "Выходы",
              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[ReactionType]", 30}, {"$.[Description]", 30}}},
             {vfhElvostViewUsers,
              VfhClassOf<TVfhElvostUser>(),
              "Пользователи и SMS информирование",
              {{"$.[Id]", 10}, {"$.[Caption]", 90}}}});
    });
}

// ---------------------------------------------------------------------------

static_assert(TVfhSoCaElvostPaneData::ImageSize == VfhElvostImage::ImageSize);

// Ties the generic pane to this family's image generator, parser, connection job and settings job,
// with TVfhElvost as the model type they work on.
const TVfhSoCaPanelIO<TVfhElvost> TVfhSoCaElvostPaneData::IO =
    VfhSoCaPanelIO<TVfhElvost, TVfhCaElvostIOMemoryMapGenerator, TVfhCaElvostIOMemoryMapParser,
                   TVfhCaElvostIOJobConnection, TVfhCaElvostIOJobSetSettings>();

TVfhSoCaElvostPane::TVfhSoCaElvostPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

void RegisterElvostPane()
{
    // The model and the input/output are registered before the pane, so what the pane is built on
    // is known by the time the factory can create one.
    RegisterElvostModel();
    RegisterElvostIO();
    VfhRegisterDevicePane<TVfhSoCaElvostPane>(10, TVfhElvostTraits::PanelTypeId, vfhPaneKindPanel);
}

} // namespace Vek
