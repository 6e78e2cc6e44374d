#pragma once
// The page of one account of the GPRS or Ethernet receiver (unit
// Vek.Hardware.CaOstrel.Presentation.So): its card, the tools that reach its
// remote panel through the receiver by serial (state, arm, configuration
// read and write, firmware from an FTP address), the events of its serial,
// and the delete tool, which removes the account in the receiver.
#include <array>
#include <cstdint>
#include <string>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfhOstrelAccount;
class TVfhSoCaDevicePane;
class TVfhSoCaOstrelPane;
class TVpsGridReport;
class TVpsToolEditor;
class TVpsTooledGrid;

class TVfhOstrelSoCaFormAccount : public TVpsForm {
    VEK_CLASS_IN(TVfhOstrelSoCaFormAccount, TVpsForm, "Vek.Hardware.CaOstrel.Presentation.So")
public:
    static constexpr const char* SBadFtpAddress = "Неизвестный формат ftp-адреса";
    // Asked before the delete tool removes the account in the receiver.
    static constexpr const char* SRemoveQuestion =
        "Вы действительно хотите удалить выбранный аккаунт?\n"
        "Аккаунт будет удален в самом приемнике: приемник перестанет его обслуживать.";

    // Caller's presentation transaction.
    TVfhOstrelSoCaFormAccount(TVfhSoCaOstrelPane& pane, std::uint8_t mode, TObject* account,
                              TVpsFormManager& manager);

    TVfhOstrelAccount* Account() const;
    TVpsTooledGrid* Card() const noexcept { return FCard; }
    TVpsGridReport* Events() const noexcept { return FEvents; }
    TVpsToolButton* QueryButton() const noexcept { return FQuery; }
    TVpsToolButton* ArmButton() const noexcept { return FArm; }
    TVpsToolEditor* GroupEditor() const noexcept { return FGroup; }
    TVpsToolButton* DownloadButton() const noexcept { return FDownload; }
    TVpsToolButton* UploadButton() const noexcept { return FUpload; }
    TVpsToolEditor* AddressEditor() const noexcept { return FAddress; }
    TVpsToolButton* FirmwareButton() const noexcept { return FFirmware; }

    // Four upper-case hexadecimal digits of the account number.
    std::string GetCaption() const override;
    TVfpIcon* GetIcon() const override;

    // The tools' work, public for tests.
    void QueryState();
    void Arm();
    void DownloadPanel();
    void UploadPanel();
    void UpdateFirmware();
    void RemoveAccount();
    // Every tool follows the pane's state; the firmware tool also the address.
    void UpdateTools();
    // The pane's change listener (kind 1: its state).
    void PaneChanged(TVfhSoCaDevicePane* pane, std::uint8_t kind);
    // The pane is going: the page no longer reaches it.
    void PaneGone() noexcept { FPane = nullptr; }

protected:
    void ReleaseContent() override;

private:
    std::array<std::uint8_t, 6> Serial() const;
    TVfhSoCaOstrelPane& Pane() const;
    void OnQuery(TObject*) { QueryState(); }
    void OnArm(TObject*) { Arm(); }
    void OnDownload(TObject*) { DownloadPanel(); }
    void OnUpload(TObject*) { UploadPanel(); }
    void OnFirmware(TObject*) { UpdateFirmware(); }
    void OnRemove(TObject*) { RemoveAccount(); }
    void OnAddressChanged(TObject*);

    TVfhSoCaOstrelPane* FPane;
    TVpsTooledGrid* FCard = nullptr;
    TVpsGridReport* FEvents = nullptr;
    TVpsToolButton* FQuery = nullptr;
    TVpsToolButton* FArm = nullptr;
    TVpsToolEditor* FGroup = nullptr;
    TVpsToolButton* FDownload = nullptr;
    TVpsToolButton* FUpload = nullptr;
    TVpsToolEditor* FAddress = nullptr;
    TVpsToolButton* FFirmware = nullptr;
};

} // namespace Vek
