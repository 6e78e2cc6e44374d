/*
 * Fits the shared radio pane to the Tesolin panel by giving it tables and callbacks. The folder
 * table names the list view and the class behind a folder, FormFor picks a form for an object,
 * FormById one for a folder that shows the panel itself, and the controller hands them over
 * together through Kinds(). VfhTesolinDefineLayouts stores the views under the same ids the folder
 * table uses, so the two must change together. RegisterTesolinPane registers the model first and
 * then the pane's factory entry.
 */
#include "CaTesolin/Presentation/Pane.h"

#include <mutex>

#include "CaTesolin/IO.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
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

namespace {

// The address serves as the class's identity: the folder and view tables store it, and FormFor
// compares it with an object's own class.
template <class T>
const ClassInfo* ClassInfoOf()
{
    return &T::StaticClassInfo();
}

// The folder's caption is kept apart from its list's title: the view stored for kind 8 is headed
// "Ethernet модули".
constexpr TVfhSoCaWirelessCaption kCaptions[] = {{8, "Ethernet/WiFi модули"}};

// A row ties a folder kind to its view id and listed class. The optional name is the attribute
// that ties a new object to the panel, and the optional number is the new object's type. Rows
// without that name offer no add tool: pendants, keyboards, repeaters and Ethernet modules come
// from the panel instead.
const TVfhSoCaWirelessFolder kFolders[] = {
    {8, vfhTesolinViewEthernet, ClassInfoOf<TVfhTesolinExpansionEthernet>()},
    {11, vfhTesolinViewGroups, ClassInfoOf<TVfhTesolinGroup>(), "Device"},
    {12, vfhTesolinViewZones, ClassInfoOf<TVfhTesolinZone>(), "Device"},
    {13, vfhTesolinViewOutputs, ClassInfoOf<TVfhTesolinOutput>(), "Device"},
    {14, vfhTesolinViewUsers, ClassInfoOf<TVfhTesolinUser>(), "Device"},
    {21, vfhTesolinViewSensors, ClassInfoOf<TVfhTesolinExpansionSensorWireless>(), "Master",
     TVfhTesolinTraits::ArmConfirmationSensorType},
    {22, vfhTesolinViewPendants, ClassInfoOf<TVfhTesolinExpansionPendant>()},
    {23, vfhTesolinViewKeyboards, ClassInfoOf<TVfhTesolinExpansionKeyboard>()},
    {24, vfhTesolinViewTransmitters, ClassInfoOf<TVfhTesolinExpansionTransmitterTavrik>()},
};

// For these kinds the unit list stays hidden. Folders 16, 18 and 20 show a form of the panel, made
// by FormById.
constexpr std::uint8_t kHidden[] = {2, 16, 18, 20};

// Picks the form by class, and for users by number as well. The order of the tests matters: the
// narrow ones come before the general expansion branch. Null means that the object opens no form,
// as for users 103 and 104.
TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    using G = TVfhTesolinSoForms;
    const ClassInfo& cls = instance->GetClassInfo();
    // Matches the very class and not its descendants, unlike Is<>, which a derived object passes
    // too.
    auto exactly = [&]<class T>() { return &cls == ClassInfoOf<T>(); };
    if (exactly.operator()<TVfhTesolinExpansionPendant>())
        return new TVfhTesolinSoFormRemoteControl(manager, mode, instance);
    // Both keyboards share one form class and differ in the grid: Corvand's card has lines for the
    // fire and panic buttons, Mildrew's has not.
    if (exactly.operator()<TVfhTesolinExpansionKeyboardCorvand>())
        return new TVfhTesolinSoFormKeyboard(manager, mode, instance, TVfhTesolinSoFormKeyboard::CorvandGrid);
    if (exactly.operator()<TVfhTesolinExpansionKeyboardMildrew>())
        return new TVfhTesolinSoFormKeyboard(manager, mode, instance, TVfhTesolinSoFormKeyboard::MildrewGrid);
    // Has to stay ahead of the TVfhTesolinExpansion branch, which would take a sensor as a plain
    // module.
    if (instance->Is<TVfhTesolinExpansionSensorWireless>())
        return new TVfhTesolinSoFormSensor(manager, mode, instance, G::SensorGrid, G::ModuleItem, G::ModuleBar);
    if (instance->Is<TVfhTesolinExpansion>()) {
        // The general grid is the default. The three tests below compare exact classes, so at most
        // one of them replaces it.
        std::int32_t grid = G::ModuleGrid;
        if (exactly.operator()<TVfhTesolinExpansionTransmitterTavrik>()) grid = G::TransmitterGrid;
        if (exactly.operator()<TVfhTesolinExpansionVesprin>()) grid = G::VesprinGrid;
        if (exactly.operator()<TVfhTesolinExpansionQuilmet>()) grid = G::QuilmetGrid;
        return new TVfhNativeSoForm(manager, instance, mode, G::ModuleBar, G::ModuleItem, grid);
    }
    if (exactly.operator()<TVfhTesolinGroup>()) return new TVfhTesolinSoFormGroup(manager, mode, instance);
    if (exactly.operator()<TVfhTesolinOutput>()) return new TVfhTesolinSoFormOutput(manager, mode, instance);
    if (exactly.operator()<TVfhTesolinZone>()) return new TVfhTesolinSoFormZone(manager, mode, instance);
    // Users are the last class served, and this test is what makes the cast on the next line
    // valid.
    if (!exactly.operator()<TVfhTesolinUser>()) return nullptr;
    const std::int32_t id = static_cast<TVfhTesolinUser*>(instance)->Id;
    // Both are still listed, so that the list's code tool can clear a code they hold.
    if (id == 103 || id == 104) return nullptr;
    // Numbers 100 to 102 fall through to the code-only form. For example 101 fails both
    // comparisons, while 3 and 20 pass the first and get the full form.
    if (id < 100 || id > 102) return new TVfhTesolinSoFormUser(manager, mode, instance);
    auto* form = new TVfhTesolinSoFormUserCodeOnly(manager, mode, instance);
    // The code-only users belong to the panel and must stay, so their form offers no delete.
    VfhSetDeleteToolHidden(*form, true);
    return form;
}

// Makes the forms of the folders without a list. The instance behind each of them is the panel,
// not an object chosen from a list.
TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    using G = TVfhTesolinSoForms;
    if (!panel) return nullptr;
    switch (kind) {
    case 16: return new TVfhTesolinSoFormCommunication(manager, TVpsForm::ModeEditImmediate, panel);
    case 18: {
        // The settings need no form class of their own: the shared form is enough with Tesolin's
        // bar, item and grid. Its instance is the panel, hence the hidden delete tool.
        auto* form = new TVfhNativeSoForm(manager, panel, TVpsForm::ModeEditImmediate, G::SettingsBar,
                                          G::SettingsItem, G::SettingsGrid);
        VfhSetDeleteToolHidden(*form, true);
        return form;
    }
    // The state is opened for viewing, while the other folder forms edit at once.
    case TVfhSoCaTesolinController::StateKind: return new TVfhTesolinSoFormState(manager, TVpsForm::ModeView, panel);
    default: return nullptr;
    }
}

// SignalColumn must equal the index RadioColumns gives the signal icon, as the controller writes
// the reading into that column. FallbackKind is the folder opened when none, or an unknown one, is
// remembered. A presented card may go to users 1 to OrdinaryUsers, while the folder of UsersKind
// is selected.
const TVfhSoCaWirelessKinds kKinds{
    .NodeMask = TVfhSoCaTesolinController::NodeMask,
    .Orders = &kVfhSoCaWirelessModuleOrders,
    .Captions = kCaptions,
    .FallbackKind = TVfhSoCaTesolinController::StateKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .Radio = &VfhRadioOf<TVfhTesolinExpansionWireless>,
    .SignalColumn = 10,
    .FormFor = &FormFor,
    .FormById = &FormById,
    .UsersKind = 14,
    .CardUserFirst = 1,
    .CardUserLast = TVfhTesolinTraits::OrdinaryUsers,
    .UserCodes = &VfhSoUserCodeRule<TVfhTesolinUser>,
};

// The unit-list columns of a radio device list: Id, the given columns, the
// signal icon in column 10.
std::vector<TVfhLayoutViewColumn> RadioColumns(std::int32_t idWidth, std::vector<TVfhLayoutViewColumn> middle)
{
    // Index 0 is taken by the Id and 10 by the signal, so the middle columns must keep to the
    // numbers between; the lists here use 1 to 6.
    std::vector<TVfhLayoutViewColumn> columns = {{"$.[Id]", idWidth, nullptr, 0}};
    for (TVfhLayoutViewColumn& column : middle) columns.push_back(column);
    columns.push_back({"$.[Communicator].[State].[Icon]", 10, "Уровень сигнала", 10, 0, 2});
    return columns;
}

// Mains-powered radio devices: serial, firmware, mains, battery, tamper.
std::vector<TVfhLayoutViewColumn> MainsColumns()
{
    // Shared by the Ethernet and repeater lists, so a change here shows in both.
    return RadioColumns(10, {{"$.[Serial]", 40, nullptr, 2},
                             {"$.[FirmwareVersion]", 10, nullptr, 3},
                             {"$.[Power].[State].[Icon]", 10, "БП 220В", 4, 0, 2},
                             {"$.[Battery].[State].[Icon]", 10, "Аккумулятор", 5, 0, 2},
                             {"$.[Tamper].[State].[Icon]", 10, "Тампер", 6, 0, 2}});
}

} // namespace

// The table lives at namespace scope, so the reference stays valid for the whole run of the
// program.
const TVfhSoCaWirelessKinds& TVfhSoCaTesolinController::Kinds() { return kKinds; }

void VfhTesolinDefineLayouts(TVfcStorageAbstractClient& client)
{
    // A single transaction wraps the forms' grids and the list views, so they are stored as one
    // change.
    VfcInTransaction(client, [&] {
        TVfhTesolinSoForms::DefineConfigurations(client);
        TVfhTesolinSoFormState::DefineConfigurations(client);
        TVfhTesolinSoFormKeyboard::DefineConfigurations(client);
        TVfhTesolinSoFormRemoteControl::DefineConfigurations(client);
        TVfhTesolinSoFormGroup::DefineConfigurations(client);
        TVfhTesolinSoFormOutput::DefineConfigurations(client);
        TVfhTesolinSoFormUser::DefineConfigurations(client);
        TVfhTesolinSoFormZone::DefineConfigurations(client);
        TVfhTesolinSoFormCommunication::DefineConfigurations(client);
        // Each id here must be the one its folder has in kFolders. The users' view follows in a
        // call of its own, which completes the nine.
        VfhStoreLayoutViews(
            client,
            {{vfhTesolinViewEthernet, ClassInfoOf<TVfhTesolinExpansionEthernet>(), "Ethernet модули", MainsColumns()},
             {vfhTesolinViewGroups,
              ClassInfoOf<TVfhTesolinGroup>(),
              "Разделы (группы)",
              {{"$.[Id]", 5}, {"$.[Name]", 20}, {"$.[Account]"}, {"$.[EnterTimeout]"}, {"$.[ExitTimeout]"}}},
             {vfhTesolinViewPendants, ClassInfoOf<TVfhTesolinExpansionPendant>(), "Брелоки",
              RadioColumns(10, {{"$.[TypeCaption]", 20, nullptr, 1},
                                {"$.[Serial]", 30, nullptr, 2},
                                {"$.[FirmwareVersion]", 10, nullptr, 3},
                                {"$.[PressedButton].[Id]", 0, "Последнее нажатие", 4},
                                {"$.[Battery].[State].[Icon]", 10, "Батарея", 5, 0, 2}})},
             {vfhTesolinViewSensors, ClassInfoOf<TVfhTesolinExpansionSensorWireless>(), "Датчики",
              RadioColumns(5, {{"$.[TypeId]", 15, nullptr, 1},
                               {"$.[Serial]", 20, nullptr, 2},
                               {"$.[Uses]", 10, nullptr, 3},
                               {"$.[FirmwareVersion]", 10, nullptr, 4},
                               {"$.[Battery].[State].[Icon]", 10, "Батарея", 5, 0, 2},
                               {"$.[Tamper].[State].[Icon]", 10, "Тампер", 6, 0, 2}})},
             {vfhTesolinViewZones,
              ClassInfoOf<TVfhTesolinZone>(),
              "Зоны",
              {{"$.[Id]", 5},
               {"$.[Input].[Device]", 15, "Модуль"},
               {"$.[Name]", 25},
               {"$.[Group].[Id]", 5, "Раздел"},
               {"$.[ZoneType]", 50}}},
             {vfhTesolinViewTransmitters, ClassInfoOf<TVfhTesolinExpansionTransmitterTavrik>(), "Радиоретрансляторы",
              MainsColumns()},
             {vfhTesolinViewOutputs,
              ClassInfoOf<TVfhTesolinOutput>(),
              "Выходы",
              {{"$.[Id]", 10},
               {"$.[Relay].[Device]", 15, "Модуль"},
               {"$.[Relay].[Caption]", 15, "Маркировка"},
               {"$.[Name]", 20},
               {"$.[ReactionType]", 20},
               {"$.[Description]", 20}}},
             {vfhTesolinViewKeyboards, ClassInfoOf<TVfhTesolinExpansionKeyboard>(), "Модули расширения",
              RadioColumns(10, {{"$.[Caption]", 20, nullptr, 1},
                                {"$.[Serial]", 20, nullptr, 2},
                                {"$.[FirmwareVersion]", 10, nullptr, 3},
                                {"$.[Battery].[State].[Icon]", 10, "Батарея", 4, 0, 2},
                                {"$.[Tamper].[State].[Icon]", 10, "Тампер", 6, 0, 2}})}});
        // Every user, 103 and 104 too (they open no form): the code shows
        // hidden where one is held, and the list's code tool clears it.
        VfhStoreLayoutViews(client, {{vfhTesolinViewUsers, ClassInfoOf<TVfhTesolinUser>(), "Пользователи и SMS информирование",
                                      VfhUserListColumns()}});
    });
}

// Pane.h states the size as a plain number. This check stops the build when that number and the
// image's layout drift apart.
static_assert(TVfhSoCaTesolinPaneData::ImageSize == VfhTesolinImage::ImageSize);

// Bundles the image generator, the parser and the two panel jobs for the shared pane, which
// reaches Tesolin's image through it.
const TVfhSoCaPanelIO<TVfhTesolin> TVfhSoCaTesolinPaneData::IO =
    VfhSoCaPanelIO<TVfhTesolin, TVfhCaTesolinIOMemorymapGenerator, TVfhCaTesolinIOMemorymapParser,
                   TVfhCaTesolinIOJobConnection, TVfhCaTesolinIOJobSetSettings>();

TVfhSoCaTesolinPane::TVfhSoCaTesolinPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaWirelessPaneT(application, channel)
{
}

void RegisterTesolinPane()
{
    // The model goes first, as the pane is built on its classes. The call stands outside the once
    // flag, so it runs each time.
    RegisterTesolinModel();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        // The lookup is made for its answer alone and entry is not read. A pane already registered
        // for this device type is kept, not doubled.
        if (!factory.FindByDeviceType(TVfhTesolinTraits::PanelTypeId, entry))
            factory.RegisterPane(12, TVfhSoCaDevicePane::ClassOf<TVfhSoCaTesolinPane>(),
                                 TVfhTesolinTraits::PanelTypeId, vfhPaneKindPanel);
    });
}

} // namespace Vek
