#pragma once
#include <string>
#include <type_traits>

namespace Vek {

class TObject;

// Run-time class identity. Scripts, files, registries, job logs and assertions
// address classes by name and test inheritance, so every framework and model
// class carries one ClassInfo instead of relying on typeid names.
class ClassInfo {
public:
    using Factory = TObject* (*)();

    constexpr ClassInfo(const char* name, const ClassInfo* parent, Factory factory,
                        const char* unitName = "")
        : FName(name), FParent(parent), FFactory(factory), FUnitName(unitName) {}

    const char* Name() const noexcept { return FName; }
    const ClassInfo* Parent() const noexcept { return FParent; }
    // Dotted unit the class lives in ("Vek.Core.Rtl.Log"), empty when not given.
    const char* UnitName() const noexcept { return FUnitName; }
    // Creates a default-constructed instance; nullptr for abstract classes.
    Factory GetFactory() const noexcept { return FFactory; }
    TObject* CreateInstance() const { return FFactory ? FFactory() : nullptr; }

    bool InheritsFrom(const ClassInfo* other) const noexcept
    {
        for (const ClassInfo* c = this; c; c = c->FParent)
            if (c == other) return true;
        return false;
    }
    bool InheritsFrom(const ClassInfo& other) const noexcept { return InheritsFrom(&other); }

    // Distance from this class up to `ancestor` (0 = same), -1 when unrelated.
    int DistanceTo(const ClassInfo* ancestor) const noexcept
    {
        int d = 0;
        for (const ClassInfo* c = this; c; c = c->FParent, ++d)
            if (c == ancestor) return d;
        return -1;
    }

private:
    const char* FName;
    const ClassInfo* FParent;
    Factory FFactory;
    const char* FUnitName;
};

template <class T>
TObject* ClassFactoryOf()
{
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return new T();
    else
        return nullptr;
}

template <class T>
constexpr ClassInfo::Factory ClassFactoryPtr()
{
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return &ClassFactoryOf<T>;
    else
        return nullptr;
}

// Root of every class that carries a ClassInfo.
class TObject {
public:
    virtual ~TObject() = default;

    static const ClassInfo& StaticClassInfo()
    {
        static const ClassInfo info("TObject", nullptr, nullptr, "System");
        return info;
    }
    virtual const ClassInfo& GetClassInfo() const { return StaticClassInfo(); }

    const char* ClassName() const { return GetClassInfo().Name(); }
    // The instance's own text (captions, lookup choices); the class name
    // unless a class says more.
    virtual std::string ToString() const { return ClassName(); }
    bool InheritsFrom(const ClassInfo& cls) const { return GetClassInfo().InheritsFrom(&cls); }
    template <class T>
    bool Is() const { return InheritsFrom(T::StaticClassInfo()); }
};

} // namespace Vek

// Declares class identity inside a class body: VEK_CLASS(TVfcFoo, TObject).
#define VEK_CLASS(Cls, Base) VEK_CLASS_IN(Cls, Base, "")

// The same with the dotted unit name the class belongs to.
#define VEK_CLASS_IN(Cls, Base, Unit)                                                        \
public:                                                                                      \
    using inherited = Base;                                                                  \
    static const ::Vek::ClassInfo& StaticClassInfo()                                         \
    {                                                                                        \
        static const ::Vek::ClassInfo info(#Cls, &Base::StaticClassInfo(),                  \
                                           ::Vek::ClassFactoryPtr<Cls>(), Unit);             \
        return info;                                                                         \
    }                                                                                        \
    const ::Vek::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }      \
                                                                                             \
private:
