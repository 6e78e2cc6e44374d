/*
 * Stores descriptors and class keys in owning lists and finds them by class ancestry. Both
 * searches return the first match in insertion order but test opposite directions: a descriptor
 * matches when it descends from the wanted class, a key when the wanted class descends from the
 * keyed one.
 */
#include "Frameworks/Hardware/Conventional/Application/Descriptors.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

TVfhDescriptor* TVfhDescriptor::Find(const TVfhDescriptorList& list, const ClassInfo& descriptorClass)
{
    for (const auto& d : list.Items())
        if (d->InheritsFrom(descriptorClass)) return d.get();
    return nullptr;
}

TVfhDescriptorList::~TVfhDescriptorList() = default;

TVfhDescriptor* TVfhDescriptorList::Add(std::unique_ptr<TVfhDescriptor> descriptor)
{
    VFC_ASSERT(descriptor && !descriptor->FOwner);
    descriptor->FOwner = this;
    FItems.push_back(std::move(descriptor));
    return FItems.back().get();
}

TVfhDescriptorClassKey* TVfhDescriptorClassKey::Find(const TVfhDescriptorClassKeyList& keys, const ClassInfo& cls)
{
    for (const auto& k : keys.Keys())
        if (cls.InheritsFrom(k->FClass)) return k.get();
    return nullptr;
}

TVfhDescriptorClassKeyList::~TVfhDescriptorClassKeyList() = default;

TVfhDescriptorClassKey* TVfhDescriptorClassKeyList::Add(std::unique_ptr<TVfhDescriptorClassKey> key)
{
    VFC_ASSERT(key && !key->FOwner);
    key->FOwner = this;
    FKeys.push_back(std::move(key));
    return FKeys.back().get();
}

bool TVfhDescriptorClassKeyList::HasRelatedKey(const ClassInfo& cls) const noexcept
{
    // Both directions count, because keys for an ancestor and its descendant would both match the
    // descendant, and the answer would depend on insertion order.
    for (const auto& k : FKeys)
        if (cls.InheritsFrom(k->FClass) || k->FClass->InheritsFrom(&cls)) return true;
    return false;
}

} // namespace Vek
