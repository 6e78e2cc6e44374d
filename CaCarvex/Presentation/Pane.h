#pragma once
// The device pane of the Carvex monitoring receiver, device type 37 (unit
// Vek.Hardware.CaCarvex.Presentation.So): its catalogue, layouts, receiver,
// navigation and jobs in the workbench's pane, with the receiver's own ribbon
// actions: call statistics, a remote panel's configuration read and written
// through the receiver, a remote panel's firmware from an FTP server, and the
// firmware of the receiver or of one of its line cards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/Notification.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhCarvex;
class TVfhSoReceiverAccounts;
class TVfhSoReceiverWriteGuard;
class TVfpEditor;
class TVfpEditorLookup;
class TVfpEditorLookupItem;
struct TVfhCarvexMcCallStatisticsRecord;

class TVfhSoCaCarvexPane : public TVfhSoCaDevicePane {
    VEK_CLASS_IN(TVfhSoCaCarvexPane, TVfhSoCaDevicePane, "Vek.Hardware.CaCarvex.Presentation.So")
public:
    // GetActionSet.
    enum : std::uint8_t { ActionsFirmware = 1, ActionsRemote = 2, ActionsCallStatistics = 4 };
    // Controller flags: an editable accounts list.
    static constexpr std::uint8_t ControllerFlags = 3;
    static constexpr const char* SWrongFirmware = "Указанный файл не содержит микропрограмму для выбранного устройства";
    static constexpr const char* SBadFtpAddress = "Неизвестный формат ftp-адреса";
    static constexpr std::int32_t HostBusId = 127;

    TVfhSoCaCarvexPane(TVpsApplication& application, std::uint8_t channel, std::uint16_t typeId = 37);
    ~TVfhSoCaCarvexPane() override;

    TVfhCarvex* Receiver() const;
    virtual std::uint8_t GetActionSet() const { return ActionsFirmware | ActionsRemote | ActionsCallStatistics; }

    // The actions (nil for those the action set leaves out) and their controls.
    TVpsActionButton* CallStatisticsAction() const noexcept { return FCallStatistics.get(); }
    TVpsActionButton* RemoteReadAction() const noexcept { return FRemoteRead.get(); }
    TVpsActionButton* RemoteWriteAction() const noexcept { return FRemoteWrite.get(); }
    TVpsActionButton* RemoteFirmwareAction() const noexcept { return FRemoteFirmware.get(); }
    TVpsActionFileOpen* FirmwareFileAction() const noexcept { return FFirmwareFile.get(); }
    TVfpActionControl* AccountControl() const noexcept { return FAccount; }
    TVfpActionControl* FtpAddressControl() const noexcept { return FFtpAddress; }
    TVfpActionControl* FtpModeControl() const noexcept { return FFtpMode; }
    TVfpActionControl* PeriodControl() const noexcept { return FPeriod; }
    TVfpActionControl* BusIdControl() const noexcept { return FBusId; }
    TVfpActionControl* WaitControl() const noexcept { return FWait; }
    const TVfhSoReceiverAccounts* Accounts() const noexcept { return FAccounts.get(); }
    // Asks before a write over a receiver the pane holds nothing read from.
    const TVfhSoReceiverWriteGuard* WriteGuard() const noexcept { return FWriteGuard.get(); }
    // What a write does to the receiver, a line each: the accounts it
    // deletes, the network settings it sets.
    std::string WriteConsequences() const;
    // The configuration holds what a read of the connected receiver brought.
    bool HoldsRead() const;

    // The handlers: an account's form opened, a line card came or went, the
    // call statistics arrived (caller: the presentation side's thread).
    void AccountSelected(std::uint16_t account);
    void LineCardChanged(bool added, std::int32_t slot);
    void CallStatisticsReceived(const std::vector<TVfhCarvexMcCallStatisticsRecord>& records);

    // The actions' work, public for the pane's owner and tests.
    void ReadCallStatistics();
    void RemoteRead();
    void RemoteWrite();
    void RemoteFirmwareUpdate();
    // After the user chose a firmware file: its bytes.
    void FirmwareFileChosen(const TVfcByteDynArray& bytes);

protected:
    std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue() override;
    void Populate() override;
    std::unique_ptr<TVfhNativeDevice> CreateDevice() override;
    std::unique_ptr<TVpsSoModeController> CreateModeController(TModeParts& parts) override;
    std::uint8_t GetPaneFlags() const override;
    TVfhCaDeviceIOControllerJob* CreateConnectionJob(TVfhSoActionDeviceConnect& action) override;
    TVfhCaDeviceIOControllerJob* CreateReadJob() override;
    TVfhCaDeviceIOControllerJob* CreateWriteJob() override;
    TVfhCaDeviceIOControllerJobGetLog* CreateGetLogJob(std::uint32_t position) override;
    // The receiver has no memory image: unreachable with these pane flags.
    void GenerateMemoryImage(TVfcByteDynArray& bytes) override;
    void GenerateRemoteMemoryImage(TVfcByteDynArray& bytes) override;
    void LoadMemoryImage(std::span<const std::uint8_t> bytes) override;
    void UpdateActions() override;
    void CreateFamilyActions() override;
    // The accounts the receiver holds are known after a read or a write, and
    // no longer once the connection ends; so is whether a write would send a
    // configuration that came from elsewhere.
    void DeviceJobEnded(TVfhCaDeviceIOControllerJob* job, std::int32_t endState, bool read, bool write) override;

private:
    TVfpActionControl* AddControl(TVpsAction& action, const char* caption, const char* hint, TVfpEditor* editor,
                                  std::uint8_t order, std::int32_t width);
    TVfpEditorLookup* Lookup(const TVfpActionControl* control) const;
    TVfpEditorLookupItem* AddLookupItem(TVfpEditorLookup* lookup, std::string caption, std::int32_t order);
    void SelectLookupItem(TVfpActionControl* control, TVfpEditorLookupItem* item);
    std::string TextOf(const TVfpActionControl* control) const;
    std::uint16_t AccountNumber() const;
    void OnControlChanged(TObject*, const TVfcNotification&);
    void OnCallStatistics(TObject*);
    void OnRemoteRead(TObject*);
    void OnRemoteWrite(TObject*);
    void OnRemoteFirmware(TObject*);
    void OnFirmwareFile(TObject*);

    std::uint16_t FTypeId;
    std::unique_ptr<TVfhSoReceiverAccounts> FAccounts;
    std::unique_ptr<TVfhSoReceiverWriteGuard> FWriteGuard;
    std::unique_ptr<TVpsActionButton> FCallStatistics;
    std::unique_ptr<TVpsActionButton> FRemoteRead;
    std::unique_ptr<TVpsActionButton> FRemoteWrite;
    std::unique_ptr<TVpsActionButton> FRemoteFirmware;
    std::unique_ptr<TVpsActionFileOpen> FFirmwareFile;
    TVfpActionControl* FAccount = nullptr;
    TVfpActionControl* FFtpAddress = nullptr;
    TVfpActionControl* FFtpMode = nullptr;
    TVfpActionControl* FPeriod = nullptr;
    TVfpActionControl* FBusId = nullptr;
    TVfpActionControl* FWait = nullptr;
    TVfcSubscription FAccountChanged;
    TVfcSubscription FFtpAddressChanged;
};

// Start-up registration of the pane (a receiver, order 1, device type 37)
// and of its configuration-file blocks. Later calls do nothing.
void RegisterCarvexPane();

// Every start-up registration of the Carvex receiver: model, input/output,
// pane and file blocks. Later calls do nothing.
void RegisterCarvex();

} // namespace Vek
