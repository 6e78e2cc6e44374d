#pragma once
// The count of a receiver's accounts that its pane shows as additional
// information: "Аккаунты: 5, 3 дополнительных" (unit
// Vek.Hardware.Presentation.So.ReceiverAccounts). The receivers' panes keep
// it current from the store's notifications of their account classes.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Containers/Notification.h"

namespace Vek {

class ClassInfo;
class TVfhSoCaDevicePane;

class TVfhSoReceiverAccounts {
public:
    // Counts the stored accounts of the classes (additional: nil for none),
    // subscribes and shows the text (caller's presentation transaction).
    // heldByDevice: the text tells what the receiver holds, not what the
    // configuration holds (a receiver whose accounts the user edits before he
    // writes them): nothing until DeviceHolds.
    TVfhSoReceiverAccounts(TVfhSoCaDevicePane& pane, const ClassInfo& main, const ClassInfo* additional,
                           bool heldByDevice = false);
    // Ends the subscriptions (before the pane's store goes).
    ~TVfhSoReceiverAccounts();
    TVfhSoReceiverAccounts(const TVfhSoReceiverAccounts&) = delete;
    TVfhSoReceiverAccounts& operator=(const TVfhSoReceiverAccounts&) = delete;

    std::int32_t MainCount() const noexcept { return FMain; }
    std::int32_t AdditionalCount() const noexcept { return FAdditional; }

    // With heldByDevice: the configuration's accounts are what the receiver
    // holds now (just read or written), and are shown; DeviceUnknown: what
    // the receiver holds is not known (the connection ended), and nothing is
    // shown. Caller's presentation transaction.
    void DeviceHolds();
    void DeviceUnknown();

    // "Аккаунты: " and the total, then ", <additional> дополнительных" when
    // there are any; empty without accounts.
    static std::string Text(std::int32_t main, std::int32_t additional);

private:
    void Show();
    void MainAdded(TObject*, const TVfcNotification&);
    void MainRemoved(TObject*, const TVfcNotification&);
    void AdditionalAdded(TObject*, const TVfcNotification&);
    void AdditionalRemoved(TObject*, const TVfcNotification&);

    TVfhSoCaDevicePane& FPane;
    std::int32_t FMain = 0;
    std::int32_t FAdditional = 0;
    bool FHeldByDevice;
    TVfcSubscription FMainAdded;
    TVfcSubscription FMainRemoved;
    TVfcSubscription FAdditionalAdded;
    TVfcSubscription FAdditionalRemoved;
};

} // namespace Vek
