#pragma once
// The device pane of the Cordane control panel, device type 85 (unit
// Vek.Hardware.CaCordane.Presentation.So): the family's catalogue, default
// layouts, panel model, navigation, jobs and memory-image hooks in the
// workbench's pane.
#include <cstdint>
#include <memory>
#include <string>

#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhCordane;

class TVfhSoCaCordanePane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaCordanePane, TVfhSoCaDevicePane, "Vek.Hardware.CaCordane.Presentation.So")
public:
    TVfhSoCaCordanePane(TVpsApplication& application, std::uint8_t channel);

    TVfhCordane* Panel() const;

    // The image hooks, public for the pane's owner and tests: a fresh image
    // of the model (6882 bytes), and the model brought into line with an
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

// Start-up registration of the pane with the device pane factory (a control
// panel, order 4, device type 85). Later calls do nothing.
void RegisterCordanePane();

// Every start-up registration of the Cordane family: model, input/output,
// configuration-file blocks and pane. Later calls do nothing.
void RegisterCordane();

} // namespace Vek
