#pragma once
// A Gravet panel filled to its limits: 37 radio devices (2 keypads, 3
// repeaters, the network module, 15 sensors of which four carry outputs, 16
// key fobs), every output of those sensors with its reactions, all 16
// ordinary users with control lists and phones, every phone number. For the
// benchmarks and the round trip of a full image; call inside a transaction.
#include <cstdio>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Gravet/Application/Gravet.h"

namespace Vek::GravetSample {

inline void Fill(TVfcStorageAbstractClient* c, TVfhGravet* panel)
{
    using E = TVfhGravetExpansion;
    auto first = [&](const ClassInfo& cls, auto test) -> TObject* {
        for (TObject* o : c->GetInstances(cls))
            if (test(o)) return o;
        return nullptr;
    };
    auto zone = [&](std::int32_t id) {
        return static_cast<TVfhGravetZone*>(first(TVfhGravetZone::StaticClassInfo(), [&](TObject* o) {
            return static_cast<TVfhGravetZone*>(o)->Id == id;
        }));
    };
    // A new panel's group has no account yet.
    for (TObject* o : c->GetInstances(TVfhGravetGroup::StaticClassInfo())) {
        static_cast<TVfhGravetGroup*>(o)->Account = 1000;
        c->UpdateInstance(o);
    }
    char serial[32];
    std::int32_t n = 0;
    auto named = [&](TVfhGravetExpansion* device) {
        ++n;
        std::snprintf(serial, sizeof serial, "00:08:%02X:00:%02X:%02X", device->TypeId & 0xFF, n / 256, n % 256);
        device->Serial = serial;
        device->FirmwareVersion = std::uint16_t(0x0200 + n);
        c->UpdateInstance(device);
    };
    named(E::Create<TVfhGravetExpansionKeyboardCorvand>(c, 1, panel));
    named(E::Create<TVfhGravetExpansionKeyboardMildrew>(c, 2, panel));
    for (std::int32_t id = 1; id <= 3; ++id) named(E::Create<TVfhGravetExpansionTavrik>(c, id, panel));
    named(E::Create<TVfhGravetExpansionVesprin>(c, 1, panel));
    std::vector<TVfhGravetExpansionSensorWireless*> sensors;
    // Sensor 16 carries only two outputs: its third number is the panel's.
    for (std::int32_t id = 2; id <= 16; ++id) {
        TVfhGravetExpansionSensorWireless* sensor = nullptr;
        if (id == 2 || id == 5 || id == 16) sensor = E::Create<TVfhGravetExpansionSensorPentwick>(c, id, panel, 140);
        else if (id == 8) sensor = E::Create<TVfhGravetExpansionSensorRundell>(c, id, panel, 145);
        else sensor = E::Create<TVfhGravetExpansionSensorGeneric>(c, id, panel, id % 2 ? 132 : 59);
        named(sensor);
        sensor->SetZone(c, zone(id));
        sensors.push_back(sensor);
    }
    for (std::int32_t id = 1; id <= 16; ++id) named(E::Create<TVfhGravetExpansionPendant>(c, id, panel, 131));
    std::vector<TVfhGravetOutput*> outputs;
    for (TObject* o : c->GetInstances(TVfhGravetOutput::StaticClassInfo())) {
        auto* output = static_cast<TVfhGravetOutput*>(o);
        outputs.push_back(output);
        output->Name = "Выход " + std::to_string(output->GetLogicalId());
        // The arm-confirmation sensor's output lasts 1 to 20 s.
        if (output->Device == sensors[6]) output->Duration = MakeDuration(5, TVfcDurationUnits::Seconds);
        if (output->Id == 2) {
            output->SetReactionType(c, 4);
            output->SetReactionZonesType(c, vfhListOnlyListed);
            for (std::int32_t z = 1; z <= 8; z += 2)
                c->AddInstance(std::make_unique<TVfhGravetOutputReactionZone>(output, zone(z)));
        }
        c->UpdateInstance(output);
    }
    for (std::int32_t id = 1; id <= 16; ++id) {
        auto* user = TVfhGravetUser::Create(c, panel, id, "Польз. " + std::to_string(id));
        user->Code = std::to_string(100000 + id);
        user->SetOutputsControlType(c, vfhListOnlyListed);
        c->AddInstance(std::make_unique<TVfhGravetUserOutputControl>(user, outputs[std::size_t(id) % outputs.size()]));
        if (user->PhoneNumber) {
            user->PhoneNumber->Number = "+7900000000" + std::to_string(id);
            c->UpdateInstance(user->PhoneNumber);
        }
        c->UpdateInstance(user);
    }
    for (std::int32_t id = 1; id <= 6; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhGravetPhoneNumberCallback>(c, id, panel));
        number->Number = "790100000" + std::to_string(id);
        c->UpdateInstance(number);
    }
    for (std::int32_t id = 1; id <= 8; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhGravetPhoneNumberGsm>(c, id, panel));
        number->Number = "7902000000" + std::to_string(id);
        c->UpdateInstance(number);
    }
}

} // namespace Vek::GravetSample
