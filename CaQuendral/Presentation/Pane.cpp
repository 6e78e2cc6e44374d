#include "CaQuendral/Presentation/Pane.h"

#include <algorithm>
#include <mutex>

#include "CaQuendral/IO.h"
#include "CaQuendral/Presentation/Controller.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Quendral/Presentation/So/Forms.h"
#include "Native/Quendral/Presentation/So/Forms/Communication.h"
#include "Presentation/So/Actions.h"

namespace Vek {

namespace {

using TQ = TVfhSoCaQuendralController;
using F = TVfhQuendralSoForms;

const TVfhSoCaPanelFolder kFolders[] = {
    {TQ::ZonesKind, F::ZonesView, &TVfhQuendralZone::StaticClassInfo(), true},
    {TQ::UsersKind, F::UsersView, &TVfhQuendralUser::StaticClassInfo(), true},
};

constexpr std::uint8_t kHidden[] = {2, TQ::CommunicationKind, TQ::SettingsKind};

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
    VfhSetDeleteToolHidden(*form, true);
    return form;
}

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TQ::NodeMask,
    .SettingsKind = TQ::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
};

// The 21 user records of the image: a remote configuration image carries none.
constexpr std::size_t RemoteUsersOffset = 120;
constexpr std::size_t RemoteUsersSize = 273;

} // namespace

// ---------------------------------------------------------------------------

const TVfhSoCaPanelKinds& TVfhSoCaQuendralController::Kinds() { return kKinds; }

std::unique_ptr<TVfhSoCaQuendralController> TVfhSoCaQuendralController::Create(TVpsObject& owner,
                                                                               std::uint8_t flags,
                                                                               TVfhQuendral* panel, TParts& parts)
{
    MakeParts(owner, kKinds, parts);
    return std::make_unique<TVfhSoCaQuendralController>(*owner.Application(), flags, kKinds, panel, parts);
}

// ---------------------------------------------------------------------------

TVfhSoCaQuendralPane::TVfhSoCaQuendralPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaDevicePane(application, channel)
{
}

TVfhQuendral* TVfhSoCaQuendralPane::Panel() const { return static_cast<TVfhQuendral*>(Device()); }

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaQuendralPane::CreateCatalogue()
{
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
    RegisterQuendralMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaQuendralPane::Populate()
{
    TVfhSoCaDevicePane::Populate();
    TVfhQuendralSoForms::DefineConfigurations(Client());
}

std::unique_ptr<TVfhNativeDevice> TVfhSoCaQuendralPane::CreateDevice()
{
    // The default configuration refers to the panel; the pane stores the
    // panel in the same transaction.
    auto panel = std::make_unique<TVfhQuendral>(&Client());
    panel->InitializeDefaults(&Client());
    return panel;
}

std::unique_ptr<TVpsSoModeController> TVfhSoCaQuendralPane::CreateModeController(TModeParts& parts)
{
    TVfhSoCaPanelController::TParts own;
    std::unique_ptr<TVfhSoCaQuendralController> controller = TVfhSoCaQuendralController::Create(
        *this, TVpsSoModeController::KeepFormFolders | TVpsSoModeController::EditableUnitList, Panel(), own);
    parts.Tree = std::move(own.Tree);
    parts.UnitList = std::move(own.UnitList);
    parts.DetailPane = std::move(own.DetailPane);
    return controller;
}

std::uint8_t TVfhSoCaQuendralPane::GetPaneFlags() const
{
    return PaneDeviceInformation | PaneSaveToFile | PaneMemoryMaps;
}

TVfhCaDeviceIOControllerJob* TVfhSoCaQuendralPane::CreateConnectionJob(TVfhSoActionDeviceConnect& action)
{
    if (action.GetChannel() != vfhChannelSerial) return nullptr;
    return TVfhCaQuendralIOJobConnection::Create(Controller(), action.GetSerialPort());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaQuendralPane::CreateWriteJob()
{
    return TVfhCaQuendralIOJobSetSettings::Create(Controller());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaQuendralPane::CreateMemoryMapDownloadJob(const std::string& fileName)
{
    // The save request is the renderer's business, so it goes to the
    // presentation store, not the domain one.
    return TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(Controller(), &PresentationClient(),
                                                                      VfhQuendralImage::ImageSize, 0, fileName);
}

void TVfhSoCaQuendralPane::GenerateMemoryImage(TVfcByteDynArray& bytes)
{
    bytes.assign(VfhQuendralImage::ImageSize, 0);
    TVfhCaQuendralIOMemorymapGenerator::Generate(&Client(), Panel(), bytes);
}

void TVfhSoCaQuendralPane::GenerateRemoteMemoryImage(TVfcByteDynArray& bytes)
{
    // As it always has been: loading such an image back deletes every user.
    TVfhSoCaDevicePane::GenerateRemoteMemoryImage(bytes);
    std::fill_n(bytes.begin() + RemoteUsersOffset, RemoteUsersSize, 0);
}

void TVfhSoCaQuendralPane::LoadMemoryImage(std::span<const std::uint8_t> bytes)
{
    TVfhCaQuendralIOMemorymapParser::Parse(&Client(), Panel(), bytes);
}

void RegisterQuendralPane()
{
    RegisterQuendralModel();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(TVfhQuendralTraits::PanelTypeId, entry))
            factory.RegisterPane(3, TVfhSoCaDevicePane::ClassOf<TVfhSoCaQuendralPane>(),
                                 TVfhQuendralTraits::PanelTypeId, vfhPaneKindPanel);
    });
}

} // namespace Vek
