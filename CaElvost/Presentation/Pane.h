#pragma once
// The device pane of the Elvost control panel, device type 48 (unit
// Vek.Hardware.CaElvost.Presentation.So): the family's catalogue, default
// unit-list views, panel model, navigation, jobs and memory-image hooks in
// the workbench's pane.
#include <cstdint>
#include <memory>
#include <string>

#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhElvost;

class TVfhSoCaElvostPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaElvostPane, TVfhSoCaDevicePane, "Vek.Hardware.CaElvost.Presentation.So")
public:
    TVfhSoCaElvostPane(TVpsApplication& application, std::uint8_t channel);

    TVfhElvost* Panel() const;

    // The image hooks, public for the pane's owner and tests: a fresh image of
    // the model (7814 bytes), and the model brought into line with an image
    // (inside the caller's domain transaction). A remote configuration holds
    // the whole generated image.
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
void VfhElvostDefineLayouts(TVfcStorageAbstractClient& client);

// Start-up registration of the model, input/output and the pane (a control
// panel, order 10, device type 48). Later calls do nothing.
void RegisterElvostPane();

// Every start-up registration of the Elvost family: model, input/output and
// the pane. Later calls do nothing.
void RegisterElvost();

} // namespace Vek
