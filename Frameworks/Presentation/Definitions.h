#pragma once
// Root classes of the presentation model (unit Vek.Presentation.Definitions).
//
// The model is passive data held in a presentation store: the server writes
// it inside transactions of its client, the renderers read it through their
// own client and answer by changing it or by inserting event objects. Model
// classes have no behaviour beyond their constructors, a few setters and
// their metadata; every attribute is a plain field registered by name.
#include <cstdint>
#include <string>
#include <type_traits>

#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfpContainer;

// Root of every model class.
class TVfpObject : public TObject {
    VEK_CLASS_IN(TVfpObject, TObject, "Vek.Presentation.Definitions")
public:
    // Whether the object lies inside `object` (its container, or a container
    // above that). False here; controls and the parts of controls answer.
    virtual bool IsChildOf(const TObject* object) const;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// A visible piece of a window.
class TVfpControl : public TVfpObject {
    VEK_CLASS_IN(TVfpControl, TVfpObject, "Vek.Presentation.Definitions")
public:
    // Written only by the container operations (TVfpContainer::ReplaceChild).
    TVfpContainer* Parent = nullptr;
    bool Hidden = false;
    // Visible, but the parent's area is disabled and covered by an overlay.
    bool Locked = false;
    bool Disabled = false;
    // The parent layout gives this control all remaining space.
    bool OccupyRestSpace = false;

    // True for the parent and every container above it.
    bool IsChildOf(const TObject* object) const override;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

class TVfpContainer : public TVfpControl {
    VEK_CLASS_IN(TVfpContainer, TVfpControl, "Vek.Presentation.Definitions")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

protected:
    // Puts `child` into the field (a child attribute of this container): the
    // old child loses its Parent, the new one gets this container; both are
    // recorded as changed in the client. A child that already has a parent is
    // a programming error (detach it first); the same child again does nothing.
    template <class T>
    void ReplaceChild(TVfcStorageAbstractClient& client, T*& field, T* child)
    {
        TVfpControl* slot = field;
        ReplaceChildControl(client, slot, child);
        field = static_cast<T*>(slot);
    }

private:
    void ReplaceChildControl(TVfcStorageAbstractClient& client, TVfpControl*& field, TVfpControl* child);
};

// A container of exactly one child control (a form, a page, a bar item).
class TVfpSimpleContainer : public TVfpContainer {
    VEK_CLASS_IN(TVfpSimpleContainer, TVfpContainer, "Vek.Presentation.Definitions")
public:
    // Owned: goes with the container.
    TVfpControl* Control = nullptr;

    // Replaces the child (see ReplaceChild) and records this container as changed.
    void SetControl(TVfcStorageAbstractClient& client, TVfpControl* control);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// ---------------------------------------------------------------------------
// Registration helpers shared by the model units.

// A model attribute over a field of the class, with the field's natural data
// accessor unless one is named (date-time fields name the date-time accessor).
template <auto Member>
TVfcMetadataAttribute* VfpAttribute(TVfcMetadataClass& metaClass, const char* name,
                                    const TVfcDataAccessor* dataAccessor = nullptr, std::uint32_t flags = 0)
{
    using TAccessor = TVfcMetadataAttributeAccessorField<Member>;
    return TVfcMetadataAttribute::Create(metaClass, name, TAccessor::Create(),
                                         dataAccessor ? dataAccessor : TAccessor::DefaultDataAccessor(), flags);
}

// A reference attribute; the target class is the field's pointee.
template <auto Member>
TVfcMetadataObjectAttribute* VfpReference(TVfcMetadataClass& metaClass, const char* name, std::uint8_t referenceKind,
                                          std::uint32_t flags = 0)
{
    using TField = typename Detail::TFieldOf<decltype(Member)>::Field;
    using TTarget = std::remove_pointer_t<TField>;
    return TVfcMetadataObjectAttribute::Create(metaClass, name, TVfcMetadataAttributeAccessorField<Member>::Create(),
                                               TTarget::StaticClassInfo(), referenceKind, flags);
}

// Registers the model class T with the given class flags: the catalogue runs
// T::RegisterAttributes (public in every model class) when it is built.
template <class T>
TVfcMetadataClass* VfpRegisterClass(TVfcMetadataCatalogue& catalogue, std::uint32_t flags = 0)
{
    return TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&T::RegisterAttributes>(),
                                     T::StaticClassInfo(), flags);
}
template <class T>
TVfcMetadataClass* VfpRegisterPlainClass(TVfcMetadataCatalogue& catalogue, std::uint32_t flags = 0)
{
    return TVfcMetadataClass::Create(catalogue, {}, T::StaticClassInfo(), flags);
}

// Declares the two class procedures of a model class inside its body.
#define VFP_METADATA                                                         \
public:                                                                      \
    static ::Vek::TVfcMetadataClass* RegisterMetadata(::Vek::TVfcMetadataCatalogue& catalogue); \
    static void RegisterAttributes(::Vek::TVfcMetadataClass* metaClass);

// Defines RegisterMetadata of a class with attributes of its own, or of one
// without (its RegisterAttributes is then left undefined).
#define VFP_REGISTER(Cls, Flags)                                                        \
    ::Vek::TVfcMetadataClass* Cls::RegisterMetadata(::Vek::TVfcMetadataCatalogue& catalogue) \
    {                                                                                    \
        return ::Vek::VfpRegisterClass<Cls>(catalogue, Flags);                          \
    }
#define VFP_REGISTER_PLAIN(Cls, Flags)                                                  \
    ::Vek::TVfcMetadataClass* Cls::RegisterMetadata(::Vek::TVfcMetadataCatalogue& catalogue) \
    {                                                                                    \
        return ::Vek::VfpRegisterPlainClass<Cls>(catalogue, Flags);                     \
    }

// The message of assertions raised by model units.
inline constexpr const char* SVfpNeverCalled = "This method must never be called";

} // namespace Vek
