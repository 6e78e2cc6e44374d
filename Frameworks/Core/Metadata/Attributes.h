#pragma once
// One-line attribute declarations for a class's RegisterAttributes.
//
// The attribute's kind follows the member's type: bool makes a Boolean
// attribute (with its check-box editor), an instance pointer an object
// attribute of the pointee's class, an integer an ordinal of its width and
// sign, double, std::string, TVfcDuration and the rest their own kinds. An
// empty caption leaves the default (the attribute's name; for an object
// attribute its target class's caption). Options name what differs from
// that: a static editor or an editor callback, a visualizer, another data
// accessor of the same storage (DateTime over a double), the reference kind
// of an object attribute, enumeration captions, flags. A second template
// argument names a setter method that changes the value through the owner's
// own rules.
//
//   void TVfhNativeDevice::RegisterAttributes(TVfcMetadataClass* c)
//   {
//       using T = TVfhNativeDevice;
//       VfcAttribute<&T::Account>(*c, "Account", "Аккаунт",
//                                 {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65534, 1)});
//       VfcAttribute<&T::Default>(*c, "Default", "В заводских настройках");      // bool: Boolean
//       VfcAttribute<&T::TypeId, &T::WriteTypeId>(*c, "TypeId", "Тип");          // set through a method
//       VfcCalculatedAttribute<std::string, &T::ReadTypeCaption>(*c, "TypeCaption", "Тип устройства");
//   }
//
// and an object attribute of an item class:
//
//       VfcAttribute<&TVfhNativeDeviceItem::Device>(*c, "Device", "Настройки устройства",
//                                                   {.Reference = vfcRefCascadeUp});
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"

namespace Vek {

class TVfcEditor;

struct TVfcAttributeOptions {
    // Shared by every instance; the attribute takes its own reference.
    TVfcEditor* Editor = nullptr;
    // Or an editor made for each instance (the instance is the receiver).
    TVfcAttributeEditorEvent EditorEvent = {};
    std::unique_ptr<TVfcMetadataAttributeVisualizer> Visualizer = nullptr;
    // Nil: the member type's own data accessor.
    const TVfcDataAccessor* Data = nullptr;
    // Object attributes only: what deleting the target does.
    std::uint8_t Reference = vfcRefRestrict;
    // Non-empty: an enumeration of these captions, numbered from Low (a bool takes
    // two: false, true).
    std::vector<std::string> Captions = {};
    std::int32_t Low = 0;
    std::uint32_t Flags = 0;
};

namespace Detail {

template <auto Setter>
TVfcAttributeSetter SetterOf()
{
    if constexpr (std::is_same_v<decltype(Setter), std::nullptr_t>) return {};
    else return VfcOnInstance<void(TObject*, TObject*, const TVfcDataContainer&)>::template Bind<Setter>();
}

TVfcMetadataAttribute* FinishAttribute(TVfcMetadataClass& metaClass, TVfcMetadataAttribute* attribute,
                                       std::string caption, const TVfcAttributeOptions& options);

// What the kind of a stored attribute follows from its member's type.
struct TVfcFieldShape {
    bool Ordinal = false;
    bool Boolean = false;
    std::uint8_t Size = 0;
    // An instance pointer's target class; nil for any other type.
    const ClassInfo* ObjectClass = nullptr;
    // The member type's own data accessor (not for instance pointers).
    const TVfcDataAccessor* Natural = nullptr;
};

template <class TField>
TVfcFieldShape FieldShapeOf()
{
    TVfcFieldShape shape;
    shape.Ordinal = std::is_integral_v<TField> || std::is_enum_v<TField>;
    shape.Boolean = std::is_same_v<TField, bool>;
    shape.Size = std::uint8_t(sizeof(TField));
    if constexpr (TIsObjectPointer<TField>::value) shape.ObjectClass = &std::remove_pointer_t<TField>::StaticClassInfo();
    else shape.Natural = DefaultDataAccessorOf<TField>();
    return shape;
}

// The attribute's kind chosen once here, not in every attribute's own code;
// the texts and options are taken over, so no attribute's code moves them.
TVfcMetadataAttribute* MakeFieldAttribute(TVfcMetadataClass& metaClass, std::string&& name, std::string&& caption,
                                          TVfcAttributeOptions&& options,
                                          std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                          const TVfcFieldShape& shape);

} // namespace Detail

// A stored attribute kept in the member.
template <auto Member, auto Setter = nullptr>
TVfcMetadataAttribute* VfcAttribute(TVfcMetadataClass& metaClass, std::string name, std::string caption,
                                    TVfcAttributeOptions options = {})
{
    using TField = typename Detail::TFieldOf<decltype(Member)>::Field;
    return Detail::MakeFieldAttribute(metaClass, std::move(name), std::move(caption), std::move(options),
                                      TVfcMetadataAttributeAccessorField<Member>::Create(Detail::SetterOf<Setter>()),
                                      Detail::FieldShapeOf<TField>());
}

// A calculated attribute of values of type TValue (or options.Data), read by
// the getter method, changed only through the setter method when given.
template <class TValue, auto Getter, auto Setter = nullptr>
TVfcMetadataAttribute* VfcCalculatedAttribute(TVfcMetadataClass& metaClass, std::string name, std::string caption,
                                              TVfcAttributeOptions options = {})
{
    VFC_ASSERT(options.Captions.empty() && options.Reference == vfcRefRestrict);
    auto accessor = TVfcMetadataAttributeAccessorCalculated::Create(
        VfcOnInstance<void(TObject*, TObject*, TVfcDataContainer&)>::template Bind<Getter>(),
        Detail::SetterOf<Setter>());
    const TVfcDataAccessor* data = options.Data ? options.Data : Detail::DefaultDataAccessorOf<TValue>();
    TVfcMetadataAttribute* a = TVfcMetadataAttribute::Create(metaClass, std::move(name), std::move(accessor), data,
                                                             options.Flags, std::move(options.Visualizer));
    return Detail::FinishAttribute(metaClass, a, std::move(caption), options);
}

} // namespace Vek
