#include "CaElvost/Presentation/Pane.h"

#include <mutex>

#include "CaElvost/IO.h"
#include "CaElvost/Presentation/Controller.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Elvost/Presentation/So/Forms.h"
#include "Presentation/So/Actions.h"

namespace Vek {

namespace {

template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

// Every module kind is one class keyed by its type code, so the module
// folders filter the module view by type.
const TVfhSoCaPanelFolder kFolders[] = {
    {3, vfhElvostViewModules, Of<TVfhElvostExpansion>(), false, vfhElvostWiredZones},
    {4, vfhElvostViewModules, Of<TVfhElvostExpansionIstrin>(), false},
    {5, vfhElvostViewModules, Of<TVfhElvostExpansion>(), false, vfhElvostRelay},
    {6, vfhElvostViewModules, Of<TVfhElvostExpansion>(), false, vfhElvostTransistor},
    {7, vfhElvostViewModules, Of<TVfhElvostExpansionJorral>(), false},
    {8, vfhElvostViewModules, Of<TVfhElvostExpansion>(), false, vfhElvostEthernetModule},
    {9, vfhElvostViewModules, Of<TVfhElvostExpansion>(), false, vfhElvostGsmModule},
    {11, vfhElvostViewGroups, Of<TVfhElvostGroup>(), true},
    {12, vfhElvostViewZones, Of<TVfhElvostZone>(), true},
    {13, vfhElvostViewOutputs, Of<TVfhElvostOutput>(), false},
    {14, vfhElvostViewUsers, Of<TVfhElvostUser>(), true},
    {21, vfhElvostViewModules, Of<TVfhElvostSensor>(), false},
    {22, vfhElvostViewModules, Of<TVfhElvostRemoteControl>(), false},
};

constexpr std::uint8_t kHidden[] = {15, 17, 18};

// The page of an object, by its exact class.
TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    const ClassInfo& cls = instance->GetClassInfo();
    auto exactly = [&]<class T>() { return &cls == &T::StaticClassInfo(); };
    auto card = [&](std::int32_t bar, std::int32_t item, std::int32_t grid) -> TVpsForm* {
        return new TVfhNativeSoForm(manager, instance, mode, bar, item, grid);
    };
    if (exactly.operator()<TVfhElvostExpansionJorral>())
        return card(vfhElvostJorralBar, vfhElvostJorralItem, vfhElvostJorralGrid);
    if (exactly.operator()<TVfhElvostExpansionIstrin>()) return new TVfhElvostSoFormIstrin(manager, mode, instance);
    if (exactly.operator()<TVfhElvostExpansion>())
        return card(vfhElvostExpansionBar, vfhElvostExpansionItem, vfhElvostExpansionGrid);
    if (exactly.operator()<TVfhElvostGroup>()) return new TVfhElvostSoFormGroup(manager, mode, instance);
    if (exactly.operator()<TVfhElvostOutput>()) return new TVfhElvostSoFormOutput(manager, mode, instance);
    if (exactly.operator()<TVfhElvostRemoteControl>())
        return new TVfhElvostSoFormRemoteControl(manager, mode, instance);
    if (exactly.operator()<TVfhElvostSensor>()) return card(vfhElvostSensorBar, vfhElvostSensorItem, vfhElvostSensorGrid);
    if (exactly.operator()<TVfhElvostZone>()) return new TVfhElvostSoFormZone(manager, mode, instance);
    if (exactly.operator()<TVfhElvostUser>()) {
        // The administrator and the engineer keep their rights and stay.
        if (!static_cast<TVfhElvostUser*>(instance)->IsFixed()) return new TVfhElvostSoFormUser(manager, mode, instance);
        TVpsForm* form = card(vfhElvostCodeUserBar, vfhElvostCodeUserItem, vfhElvostCodeUserGrid);
        VfhSetDeleteToolHidden(*form, true);
        return form;
    }
    return nullptr;
}

TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    switch (kind) {
    case 15: return new TVfhElvostSoFormPhoneNumbers(manager, mode, panel);
    case 17: return new TVfhElvostSoFormCommunication(manager, mode, panel);
    case 18: return new TVfhElvostSoFormSettings(manager, mode, panel);
    default: return nullptr;
    }
}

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

std::unique_ptr<TVfhSoCaElvostController> TVfhSoCaElvostController::Create(TVpsObject& owner, std::uint8_t flags,
                                                                           TVfhElvost* panel, TParts& parts)
{
    MakeParts(owner, kKinds, parts);
    return std::make_unique<TVfhSoCaElvostController>(*owner.Application(), flags, kKinds, panel, parts);
}

void VfhElvostDefineLayouts(TVfcStorageAbstractClient& client)
{
    VfcInTransaction(client, [&] {
        VfhElvostDefineFormConfigurations(client);
        VfhStoreLayoutViews(
            client,
            {{vfhElvostViewModules,
              Of<TVfhElvostExpansion>(),
              "Модули расширения",
              {{"$.[Id]", 10}, {"$.[Caption]", 90}}},
             {vfhElvostViewGroups,
              Of<TVfhElvostGroup>(),
              "Разделы (группы)",
              {{"$.[Id]", 5}, {"$.[Caption]", 20}, {"$.[Account]", 10}, {"$.[EnterTimeout]", 0}, {"$.[ExitTimeout]", 0}}},
             {vfhElvostViewZones,
              Of<TVfhElvostZone>(),
              "Зоны",
              {{"$.[Id]", 10}, {"$.[Caption]", 40}, {"$.[Group].[Id]", 20, "Раздел"}, {"$.[ZoneType]", 30}}},
             {vfhElvostViewOutputs,
              Of<TVfhElvostOutput>(),
              "Выходы",
              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[ReactionType]", 30}, {"$.[Description]", 30}}},
             {vfhElvostViewUsers,
              Of<TVfhElvostUser>(),
              "Пользователи и SMS информирование",
              {{"$.[Id]", 10}, {"$.[Caption]", 90}}}});
    });
}

// ---------------------------------------------------------------------------

TVfhSoCaElvostPane::TVfhSoCaElvostPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaDevicePane(application, channel)
{
}

TVfhElvost* TVfhSoCaElvostPane::Panel() const { return static_cast<TVfhElvost*>(Device()); }

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaElvostPane::CreateCatalogue()
{
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
    RegisterElvostMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaElvostPane::Populate()
{
    TVfhSoCaDevicePane::Populate();
    VfhElvostDefineLayouts(Client());
}

std::unique_ptr<TVfhNativeDevice> TVfhSoCaElvostPane::CreateDevice()
{
    // The default configuration refers to the panel; the pane stores the
    // panel in the same transaction. The channels get their defaults here,
    // once: copies of them a form caches or a commit stores keep their values.
    auto panel = std::make_unique<TVfhElvost>(&Client());
    panel->InitializeDefaults(&Client());
    return panel;
}

std::unique_ptr<TVpsSoModeController> TVfhSoCaElvostPane::CreateModeController(TModeParts& parts)
{
    TVfhSoCaPanelController::TParts own;
    std::unique_ptr<TVfhSoCaElvostController> controller = TVfhSoCaElvostController::Create(
        *this, TVpsSoModeController::KeepFormFolders | TVpsSoModeController::EditableUnitList, Panel(), own);
    parts.Tree = std::move(own.Tree);
    parts.UnitList = std::move(own.UnitList);
    parts.DetailPane = std::move(own.DetailPane);
    return controller;
}

std::uint8_t TVfhSoCaElvostPane::GetPaneFlags() const
{
    return PaneDeviceInformation | PaneSaveToFile | PaneMemoryMaps;
}

TVfhCaDeviceIOControllerJob* TVfhSoCaElvostPane::CreateConnectionJob(TVfhSoActionDeviceConnect& action)
{
    if (action.GetChannel() != vfhChannelSerial) return nullptr;
    return TVfhCaElvostIOJobConnection::Create(Controller(), action.GetSerialPort());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaElvostPane::CreateWriteJob()
{
    return TVfhCaElvostIOJobSetSettings::Create(Controller());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaElvostPane::CreateMemoryMapDownloadJob(const std::string& fileName)
{
    return TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(Controller(), &PresentationClient(),
                                                                      VfhElvostImage::ImageSize, 0, fileName);
}

void TVfhSoCaElvostPane::GenerateMemoryImage(TVfcByteDynArray& bytes)
{
    bytes.assign(VfhElvostImage::ImageSize, 0);
    TVfhCaElvostIOMemoryMapGenerator::Generate(&Client(), Panel(), bytes);
}

void TVfhSoCaElvostPane::LoadMemoryImage(std::span<const std::uint8_t> bytes)
{
    TVfhCaElvostIOMemoryMapParser::Parse(&Client(), Panel(), bytes);
}

void RegisterElvostPane()
{
    RegisterElvostModel();
    RegisterElvostIO();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(TVfhElvostTraits::PanelTypeId, entry))
            factory.RegisterPane(10, TVfhSoCaDevicePane::ClassOf<TVfhSoCaElvostPane>(), TVfhElvostTraits::PanelTypeId,
                                 vfhPaneKindPanel);
    });
}

} // namespace Vek
