#include "Frameworks/Application/Classes/Filters.h"

#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"

namespace Vek {

namespace {

std::vector<const ClassInfo*>& FilterClasses()
{
    static std::vector<const ClassInfo*> classes;
    return classes;
}

} // namespace

TVfaEditorLookupClass::TVfaEditorLookupClass(const TVfcMetadataCatalogue& catalogue,
                                             const std::vector<const ClassInfo*>& classes)
{
    std::int32_t order = 0;
    for (const ClassInfo* cls : classes) {
        const TVfcMetadataClass* metaClass = catalogue.FindMetadataByInstanceClass(cls);
        AddItem(reinterpret_cast<std::uintptr_t>(cls), metaClass ? metaClass->Caption : std::string(cls->Name()),
                order++);
    }
}

TVfcDataContainer TVfaEditorLookupClass::MakeValue(std::uint64_t value) const
{
    return TVfcDataAccessorInstanceClass::FromValue(reinterpret_cast<const ClassInfo*>(static_cast<std::uintptr_t>(value)));
}

const std::vector<const ClassInfo*>& TVfaFilter::TargetClasses() { return FilterClasses(); }

void TVfaFilter::ValidateCaption(TObject* client, TObject* instance, std::string& text)
{
    CheckUniqueCaption(static_cast<TVfaDomainObject*>(instance), client, StaticClassInfo(), nullptr, text);
}

void TVfaFilter::SetTargetClass(TObject* client, const TVfcDataContainer& value)
{
    const ClassInfo* cls = value.IsEmpty() ? nullptr : TVfcDataAccessorInstanceClass::GetValue(value);
    if (cls == TargetClass) return;
    TargetClass = cls;
    VfaInstanceChanged(client, this);
}

void TVfaFilter::RegisterAttributes(TVfcMetadataClass* c)
{
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Caption"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidateCaption>());
    TVfcMetadataAttribute::Create(*c, "PredicateText",
                                  TVfcMetadataAttributeAccessorField<&TVfaFilter::PredicateText>::Create(),
                                  TVfcDataAccessorString::Class())
        ->Caption = "Условие";
    auto* target = TVfcMetadataAttribute::Create(
        *c, "TargetClass",
        TVfcMetadataAttributeAccessorField<&TVfaFilter::TargetClass>::Create(
            VfcOnInstance<void(TObject*, TObject*, const TVfcDataContainer&)>::Bind<&TVfaFilter::SetTargetClass>()),
        TVfcDataAccessorInstanceClass::Class(), 0, std::make_unique<TVfcMetadataAttributeVisualizerInstanceClass>());
    target->Caption = "Применить к";
    TVfcMetadataAttributeEditorStatic::Create(*target, *c, new TVfaEditorLookupClass(c->Catalogue(), FilterClasses()));
}

TVfcMetadataClass* TVfaFilter::RegisterMetadata(TVfcMetadataCatalogue& catalogue,
                                                const std::vector<const ClassInfo*>& classes)
{
    FilterClasses() = classes;
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Фильтр";
    return c;
}

} // namespace Vek
