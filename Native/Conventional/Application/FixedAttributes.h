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

// An output under the status reaction keeps the panel's timing: duration,
// signal type, inversion and the user's control are not written.
template <class O, std::uint8_t Status>
bool StatusOutput(TObject*, TObject* instance)
{
    return static_cast<O*>(instance)->ReactionType == Status;
}

template <class O, std::uint8_t Status>
void OutputTimingFixed(TVfcMetadataClass* c)
{
    for (const char* name : {"Duration", "Inversed", "SignalType", "AllowUserEditing"}) {
        TVfcMetadataAttribute* attribute = nullptr;
        if (c->TryGetAttributeByName(name, attribute))
            TVfcMetadataAttributeFixed::Create(*attribute, *c,
                                               TVfcAttributeFixedEvent::FromFunction<&StatusOutput<O, Status>>());
    }
}

// A list (or list flag) of an output that the reaction types of Kept store,
// as the family's class of the type tells: the others leave it unwritten.
template <class O, auto ClassOf, std::uint8_t... Kept>
bool ListNotKept(TObject*, TObject* instance)
{
    const auto reactionClass = std::uint8_t(ClassOf(static_cast<O*>(instance)->ReactionType));
    return ((reactionClass != Kept) && ...);
}

// For a family whose every reaction type stores a list of its own, or none.
inline std::uint8_t TypeItself(std::uint8_t reactionType) { return reactionType; }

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
