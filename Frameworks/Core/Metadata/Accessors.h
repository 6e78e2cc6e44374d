#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

class TVfcMetadataAttribute;

// Called as (client, instance, value) to change an attribute through its
// owner's own rules; make one with VfcOnInstance (Catalogue.h) to run it as a
// method of the instance.
using TVfcAttributeSetter = Delegate<void(TObject* client, TObject* instance, const TVfcDataContainer& value)>;
// Called as (client, instance, out value) to compute a calculated attribute.
using TVfcAttributeGetter = Delegate<void(TObject* client, TObject* instance, TVfcDataContainer& value)>;

// How an attribute reaches its value in an instance. Owned by the attribute.
class TVfcMetadataAttributeAccessor : public TObject {
    VEK_CLASS_IN(TVfcMetadataAttributeAccessor, TObject, "Vek.Core.Metadata.Accessors")
public:
    explicit TVfcMetadataAttributeAccessor(TVfcAttributeSetter setter = {}) : FSetter(setter) {}

    TVfcMetadataAttribute* Attribute() const noexcept { return FAttribute; }
    const TVfcDataAccessor* DataAccessor() const noexcept { return FDataAccessor; }
    const TVfcAttributeSetter& Setter() const noexcept { return FSetter; }
    virtual bool IsCalculated() const noexcept { return false; }

    // Writes the value when the data accessor says it differs; true when written.
    virtual bool SetIfDifferent(TObject* instance, const TVfcDataContainer& value);
    // Writes the value when it differs and hands the old value back in it.
    virtual bool ExchangeIfDifferent(TObject* instance, TVfcDataContainer& value);
    virtual std::int8_t CompareValue(TObject* instance, const TVfcDataContainer& value);
    virtual std::int8_t CompareValueFor(TObject* client, TObject* instance, const TVfcDataContainer& value);
    virtual bool CompareValueOp(TObject* instance, const TVfcDataContainer& value, std::uint8_t op);
    virtual bool CompareValueOpFor(TObject* client, TObject* instance, const TVfcDataContainer& value,
                                   std::uint8_t op);
    virtual void Read(TObject* instance, TVfcDataContainer& value) const = 0;
    // True when the instance holds byte for byte the value given, told
    // without reading it out; false when it differs or the accessor cannot
    // tell that cheaply.
    virtual bool HoldsExactly(TObject*, const TVfcDataContainer&) const { return false; }
    virtual void ReadFor(TObject* client, TObject* instance, TVfcDataContainer& value) const;
    virtual void Write(TObject* instance, const TVfcDataContainer& value);

protected:
    friend class TVfcMetadataAttribute;
    void Attach(TVfcMetadataAttribute* attribute, const TVfcDataAccessor* dataAccessor)
    {
        FAttribute = attribute;
        FDataAccessor = dataAccessor;
        CheckDataAccessor(dataAccessor);
    }
    // Field accessors refuse a data accessor whose values their field cannot hold.
    virtual void CheckDataAccessor(const TVfcDataAccessor*) const {}

    TVfcMetadataAttribute* FAttribute = nullptr;
    const TVfcDataAccessor* FDataAccessor = nullptr;
    TVfcAttributeSetter FSetter;
};

// A value kept in a field of the instance, read and written in place.
class TVfcMetadataAttributeAccessorDirect : public TVfcMetadataAttributeAccessor {
    VEK_CLASS_IN(TVfcMetadataAttributeAccessorDirect, TVfcMetadataAttributeAccessor, "Vek.Core.Metadata.Accessors")
public:
    using TVfcMetadataAttributeAccessor::TVfcMetadataAttributeAccessor;
};

// A value computed by a getter; changed only through the setter.
class TVfcMetadataAttributeAccessorCalculated : public TVfcMetadataAttributeAccessor {
    VEK_CLASS_IN(TVfcMetadataAttributeAccessorCalculated, TVfcMetadataAttributeAccessor,
                 "Vek.Core.Metadata.Accessors")
public:
    TVfcMetadataAttributeAccessorCalculated(TVfcAttributeSetter setter, TVfcAttributeGetter getter)
        : TVfcMetadataAttributeAccessor(setter), FGetter(getter)
    {
        VFC_ASSERT(getter);
    }
    static std::unique_ptr<TVfcMetadataAttributeAccessor> Create(TVfcAttributeGetter getter,
                                                                 TVfcAttributeSetter setter = {})
    {
        return std::make_unique<TVfcMetadataAttributeAccessorCalculated>(setter, getter);
    }
    bool IsCalculated() const noexcept override { return true; }
    // A calculated value needs its client: "This method should never be called".
    void Read(TObject* instance, TVfcDataContainer& value) const override;
    void ReadFor(TObject* client, TObject* instance, TVfcDataContainer& value) const override;

private:
    TVfcAttributeGetter FGetter;
};

namespace Detail {

template <class M>
struct TFieldOf;
template <class C, class F>
struct TFieldOf<F C::*> {
    using Class = C;
    using Field = F;
};

template <class T>
struct TIsObjectPointer : std::false_type {};
template <class T>
struct TIsObjectPointer<T*> : std::bool_constant<std::is_base_of_v<TObject, T>> {};

// The data accessor a field of type F gets when none is named.
template <class F>
const TVfcDataAccessor* DefaultDataAccessorOf()
{
    if constexpr (std::is_same_v<F, bool>) return TVfcDataAccessorBoolean::Class();
    else if constexpr (std::is_enum_v<F>) return DefaultDataAccessorOf<std::underlying_type_t<F>>();
    else if constexpr (std::is_integral_v<F>)
        return TVfcDataAccessor::GetOrdinalClass(sizeof(F), std::is_signed_v<F>);
    else if constexpr (std::is_same_v<F, double>) return TVfcDataAccessorDouble::Class();
    else if constexpr (std::is_same_v<F, std::string>) return TVfcDataAccessorString::Class();
    else if constexpr (std::is_same_v<F, TVfcByteDynArray>) return TVfcDataAccessorByteDynArray::Class();
    else if constexpr (std::is_same_v<F, TVfcDuration>) return TVfcDataAccessorDuration::Class();
    else if constexpr (std::is_same_v<F, const ClassInfo*>) return TVfcDataAccessorInstanceClass::Class();
    else if constexpr (std::is_same_v<F, TVfcDataContainer>) return TVfcDataAccessorContainer::Class();
    else if constexpr (std::is_same_v<F, TVfcDataContainerDynArray>) return TVfcDataAccessorContainerDynArray::Class();
    else if constexpr (TIsObjectPointer<F>::value) return TVfcDataAccessorInstance::Class();
    else static_assert(sizeof(F) == 0, "no data accessor for this field type");
}

inline bool IsSignedKind(std::uint8_t kind) noexcept
{
    return kind == vfcKindOrdinal8S || kind == vfcKindOrdinal16S || kind == vfcKindOrdinal32S ||
           kind == vfcKindOrdinal64S;
}

template <class F>
void FieldToContainer(const F& field, const TVfcDataAccessor* accessor, TVfcDataContainer& out)
{
    if constexpr (std::is_same_v<F, bool>) {
        accessor->Store(out, static_cast<std::uint64_t>(field ? 1 : 0));
    } else if constexpr (std::is_enum_v<F> || std::is_integral_v<F>) {
        using U = typename std::conditional_t<std::is_enum_v<F>, std::underlying_type<F>, std::type_identity<F>>::type;
        const auto raw = static_cast<U>(field);
        std::uint64_t v = IsSignedKind(accessor->GetKind())
                              ? static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::make_signed_t<U>>(raw)))
                              : static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<U>>(raw));
        accessor->Store(out, v);
    } else if constexpr (std::is_same_v<F, TVfcDataContainer>) {
        out = field;
    } else if constexpr (TIsObjectPointer<F>::value) {
        accessor->Store(out, static_cast<TObject*>(field));
    } else {
        accessor->Store(out, field);
    }
}

template <class F>
void ContainerToField(const TVfcDataContainer& value, const TVfcDataAccessor* accessor, F& field)
{
    if constexpr (std::is_same_v<F, TVfcDataContainer>) {
        field = value;
        return;
    } else {
        if (value.IsEmpty()) {
            field = F{};
            return;
        }
        VFC_ASSERT(value.Kind == accessor->GetKind());
        if constexpr (std::is_same_v<F, bool>) {
            field = std::get<std::uint64_t>(value.Value) != 0;
        } else if constexpr (std::is_enum_v<F> || std::is_integral_v<F>) {
            using U = typename std::conditional_t<std::is_enum_v<F>, std::underlying_type<F>, std::type_identity<F>>::type;
            field = static_cast<F>(static_cast<U>(std::get<std::uint64_t>(value.Value)));
        } else if constexpr (TIsObjectPointer<F>::value) {
            TObject* object = std::get<TObject*>(value.Value);
            using T = std::remove_pointer_t<F>;
            VFC_ASSERT(!object || object->InheritsFrom(T::StaticClassInfo()));
            field = static_cast<F>(object);
        } else {
            field = std::get<F>(value.Value);
        }
    }
}

} // namespace Detail

// A field of the instance reached through a member pointer held at run time.
// One class serves every member of one type in one class: an attribute then
// costs the program a record, not a class of its own with its own code.
template <class TClass, class TField>
class TVfcMetadataAttributeAccessorMember final : public TVfcMetadataAttributeAccessorDirect {
public:
    TVfcMetadataAttributeAccessorMember(TField TClass::*member, TVfcAttributeSetter setter)
        : TVfcMetadataAttributeAccessorDirect(setter), FMember(member)
    {
    }

    void Read(TObject* instance, TVfcDataContainer& value) const override
    {
        Detail::FieldToContainer(Object(instance)->*FMember, FDataAccessor, value);
    }
    void Write(TObject* instance, const TVfcDataContainer& value) override
    {
        Detail::ContainerToField(value, FDataAccessor, Object(instance)->*FMember);
    }
    // A text field is compared where it is, so an unchanged one is not copied.
    bool HoldsExactly(TObject* instance, const TVfcDataContainer& value) const override
    {
        if constexpr (std::is_same_v<TField, std::string>) {
            const auto* text = std::get_if<std::string>(&value.Value);
            return text && *text == Object(instance)->*FMember;
        } else {
            return false;
        }
    }

protected:
    void CheckDataAccessor(const TVfcDataAccessor* dataAccessor) const override
    {
        if constexpr (std::is_integral_v<TField> || std::is_enum_v<TField>) {
            // Any ordinal accessor of the field's width (or the Boolean one over a byte).
            const std::uint8_t k = dataAccessor->GetKind();
            VFC_ASSERT((k >= vfcKindOrdinal8U && k <= vfcKindOrdinal64S) || k == vfcKindBoolean);
        } else if constexpr (std::is_same_v<TField, double>) {
            const std::uint8_t k = dataAccessor->GetKind();
            VFC_ASSERT(k == vfcKindDouble || k == vfcKindDateTime);
        } else {
            VFC_ASSERT(dataAccessor == Detail::DefaultDataAccessorOf<TField>());
        }
    }

private:
    static TClass* Object(TObject* instance)
    {
        VFC_ASSERT(instance && instance->InheritsFrom(TClass::StaticClassInfo()));
        return static_cast<TClass*>(instance);
    }

    TField TClass::*FMember;
};

// A field of the instance reached through a member pointer:
//   TVfcMetadataAttributeAccessorField<&TVfcUser::FDomain>::Create()
template <auto Member>
class TVfcMetadataAttributeAccessorField final {
    using TClass = typename Detail::TFieldOf<decltype(Member)>::Class;
    using TField = typename Detail::TFieldOf<decltype(Member)>::Field;

public:
    static std::unique_ptr<TVfcMetadataAttributeAccessor> Create(TVfcAttributeSetter setter = {})
    {
        return std::make_unique<TVfcMetadataAttributeAccessorMember<TClass, TField>>(Member, setter);
    }
    // The data accessor a field of this type takes unless the attribute names another.
    static const TVfcDataAccessor* DefaultDataAccessor() { return Detail::DefaultDataAccessorOf<TField>(); }
};

} // namespace Vek
