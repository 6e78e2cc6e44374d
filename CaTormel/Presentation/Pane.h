#pragma once
// The device pane of the Tormel communication module, device type 770 (unit
// Vek.Hardware.CaTormel.Presentation.So): connection over a serial line or
// UDP, the event log and firmware; one tree node and no form, its settings
// model kept in the store only.
#include <cstdint>
#include <memory>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhTormel;

class TVfhSoCaTormelController : public TVpsSoModeController {
public:
    static constexpr std::uint32_t NodeMask = 0x10000;
    static constexpr std::uint8_t CommunicationKind = 16;
    static constexpr std::uint8_t UnitListTools = 0x05;

    // Makes no form: the module's settings have none.
    class TFormManager : public TVpsFormManager {
    public:
        TFormManager(TVpsObject& owner, TVfhNativeDevice* device) : TVpsFormManager(owner), FDevice(device) {}
        TVfhNativeDevice* Device() const noexcept { return FDevice; }

    protected:
        TVpsForm* CreateFormFor(TObject*) override { return nullptr; }
        TVpsForm* CreateFormById(std::int32_t) override { return nullptr; }

    private:
        TVfhNativeDevice* FDevice;
    };

    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Caller's presentation transaction.
    static std::unique_ptr<TVfhSoCaTormelController> Create(TVpsObject& owner, std::uint8_t flags,
                                                             TVfhNativeDevice* device, TParts& parts);

    TVfhSoCaTormelController(TVpsApplication& application, std::uint8_t flags, TVfhNativeSoTreePane* tree,
                             TVpsSoUnitList* unitList, TVpsDetailPane* detailPane);

protected:
    void UpdateDetailPane() override;
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;

private:
    TVfhNativeSoTreePane* FFolderTree;
};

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
