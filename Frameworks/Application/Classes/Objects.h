#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

// Records a change of an instance in the client's open transaction (nothing
// when the client's container takes no change reports).
void VfaInstanceChanged(TObject* client, TObject* instance);
// The metadata of a class in the catalogue of the client's store; nil when
// the client cannot name it.
TVfcMetadataClass* VfaFindClassMetadata(TObject* client, const ClassInfo& cls);

// Whether two names are the same to a user: letters compared without regard
// to case, Latin and Cyrillic alike ("Фильтр" and "фильтр" are one name).
bool VfaSameCaption(std::string_view a, std::string_view b);

// Root of every object kept in the program's object stores.
class TVfaObject : public TObject {
    VEK_CLASS_IN(TVfaObject, TObject, "Vek.Application.Classes.Objects")
public:
    virtual std::int32_t GetTag() const { return 0; }
    // Whether the object belongs to the given user domain; every object does
    // unless its class says otherwise.
    virtual bool IsInDomain(TObject* userDomain) const;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

// A named object. A new one (made by a constructor or prepared by a factory)
// takes its class's default caption when it has none.
class TVfaDomainObject : public TVfaObject {
    VEK_CLASS_IN(TVfaDomainObject, TVfaObject, "Vek.Application.Classes.Objects")
public:
    explicit TVfaDomainObject(std::string caption = {});

    std::string Caption;

    virtual std::string GetDefaultCaption() const { return {}; }
    std::string ToString() const override { return Caption; }

    // The message is empty when no other instance of the class (derived
    // classes included) in the client has the same caption (VfaSameCaption);
    // otherwise "<class caption> с указанным
    // названием уже существует". The extra filter, when given, narrows the
    // instances compared (for example to one catalogue).
    static void CheckUniqueCaption(TVfaDomainObject* object, TObject* client, const ClassInfo& instanceClass,
                                   TVfcInstanceFilter* extraPredicate, std::string& message);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

protected:
    // Called at the end of the constructor of every class that has its own
    // default caption: a caption left empty by the caller, or set by an
    // ancestor's default, becomes this class's default.
    void ApplyDefaultCaption();

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void ValidateCaption(TObject* client, TObject* instance, std::string& text);
    void InitializeInstance(TObject* client, bool added);

    bool FCaptionDefaulted = false;
};

// An object that carries binary data (icons, images, sounds).
class TVfaBinaryObject : public TVfaObject {
    VEK_CLASS_IN(TVfaBinaryObject, TVfaObject, "Vek.Application.Classes.Objects")
public:
    TVfaBinaryObject() = default;

    TVfcByteDynArray Data;

    static std::unique_ptr<TVfaBinaryObject> CreateFromBuffer(const void* buffer, std::size_t length);
    // The raw-data resource of the program (module nil) or of another module;
    // a missing or empty resource raises the operating-system error.
    static std::unique_ptr<TVfaBinaryObject> CreateFromResource(std::string_view resourceName);
    static std::unique_ptr<TVfaBinaryObject> CreateFromModuleResource(const void* module, std::string_view resourceName);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

protected:
    void LoadFromResource(const void* module, std::string_view resourceName);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// An icon file held as bytes.
class TVfaIcon : public TVfaBinaryObject {
    VEK_CLASS_IN(TVfaIcon, TVfaBinaryObject, "Vek.Application.Classes.Objects")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

class TVfaFolder : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaFolder, TVfaDomainObject, "Vek.Application.Classes.Objects")
public:
    explicit TVfaFolder(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Папка"; }
};

class TVfaDomainAssignment : public TVfaObject {
    VEK_CLASS_IN(TVfaDomainAssignment, TVfaObject, "Vek.Application.Classes.Objects")
};

// Raw-data resources of the program and its modules: the program registers its
// embedded data at start-up, keyed by module (nil for the program) and name,
// names compared without regard to Latin case. The data must outlive the
// process's use of it.
class TVfaResources {
public:
    static void Register(const void* module, std::string_view name, std::span<const std::uint8_t> data);
    static bool TryLoad(const void* module, std::string_view name, std::span<const std::uint8_t>& data);
    // A missing or empty resource raises EOSError (ENOENT).
    static std::span<const std::uint8_t> Load(const void* module, std::string_view name);
    static void Clear();
};

// Icon id (the name of the raw-data resource holding the icon file) of each
// domain class; a class without its own entry takes that of its most derived
// registered ancestor.
class TVfaClassIconIds {
public:
    static void Register(const ClassInfo& cls, std::string iconId);
    static bool FindIconId(const ClassInfo& cls, std::string& iconId);
    static void Clear();
};

// Texts of the add and delete actions of each domain class, looked up like
// the icon ids.
class TVfaClassManagementStrings {
public:
    static void Register(const ClassInfo& cls, std::string addHint, std::string deleteHint, std::string deleteQuestion);
    static bool Find(const ClassInfo& cls, std::string& addHint, std::string& deleteHint, std::string& deleteQuestion);
    static void Clear();
};

} // namespace Vek
