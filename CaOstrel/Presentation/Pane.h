#pragma once
// The device pane of the GPRS receiver Ostrel, device type 264 (unit
// Vek.Hardware.CaOstrel.Presentation): its catalogue, layouts, receiver,
// navigation and jobs in the workbench's pane, the account count it shows,
// and the jobs an account page starts (removal in the receiver, and the
// remote panel's state, arming, configuration and firmware through the
// receiver by serial). The Ethernet receiver's pane derives from it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhOstrel;
class TVfhOstrelAccount;
class TVfhOstrelSoCaFormAccount;
class TVfhSoReceiverAccounts;
class TVfhReceiverKept;
class TVfhSoReceiverWriteGuard;
struct TVfcUrl;

class TVfhSoCaOstrelPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaOstrelPane, TVfhSoCaDevicePane, "Vek.Hardware.CaOstrel.Presentation")
public:
    // Controller flags: the accounts list without the tree.
    static constexpr std::uint8_t ControllerFlags = 3;
    using TSerial = std::array<std::uint8_t, 6>;

    TVfhSoCaOstrelPane(TVpsApplication& application, std::uint8_t channel, std::uint16_t typeId = 264);
    ~TVfhSoCaOstrelPane() override;

    TVfhOstrel* Receiver() const;
    const TVfhSoReceiverAccounts* Accounts() const noexcept { return FAccounts.get(); }
    // Asks before a write over a receiver the pane holds nothing read from.
    const TVfhSoReceiverWriteGuard* WriteGuard() const noexcept { return FWriteGuard.get(); }
    // The configuration holds what a read of the connected receiver brought.
    bool HoldsRead() const;
    // What a write sets in the receiver, a line each, and what it leaves as
    // the receiver holds it.
    virtual std::string WriteConsequences() const;
    // The lines of the bridge and the account prefix, which both receivers
    // write alike, as the write builds them; what it leaves out goes to `kept`.
    std::string BridgeConsequences(TVfhReceiverKept& kept) const;

    // The account page's jobs, each on the pane's controller; nil when none
    // was started.
    TVfhCaDeviceIOControllerJob* CreateAccountRemoveJob(TVfhOstrelAccount* account);
    TVfhCaDeviceIOControllerJob* CreateTransitStateGetJob(const TSerial& serial);
    TVfhCaDeviceIOControllerJob* CreateTransitArmJob(const TSerial& serial, std::uint8_t group);
    TVfhCaDeviceIOControllerJob* CreateTransitEepromDownloadJob(std::uint16_t account, const TSerial& serial);
    TVfhCaDeviceIOControllerJob* CreateTransitEepromUploadJob(const TSerial& serial);
    // Mode 0 and period 0: the panel fetches the firmware once.
    TVfhCaDeviceIOControllerJob* CreateTransitFirmwareUpdateJob(const TSerial& serial, const TVfcUrl& url);

    // The settings page: the receiver's card in the GPRS receiver's layout
    // (caller's presentation transaction).
    virtual TVpsForm* CreateSettingsForm(TVpsFormManager& manager, TVfhOstrel* device);

    // An account page hears the pane's state changes for as long as both
    // live: the pane lets go of its pages before it goes.
    void AttachPage(TVfhOstrelSoCaFormAccount* page);
    void DetachPage(TVfhOstrelSoCaFormAccount* page);

protected:
    std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue() override;
    void Populate() override;
    std::unique_ptr<TVfhNativeDevice> CreateDevice() override;
    std::unique_ptr<TVpsSoModeController> CreateModeController(TModeParts& parts) override;
    std::uint8_t GetPaneFlags() const override;
    TVfhCaDeviceIOControllerJob* CreateConnectionJob(TVfhSoActionDeviceConnect& action) override;
    TVfhCaDeviceIOControllerJob* CreateReadJob() override;
    // The family's write job, once the receiver's settings are known or the
    // user agreed to replace them.
    TVfhCaDeviceIOControllerJob* CreateWriteJob() final;
    virtual TVfhCaDeviceIOControllerJob* CreateSettingsWriteJob();
    TVfhCaDeviceIOControllerJobGetLog* CreateGetLogJob(std::uint32_t position) override;
    // The pinned event journal; opened again (and pinned) when it was closed.
    TVpsForm* GetEventsLogForm() override;
    void CreateFamilyActions() override;
    // Whether the pane holds what the receiver holds follows its jobs.
    void DeviceJobEnded(TVfhCaDeviceIOControllerJob* job, std::int32_t endState, bool read, bool write) override;

    std::uint16_t TypeId() const noexcept { return FTypeId; }

private:
    std::uint16_t FTypeId;
    std::unique_ptr<TVfhSoReceiverAccounts> FAccounts;
    std::unique_ptr<TVfhSoReceiverWriteGuard> FWriteGuard;
    std::vector<TVfhOstrelSoCaFormAccount*> FPages;
};

// Start-up registration of the pane (a receiver, order 4, device type 264).
// Later calls do nothing.
void RegisterOstrelPane();

// Every start-up registration of the GPRS receiver: model, jobs and pane.
void RegisterOstrel();

} // namespace Vek
