#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Hardware/Conventional/Application/Descriptors.h"

namespace Vek {

class TVfhEquipment;

class TVfhEquipmentDescriptor : public TVfhDescriptor {
    VEK_CLASS_IN(TVfhEquipmentDescriptor, TVfhDescriptor, "Vek.Hardware.Application.Equipments")
};

// The caption new equipment of a class takes.
class TVfhEquipmentDescriptorCaption : public TVfhEquipmentDescriptor {
    VEK_CLASS_IN(TVfhEquipmentDescriptorCaption, TVfhEquipmentDescriptor, "Vek.Hardware.Application.Equipments")
public:
    virtual std::string GetCaption() const { return "Оборудование"; }
    virtual std::int32_t GetTag() const { return 0; }
};

// The descriptors registered for one equipment class, and how an equipment
// of that class finds one.
class TVfhEquipmentSpecification : public TObject {
    VEK_CLASS_IN(TVfhEquipmentSpecification, TObject, "Vek.Hardware.Application.Equipments")
public:
    explicit TVfhEquipmentSpecification(const ClassInfo& equipmentClass) : FClass(&equipmentClass) {}

    const ClassInfo& EquipmentClass() const noexcept { return *FClass; }
    TVfhDescriptorClassList Descriptors;

    // The descriptor of the class (or a descendant) that applies to the
    // equipment; nil when none.
    virtual TVfhDescriptor* FindDescriptor(const TVfhEquipment& equipment, const ClassInfo& descriptorClass) const = 0;

    // Registers an equipment class's specification object (the registry owns it); one
    // per class.
    static TVfhEquipmentSpecification* Register(std::unique_ptr<TVfhEquipmentSpecification> specification);
    // The specification of the class or its nearest registered ancestor; nil when none.
    static TVfhEquipmentSpecification* Find(const ClassInfo& equipmentClass);

private:
    const ClassInfo* FClass;
};

class TVfhEquipment : public TVfaDomainObject {
    VEK_CLASS_IN(TVfhEquipment, TVfaDomainObject, "Vek.Hardware.Application.Equipments")
public:
    explicit TVfhEquipment(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }

    // The caption of the class's caption descriptor, else "Оборудование".
    std::string GetDefaultCaption() const override;
    // The registered specification of the equipment's class; its absence is
    // a programming error.
    virtual TVfhEquipmentSpecification* GetSpecification() const;
    virtual void EquipmentHook() {}
};

} // namespace Vek
