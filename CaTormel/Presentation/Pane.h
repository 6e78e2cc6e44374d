#pragma once
// The device pane of the Tormel communication module, device type 770 (unit
// Vek.Hardware.CaTormel.Presentation.So): connection over a serial line or
// UDP, the event log and firmware; one tree node and no form, its settings
// model kept in the store only.
#include <cstdint>
#include <memory>

#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhTormel;

class TVfhSoCaTormelPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaTormelPane, TVfhSoCaDevicePane, "Vek.Hardware.CaTormel.Presentation.So")
public:
    static constexpr std::uint8_t ControllerFlags = 3;

    TVfhSoCaTormelPane(TVpsApplication& application, std::uint8_t channel);
    TVfhTormel* Module() const;

protected:
    std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue() override;
    std::unique_ptr<TVfhNativeDevice> CreateDevice() override;
    std::unique_ptr<TVpsSoModeController> CreateModeController(TModeParts& parts) override;
    std::uint8_t GetPaneFlags() const override { return PaneDeviceInformation; }
    TVfhCaDeviceIOControllerJob* CreateConnectionJob(TVfhSoActionDeviceConnect& action) override;
    // The module's settings are neither read nor written (the descriptor
    // offers no Write).
    TVfhCaDeviceIOControllerJob* CreateWriteJob() override { return nullptr; }
    TVfhCaDeviceIOControllerJob* CreateFirmwareUpdateJob(const TVfhNativeMdFirmware& firmware) override;
};

// Start-up registration of the model and the pane (a communication module,
// order 1, device type 770). Later calls do nothing.
void RegisterTormel();

} // namespace Vek
