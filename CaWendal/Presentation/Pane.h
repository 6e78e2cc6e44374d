#pragma once
// The device pane of the Wendal communicator panel, device type 262 (unit
// Vek.Hardware.CaWendal.Presentation.So): the family's catalogue, default
// layouts, panel model, navigation, jobs and memory-image hooks in the
// workbench's pane.
#include <cstdint>
#include <memory>

#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/CaPanelController.h"

namespace Vek {

class TVfhWendal;

// Configuration ids of the unit-list views.
enum : std::int32_t {
    vfhWendalViewModules = 20300,
    vfhWendalViewOutputs = 20301,
    vfhWendalViewUsers = 20302,
    vfhWendalViewZones = 20303,
};

class TVfhSoCaWendalController : public TVfhSoCaPanelController {
public:
    // Folder kinds of the navigation tree: 2, 8, 10, 12-15, 18.
    static constexpr std::uint32_t NodeMask = 0x0004F504;
    static constexpr std::uint8_t SettingsKind = 18;

    // The Wendal kinds: folders, hidden lists and form rules.
    static const TVfhSoCaPanelKinds& Kinds();
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
};

class TVfhSoCaWendalPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaWendalPane, TVfhSoCaDevicePane, "Vek.Hardware.CaWendal.Presentation.So")
public:
    TVfhSoCaWendalPane(TVpsApplication& application, std::uint8_t channel);

    TVfhWendal* Panel() const;

    // The image hooks, public for the pane's owner and tests: a fresh image
    // of the model (2728 bytes); the remote image without the users' records
    // (bytes 163 to 456 zero); the model brought into line with an image
    // (inside the caller's domain transaction).
    void GenerateMemoryImage(TVfcByteDynArray& bytes) override;
    void GenerateRemoteMemoryImage(TVfcByteDynArray& bytes) override;
    void LoadMemoryImage(std::span<const std::uint8_t> bytes) override;

protected:
    std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue() override;
    void Populate() override;
    std::unique_ptr<TVfhNativeDevice> CreateDevice() override;
    std::unique_ptr<TVpsSoModeController> CreateModeController(TModeParts& parts) override;
    std::uint8_t GetPaneFlags() const override;
    TVfhCaDeviceIOControllerJob* CreateConnectionJob(TVfhSoActionDeviceConnect& action) override;
    TVfhCaDeviceIOControllerJob* CreateWriteJob() override;
    TVfhCaDeviceIOControllerJob* CreateMemoryMapDownloadJob(const std::string& fileName) override;
};

// Stores the family's default layouts and unit-list views (in one transaction
// of the client).
void VfhWendalDefineLayouts(TVfcStorageAbstractClient& client);

// The start-up registration of the model, input/output and the pane (a
// control panel, order 1, device type 262). Later calls do nothing.
void RegisterWendalPane();

// Every start-up registration of the Wendal family: the above, then its file
// blocks, so a pane is never offered without them. Later calls do nothing.
void RegisterWendal();

} // namespace Vek
