#include "CaFarrin/Presentation/Pane.h"

#include <algorithm>
#include <mutex>

#include "CaFarrin/IO.h"
#include "CaFarrin/Presentation/Controller.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Farrin/Presentation/So/Forms.h"
#include "Presentation/So/Actions.h"

namespace Vek {

namespace {

template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

const TVfhSoCaPanelFolder kFolders[] = {
    {12, vfhFarrinViewZones, Of<TVfhFarrinZone>(), true},
    {13, vfhFarrinViewOutputs, Of<TVfhFarrinOutput>(), false},
    {14, vfhFarrinViewUsers, Of<TVfhFarrinUser>(), true},
};

constexpr std::uint8_t kHidden[] = {11, 15, 18};

TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    const ClassInfo& cls = instance->GetClassInfo();
    if (&cls == Of<TVfhFarrinOutput>()) return new TVfhFarrinSoFormOutput(manager, mode, instance);
    if (&cls == Of<TVfhFarrinZone>()) return new TVfhFarrinSoFormZone(manager, mode, instance);
    if (&cls != Of<TVfhFarrinUser>()) return nullptr;
    const std::int32_t id = static_cast<TVfhFarrinUser*>(instance)->Id;
    if (id != VfhFarrin::Admin && id != VfhFarrin::Engineer) return new TVfhFarrinSoFormUser(manager, mode, instance);
    // The administrator and the engineer have their code alone, and stay.
    using F = TVfhFarrinSoForms;
    auto* form = new TVfhNativeSoForm(manager, instance, mode, F::CodeUserBar, F::CodeUserItem, F::CodeUserGrid);
    VfhSetDeleteToolHidden(*form, true);
    return form;
}

// The device's settings and phone numbers are edited in place, as every other
// form of the pane: a form with its submit tool hidden would keep the edits
// in its own client.
TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* device)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    auto* panel = dynamic_cast<TVfhFarrin*>(device);
    if (!panel) return nullptr;
    switch (kind) {
    case 11: return new TVfhFarrinSoFormGroup(manager, mode, panel->Group);
    case 15: return new TVfhFarrinSoFormPhoneNumbers(manager, mode, panel);
    case TVfhSoCaFarrinController::SettingsKind: return new TVfhFarrinSoFormSettings(manager, mode, panel);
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

std::unique_ptr<TVfhSoCaFarrinController> TVfhSoCaFarrinController::Create(TVpsObject& owner, std::uint8_t flags,
                                                                           TVfhFarrin* device, TParts& parts)
{
    MakeParts(owner, kKinds, parts);
    return std::make_unique<TVfhSoCaFarrinController>(*owner.Application(), flags, kKinds, device, parts);
}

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
        VfhStoreLayoutViews(client,
                            {{vfhFarrinViewZones,
                              Of<TVfhFarrinZone>(),
                              "Зоны",
                              {{"$.[Id]", 10}, {"$.[Caption]", 50}, {"$.[ZoneType]", 40}}},
                             {vfhFarrinViewOutputs,
                              Of<TVfhFarrinOutput>(),
                              "Выходы",
                              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[ReactionType]", 30}, {"$.[Description]", 30}}},
                             {vfhFarrinViewUsers,
                              Of<TVfhFarrinUser>(),
                              "Пользователи и SMS информирование",
                              {{"$.[Id]", 10}, {"$.[Caption]", 90}}}});
    });
}

// ---------------------------------------------------------------------------

TVfhSoCaFarrinPane::TVfhSoCaFarrinPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaDevicePane(application, channel)
{
}

TVfhFarrin* TVfhSoCaFarrinPane::Panel() const { return static_cast<TVfhFarrin*>(Device()); }

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaFarrinPane::CreateCatalogue()
{
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
    RegisterFarrinMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaFarrinPane::Populate()
{
    TVfhSoCaDevicePane::Populate();
    VfhFarrinDefineLayouts(Client());
}

std::unique_ptr<TVfhNativeDevice> TVfhSoCaFarrinPane::CreateDevice()
{
    // The default configuration refers to the device; the pane stores the
    // device in the same transaction.
    auto device = std::make_unique<TVfhFarrin>(&Client());
    device->InitializeDefaults(&Client());
    return device;
}

std::unique_ptr<TVpsSoModeController> TVfhSoCaFarrinPane::CreateModeController(TModeParts& parts)
{
    TVfhSoCaPanelController::TParts own;
    std::unique_ptr<TVfhSoCaFarrinController> controller =
        TVfhSoCaFarrinController::Create(*this, TVfhSoCaFarrinController::Flags, Panel(), own);
    parts.Tree = std::move(own.Tree);
    parts.UnitList = std::move(own.UnitList);
    parts.DetailPane = std::move(own.DetailPane);
    return controller;
}

std::uint8_t TVfhSoCaFarrinPane::GetPaneFlags() const
{
    return PaneDeviceInformation | PaneSaveToFile | PaneMemoryMaps;
}

TVfhCaDeviceIOControllerJob* TVfhSoCaFarrinPane::CreateConnectionJob(TVfhSoActionDeviceConnect& action)
{
    if (action.GetChannel() != vfhChannelSerial) return nullptr;
    return TVfhCaFarrinIOJobConnection::Create(Controller(), action.GetSerialPort());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaFarrinPane::CreateWriteJob()
{
    return TVfhCaFarrinIOJobSetSettings::Create(Controller());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaFarrinPane::CreateMemoryMapDownloadJob(const std::string& fileName)
{
    // The save request is the renderer's business, so it goes to the
    // presentation store, not the domain one.
    return TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(Controller(), &PresentationClient(),
                                                                      VfhFarrinImage::ImageSize, 0, fileName);
}

void TVfhSoCaFarrinPane::GenerateMemoryImage(TVfcByteDynArray& bytes)
{
    bytes.assign(VfhFarrinImage::ImageSize, 0);
    TVfhCaFarrinIOMemoryMapGenerator::Generate(&Client(), Panel(), bytes);
}

void TVfhSoCaFarrinPane::GenerateRemoteMemoryImage(TVfcByteDynArray& bytes)
{
    TVfhSoCaDevicePane::GenerateRemoteMemoryImage(bytes);
    // A remote image carries no user record, codes included.
    const auto& users = VfhFarrinImage::Users;
    if (bytes.size() >= users.End())
        std::fill(bytes.begin() + users.Offset, bytes.begin() + users.End(), std::uint8_t(0));
}

void TVfhSoCaFarrinPane::LoadMemoryImage(std::span<const std::uint8_t> bytes)
{
    TVfhSoCaDevicePane::LoadMemoryImage(bytes);
    TVfhCaFarrinIOMemoryMapParser::Parse(&Client(), Panel(), bytes);
}

void RegisterFarrinPane()
{
    RegisterFarrinModel();
    RegisterFarrinIO();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(VfhFarrin::TypeId, entry))
            factory.RegisterPane(6, TVfhSoCaDevicePane::ClassOf<TVfhSoCaFarrinPane>(), VfhFarrin::TypeId,
                                 vfhPaneKindPanel);
    });
}

} // namespace Vek
