/*
 * Keeps the process-wide registry of equipment specifications and answers captions from it.
 * Lookups walk from a class up through its ancestors, so a subclass without a registration uses
 * the nearest registered one.
 */
#include "Frameworks/Hardware/Conventional/Application/Equipments.h"

#include <map>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

namespace {

std::map<const ClassInfo*, std::unique_ptr<TVfhEquipmentSpecification>>& Specifications()
{
    // Built at the first call, so it exists however early in start-up a registration or lookup
    // comes.
    static std::map<const ClassInfo*, std::unique_ptr<TVfhEquipmentSpecification>> registry;
    return registry;
}

} // namespace

TVfhEquipmentSpecification* TVfhEquipmentSpecification::Register(std::unique_ptr<TVfhEquipmentSpecification> specification)
{
    VFC_ASSERT(specification);
    // FClass can be read in the same call as std::move, because the cast moves nothing by itself
    // and the object keeps its address when ownership passes to the map.
    auto [it, added] = Specifications().emplace(specification->FClass, std::move(specification));
    // A second specification for the same class fails here, and the first stays registered.
    VFC_ASSERT(added);
    return it->second.get();
}

TVfhEquipmentSpecification* TVfhEquipmentSpecification::Find(const ClassInfo& equipmentClass)
{
    const auto& registry = Specifications();
    for (const ClassInfo* c = &equipmentClass; c; c = c->Parent()) {
        auto it = registry.find(c);
        if (it != registry.end()) return it->second.get();
    }
    return nullptr;
}

std::string TVfhEquipment::GetDefaultCaption() const
{
    // Called from constructors too, before any registration of the class.
    if (TVfhEquipmentSpecification* spec = TVfhEquipmentSpecification::Find(GetClassInfo()))
        if (TVfhDescriptor* d = spec->FindDescriptor(*this, TVfhEquipmentDescriptorCaption::StaticClassInfo()))
            return static_cast<TVfhEquipmentDescriptorCaption*>(d)->GetCaption();
    return "Оборудование";
}

TVfhEquipmentSpecification* TVfhEquipment::GetSpecification() const
{
    TVfhEquipmentSpecification* spec = TVfhEquipmentSpecification::Find(GetClassInfo());
    VFC_ASSERT(spec);
    return spec;
}

} // namespace Vek
