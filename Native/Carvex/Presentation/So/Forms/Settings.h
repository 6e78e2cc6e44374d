#pragma once
// The form of the Carvex receiver's own settings: general, RS232 and phone
// line, the last two shown for the protocol that uses them (unit
// Vek.Hardware.Native.Carvex.Presentation.So.Forms.Settings).
#include <cstdint>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVpsExplorerBar;

class TVfhCarvexSoFormSettings : public TVpsForm {
    VEK_CLASS_IN(TVfhCarvexSoFormSettings, TVpsForm, "Vek.Hardware.Native.Carvex.Presentation.So.Forms.Settings")
public:
    enum : std::int32_t {
        Bar = 19121,
        GeneralItem = 19122,
        RS232Item = 19123,
        DialupItem = 19124,
        GeneralGrid = 19126,
        RS232Grid = 19128,
        DialupGrid = 19129,
    };
    // The protocols of the bridge items.
    static constexpr std::uint8_t ProtocolDialup = 1;
    static constexpr std::uint8_t ProtocolRS232 = 2;

    // Caller's presentation transaction.
    TVfhCarvexSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* receiver);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FBar; }
    TVfpIcon* GetIcon() const override;

protected:
    void ReleaseContent() override;

private:
    void ShowBridgeItems();
    void OnReceiverChanged(TObject*, const TVfcNotification&);

    TVpsExplorerBar* FBar = nullptr;
    TVfcSubscription FReceiverChanged;
};

} // namespace Vek
