#pragma once
// The device pane of the Delvan control panel, device type 84 (unit
// Vek.Hardware.CaDelvan.Presentation.So): the family's catalogue, default
// layouts, panel model, navigation, jobs and memory-image hooks in the
// workbench's pane.
#include <cstdint>
#include <memory>
#include <string>

#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhDelvan;

class TVfhSoCaDelvanPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaDelvanPane, TVfhSoCaDevicePane, "Vek.Hardware.CaDelvan.Presentation.So")
public:
    TVfhSoCaDelvanPane(TVpsApplication& application, std::uint8_t channel);

    TVfhDelvan* Panel() const;

    // The image hooks, public for the pane's owner and tests: a fresh image
    // of the model (2728 bytes), and the model brought into line with an
    // image (inside the caller's domain transaction).
    void GenerateMemoryImage(TVfcByteDynArray& bytes) override;
    void LoadMemoryImage(std::span<const std::uint8_t> bytes) override;
    using TVfhSoCaDevicePane::GenerateRemoteMemoryImage;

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
void VfhDelvanDefineLayouts(TVfcStorageAbstractClient& client);

// Start-up registration of the model, input/output and the pane (a control
// panel, order 7, device type 84). Later calls do nothing.
void RegisterDelvanPane();

// Every start-up registration of the Delvan family: model, input/output, the
// pane (a control panel, order 7, device type 84), then the configuration-file
// blocks. Later calls do nothing.
void RegisterDelvan();

} // namespace Vek
