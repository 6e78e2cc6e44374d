/*
 * Grows a new panel by adding objects around those it already has. Groups come first, because
 * zones, outputs and users pick theirs from that vector by id % 32. Devices follow, numbered by
 * one running counter that gives each its serial, and the sensors are bound to zones as they are
 * made. Users and phone numbers come last.
 */
#pragma once
// A Tesolin panel filled to its limits: 32 groups, 99 zones, 35 outputs, all
// 104 users with control lists and phones, every phone number, and 224 radio
// devices (16 keypads, 8 repeaters, both modules, 99 sensors bound to zones,
// 99 key fobs). For the benchmarks; call inside a transaction.
#include <cstdio>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Tesolin/Application/Tesolin.h"

namespace Vek::TesolinSample {

// Expects a panel as created, with group 1, zones 1 to 4 and outputs 1 to 3 in the store: the
// loops start just above those ids. A second call would ask for the same ids again.
inline void Fill(TVfcStorageAbstractClient* c, TVfhTesolin* panel)
{
    std::vector<TVfhTesolinGroup*> groups;
    // With only group 1 in the store it lands at index 0, and group k at index k - 1. That fills
    // all 32 slots that id % 32 can reach.
    for (TObject* o : c->GetInstances(TVfhTesolinGroup::StaticClassInfo())) groups.push_back(static_cast<TVfhTesolinGroup*>(o));
    for (std::int32_t id = 2; id <= 32; ++id) groups.push_back(TVfhTesolinGroup::Create(c, panel, id, "Раздел " + std::to_string(id)));
    // Zone 37, for example, takes groups[5], which is group 6, and type 12 because its id is odd.
    for (std::int32_t id = 5; id <= 99; ++id)
        TVfhTesolinZone::Create(c, groups[std::size_t(id % 32)], id, std::uint8_t(id % 2 ? 12 : 10),
                                "Зона " + std::to_string(id));
    for (std::int32_t id = 4; id <= 35; ++id) {
        auto* output = TVfhTesolinOutput::Create(c, panel, id, "Выход " + std::to_string(id), 2);
        output->SetReactionGroupsType(c, vfhListOnlyListed);
        c->AddInstance(std::make_unique<TVfhTesolinOutputReactionGroup>(output, groups[std::size_t(id % 32)]));
    }
    using E = TVfhTesolinExpansion;
    char serial[32];
    // Writes the running number as two hex bytes: device 224, the last one, ends in 00:E0. Since n
    // never repeats, serials differ even between devices of one type.
    auto named = [&](TVfhTesolinExpansion* device, std::int32_t n) {
        std::snprintf(serial, sizeof serial, "00:08:%02X:00:%02X:%02X", device->TypeId & 0xFF, n / 256, n % 256);
        device->Serial = serial;
        c->UpdateInstance(device);
    };
    std::int32_t n = 0;
    // Odd ids become Corvand keypads and even ones Mildrew, eight of each. The cast gives both
    // branches of the conditional a common pointer type.
    for (std::int32_t id = 1; id <= 16; ++id)
        named(id % 2 ? static_cast<E*>(E::Create<TVfhTesolinExpansionKeyboardCorvand>(c, id, panel))
                     : E::Create<TVfhTesolinExpansionKeyboardMildrew>(c, id, panel),
              ++n);
    for (std::int32_t id = 1; id <= 8; ++id) named(E::Create<TVfhTesolinExpansionTransmitterTavrik>(c, id, panel), ++n);
    named(E::Create<TVfhTesolinExpansionVesprin>(c, 1, panel), ++n);
    named(E::Create<TVfhTesolinExpansionQuilmet>(c, 1, panel), ++n);
    // Read back from the store, so the zones that came with the panel are in the vector too.
    std::vector<TVfhTesolinZone*> zones;
    for (TObject* o : c->GetInstances(TVfhTesolinZone::StaticClassInfo())) zones.push_back(static_cast<TVfhTesolinZone*>(o));
    for (std::int32_t id = 1; id <= 99; ++id) {
        auto* sensor = E::Create<TVfhTesolinExpansionSensorWireless>(c, id, panel, 132);
        named(sensor, ++n);
        // Creating a sensor also makes its inputs, which are found here by their owning device.
        // Sensor 5 goes to zone 5 and so on; id > 4 leaves the panel's own first zones on the
        // inputs they have.
        for (TObject* o : c->GetInstances(TVfhNativeDeviceItemInput::StaticClassInfo())) {
            auto* input = static_cast<TVfhNativeDeviceItemInput*>(o);
            if (input->Device != sensor) continue;
            for (auto* zone : zones)
                if (zone->Id == id && id > 4) zone->SetInput(c, input);
        }
    }
    for (std::int32_t id = 1; id <= 99; ++id) named(E::Create<TVfhTesolinExpansionPendant>(c, id, panel, 131), ++n);
    // User 32 gets groups[0], that is group 1. The codes run from 100001 to 100099, so all have
    // six digits and none repeats.
    for (std::int32_t id = 1; id <= 99; ++id) {
        auto* user = TVfhTesolinUser::Create(c, panel, id);
        user->Code = std::to_string(100000 + id);
        user->SetGroupsControlType(c, vfhListOnlyListed);
        c->AddInstance(std::make_unique<TVfhTesolinUserGroupControl>(user, groups[std::size_t(id % 32)]));
        if (user->PhoneNumber) {
            user->PhoneNumber->Number = "+7900000000" + std::to_string(id);
            c->UpdateInstance(user->PhoneNumber);
        }
        c->UpdateInstance(user);
    }
    for (std::int32_t id = 1; id <= 6; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhTesolinPhoneNumberCallback>(c, id, panel));
        number->Number = "790100000" + std::to_string(id);
        c->UpdateInstance(number);
    }
    for (std::int32_t id = 1; id <= 8; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhTesolinPhoneNumberGsm>(c, id, panel));
        number->Number = "7902000000" + std::to_string(id);
        c->UpdateInstance(number);
    }
}

} // namespace Vek::TesolinSample
