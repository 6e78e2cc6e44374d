#include "CaCordane/Presentation/Pane.h"

#include <mutex>

#include "CaCordane/Files/Files.h"
#include "CaCordane/IO.h"
#include "CaCordane/Presentation/Controller.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "CaCordane/Presentation/Layouts.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Presentation/So/Actions.h"

namespace Vek {

namespace {

constexpr std::size_t ImageSize = 6882;

} // namespace

TVfhSoCaCordanePane::TVfhSoCaCordanePane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaDevicePane(application, channel)
{
}

TVfhCordane* TVfhSoCaCordanePane::Panel() const { return static_cast<TVfhCordane*>(Device()); }

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaCordanePane::CreateCatalogue()
{
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
    RegisterCordaneMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaCordanePane::Populate()
{
    TVfhSoCaDevicePane::Populate();
    VfhCordaneDefineLayouts(Client());
}

std::unique_ptr<TVfhNativeDevice> TVfhSoCaCordanePane::CreateDevice()
{
    // The default configuration refers to the panel; the pane stores the
    // panel in the same transaction.
    auto panel = std::make_unique<TVfhCordane>(&Client());
    panel->InitializeDefaults(&Client());
    return panel;
}

std::unique_ptr<TVpsSoModeController> TVfhSoCaCordanePane::CreateModeController(TModeParts& parts)
{
    TVfhSoCaCordaneController::TParts own;
    std::unique_ptr<TVfhSoCaCordaneController> controller = TVfhSoCaCordaneController::Create(
        *this, TVpsSoModeController::KeepFormFolders | TVpsSoModeController::EditableUnitList, Panel(), own);
    parts.Tree = std::move(own.Tree);
    parts.UnitList = std::move(own.UnitList);
    parts.DetailPane = std::move(own.DetailPane);
    return controller;
}

std::uint8_t TVfhSoCaCordanePane::GetPaneFlags() const
{
    return PaneDeviceInformation | PaneSaveToFile | PaneMemoryMaps;
}

TVfhCaDeviceIOControllerJob* TVfhSoCaCordanePane::CreateConnectionJob(TVfhSoActionDeviceConnect& action)
{
    if (action.GetChannel() != vfhChannelSerial) return nullptr;
    return TVfhCordaneIOJobConnection::Create(Controller(), action.GetSerialPort());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaCordanePane::CreateWriteJob()
{
    return TVfhCordaneIOJobSetSettings::Create(Controller());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaCordanePane::CreateMemoryMapDownloadJob(const std::string& fileName)
{
    // The save request is the renderer's business, so it goes to the
    // presentation store, not the domain one.
    return TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(Controller(), &PresentationClient(),
                                                                      ImageSize, 0, fileName);
}


void TVfhSoCaCordanePane::GenerateMemoryImage(TVfcByteDynArray& bytes)
{
    bytes.assign(ImageSize, 0);
    TVfhCordaneIOMemorymapGenerator::Generate(&Client(), Panel(), bytes);
}

void TVfhSoCaCordanePane::LoadMemoryImage(std::span<const std::uint8_t> bytes)
{
    TVfhCordaneIOMemorymapParser::Parse(&Client(), Panel(), bytes);
}

void RegisterCordanePane()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(85, entry))
            factory.RegisterPane(4, TVfhSoCaDevicePane::ClassOf<TVfhSoCaCordanePane>(), 85, vfhPaneKindPanel);
    });
}

void RegisterCordane()
{
    RegisterCordaneModel();
    RegisterCordaneIO();
    RegisterCordaneFileBlocks();
    RegisterCordanePane();
}

} // namespace Vek
