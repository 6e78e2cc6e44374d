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
#include <string>

#include "Native/Conventional/Application/Wireless.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/RandomConfiguration.h"

namespace Vek::Testing {

// The panel in registration mode, each type code's devices announcing
// themselves (`count` of them, the address's last three bytes from `own`),
// the panel leaving registration.
template <class W, class Count, class Own>
void RegisterRadioDevices(TVfcStorageAbstractClient& client, typename W::Panel* panel, Count&& count, Own&& own)
{
    const std::uint32_t registering = VfhStateMask({VfhStateRegistering});
    VfcInTransaction(client, [&] { panel->ChangeStates(&client, 0, registering); });
    for (const TVfhWirelessTypeCode& code : W::TypeCodes) {
        // The network modules are the panel's own extension, not enrolled.
        if (code.Kind == TVfhWirelessKind::Ethernet || code.Kind == TVfhWirelessKind::Wifi) continue;
        for (std::int64_t n = count(); n > 0; --n) {
            const std::array<std::uint8_t, 3> bytes = own();
            TVfhNativeMcDeviceAnnouncement announcement;
            announcement.SetSerial({0x00, 0x08, std::uint8_t(code.Code), bytes[0], bytes[1], bytes[2]});
            panel->ApplyDeviceAnnounce(&client, announcement);
        }
    }
    VfcInTransaction(client, [&] { panel->ChangeStates(&client, registering, 0); });
}

// A key fob, the one kind of radio device whose registered type may be one
// the program refuses.
inline bool IsRefusedKeyFob(TObject* device)
{
    return device->InheritsFrom(TVfhFennikExpansionPendant::StaticClassInfo()) ||
           device->InheritsFrom(TVfhGravetExpansionPendant::StaticClassInfo()) ||
           device->InheritsFrom(TVfhTesolinExpansionPendant::StaticClassInfo());
}

// The pane's panel registers devices where it is a radio panel (false
// otherwise). A key fob of a type the panel registers but does not work with
// (63, 64) keeps a write closed: the technician removes it again. Every other
// device stays as the registration made it.
template <class Count, class Own>
bool RegisterRadioDevices(TVfhSoCaDevicePane& pane, Count&& count, Own&& own)
{
    TVfcStorageAbstractClient& client = pane.Client();
    if (auto* fennik = dynamic_cast<TVfhFennik*>(pane.Device()))
        RegisterRadioDevices<TVfhFennikTraits>(client, fennik, count, own);
    else if (auto* gravet = dynamic_cast<TVfhGravet*>(pane.Device()))
        RegisterRadioDevices<TVfhGravetTraits>(client, gravet, count, own);
    else if (auto* tesolin = dynamic_cast<TVfhTesolin*>(pane.Device()))
        RegisterRadioDevices<TVfhTesolinTraits>(client, tesolin, count, own);
    else
        return false;
    std::set<TObject*> refused;
    for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages())
        if (m.Instance && m.Attribute && m.Attribute->Name() == "TypeId" && IsRefusedKeyFob(m.Instance))
            refused.insert(m.Instance);
    if (!refused.empty())
        VfcInTransaction(client, [&] {
            for (TObject* device : refused) client.DeleteInstance(device);
        });
    return true;
}

// Random radio devices, 0 to 2 of each type, at random addresses.
inline bool RegisterRandomRadioDevices(TVfhSoCaDevicePane& pane, TSeededRandom& random)
{
    return RegisterRadioDevices(
        pane, [&] { return random.Between(0, 2); },
        [&] {
            return std::array<std::uint8_t, 3>{std::uint8_t(random.Below(256)), std::uint8_t(random.Below(256)),
                                               std::uint8_t(random.Below(256))};
        });
}

// One radio device of each type the panel registers.
inline bool RegisterEveryRadioDevice(TVfhSoCaDevicePane& pane)
{
    std::uint8_t last = 0;
    return RegisterRadioDevices(
        pane, [] { return 1; }, [&] { return std::array<std::uint8_t, 3>{0x24, 0x68, ++last}; });
}

// The kinds of radio device the pane's panel holds ("keypad", "key fob",
// "repeater", "sensor").
inline std::set<std::string> RadioDeviceKinds(TVfhSoCaDevicePane& pane)
{
    std::set<std::string> kinds;
    auto add = [&]<class W>(W*) {
        TVfcStorageAbstractClient& client = pane.Client();
        auto holds = [&](const ClassInfo& cls) {
            for (TObject* o : client.GetInstances(cls))
                if (static_cast<typename W::Expansion*>(o)->Master == pane.Device()) return true;
            return false;
        };
        if (holds(W::Keyboard::StaticClassInfo())) kinds.insert("keypad");
        if (holds(W::Pendant::StaticClassInfo())) kinds.insert("key fob");
        if (holds(W::Transmitter::StaticClassInfo())) kinds.insert("repeater");
        if (holds(W::SensorWireless::StaticClassInfo())) kinds.insert("sensor");
    };
    if (dynamic_cast<TVfhFennik*>(pane.Device())) add(static_cast<TVfhFennikTraits*>(nullptr));
    else if (dynamic_cast<TVfhGravet*>(pane.Device())) add(static_cast<TVfhGravetTraits*>(nullptr));
    else if (dynamic_cast<TVfhTesolin*>(pane.Device())) add(static_cast<TVfhTesolinTraits*>(nullptr));
    return kinds;
}

// The radio devices the pane's panel holds.
inline std::set<TObject*> RadioDevicesOf(TVfhSoCaDevicePane& pane)
{
    std::set<TObject*> devices;
    auto add = [&]<class W>(W*) {
        for (TObject* o : pane.Client().GetInstances(W::Expansion::StaticClassInfo()))
            if (static_cast<typename W::Expansion*>(o)->Master == pane.Device()) devices.insert(o);
    };
    if (dynamic_cast<TVfhFennik*>(pane.Device())) add(static_cast<TVfhFennikTraits*>(nullptr));
    else if (dynamic_cast<TVfhGravet*>(pane.Device())) add(static_cast<TVfhGravetTraits*>(nullptr));
    else if (dynamic_cast<TVfhTesolin*>(pane.Device())) add(static_cast<TVfhTesolinTraits*>(nullptr));
    return devices;
}

// Whether the pane's panel is a radio panel.
inline bool IsRadioPanel(const TVfhSoCaDevicePane& pane)
{
    return dynamic_cast<TVfhFennik*>(pane.Device()) || dynamic_cast<TVfhGravet*>(pane.Device()) ||
           dynamic_cast<TVfhTesolin*>(pane.Device());
}

} // namespace Vek::Testing
