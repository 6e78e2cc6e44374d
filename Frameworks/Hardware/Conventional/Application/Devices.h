#pragma once
#include <memory>

#include "Frameworks/Hardware/Conventional/Application/Equipments.h"
#include "Frameworks/Hardware/Conventional/Application/States.h"

namespace Vek {

// A part of a device (or the device itself) that has an application-model state.
class TVfhDeviceItem : public TVfhEquipment {
    VEK_CLASS_IN(TVfhDeviceItem, TVfhEquipment, "Vek.Hardware.Application.Devices")
public:
    explicit TVfhDeviceItem(std::string caption = {}) : TVfhEquipment(std::move(caption)) {}

    // The item this one belongs to, nil for a device; observed.
    TVfhDeviceItem* Parent = nullptr;
    // The item's current state, observed; its parent-state descriptor reads it.
    States::TVfhState* State = nullptr;

    virtual std::unique_ptr<States::TVfhState> CreateState();
};

// Finds a descriptor among those of the item's own class first, then among
// those of its parent's class.
class TVfhDeviceItemSpecification : public TVfhEquipmentSpecification {
    VEK_CLASS_IN(TVfhDeviceItemSpecification, TVfhEquipmentSpecification, "Vek.Hardware.Application.Devices")
public:
    using TVfhEquipmentSpecification::TVfhEquipmentSpecification;
    TVfhDescriptor* FindDescriptor(const TVfhEquipment& equipment, const ClassInfo& descriptorClass) const override;
};

} // namespace Vek
