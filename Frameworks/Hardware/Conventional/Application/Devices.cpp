/*
 * Creates the plain state of a device item and resolves its descriptors from its own class, then
 * from its parent's.
 */
#include "Frameworks/Hardware/Conventional/Application/Devices.h"

namespace Vek {

std::unique_ptr<States::TVfhState> TVfhDeviceItem::CreateState() { return std::make_unique<States::TVfhState>(this); }

TVfhDescriptor* TVfhDeviceItemSpecification::FindDescriptor(const TVfhEquipment& equipment,
                                                            const ClassInfo& descriptorClass) const
{
    if (TVfhDescriptor* own = TVfhDescriptor::Find(Descriptors, descriptorClass)) return own;
    if (!equipment.InheritsFrom(TVfhDeviceItem::StaticClassInfo())) return nullptr;
    // Goes up one level: the parent's descriptor list is searched directly, not through its
    // FindDescriptor, so a grandparent's descriptors are not consulted.
    const TVfhDeviceItem* parent = static_cast<const TVfhDeviceItem&>(equipment).Parent;
    if (!parent) return nullptr;
    TVfhEquipmentSpecification* spec = TVfhEquipmentSpecification::Find(parent->GetClassInfo());
    return spec ? TVfhDescriptor::Find(spec->Descriptors, descriptorClass) : nullptr;
}

} // namespace Vek
