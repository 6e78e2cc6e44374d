/*
 * Fills an existing panel through a storage client. Radio devices come first, because the outputs
 * are then collected from the store and compared with the sensors just made. Users follow, as each
 * takes a control row on one of the collected outputs, and the phone numbers close the run.
 * Objects whose plain fields are assigned here are handed to UpdateInstance afterwards.
 */
#pragma once
// A Fennik panel filled to its limits: 29 radio devices (2 keypads, 3
// repeaters, 8 sensors of which three carry outputs, 16 key fobs), every
// output of those sensors with its reactions, all 16 ordinary users with
// control lists and phones, every phone number. For the benchmarks and the
// round trip of a full image; call inside a transaction.
#include <cstdio>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek::FennikSample {

inline void Fill(TVfcStorageAbstractClient* c, TVfhFennik* panel)
{
    using E = TVfhFennikExpansion;
    auto first = [&](const ClassInfo& cls, auto test) -> TObject* {
        for (TObject* o : c->GetInstances(cls))
            if (test(o)) return o;
        return nullptr;
    };
    // Matches on Id alone, not on the panel, so the store is expected to hold the zones of one
    // panel. Gives null for an Id without a zone.
    auto zone = [&](std::int32_t id) {
        return static_cast<TVfhFennikZone*>(first(TVfhFennikZone::StaticClassInfo(), [&](TObject* o) {
            return static_cast<TVfhFennikZone*>(o)->Id == id;
        }));
    };
    char serial[32];
    std::int32_t n = 0;
    auto named = [&](TVfhFennikExpansion* device) {
        ++n;
        // n runs on over all 29 devices, so serials differ even between devices of one type: the
        // third repeater is n = 5 and ends in 00:05, with firmware 0x0205.
        std::snprintf(serial, sizeof serial, "00:08:%02X:00:%02X:%02X", device->TypeId & 0xFF, n / 256, n % 256);
        device->Serial = serial;
        device->FirmwareVersion = std::uint16_t(0x0200 + n);
        c->UpdateInstance(device);
    };
    named(E::Create<TVfhFennikExpansionKeyboardCorvand>(c, 1, panel));
    named(E::Create<TVfhFennikExpansionKeyboardMildrew>(c, 2, panel));
    for (std::int32_t id = 1; id <= 3; ++id) named(E::Create<TVfhFennikExpansionTavrik>(c, id, panel));
    std::vector<TVfhFennikExpansionSensorWireless*> sensors;
    for (std::int32_t id = 1; id <= 8; ++id) {
        TVfhFennikExpansionSensorWireless* sensor = nullptr;
        // The generic sensors use two type codes: Ids 1, 3 and 7 take 132, Ids 4 and 6 take 59.
        if (id == 2 || id == 5) sensor = E::Create<TVfhFennikExpansionSensorPentwick>(c, id, panel, 140);
        else if (id == 8) sensor = E::Create<TVfhFennikExpansionSensorRundell>(c, id, panel, 145);
        else sensor = E::Create<TVfhFennikExpansionSensorGeneric>(c, id, panel, id % 2 ? 132 : 59);
        named(sensor);
        sensor->SetZone(c, zone(id));
        sensors.push_back(sensor);
    }
    for (std::int32_t id = 1; id <= 16; ++id) named(E::Create<TVfhFennikExpansionPendant>(c, id, panel, 131));
    std::vector<TVfhFennikOutput*> outputs;
    for (TObject* o : c->GetInstances(TVfhFennikOutput::StaticClassInfo())) {
        auto* output = static_cast<TVfhFennikOutput*>(o);
        outputs.push_back(output);
        output->Name = "Выход " + std::to_string(output->GetLogicalId());
        // The arm-confirmation sensor's output lasts 1 to 20 s.
        if (output->Device == sensors.back()) output->Duration = MakeDuration(5, TVfcDurationUnits::Seconds);
        // Id counts within one sensor and repeats across sensors, so several outputs can match;
        // each gets rows for zones 1, 3, 5 and 7.
        if (output->Id == 2) {
            output->SetReactionType(c, 4);
            output->SetReactionZonesType(c, vfhListOnlyListed);
            for (std::int32_t z = 1; z <= 8; z += 2)
                c->AddInstance(std::make_unique<TVfhFennikOutputReactionZone>(output, zone(z)));
        }
        c->UpdateInstance(output);
    }
    for (std::int32_t id = 1; id <= 16; ++id) {
        auto* user = TVfhFennikUser::Create(c, panel, id, "Польз. " + std::to_string(id));
        user->Code = std::to_string(100000 + id);
        user->SetOutputsControlType(c, vfhListOnlyListed);
        // The modulo spreads the users over the outputs and needs at least one output: with seven,
        // user 7 takes index 0 and user 16 index 2.
        c->AddInstance(std::make_unique<TVfhFennikUserOutputControl>(user, outputs[std::size_t(id) % outputs.size()]));
        if (user->PhoneNumber) {
            user->PhoneNumber->Number = "+7900000000" + std::to_string(id);
            c->UpdateInstance(user->PhoneNumber);
        }
        c->UpdateInstance(user);
    }
    // The limits 6 and 8 are literals here, while FennikFilesSample.h takes them from MaxNumberId,
    // so a changed limit has to be carried over by hand.
    for (std::int32_t id = 1; id <= 6; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhFennikPhoneNumberCallback>(c, id, panel));
        number->Number = "790100000" + std::to_string(id);
        c->UpdateInstance(number);
    }
    for (std::int32_t id = 1; id <= 8; ++id) {
        auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhFennikPhoneNumberGsm>(c, id, panel));
        number->Number = "7902000000" + std::to_string(id);
        c->UpdateInstance(number);
    }
}

} // namespace Vek::FennikSample
