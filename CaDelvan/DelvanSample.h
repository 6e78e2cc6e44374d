#pragma once
// A fully populated Delvan configuration, for benchmarks and fuzz seeds:
// every module class, all 12 zones (the radio zones 5 to 12 of two radio
// expanders), 32 radio sensors, 16 key fobs with their keys, all 21 users
// with control lists, every phone number, and outputs 1 to 15 of every
// reaction type.
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek::DelvanSample {

inline std::string Serial(std::uint32_t type, std::uint32_t n)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    auto pair = [&](std::uint32_t b) { return std::string{digits[(b >> 4) & 15], digits[b & 15]}; };
    return "00:00:" + pair(type) + ":" + pair(n >> 8) + ":" + pair(n) + ":" + pair(n * 7);
}

// Inside an open transaction of the client, over a new panel.
inline void Fill(TVfcStorageAbstractClient* client, TVfhDelvan* panel)
{
    using E = TVfhDelvanExpansion;
    E::Create<TVfhDelvanExpansionJorral>(client, panel, 2)->Serial = "00:01:0A:3C:12:FB";
    E::Create<TVfhDelvanExpansionPardel>(client, panel, 1);
    E::Create<TVfhDelvanExpansionMirvane>(client, panel, 1);
    E::Create<TVfhDelvanExpansionKalvet>(client, panel, 1)->ServerName1 = "receiver.example";
    auto* gsm2 = E::Create<TVfhDelvanExpansionNorvath>(client, panel, 2);
    gsm2->Enabled = true;
    gsm2->Sim1->AccessPoint = "internet";
    client->UpdateInstance(gsm2);
    client->UpdateInstance(gsm2->Sim1);
    for (std::int32_t n = 1; n <= 2; ++n) {
        auto* radio = E::Create<TVfhDelvanExpansionIstrin>(client, panel, n);
        radio->UseOption = 1;
        radio->FirstZoneId = 1 + 4 * n;
        radio->LastZoneId = 4 + 4 * n;
        client->UpdateInstance(radio);
    }

    TVfhDelvanGroup* groups[2] = {};
    for (auto* instance : client->GetInstances(TVfhDelvanGroup::StaticClassInfo()))
        if (auto* group = static_cast<TVfhDelvanGroup*>(instance); group->Device == panel && group->Id <= 2)
            groups[group->Id - 1] = group;
    std::vector<TVfhDelvanZone*> zones;
    for (std::int32_t id = 5; id <= 12; ++id)
        zones.push_back(TVfhDelvanZone::Create(client, groups[id % 2], id, std::uint8_t(id % 2 ? 4 : 11)));
    for (std::int32_t id = 1; id <= 32; ++id) {
        auto* sensor = TVfhDelvanSensor::Create(client, id, 128, panel);
        sensor->Serial = Serial(128, std::uint32_t(id));
        sensor->SetZone(client, zones[std::size_t(id - 1) / 4]);
        client->UpdateInstance(sensor);
    }

    std::vector<TVfhDelvanOutput*> outputs;
    for (auto* instance : client->GetInstances(TVfhDelvanOutput::StaticClassInfo()))
        if (auto* output = static_cast<TVfhDelvanOutput*>(instance); output->GetManagedBy() == panel)
            outputs.push_back(output);
    for (auto* output : outputs) {
        output->SetReactionType(client, std::uint8_t((output->Id - 1) % 14));
        output->Name = "Выход №" + std::to_string(output->Id);
        if (VfhReactionClass(output->ReactionType) & 1) {
            output->SetReactionGroupsType(client, vfhListOnlyListed);
            client->AddInstance(std::make_unique<TVfhDelvanOutputReactionGroup>(output, groups[1]));
        }
        if (VfhReactionClass(output->ReactionType) == 3) {
            output->SetReactionZonesType(client, vfhListOnlyListed);
            for (auto* zone : zones)
                if (zone->Id % 3 == output->Id % 3)
                    client->AddInstance(std::make_unique<TVfhDelvanOutputReactionZone>(output, zone));
        }
        if (VfhReactionClass(output->ReactionType) == 2) {
            output->SetReactionTroublesType(client, vfhListOnlyListed);
            for (std::uint8_t t : {1, 4, 9})
                client->AddInstance(std::make_unique<TVfhDelvanOutputReactionTrouble>(output, t));
        }
        client->UpdateInstance(output);
    }

    for (std::int32_t id = 1; id <= 16; ++id) {
        auto* fob = TVfhDelvanRemoteControl::Create(client, id, 131, panel);
        fob->Serial = Serial(131, std::uint32_t(id));
        client->UpdateInstance(fob);
        auto* user = TVfhDelvanUser::Create(client, panel, id);
        user->Code = std::to_string(200000 + 37 * id);
        user->SetOutputsControlType(client, vfhListOnlyListed);
        client->AddInstance(std::make_unique<TVfhDelvanUserOutputControl>(user, outputs[std::size_t(id) % outputs.size()]));
        client->UpdateInstance(user);
    }
    for (auto* instance : client->GetInstances(TVfhDelvanRemoteControlKey::StaticClassInfo())) {
        auto* key = static_cast<TVfhDelvanRemoteControlKey*>(instance);
        key->SetAction(client, std::uint8_t(key->Id + 2));
        client->UpdateInstance(key);
    }

    for (std::int32_t id = 1; id <= 6; ++id) {
        auto number = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberCallback>(client, id, panel);
        number->Number = "+791600000" + std::to_string(id);
        number->CallType = std::uint8_t(id % 4);
        client->AddInstance(std::move(number));
    }
    for (std::int32_t id = 1; id <= 8; ++id) {
        auto number = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberGsm>(client, id, panel);
        number->Number = "7903100000" + std::to_string(id);
        number->SameOperator = id % 2;
        client->AddInstance(std::move(number));
    }
    for (std::int32_t id = 1; id <= 4; ++id) {
        auto number = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberSms>(client, id, panel);
        number->Number = "7905200000" + std::to_string(id);
        number->SmsGetStateAllowed = true;
        client->AddInstance(std::move(number));
    }
}

} // namespace Vek::DelvanSample
