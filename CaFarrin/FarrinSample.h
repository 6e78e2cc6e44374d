#pragma once
// A fully populated Farrin panel for the family's benchmarks: all six zones,
// the three outputs with their lists, ten users with output lists and every
// phone number. Model only, so image and file code can both use it.
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek::FarrinSample {

template <class T>
T* Number(TVfcStorageAbstractClient* client, TVfhFarrin* panel, std::int32_t id, std::string number)
{
    T* made = client->AddInstance(std::make_unique<T>(client, panel, id));
    made->InitializeDefaults(client);
    made->Number = std::move(number);
    return made;
}

// Inside the client's transaction.
inline void Fill(TVfcStorageAbstractClient* client, TVfhFarrin* panel)
{
    panel->SetSlaveModuleRegistered(client, true);
    std::vector<TVfhFarrinZone*> zones;
    for (TObject* o : client->GetInstances(TVfhFarrinZone::StaticClassInfo()))
        zones.push_back(static_cast<TVfhFarrinZone*>(o));
    for (std::int32_t id = 4; id <= 6; ++id) zones.push_back(TVfhFarrinZone::Create(client, panel, id, 11));
    std::vector<TVfhFarrinOutput*> outputs;
    for (TObject* o : client->GetInstances(TVfhFarrinOutput::StaticClassInfo()))
        outputs.push_back(static_cast<TVfhFarrinOutput*>(o));
    for (TVfhFarrinOutput* output : outputs) {
        if (output->ReactionType == 0) {
            output->SetReactionZonesType(client, vfhListOnlyListed);
            for (TVfhFarrinZone* zone : zones)
                if (zone->Id % 2) client->AddInstance(std::make_unique<TVfhFarrinOutputReactionZone>(output, zone));
        }
        if (output->ReactionType == 1) {
            output->SetReactionTroublesType(client, vfhListOnlyListed);
            for (std::uint8_t t = 0; t < 8; t += 3)
                client->AddInstance(std::make_unique<TVfhFarrinOutputReactionTrouble>(output, t));
        }
    }
    // The panel holds users 1 to 8 from the start: each is given a code.
    for (std::int32_t id = 1; id <= 8; ++id) {
        TVfhFarrinUser* user = nullptr;
        for (TObject* o : client->GetInstances(TVfhFarrinUser::StaticClassInfo()))
            if (auto* u = static_cast<TVfhFarrinUser*>(o); u->Device == panel && u->Id == id) user = u;
        if (!user) user = TVfhFarrinUser::Create(client, panel, id);
        user->Code = std::to_string(200000 + 3 * id);
        user->SetOutputsControlType(client, vfhListOnlyListed);
        for (TVfhFarrinOutput* output : outputs)
            client->AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(user, output));
        client->UpdateInstance(user);
    }
    for (std::int32_t id = 1; id <= 11; ++id)
        Number<TVfhFarrinPhoneNumberCallback>(client, panel, id, "+" + std::to_string(7000000000LL + id));
    for (std::int32_t id = 1; id <= 12; ++id)
        Number<TVfhFarrinPhoneNumberGsm>(client, panel, id, "+7916" + std::to_string(1000000 + id));
    for (std::int32_t id = 1; id <= 4; ++id)
        Number<TVfhFarrinPhoneNumberSms>(client, panel, id, "+7903" + std::to_string(2000000 + id));
}

} // namespace Vek::FarrinSample
