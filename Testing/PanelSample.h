/*
 * Writes a fixed configuration into a client's store, deriving the values that vary from object
 * numbers, so a given panel family and starting store yield the same content each time. Fill
 * depends on its order: it adds expansions and zones, binds sensors to those zones, then gives
 * outputs reactions that list groups and zones, and finally adds fobs, users and phone numbers.
 * The zones and outputs vectors carry earlier results to the later steps. Nothing here commits, so
 * the caller ends the transaction.
 */
#pragma once
// A fully populated configuration of a panel family on the Delvan layout,
// for benchmarks, fuzz seeds and round trips: every module class, every zone
// beyond the panel's own (the radio zones of two radio expanders), 32 radio
// sensors, 16 key fobs with their keys, 16 ordinary users with control lists,
// every phone number, and every output with a reaction type in turn.
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Panels.h"

namespace Vek::PanelSample {

// Formats six hex bytes: two zeros, the type, the high and low bytes of n, and the low byte of n *
// 7. Serial(128, 1) gives "00:00:80:00:01:07". The type byte keeps a sensor and a fob with the
// same number apart.
inline std::string Serial(std::uint32_t type, std::uint32_t n)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    auto pair = [&](std::uint32_t b) { return std::string{digits[(b >> 4) & 15], digits[b & 15]}; };
    return "00:00:" + pair(type) + ":" + pair(n >> 8) + ":" + pair(n) + ":" + pair(n * 7);
}

// Inside an open transaction of the client, over a new panel of the family
// whose traits are F.
template <class F>
void Fill(TVfcStorageAbstractClient* client, typename F::Panel* panel)
{
    using E = typename F::Expansion;
    using Tables = TVfhPanelTables<F>;
    E::template Create<typename F::ExpansionJorral>(client, panel, 2)->Serial = "00:01:0A:3C:12:FB";
    E::template Create<typename F::ExpansionPardel>(client, panel, 1);
    E::template Create<typename F::ExpansionMirvane>(client, panel, 1);
    E::template Create<typename F::ExpansionKalvet>(client, panel, 1)->ServerName1 = "receiver.example";
    auto* gsm2 = E::template Create<typename F::ExpansionNorvath>(client, panel, 2);
    gsm2->Enabled = true;
    gsm2->Sim1->AccessPoint = "internet";
    client->UpdateInstance(gsm2);
    client->UpdateInstance(gsm2->Sim1);
    for (std::int32_t n = 1; n <= 2; ++n) {
        auto* radio = E::template Create<typename F::ExpansionIstrin>(client, panel, n);
        radio->UseOption = 1;
        // The two ranges adjoin: expander 1 takes PanelZones + 1 to + 4, expander 2 takes + 5 to +
        // 8.
        radio->FirstZoneId = F::PanelZones - 3 + 4 * n;
        radio->LastZoneId = F::PanelZones + 4 * n;
        client->UpdateInstance(radio);
    }

    // Groups 1 and 2 land at indexes 0 and 1. They are looked up, not created, so the panel must
    // already have both.
    typename F::Group* groups[2] = {};
    for (auto* instance : client->GetInstances(F::Group::StaticClassInfo()))
        if (auto* group = static_cast<typename F::Group*>(instance); group->Device == panel && group->Id <= 2)
            groups[group->Id - 1] = group;
    std::vector<typename F::Zone*> zones;
    // Odd zone numbers go to group 2 with code 4, even ones to group 1 with code 11.
    for (std::int32_t id = F::PanelZones + 1; id <= F::LastZoneId; ++id)
        zones.push_back(F::Zone::Create(client, groups[id % 2], id, std::uint8_t(id % 2 ? 4 : 11)));
    for (std::int32_t id = 1; id <= 32; ++id) {
        auto* sensor = F::Sensor::Create(client, id, 128, panel);
        sensor->Serial = Serial(128, std::uint32_t(id));
        // Four sensors share a zone: 1 to 4 use zones[0] and 29 to 32 use zones[7], so the family
        // needs at least eight zones beyond the panel's own.
        sensor->SetZone(client, zones[std::size_t(id - 1) / 4]);
        client->UpdateInstance(sensor);
    }

    std::vector<typename F::Output*> outputs;
    for (auto* instance : client->GetInstances(F::Output::StaticClassInfo()))
        if (auto* output = static_cast<typename F::Output*>(instance); output->GetManagedBy() == panel)
            outputs.push_back(output);
    for (auto* output : outputs) {
        // Types wrap around once the outputs outnumber them; output 1 gets type 0. This must
        // precede the ReactionClass tests, which read the type just set.
        output->SetReactionType(client, std::uint8_t((output->Id - 1) % Tables::ReactionTypeCount()));
        output->Name = "Выход №" + std::to_string(output->Id);
        if (Tables::ReactionClass(output->ReactionType) & 1) {
            // Group 2 alone: both groups would read back as "all".
            output->SetReactionGroupsType(client, vfhListNone);
            output->SetReactionGroupsType(client, vfhListOnlyListed);
            client->AddInstance(std::make_unique<typename F::OutputReactionGroup>(output, groups[1]));
        }
        // Class 3 passes the bit test above too, so it lists both groups and zones; class 2 lists
        // troubles only.
        if (Tables::ReactionClass(output->ReactionType) == 3) {
            output->SetReactionZonesType(client, vfhListOnlyListed);
            // Zones are shared out by remainder: output 4 lists those whose number leaves 1 when
            // divided by 3.
            for (auto* zone : zones)
                if (zone->Id % 3 == output->Id % 3)
                    client->AddInstance(std::make_unique<typename F::OutputReactionZone>(output, zone));
        }
        if (Tables::ReactionClass(output->ReactionType) == 2) {
            output->SetReactionTroublesType(client, vfhListOnlyListed);
            for (std::uint8_t t : {1, 4, 9})
                client->AddInstance(std::make_unique<typename F::OutputReactionTrouble>(output, t));
        }
        client->UpdateInstance(output);
    }

    for (std::int32_t id = 1; id <= 16; ++id) {
        auto* fob = F::RemoteControl::Create(client, id, 131, panel);
        fob->Serial = Serial(131, std::uint32_t(id));
        client->UpdateInstance(fob);
        auto* user = F::User::Create(client, panel, id);
        user->Code = std::to_string(200000 + 37 * id);
        user->SetOutputsControlType(client, vfhListOnlyListed);
        // Each user controls one output, picked cyclically by number, so the panel must have at
        // least one.
        client->AddInstance(std::make_unique<typename F::UserOutputControl>(user, outputs[std::size_t(id) % outputs.size()]));
        client->UpdateInstance(user);
    }
    // Keys are not filtered by panel, unlike groups and outputs: each one in the client's store is
    // changed. Key 1 gets action 3.
    for (auto* instance : client->GetInstances(F::RemoteControlKey::StaticClassInfo())) {
        auto* key = static_cast<typename F::RemoteControlKey*>(instance);
        key->SetAction(client, std::uint8_t(key->Id + 2));
        client->UpdateInstance(key);
    }

    for (std::int32_t id = 1; id <= 6; ++id) {
        // Phone numbers are filled in before being moved into the store, so number must not be
        // used after AddInstance.
        auto number = TVfhNativeDeviceItem::Create<typename F::PhoneNumberCallback>(client, id, panel);
        number->Number = "+791600000" + std::to_string(id);
        number->CallType = std::uint8_t(id % 4);
        client->AddInstance(std::move(number));
    }
    for (std::int32_t id = 1; id <= 8; ++id) {
        auto number = TVfhNativeDeviceItem::Create<typename F::PhoneNumberGsm>(client, id, panel);
        number->Number = "7903100000" + std::to_string(id);
        number->SameOperator = id % 2;
        client->AddInstance(std::move(number));
    }
    for (std::int32_t id = 1; id <= 4; ++id) {
        auto number = TVfhNativeDeviceItem::Create<typename F::PhoneNumberSms>(client, id, panel);
        number->Number = "7905200000" + std::to_string(id);
        number->SmsGetStateAllowed = true;
        client->AddInstance(std::move(number));
    }
}

} // namespace Vek::PanelSample
