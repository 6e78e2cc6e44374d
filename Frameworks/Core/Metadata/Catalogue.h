#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

class TVfcMetadataCatalogue;
class TVfcMetadataClass;
class TVfcMetadataAttribute;
class TVfcMetadataObjectAttribute;
class TVfcMetadataAttributeAccessor;
class TVfcMetadataAttributeVisualizer;
class TVfcMetadataAttributeQualifiers;
class TVfcMetadataAttributeQualifier;
class TVfcMetadataValidationTree;
class TVfcMetadataEditorCache;
class TVfcEditor;

// Names of classes and attributes are looked up ignoring ASCII case.
struct TVfcNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};
bool VfcSameText(std::string_view a, std::string_view b) noexcept;

// The value snapshot of an instance's stored attributes, indexed like its
// class's stored-attribute list. Change logs keep the values an instance had
// before a change in one of these; handlers read them through the attribute
// (TVfcMetadataAttribute::ReadCopy).
class TVfcInstanceCopy : public TObject {
    VEK_CLASS_IN(TVfcInstanceCopy, TObject, "Vek.Core.Metadata.Catalogue")
public:
    // Every stored attribute holds the zero value of its kind.
    explicit TVfcInstanceCopy(const TVfcMetadataClass& metaClass);
    TVfcInstanceCopy(const TVfcInstanceCopy&) = default;

    const TVfcMetadataClass& MetaClass() const noexcept { return *FMetaClass; }
    std::vector<TVfcDataContainer> Values;

private:
    const TVfcMetadataClass* FMetaClass;
};

// Maps an instance reference met while copying values (between a store and
// its copies, or to record a referenced instance first).
using TVfcInstanceMapper = Delegate<TObject*(TObject* instance)>;

// Class-level callbacks. Each receives the instance it is about; callbacks
// made with VfcOnInstance run as a method of that instance.
using TVfcMetadataRegistrationEvent = Delegate<void(TVfcMetadataClass* metaClass)>;
using TVfcInstanceInitializeEvent = Delegate<void(TObject* client, TObject* instance, bool added)>;
using TVfcInstanceDeletedEvent = Delegate<void(TObject* client, TObject* instance)>;
using TVfcEditorContextEvent = Delegate<TObject*(TObject* client, TObject* instance)>;
// Answers whether the instance holds a slot its device always has: the user
// may not delete it (its owner still takes it along).
using TVfcInstanceKeptEvent = Delegate<bool(TObject* client, TObject* instance)>;
using TVfcInstanceAppearanceEvent = Delegate<void(TObject* client, TObject* instance, std::uint32_t& background,
                                                  std::uint32_t& text, bool& highlight)>;

namespace Detail {
template <class M>
struct TMemberClass;
template <class C, class R, class... A>
struct TMemberClass<R (C::*)(A...)> {
    using Type = C;
};
template <class C, class R, class... A>
struct TMemberClass<R (C::*)(A...) const> {
    using Type = C;
};
} // namespace Detail

// A callback whose receiver is the instance concerned: the method is called
// on the instance (second argument) with the client and the remaining
// arguments, as a registered callback without a data object does.
template <class Signature>
struct VfcOnInstance;
template <class R, class... A>
struct VfcOnInstance<R(TObject*, TObject*, A...)> {
    template <auto Method>
    static Delegate<R(TObject*, TObject*, A...)> Bind()
    {
        return Delegate<R(TObject*, TObject*, A...)>::template FromFunction<&Thunk<Method>>();
    }

private:
    template <auto Method>
    static R Thunk(TObject* client, TObject* instance, A... args)
    {
        using C = typename Detail::TMemberClass<decltype(Method)>::Type;
        VFC_ASSERT(instance && instance->InheritsFrom(C::StaticClassInfo()));
        return (static_cast<C*>(instance)->*Method)(client, std::forward<A>(args)...);
    }
};

// Class flag bits.
enum : std::uint32_t {
    vfcMetaClassFamilyRoot = 0x01,    // root of a class family (also every class without parent)
    vfcMetaClassMarked = 0x02,        // kept for the registering code
    vfcMetaClassPlainLevel3 = 0x04,   // plain attributes get change level 3
    vfcMetaClassAllLevel1 = 0x08,     // every attribute gets change level 1
    // The messages of an instance depend on nothing but its own values and
    // the instances of the classes its rules are declared to look at
    // (TVfcMetadataClass::ValidatedWith): a caching client validating every
    // instance at apply validates such an instance again only when it, or an
    // instance of one of those classes, was made, changed or dropped since it
    // last did. Not inherited: each class is reviewed for its own rules.
    vfcMetaClassValidatedAlone = 0x10,
};

// Attribute flag bits at registration.
enum : std::uint32_t {
    vfcAttrLevel1 = 0x01,
    vfcAttrLevel2 = 0x02,
    vfcAttrMayBeEmpty = 0x04,
    vfcAttrObjectMark = 0x08,
    vfcAttrNoDefaultEditor = 0x10,
};

// Reference kinds of object attributes: what deleting the target does.
enum TVfcReferenceKind : std::uint8_t {
    vfcRefRestrict = 0,      // the target may not be deleted while referenced
    vfcRefClear = 1,         // the reference is cleared
    vfcRefCascadeUp = 2,     // the referring instance is deleted with the target
    vfcRefOwned = 3,         // the target is owned: deleted with the referrer
    vfcRefOwnedClear = 4,    // as 3, and cleared when the target alone is deleted
};

// Raised by restrictions and by values of a kind the attribute cannot take.
class EVfcMetadataAttributeValidationError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EVfcMetadataAttributeValidationError"; }
};

// The method objects scripts may call on instances; no class registers one yet.
class TVfcMetadataMethod : public TObject {
    VEK_CLASS_IN(TVfcMetadataMethod, TObject, "Vek.Core.Metadata.Catalogue")
public:
    using THandler = Delegate<void(TObject* client, TObject* instance, const std::vector<TVfcDataContainer>& arguments,
                                   TVfcDataContainer& result)>;
    TVfcMetadataMethod(std::string name, THandler handler) : Name(std::move(name)), Handler(handler) {}
    std::string Name;
    THandler Handler;
};

// The metadata of one instance class inside a catalogue.
class TVfcMetadataClass : public TObject {
    VEK_CLASS_IN(TVfcMetadataClass, TObject, "Vek.Core.Metadata.Catalogue")
public:
    using TAttributeList = std::vector<TVfcMetadataAttribute*>;

    // Registers the new class in the catalogue, which owns it.
    static TVfcMetadataClass* Create(TVfcMetadataCatalogue& catalogue, TVfcMetadataRegistrationEvent registration,
                                     const ClassInfo& instanceClass, std::uint32_t flags);
    ~TVfcMetadataClass() override;
    TVfcMetadataClass(const TVfcMetadataClass&) = delete;
    TVfcMetadataClass& operator=(const TVfcMetadataClass&) = delete;

    // Fields the registering code sets after creation.
    std::string Caption;
    TVfcMetadataRegistrationEvent ClassQualifierCallback;
    TVfcInstanceInitializeEvent InitializeCallback;
    TVfcInstanceDeletedEvent DeletedCallback;
    TVfcEditorContextEvent EditorContextCallback;
    TVfcInstanceAppearanceEvent AppearanceCallback;
    TVfcInstanceKeptEvent KeptCallback;

    TVfcMetadataCatalogue& Catalogue() const noexcept { return *FCatalogue; }
    const std::string& Name() const noexcept { return FName; }
    const ClassInfo& InstanceClass() const noexcept { return *FInstanceClass; }
    TVfcMetadataClass* Parent() const noexcept { return FParent; }
    TVfcMetadataClass* FamilyRoot() const noexcept { return FFamilyRoot; }
    std::uint32_t Flags() const noexcept { return FFlags; }
    bool HasInitializeCallbacks() const noexcept { return FHasInitialize; }
    bool HasDeletedCallbacks() const noexcept { return FHasDeleted; }
    bool HasMarkedObjectAttributes() const noexcept { return FMarked; }
    bool InheritsFrom(const TVfcMetadataClass* other) const noexcept;

    // Names a class whose instances a rule of this class looks at besides the
    // validated instance itself, and the attributes of theirs it reads (none
    // named: any): a number unique among the items of a device looks at the
    // others' numbers and devices. Declared beside the rule, it ties the
    // rule's instances to the making, dropping or such a change of one of
    // those, for a class flagged vfcMetaClassValidatedAlone. A subclass's
    // rules include its parents'.
    void ValidatedWith(const ClassInfo& looksAt, std::vector<std::string> attributes = {})
    {
        FValidatedWith.push_back({&looksAt, std::move(attributes)});
    }
    // Whether a rule of this class or a parent's looks at an instance of
    // `changed` made or dropped (attributes nil) or changed in the named attributes.
    bool ValidatedWith(const TVfcMetadataClass& changed, const std::set<std::string_view>* attributes) const;

    // Names attributes of this class that no rule of the class reads but
    // their own (their editors and validations): an instance changed in
    // nothing else keeps every other attribute's message, and a caching
    // client validating every instance at apply asks only those attributes'
    // rules again. The rules of other classes that read them name them with
    // ValidatedWith. Not inherited: a subclass's rules may read them.
    void ReadByOwnRulesOnly(std::vector<std::string> attributes)
    {
        for (std::string& name : attributes) FReadByOwnRulesOnly.insert(std::move(name));
    }
    // Whether every one of the named attributes is read by its own rules only.
    bool ReadByOwnRulesOnly(const std::set<std::string_view>& attributes) const;

    const TAttributeList& Attributes() const noexcept { return FAttributes; }
    // Every attribute but the calculated ones; a snapshot's values follow this order.
    const TAttributeList& StoredAttributes() const noexcept { return FStored; }
    const TAttributeList& ObjectAttributes() const noexcept { return FObjects; }
    const TAttributeList& ContainerAttributes() const noexcept { return FContainers; }
    const TAttributeList& ValueAttributes() const noexcept { return FValues; }
    const std::vector<TVfcMetadataClass*>& Subclasses() const noexcept { return FSubclasses; }
    const std::vector<TVfcMetadataClass*>& Descendants() const noexcept { return FDescendants; }

    // An unknown name is a programming error: "Cannot find attribute %s.%s".
    TVfcMetadataAttribute* GetAttributeByName(std::string_view name) const;
    bool TryGetAttributeByName(std::string_view name, TVfcMetadataAttribute*& attribute) const;
    TVfcMetadataMethod* GetMethodByName(std::string_view name) const;
    bool TryGetMethodByName(std::string_view name, TVfcMetadataMethod*& method) const;
    void AddMethod(std::unique_ptr<TVfcMetadataMethod> method);

    // The qualifier set that applies to the attribute in this class, or nil.
    TVfcMetadataAttributeQualifiers* GetQualifiers(const TVfcMetadataAttribute* attribute) const;
    const std::map<const TVfcMetadataAttribute*, TVfcMetadataAttributeQualifiers*>& QualifierIndex() const noexcept
    {
        return FQualifierIndex;
    }

    // Runs the callbacks of the whole chain, root-most ancestor first.
    void InitializeInstance(TObject* client, TObject* instance, bool added) const;
    void NotifyInstanceDeleted(TObject* client, TObject* instance) const;
    void GetInstanceAppearance(TObject* client, TObject* instance, std::uint32_t& background, std::uint32_t& text,
                               bool& highlight) const;
    // Whether a class of the chain keeps the instance from the user's deletion.
    bool IsInstanceKept(TObject* client, TObject* instance) const;
    // A pass over many instances hands every call the same editor cache.
    // With `only` given, the messages of the named attributes alone.
    void ValidateInstance(TObject* client, TObject* instance, TVfcMetadataValidationTree& tree,
                          TVfcMetadataEditorCache* editors = nullptr,
                          const std::set<std::string_view>* only = nullptr) const;

    // Snapshot operations. A mapper, when given, maps every non-nil instance
    // reference before it is written.
    std::unique_ptr<TVfcInstanceCopy> CreateCopy() const { return std::make_unique<TVfcInstanceCopy>(*this); }
    std::unique_ptr<TVfcInstanceCopy> TakeCopy(TObject* instance) const;
    void CopyAttributeValues(const TVfcInstanceCopy& source, TVfcInstanceCopy& destination) const;
    // Largest change level of the stored attributes that differ (0 when none).
    std::uint8_t GetChangeLevel(TObject* instance, const TVfcInstanceCopy& copy) const;
    std::uint8_t GetCreationLevel(TObject* instance) const;
    std::uint8_t GetChangeLevel(const TVfcInstanceCopy& current, const TVfcInstanceCopy& previous) const;
    // Adds the names of the stored attributes whose values differ between the copies.
    void AddChangedAttributes(const TVfcInstanceCopy& current, const TVfcInstanceCopy& previous,
                              std::set<std::string_view>& names) const;
    std::uint8_t GetCreationLevel(const TVfcInstanceCopy& copy) const;
    // Writes each differing stored value of the instance into the copy. With
    // `before` given, the copy's values before the first write are saved there
    // (left empty when nothing differs).
    std::uint8_t SyncCopy(TObject* instance, TVfcInstanceCopy& copy, const TVfcInstanceMapper& mapper = {},
                          std::unique_ptr<TVfcInstanceCopy>* before = nullptr) const;
    // Writes each differing stored value of the copy back into the instance.
    std::uint8_t RestoreFromCopy(const TVfcInstanceCopy& copy, TObject* instance,
                                 const TVfcInstanceMapper& mapper = {}) const;
    // Instance to instance (isolated copies of a caching client).
    void CopyInstanceValues(TObject* source, TObject* destination, const TVfcInstanceMapper& mapper = {}) const;

private:
    friend class TVfcMetadataCatalogue;
    friend class TVfcMetadataAttribute;
    friend class TVfcMetadataObjectAttribute;
    friend class TVfcMetadataAttributeQualifier;
    friend class TVfcMetadataAttributeQualifiers;

    TVfcMetadataClass(TVfcMetadataCatalogue& catalogue, TVfcMetadataRegistrationEvent registration,
                      const ClassInfo& instanceClass, std::uint32_t flags);
    void Finish();
    void AddAttribute(TVfcMetadataAttribute* attribute);
    static void InsertDeclared(TAttributeList& list, TVfcMetadataAttribute* attribute);
    static std::uint8_t Differs(const TVfcMetadataAttribute& a, const TVfcDataContainer& x, const TVfcDataContainer& y);

    TVfcMetadataCatalogue* FCatalogue;
    std::string FName;
    const ClassInfo* FInstanceClass;
    TVfcMetadataRegistrationEvent FRegistration;
    TVfcMetadataClass* FParent = nullptr;
    TVfcMetadataClass* FFamilyRoot = nullptr;
    std::uint32_t FFlags;
    bool FHasInitialize = false;
    bool FHasDeleted = false;
    bool FHasFlaggedSubclasses = false;
    bool FMarked = false;
    struct TValidatedWith {
        const ClassInfo* LooksAt;
        std::vector<std::string> Attributes;
    };
    std::vector<TValidatedWith> FValidatedWith;
    std::set<std::string, TVfcNameLess> FReadByOwnRulesOnly;

    std::map<std::string, TVfcMetadataAttribute*, TVfcNameLess> FAttributeIndex;
    std::vector<std::unique_ptr<TVfcMetadataAttribute>> FOwnAttributes;
    TAttributeList FAttributes, FStored, FObjects, FContainers, FValues;
    std::map<std::string, TVfcMetadataMethod*, TVfcNameLess> FMethodIndex;
    std::vector<std::unique_ptr<TVfcMetadataMethod>> FMethods;
    std::map<const TVfcMetadataAttribute*, TVfcMetadataAttributeQualifiers*> FQualifierIndex;
    std::vector<std::unique_ptr<TVfcMetadataAttributeQualifiers>> FOwnQualifierSets;
    std::vector<std::unique_ptr<TVfcMetadataAttributeQualifier>> FOwnQualifiers;
    std::vector<TVfcMetadataClass*> FSubclasses;
    std::vector<TVfcMetadataClass*> FDescendants;
};

// One attribute of a class: reached through its accessor, shown through its
// visualizer, guarded by the qualifiers of its class.
class TVfcMetadataAttribute : public TObject {
    VEK_CLASS_IN(TVfcMetadataAttribute, TObject, "Vek.Core.Metadata.Catalogue")
public:
    // A plain attribute (never the instance kind: object attributes have their
    // own class). The attribute joins its class and every linked descendant.
    static TVfcMetadataAttribute* Create(TVfcMetadataClass& metaClass, std::string name,
                                         std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                         const TVfcDataAccessor* dataAccessor, std::uint32_t flags = 0,
                                         std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer = nullptr);
    static TVfcMetadataAttribute* CreateBoolean(TVfcMetadataClass& metaClass, std::string name,
                                                std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                std::uint32_t flags = 0);
    static TVfcMetadataAttribute* CreateBooleanEnumeration(TVfcMetadataClass& metaClass, std::string name,
                                                           std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                           std::string falseCaption, std::string trueCaption,
                                                           std::uint32_t flags = 0);
    static TVfcMetadataAttribute* CreateDuration(TVfcMetadataClass& metaClass, std::string name,
                                                 std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                 std::uint32_t flags = 0);
    static TVfcMetadataAttribute* CreateEnumeration(TVfcMetadataClass& metaClass, std::string name,
                                                    std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                    unsigned fieldSize, std::int32_t low, std::int32_t high,
                                                    std::vector<std::string> captions, std::uint32_t flags = 0);
    ~TVfcMetadataAttribute() override;
    TVfcMetadataAttribute(const TVfcMetadataAttribute&) = delete;
    TVfcMetadataAttribute& operator=(const TVfcMetadataAttribute&) = delete;

    std::string Caption;
    bool MayBeEmpty = true;

    TVfcMetadataClass& DeclaringClass() const noexcept { return *FClass; }
    const std::string& Name() const noexcept { return FName; }
    const TVfcDataAccessor* DataAccessor() const noexcept { return FDataAccessor; }
    TVfcMetadataAttributeAccessor& Accessor() const noexcept { return *FAccessor; }
    TVfcMetadataAttributeVisualizer& Visualizer() const noexcept { return *FVisualizer; }
    std::uint8_t Kind() const noexcept { return FKind; }
    std::uint8_t ChangeLevel() const noexcept { return FChangeLevel; }
    std::uint32_t Flags() const noexcept { return FFlags; }
    bool UsesDefaultEditor() const noexcept { return FUsesDefaultEditor; }
    bool IsCalculated() const noexcept;
    bool IsObject() const noexcept { return FIsObject; }
    bool IsContainer() const noexcept { return FDataAccessor == TVfcDataAccessorContainer::Class(); }
    // Position in the stored-attribute list of the declaring class and of
    // every descendant; -1 for calculated attributes.
    int StoredIndex() const noexcept { return FStoredIndex; }

    // Reading and writing values of instances and of snapshots.
    TVfcDataContainer Read(TObject* instance) const;
    TVfcDataContainer ReadFor(TObject* client, TObject* instance) const;
    const TVfcDataContainer& ReadCopy(const TVfcInstanceCopy& copy) const;
    void WriteCopy(TVfcInstanceCopy& copy, TVfcDataContainer value) const;
    // The zero value of the attribute's kind.
    TVfcDataContainer EmptyValue() const { return FDataAccessor->MakeEmpty(); }

    // Converts a copy of the value to the attribute's kind (raising on
    // failure) and runs the restrictions of the instance's class; answers
    // the converted value.
    TVfcDataContainer CheckValue(TObject* client, TObject* instance, const TVfcDataContainer& value) const;
    void SetValue(TObject* client, TObject* instance, const TVfcDataContainer& value) const;
    // The editor for the instance in the class (nil when none); the caller
    // takes its own reference while using it.
    TVfcEditor* GetEditor(TObject* client, TObject* instance, const TVfcMetadataClass& metaClass) const;
    // Whether the class keeps the attribute of the instance read-only (it
    // then has no editor, not even a default one).
    bool IsFixed(TObject* client, TObject* instance, const TVfcMetadataClass& metaClass) const;

protected:
    friend class TVfcMetadataClass;
    friend class TVfcMetadataCatalogue;
    friend class TVfcMetadataAttributeQualifier;
    TVfcMetadataAttribute(TVfcMetadataClass& metaClass, std::string name,
                          std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                          const TVfcDataAccessor* dataAccessor, std::uint32_t flags,
                          std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer, bool isObject);
    static TVfcMetadataAttribute* Adopt(std::unique_ptr<TVfcMetadataAttribute> attribute);

    TVfcMetadataClass* FClass;
    std::string FName;
    const TVfcDataAccessor* FDataAccessor;
    std::unique_ptr<TVfcMetadataAttributeAccessor> FAccessor;
    std::unique_ptr<TVfcMetadataAttributeVisualizer> FVisualizer;
    std::uint8_t FKind = 1;
    std::uint8_t FChangeLevel = 2;
    std::uint32_t FFlags;
    bool FUsesDefaultEditor = true;
    bool FIsObject;
    bool FMarked = false;
    int FStoredIndex = -1;
};

// An attribute that refers to an instance of another class.
class TVfcMetadataObjectAttribute : public TVfcMetadataAttribute {
    VEK_CLASS_IN(TVfcMetadataObjectAttribute, TVfcMetadataAttribute, "Vek.Core.Metadata.Catalogue")
public:
    // The target class must be registered in the same catalogue.
    static TVfcMetadataObjectAttribute* Create(TVfcMetadataClass& metaClass, std::string name,
                                               std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                               const ClassInfo& targetClass, std::uint8_t referenceKind,
                                               std::uint32_t flags = 0,
                                               std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer = nullptr);

    TVfcMetadataClass& TargetClass() const noexcept { return *FTarget; }
    std::uint8_t ReferenceKind() const noexcept { return FKind; }
    bool IsMarked() const noexcept { return FMarked; }

private:
    TVfcMetadataObjectAttribute(TVfcMetadataClass& metaClass, std::string name,
                                std::unique_ptr<TVfcMetadataAttributeAccessor> accessor, TVfcMetadataClass& target,
                                std::uint8_t referenceKind, std::uint32_t flags,
                                std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer);
    TVfcMetadataClass* FTarget;
};

// The metadata of one domain: every class whose instances live in its stores.
class TVfcMetadataCatalogue : public TObject {
    VEK_CLASS_IN(TVfcMetadataCatalogue, TObject, "Vek.Core.Metadata.Catalogue")
public:
    explicit TVfcMetadataCatalogue(TVfcVersion version = {});
    ~TVfcMetadataCatalogue() override;
    TVfcMetadataCatalogue(const TVfcMetadataCatalogue&) = delete;
    TVfcMetadataCatalogue& operator=(const TVfcMetadataCatalogue&) = delete;

    const TVfcVersion& Version() const noexcept { return FVersion; }
    bool Built() const noexcept { return FBuilt; }

    // An unregistered class raises "Cannot find class type %s".
    TVfcMetadataClass* GetMetadataByInstanceClass(const ClassInfo* instanceClass) const;
    TVfcMetadataClass* FindMetadataByInstanceClass(const ClassInfo* instanceClass) const;
    TVfcMetadataClass* GetMetadata(const TObject* instance) const
    {
        VFC_ASSERT(instance);
        return GetMetadataByInstanceClass(&instance->GetClassInfo());
    }
    bool TryGetMetadataByName(std::string_view name, TVfcMetadataClass*& metaClass) const;

    // Links the classes, runs their attribute registrations, then their
    // qualifier callbacks; later calls do nothing.
    void Build();

    // Classes in registration order.
    const std::vector<TVfcMetadataClass*>& Classes() const noexcept { return FOrder; }

private:
    friend class TVfcMetadataClass;
    friend class TVfcMetadataAttribute;
    void Register(std::unique_ptr<TVfcMetadataClass> metaClass);
    void Link(TVfcMetadataClass* metaClass, std::unordered_map<TVfcMetadataClass*, bool>& visited);
    void AssignStoredIndexes();

    TVfcVersion FVersion;
    std::unordered_map<const ClassInfo*, std::unique_ptr<TVfcMetadataClass>> FClassTypeIndex;
    std::map<std::string, TVfcMetadataClass*, TVfcNameLess> FClassNameIndex;
    std::vector<TVfcMetadataClass*> FOrder;
    bool FBuilt = false;
};

} // namespace Vek
