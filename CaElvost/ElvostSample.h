#pragma once
// A fully used Elvost panel, valid as a pane validates it, for benchmarks
// and the window's round trip: every module kind, 127 zones, 52
// outputs with reaction lists, 62 users with control lists, every GSM number,
// 200 radio sensors and 50 key fobs.
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek::ElvostSample {

// The zone types in turn, but those a new panel's firmware has no code for
// (13, 14, 20: they would come back "Отключена") and "Отключена" itself (16),
// which no page offers.
inline std::uint8_t SampleZoneType(std::int32_t id)
{
    const auto type = std::uint8_t(id % 21);
    return type == 13 || type == 14 || type == 16 || type == 20 ? std::uint8_t(12) : type;
}

inline void Fill(TVfcStorageAbstractClient* c, TVfhElvost* panel)
{
    for (std::int32_t id = 1; id <= 4; ++id) {
        TVfhElvostExpansion::Create(c, panel, vfhElvostRelay, id);
        TVfhElvostExpansion::Create(c, panel, vfhElvostTransistor, id);
    }
    for (std::int32_t id = 2; id <= 16; ++id) TVfhElvostExpansion::Create<TVfhElvostExpansionJorral>(c, panel, 47, id);
    for (std::int32_t id = 1; id <= 14; ++id) TVfhElvostExpansion::Create(c, panel, vfhElvostWiredZones, id);
    auto* expander = TVfhElvostExpansion::Create<TVfhElvostExpansionIstrin>(c, panel, 57, 1);
    expander->UseOption = 1;
    expander->FirstZoneId = 121;
    expander->LastZoneId = 127;
    TVfhElvostExpansion::Create(c, panel, vfhElvostGsmModule, 1);
    TVfhElvostExpansion::Create(c, panel, vfhElvostEthernetModule, 1);

    std::vector<TVfhElvostGroup*> groups;
    for (TObject* g : c->GetInstances(TVfhElvostGroup::StaticClassInfo())) groups.push_back(static_cast<TVfhElvostGroup*>(g));
    std::vector<TVfhElvostZone*> zones;
    for (TObject* z : c->GetInstances(TVfhElvostZone::StaticClassInfo())) zones.push_back(static_cast<TVfhElvostZone*>(z));
    for (std::int32_t id = 9; id <= 127; ++id)
        zones.push_back(TVfhElvostZone::Create(c, groups[std::size_t(id % 16)], id, SampleZoneType(id)));

    for (TObject* o : c->GetInstances(TVfhElvostOutput::StaticClassInfo())) {
        auto* output = static_cast<TVfhElvostOutput*>(o);
        if (output->ReactionType != 2) continue;
        output->SetReactionZonesType(c, vfhListOnlyListed);
        for (std::size_t z = 0; z < zones.size(); z += 5)
            c->AddInstance(std::make_unique<TVfhElvostOutputReactionZone>(output, zones[z]));
    }
    for (std::int32_t id = 1; id <= 62; ++id) {
        auto* user = TVfhElvostUser::Create(c, panel, id);
        user->Code = std::to_string(100000 + 2 * id);
        user->SetGroupsControlType(c, vfhListOnlyListed);
        c->AddInstance(std::make_unique<TVfhElvostUserGroupControl>(user, groups[std::size_t(id % 16)]));
    }
    for (std::int32_t id = 1; id <= 8; ++id) {
        auto* n = c->AddInstance(std::make_unique<TVfhElvostPhoneNumberGsm>(c, id, panel));
        n->InitializeDefaults(c);
        n->Number = "+7916123456" + std::to_string(id);
    }
    for (std::int32_t id = 1; id <= 200; ++id) {
        auto* s = TVfhElvostExpansion::Create<TVfhElvostSensor>(c, panel, 128, id);
        s->Zone = zones[std::size_t((id - 1) / 4)];
        s->InZoneId = 1 + (id - 1) % 4;
        s->Serial = "00:00:80:00:" + std::string(id < 16 ? "0" : "") + [&] {
            static const char* hex = "0123456789ABCDEF";
            std::string t;
            if (id >= 16) t += hex[id / 16];
            t += hex[id % 16];
            return t;
        }() + ":01";
    }
    for (std::int32_t id = 1; id <= 50; ++id) {
        auto* fob = TVfhElvostExpansion::Create<TVfhElvostRemoteControl>(c, panel, 131, id);
        fob->Serial = "00:00:83:01:" + std::to_string(10 + id) + ":02";
    }
    // Every module the panel keeps a record of has a serial, as one
    // registered or typed by a user has.
    for (TObject* o : c->GetInstances(TVfhElvostExpansion::StaticClassInfo())) {
        auto* module = static_cast<TVfhElvostExpansion*>(o);
        if (!module->Serial.empty() || TVfhElvostExpansion::MaxIdOf(module->TypeId) <= 0) continue;
        static constexpr char Hex[] = "0123456789ABCDEF";
        const auto byte = [](unsigned v) { return std::string{Hex[(v >> 4) & 15], Hex[v & 15]}; };
        module->Serial = "00:5E:" + byte(module->TypeId) + ":" + byte(unsigned(module->Id)) + ":00:01";
    }
}

} // namespace Vek::ElvostSample
