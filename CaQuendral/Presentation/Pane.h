#pragma once
// The device pane of the Quendral GSM panel, device type 265 (unit
// Vek.Hardware.CaQuendral.Presentation.So): the family's catalogue, default
// layouts, panel model, navigation, jobs and memory-image hooks in the
// workbench's pane. The panel is reached over a serial line only.
#include <cstdint>
#include <memory>
#include <string>

#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhQuendral;

class TVfhSoCaQuendralPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaQuendralPane, TVfhSoCaDevicePane, "Vek.Hardware.CaQuendral.Presentation.So")
public:
    TVfhSoCaQuendralPane(TVpsApplication& application, std::uint8_t channel);

    TVfhQuendral* Panel() const;

    // The image hooks, public for the pane's owner and tests: a fresh image
    // of the model (1485 bytes), the same with the user records zeroed for a
    // remote configuration image, and the model brought into line with an
    // image (inside the caller's domain transaction).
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

// Start-up registration of the model and the pane (a control panel, order 3,
// device type 265). Later calls do nothing.
void RegisterQuendralPane();

// Every start-up registration of the Quendral family: model, the pane, then
// the configuration-file blocks. Later calls do nothing.
void RegisterQuendral();

} // namespace Vek
