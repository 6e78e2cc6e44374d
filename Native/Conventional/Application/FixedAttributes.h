#pragma once
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"

namespace Vek::VfhMeta {

// What a panel's image keeps only in some contexts, or keeps in a fixed slot,
// is read-only where it is not kept: in the card, in every grid and for every
// attribute editor alike, so that nothing typed there is lost on the way to
// the panel or the file. A rule answers true for an instance whose value the
// panel does not keep; families differ only in the rule's data.
using TFixedRule = bool (*)(TObject* client, TObject* instance);

template <TFixedRule Rule>
void FixedWhen(TVfcMetadataClass* c, std::initializer_list<const char*> attributes)
{
    for (const char* name : attributes)
        TVfcMetadataAttributeFixed::Create(*c->GetAttributeByName(name), *c,
                                           TVfcAttributeFixedEvent::FromFunction<Rule>());
}

// What an output's reaction type has the panel keep: each family says it
// with one function of the reaction type, `O::Kept`, that both the fixed rules
// below and the model's reaction-type setter read (VfhSettleUnkept).
enum TVfhOutputKept : std::uint8_t {
    vfhKeptTiming = 1,    // duration, signal type, inversion, the user's control
    vfhKeptGroups = 2,    // the groups list, or the group flag
    vfhKeptTroubles = 4,  // the troubles list
    vfhKeptZones = 8,     // the zones list
};

template <class O, std::uint8_t What>
bool NotKept(TObject*, TObject* instance)
{
    auto* output = static_cast<O*>(instance);
    return (O::Kept(output->ReactionType) & What) == 0;
}

// An output's timing, lists and group flag are read-only under a reaction
// type the panel does not keep them for; the attributes a family's output
// lacks are skipped.
template <class O>
void OutputKeptFixed(TVfcMetadataClass* c)
{
    auto fix = [c](std::initializer_list<const char*> names, TVfcAttributeFixedEvent rule) {
        for (const char* name : names) {
            TVfcMetadataAttribute* attribute = nullptr;
            if (c->TryGetAttributeByName(name, attribute)) TVfcMetadataAttributeFixed::Create(*attribute, *c, rule);
        }
    };
    fix({"Duration", "Inversed", "SignalType", "AllowUserEditing"},
        TVfcAttributeFixedEvent::FromFunction<&NotKept<O, vfhKeptTiming>>());
    fix({"ReactionGroupsType", "ReactionGroupType"}, TVfcAttributeFixedEvent::FromFunction<&NotKept<O, vfhKeptGroups>>());
    fix({"ReactionTroublesType"}, TVfcAttributeFixedEvent::FromFunction<&NotKept<O, vfhKeptTroubles>>());
    fix({"ReactionZonesType"}, TVfcAttributeFixedEvent::FromFunction<&NotKept<O, vfhKeptZones>>());
}

// What the shared reaction classes keep (0 none, 1 groups, 2 troubles, 3
// groups and zones), with the timing unless the type is the status reaction.
constexpr std::uint8_t KeptByClass(std::uint8_t reactionClass, bool timing)
{
    std::uint8_t kept = timing ? std::uint8_t(vfhKeptTiming) : std::uint8_t(0);
    if (reactionClass == 1 || reactionClass == 3) kept |= vfhKeptGroups;
    if (reactionClass == 2) kept |= vfhKeptTroubles;
    if (reactionClass == 3) kept |= vfhKeptZones;
    return kept;
}

// A numbered item in a slot of Low..High: the slot is the device's own.
template <class I, std::int32_t Low, std::int32_t High>
bool IdWithin(TObject*, TObject* instance)
{
    const std::int32_t id = static_cast<I*>(instance)->Id;
    return id >= Low && id <= High;
}

// A special user (numbered from FirstSpecial on) is named by its caption: the
// image keeps no name for it, so there is nothing to type and nothing the
// code page must hold.
template <class U, std::int32_t FirstSpecial>
void SpecialUserNameFixed(TVfcMetadataClass* c)
{
    FixedWhen<&IdWithin<U, FirstSpecial, std::numeric_limits<std::int32_t>::max()>>(c, {"Name"});
}

// The value is never kept, whatever the instance.
inline bool Always(TObject*, TObject*) { return true; }

// A slot the device always has is never deleted by the user.
template <TFixedRule Rule>
void KeptWhen(TVfcMetadataClass* c)
{
    c->KeptCallback = TVfcInstanceKeptEvent::FromFunction<Rule>();
}

} // namespace Vek::VfhMeta
