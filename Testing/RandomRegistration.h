#pragma once
// Radio devices a radio panel enrols, brought into a pane's configuration as
// its registration brings them: the panel in registration mode, each device
// announcing its address (the type's prefix and three random bytes), the
// panel leaving registration. The panel then holds devices no list adds
// (key fobs with their buttons, keypads, repeaters, sensors), for a read to
// take and the random edits to work on through their editors.
#include <array>
#include <cstdint>
#include <set>

#include "Native/Conventional/Application/Wireless.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/RandomConfiguration.h"

namespace Vek::Testing {

template <class W>
void RegisterRandomRadioDevices(TVfcStorageAbstractClient& client, typename W::Panel* panel, TSeededRandom& random)
{
    const std::uint32_t registering = VfhStateMask({VfhStateRegistering});
    VfcInTransaction(client, [&] { panel->ChangeStates(&client, 0, registering); });
    for (const TVfhWirelessTypeCode& code : W::TypeCodes) {
        // The network modules are the panel's own extension, not enrolled.
        if (code.Kind == TVfhWirelessKind::Ethernet || code.Kind == TVfhWirelessKind::Wifi) continue;
        for (std::int64_t n = random.Between(0, 2); n > 0; --n) {
            TVfhNativeMcDeviceAnnouncement announcement;
            announcement.SetSerial({0x00, 0x08, std::uint8_t(code.Code), std::uint8_t(random.Below(256)),
                                    std::uint8_t(random.Below(256)), std::uint8_t(random.Below(256))});
            panel->ApplyDeviceAnnounce(&client, announcement);
        }
    }
    VfcInTransaction(client, [&] { panel->ChangeStates(&client, registering, 0); });
}

// The pane's panel enrols random radio devices where it is a radio panel.
inline void RegisterRandomRadioDevices(TVfhSoCaDevicePane& pane, TSeededRandom& random)
{
    TVfcStorageAbstractClient& client = pane.Client();
    if (auto* fennik = dynamic_cast<TVfhFennik*>(pane.Device()))
        RegisterRandomRadioDevices<TVfhFennikTraits>(client, fennik, random);
    else if (auto* gravet = dynamic_cast<TVfhGravet*>(pane.Device()))
        RegisterRandomRadioDevices<TVfhGravetTraits>(client, gravet, random);
    else if (auto* tesolin = dynamic_cast<TVfhTesolin*>(pane.Device()))
        RegisterRandomRadioDevices<TVfhTesolinTraits>(client, tesolin, random);
    else
        return;
    // A device of a type the program does not know (some key fobs) or its
    // editor does not offer (some Tesolin sensors) keeps a write closed: the
    // technician removes it again.
    std::set<TObject*> unknown;
    for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages())
        if (m.Instance && m.Attribute && m.Attribute->Name() == "TypeId") unknown.insert(m.Instance);
    if (!unknown.empty())
        VfcInTransaction(client, [&] {
            for (TObject* device : unknown) client.DeleteInstance(device);
        });
}

} // namespace Vek::Testing
