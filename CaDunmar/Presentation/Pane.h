#pragma once
// The device pane of the Ethernet receiver Dunmar, device type 263 (unit
// Vek.Hardware.CaDunmar.Presentation.So): the GPRS receiver's pane with the
// Ethernet receiver's model, read and write jobs, and a settings page whose
// server, access point and account prefix rows follow the flags that turn
// them on.
#include <cstdint>

#include "CaOstrel/Presentation/Pane.h"
#include "Frameworks/Core/Containers/Notification.h"
#include "Native/Conventional/Presentation/So/Forms.h"

namespace Vek {

class TVfhDunmar;

class TFormCommunicationSettings : public TVfhNativeSoForm {
    VEK_CLASS_IN(TFormCommunicationSettings, TVfhNativeSoForm, "Vek.Hardware.CaDunmar.Presentation.So")
public:
    // Caller's presentation transaction.
    TFormCommunicationSettings(TVpsFormManager& manager, TVfhDunmar* device);

    // Shows each row its flag turns on, hides it otherwise.
    void UpdateRowVisibility();

protected:
    void ReleaseContent() override;

private:
    void DeviceChanged(TObject*, const TVfcNotification&);

    TVfhDunmar* FDevice;
    TVfcSubscription FDeviceChanged;
};

class TVfhSoCaDunmarPane : public TVfhSoCaOstrelPane {
    VEK_CLASS_IN(TVfhSoCaDunmarPane, TVfhSoCaOstrelPane, "Vek.Hardware.CaDunmar.Presentation.So")
public:
    // The question's line for a write without the GSM receiver: only the
    // empty access point name goes, and the login and password the receiver
    // holds stay, whatever the configuration holds.
    static constexpr const char* SGsmOff = "Точка доступа станет пустой: в конфигурации GSM-приемник не используется. "
                                           "Пользователь и пароль останутся как в приемнике.";

    TVfhSoCaDunmarPane(TVpsApplication& application, std::uint8_t channel);

    TVpsForm* CreateSettingsForm(TVpsFormManager& manager, TVfhOstrel* device) override;
    std::string WriteConsequences() const override;

protected:
    std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue() override;
    void Populate() override;
    std::unique_ptr<TVfhNativeDevice> CreateDevice() override;
    TVfhCaDeviceIOControllerJob* CreateReadJob() override;
    TVfhCaDeviceIOControllerJob* CreateSettingsWriteJob() override;
};

// Start-up registration of the pane (a receiver, order 3, device type 263).
// Later calls do nothing.
void RegisterDunmarPane();

// Every start-up registration of the Ethernet receiver: model, jobs and pane.
void RegisterDunmar();

} // namespace Vek
