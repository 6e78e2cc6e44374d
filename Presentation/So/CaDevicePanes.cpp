#include "Presentation/So/CaDevicePanes.h"

#include "Application/IOController.h"
#include "Frameworks/Core/Containers/QuickSort.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Synchronization.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

// ---------------------------------------------------------------------------
// TVfhSoDevicePaneFactory

namespace {
TVfcSingletonSlot PaneFactorySlot{nullptr};
}

TVfhSoDevicePaneFactory::TVfhSoDevicePaneFactory() { FDescriptors.reserve(10); }

TVfhSoDevicePaneFactory::~TVfhSoDevicePaneFactory() = default;

TVfhSoDevicePaneFactory* TVfhSoDevicePaneFactory::Instance()
{
    return EnsureSingleton<TVfhSoDevicePaneFactory>(PaneFactorySlot);
}

void TVfhSoDevicePaneFactory::RegisterPane(std::uint8_t order, TVfhSoCaDevicePaneClass paneClass,
                                           std::uint16_t deviceType, std::uint8_t kind)
{
    FDescriptors.push_back({&GetDeviceDescriptor(deviceType), kind, order, paneClass});
}

const std::vector<TDevicePaneDescriptor>& TVfhSoDevicePaneFactory::GetDescriptors()
{
    if (FDescriptors.size() > 1)
        VfcQuickSortRange(FDescriptors.data(), 0, static_cast<std::int32_t>(FDescriptors.size()) - 1,
                          [](const TDevicePaneDescriptor& a, const TDevicePaneDescriptor& b) {
                              if (a.Kind != b.Kind) return int(a.Kind) - int(b.Kind);
                              return int(a.Order) - int(b.Order);
                          });
    FDescriptors.shrink_to_fit();
    return FDescriptors;
}

bool TVfhSoDevicePaneFactory::FindByDeviceType(std::uint16_t deviceType, TDevicePaneDescriptor& entry) const
{
    for (const TDevicePaneDescriptor& d : FDescriptors)
        if (d.Descriptor->GetTypeId() == deviceType) {
            entry = d;
            return true;
        }
    return false;
}

bool TVfhSoDevicePaneFactory::FindPanelByMemorySize(std::uint32_t length, TDevicePaneDescriptor& entry) const
{
    for (const TDevicePaneDescriptor& d : FDescriptors) {
        if (d.Kind != vfhPaneKindPanel) continue;
        std::uint32_t size = d.Descriptor->GetMemorySize();
        if (size != 0 && size == length) {
            entry = d;
            return true;
        }
    }
    return false;
}

std::unique_ptr<TVfhSoCaDevicePane> TVfhSoDevicePaneFactory::CreatePane(std::uint16_t deviceType,
                                                                        TVpsApplication& application) const
{
    TDevicePaneDescriptor entry;
    if (!FindByDeviceType(deviceType, entry) || !entry.PaneClass.Create)
        throw Exception("Неизвестный тип устройства");
    return entry.PaneClass.Create(application, vfhChannelNone);
}

// ---------------------------------------------------------------------------
// TVfhSoCaDevicePane (being built)

TVfhSoCaDevicePane::TVfhSoCaDevicePane(TVpsApplication& application, std::uint8_t channel)
    : TVpsSplitterCustom(application, TVfpSplitter::Stacked, TVfpSplitter::SecondFixed, false), FChannel(channel)
{
}

TVfhSoCaDevicePane::~TVfhSoCaDevicePane() = default;

void TVfhSoCaDevicePane::Construct() { FLive = true; }

std::unique_ptr<TVfhSoCaDevicePane> TVfhSoCaDevicePane::OpenByContent(TVpsApplication&, std::span<const std::uint8_t>,
                                                                      const std::string&)
{
    throw Exception("Неизвестный формат файла");
}

void TVfhSoCaDevicePane::Save(const std::string&, const std::string&) {}
void TVfhSoCaDevicePane::ConnectSerial(std::uint32_t) {}

void TVfhSoCaDevicePane::AddChangedHandler(TVfhSoCaDevicePaneChangedEvent handler)
{
    FChangedHandlers.push_back(handler);
}

void TVfhSoCaDevicePane::RemoveChangedHandler(TVfhSoCaDevicePaneChangedEvent handler)
{
    for (std::size_t i = FChangedHandlers.size(); i-- > 0;)
        if (FChangedHandlers[i] == handler) FChangedHandlers.erase(FChangedHandlers.begin() + i);
}

std::string TVfhSoCaDevicePane::GetCaption() const { return {}; }
TVpsFormManager* TVfhSoCaDevicePane::GetFormManager() const { return nullptr; }
bool TVfhSoCaDevicePane::FindOpenForm(const ClassInfo&, TVpsForm*& form) const
{
    form = nullptr;
    return false;
}
void TVfhSoCaDevicePane::SetAdditionalInfo(const std::string&) {}
void TVfhSoCaDevicePane::StopRegisterExpansions() {}

void TVfhSoCaDevicePane::SetFileName(const std::string& name)
{
    if (name == FFileName) return;
    FFileName = name;
    NotifyChanged(vfhPaneChangedCaption);
}

void TVfhSoCaDevicePane::SetState(std::uint8_t flags, const std::string& text, bool)
{
    if (flags == FStateFlags && text == FStatusText) return;
    FStateFlags = flags;
    FStatusText = text;
    NotifyChanged(vfhPaneChangedState);
}

void TVfhSoCaDevicePane::SetProgress(std::int32_t value)
{
    if (value == FProgress) return;
    FProgress = value;
    NotifyChanged(vfhPaneChangedProgress);
}

void TVfhSoCaDevicePane::NotifyChanged(std::uint8_t kind)
{
    for (std::size_t i = 0; i < FChangedHandlers.size(); ++i) FChangedHandlers[i](this, kind);
}

TVpsSoModeController* TVfhSoCaDevicePane::ModeController() const { return nullptr; }
TVfhSoActionDeviceConnect* TVfhSoCaDevicePane::ConnectAction() const { return nullptr; }
TVpsActionFileSave* TVfhSoCaDevicePane::SaveAction() const { return nullptr; }
TVpsActionButton* TVfhSoCaDevicePane::ReadAction() const { return nullptr; }
TVpsActionButton* TVfhSoCaDevicePane::WriteAction() const { return nullptr; }
TVpsActionButtonBoolean* TVfhSoCaDevicePane::EventsLogAction() const { return nullptr; }
TVpsActionButtonBoolean* TVfhSoCaDevicePane::RegisterExpansionsAction() const { return nullptr; }
TVpsActionButtonConfirmation* TVfhSoCaDevicePane::FactorySettingsAction() const { return nullptr; }
TVpsActionButton* TVfhSoCaDevicePane::SetTimeAction() const { return nullptr; }
TVpsActionButtonConfirmation* TVfhSoCaDevicePane::RestartAction() const { return nullptr; }
TVpsActionFileOpen* TVfhSoCaDevicePane::FirmwareAction() const { return nullptr; }
TVpsActionFileSave* TVfhSoCaDevicePane::MemoryMapDownloadAction() const { return nullptr; }
TVpsActionFileSave* TVfhSoCaDevicePane::MemoryMapExportAction() const { return nullptr; }

void TVfhSoCaDevicePane::ControllerEvent(TVfhCaDeviceIOControllerJob*, std::uint8_t, const TVfhCaDeviceIONotifyValue&) {}

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaDevicePane::CreateCatalogue() { return nullptr; }
void TVfhSoCaDevicePane::Populate() {}
TVfhCaDeviceIOControllerJob* TVfhSoCaDevicePane::CreateReadJob() { return nullptr; }
TVfhCaDeviceIOControllerJob* TVfhSoCaDevicePane::CreateMemoryMapDownloadJob(const std::string&) { return nullptr; }
TVfhCaDeviceIOControllerJob* TVfhSoCaDevicePane::CreateFirmwareUpdateJob(const TVfhNativeMdFirmware&)
{
    return nullptr;
}
TVfhCaDeviceIOControllerJobGetLog* TVfhSoCaDevicePane::CreateGetLogJob(std::uint32_t) { return nullptr; }
TVfhSoFormEventsLog* TVfhSoCaDevicePane::GetEventsLogForm() { return nullptr; }
void TVfhSoCaDevicePane::ExportMemoryImage(TVfcByteDynArray& bytes) { bytes.clear(); }
void TVfhSoCaDevicePane::GenerateMemoryImage(TVfcByteDynArray& bytes) { bytes.clear(); }
void TVfhSoCaDevicePane::GenerateRemoteMemoryImage(TVfcByteDynArray& bytes) { GenerateMemoryImage(bytes); }
void TVfhSoCaDevicePane::LoadMemoryImage(std::span<const std::uint8_t>) {}
void TVfhSoCaDevicePane::UpdateActions() {}
void TVfhSoCaDevicePane::CreateFactorySettingsJob() {}
void TVfhSoCaDevicePane::CreateRestartJob() {}
void TVfhSoCaDevicePane::CreateSetDateTimeJob() {}

} // namespace Vek
