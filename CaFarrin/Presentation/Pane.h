#pragma once
// The device pane of the Farrin control panel, device type 81 (unit
// Vek.Hardware.CaFarrin.Presentation.So): the family's catalogue, default
// layouts, device model, navigation, jobs and memory-image hooks in the
// workbench's pane.
#include <cstdint>
#include <memory>
#include <string>

#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhFarrin;

class TVfhSoCaFarrinPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaFarrinPane, TVfhSoCaDevicePane, "Vek.Hardware.CaFarrin.Presentation.So")
public:
    TVfhSoCaFarrinPane(TVpsApplication& application, std::uint8_t channel);

    TVfhFarrin* Panel() const;

    // The image hooks, public for the pane's owner and tests: a fresh image
    // of the model (576 bytes), the remote image (the user records zeroed),
    // and the model brought into line with an image (inside the caller's
    // domain transaction).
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
// of the client), in the order the forms are listed.
void VfhFarrinDefineLayouts(TVfcStorageAbstractClient& client);

// Start-up registration of the model, input/output and the pane (a control
// panel, order 6, device type 81). Later calls do nothing.
void RegisterFarrinPane();

// Every start-up registration of the Farrin family: model, input/output, the
// configuration-file blocks, then the pane. Later calls do nothing.
void RegisterFarrin();

} // namespace Vek
