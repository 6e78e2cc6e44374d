/*
 * Keeps run-time descriptions of classes and their attributes, and uses them to read, write,
 * check, compare and copy instances generically. Classes are registered first; Build then links
 * them to their parents, runs the registration callbacks parents first and numbers the stored
 * attributes. An attribute is filed in its class and passed on to the subclasses, with inherited
 * ones in front. Instance copies hold one value per stored attribute, and the comparing, syncing
 * and restoring code relies on matching positions. An edit of a single value goes through
 * CheckValue and then to a setter or the accessor.
 */
#include "Frameworks/Core/Metadata/Catalogue.h"

#include <algorithm>
#include <cstdio>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Metadata/Visualizers.h"

namespace Vek {

namespace {

// Bytes outside A to Z are left alone, so non-ASCII letters have to match exactly.
char FoldAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Each value replaces the first %s still left in the text. With a single placeholder the second
// value finds no place and is dropped, which is why callers may pass an empty one.
std::string Format2(const char* pattern, const std::string& a, const std::string& b)
{
    std::string text = pattern;
    auto put = [&text](const std::string& value) {
        const auto at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, value);
    };
    put(a);
    put(b);
    return text;
}

} // namespace

// Ignores ASCII case, so "delay" and "Delay" are equivalent as keys. When one name is the
// beginning of the other the shorter sorts first: "Delay" before "DelayMax".
bool TVfcNameLess::operator()(std::string_view a, std::string_view b) const noexcept
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned because char may be signed, and bytes above 127 would then sort
        // before the ASCII letters.
        const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Agrees with TVfcNameLess: true exactly when neither name sorts before the other.
bool VfcSameText(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// ---------------------------------------------------------------------------

TVfcInstanceCopy::TVfcInstanceCopy(const TVfcMetadataClass& metaClass) : FMetaClass(&metaClass)
{
    // The slots follow StoredAttributes as it stands now. A stored attribute added to the class
    // later has no slot here, so copies should be made after registration is finished.
    const auto& stored = metaClass.StoredAttributes();
    Values.reserve(stored.size());
    for (const TVfcMetadataAttribute* a : stored) Values.push_back(a->EmptyValue());
}

// ---------------------------------------------------------------------------
// Catalogue

TVfcMetadataCatalogue::TVfcMetadataCatalogue(TVfcVersion version) : FVersion(version)
{
    // The root class is registered by the catalogue itself because Link throws when a parent is
    // not found. Registering TObject again would fail the assertion in Register.
    TVfcMetadataClass::Create(*this, {}, TObject::StaticClassInfo(), 3);
}

TVfcMetadataCatalogue::~TVfcMetadataCatalogue()
{
    // Attributes and qualifiers point across classes; free descendants first
    // so nothing points at a freed class while its destructor runs.
    for (auto it = FOrder.rbegin(); it != FOrder.rend(); ++it) FClassTypeIndex.erase(&(*it)->InstanceClass());
}

// Takes ownership. FClassTypeIndex holds the class, while FOrder and FClassNameIndex keep plain
// pointers to it. Both the class and its name must be new to this catalogue.
void TVfcMetadataCatalogue::Register(std::unique_ptr<TVfcMetadataClass> metaClass)
{
    const ClassInfo* cls = &metaClass->InstanceClass();
    VFC_ASSERT(!FClassTypeIndex.contains(cls));
    const bool added = FClassNameIndex.emplace(metaClass->Name(), metaClass.get()).second;
    VFC_ASSERT(added);
    FOrder.push_back(metaClass.get());
    // Comes last because the move empties metaClass, which the lines above still read.
    FClassTypeIndex.emplace(cls, std::move(metaClass));
}

TVfcMetadataClass* TVfcMetadataCatalogue::FindMetadataByInstanceClass(const ClassInfo* instanceClass) const
{
    VFC_ASSERT(instanceClass);
    auto it = FClassTypeIndex.find(instanceClass);
    return it == FClassTypeIndex.end() ? nullptr : it->second.get();
}

// For classes that have to be registered, such as the parents looked up in Link;
// FindMetadataByInstanceClass returns null instead of throwing.
TVfcMetadataClass* TVfcMetadataCatalogue::GetMetadataByInstanceClass(const ClassInfo* instanceClass) const
{
    TVfcMetadataClass* found = FindMetadataByInstanceClass(instanceClass);
    if (!found) throw Exception(Format2("Cannot find class type %s", instanceClass->Name(), {}));
    return found;
}

// On a miss metaClass is set to null, so its earlier value is lost.
bool TVfcMetadataCatalogue::TryGetMetadataByName(std::string_view name, TVfcMetadataClass*& metaClass) const
{
    auto it = FClassNameIndex.find(name);
    metaClass = it == FClassNameIndex.end() ? nullptr : it->second;
    return metaClass != nullptr;
}

// Finishes the parent before the class, because Finish reads the parent's flags and callbacks. The
// visited mark allows registration in any order and keeps a class from being finished twice, which
// would list it twice among its parent's subclasses.
void TVfcMetadataCatalogue::Link(TVfcMetadataClass* c, std::unordered_map<TVfcMetadataClass*, bool>& visited)
{
    if (visited[c]) return;
    visited[c] = true;
    if (const ClassInfo* parentClass = c->InstanceClass().Parent()) {
        TVfcMetadataClass* parent = GetMetadataByInstanceClass(parentClass);
        c->FParent = parent;
        Link(parent, visited);
    }
    c->Finish();
}

// Linking is completed for the whole catalogue before the first registration callback, since
// adding an attribute walks both the parents and the subclasses. A repeated call does nothing.
void TVfcMetadataCatalogue::Build()
{
    if (FBuilt) return;
    std::unordered_map<TVfcMetadataClass*, bool> visited;
    for (TVfcMetadataClass* c : FOrder) Link(c, visited);

    // Parents before children, in registration order otherwise.
    std::vector<TVfcMetadataClass*> parentFirst;
    std::unordered_map<TVfcMetadataClass*, bool> placed;
    // The lambda receives itself as a parameter in order to recurse. If B derives from A but was
    // registered first, the result is still TObject, A, B.
    auto place = [&](auto&& self, TVfcMetadataClass* c) -> void {
        if (placed[c]) return;
        placed[c] = true;
        if (c->FParent) self(self, c->FParent);
        parentFirst.push_back(c);
    };
    for (TVfcMetadataClass* c : FOrder) place(place, c);

    // Set before the callbacks run, so each attribute they add makes Adopt renumber the stored
    // attributes at once.
    FBuilt = true;
    for (TVfcMetadataClass* c : parentFirst)
        if (c->FRegistration) c->FRegistration(c);
    // A separate pass, so these callbacks find the attributes registered by other classes too, not
    // just those of their own parents.
    for (TVfcMetadataClass* c : parentFirst)
        if (c->ClassQualifierCallback) c->ClassQualifierCallback(c);
    AssignStoredIndexes();
}

// An attribute takes its index from the list of its declaring class, and the second loop checks
// that the index holds in the other lists too. If a parent stores a and b at 0 and 1, a child's x
// gets 2 while a and b stay at 0 and 1.
void TVfcMetadataCatalogue::AssignStoredIndexes()
{
    for (TVfcMetadataClass* c : FOrder) {
        const auto& stored = c->StoredAttributes();
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (&stored[i]->DeclaringClass() == c) stored[i]->FStoredIndex = static_cast<int>(i);
    }
    // Snapshots are shared by a class and its descendants only when inherited
    // attributes keep their positions; registration parent-first guarantees it.
    for (TVfcMetadataClass* c : FOrder) {
        const auto& stored = c->StoredAttributes();
        for (std::size_t i = 0; i < stored.size(); ++i) VFC_ASSERT(stored[i]->FStoredIndex == static_cast<int>(i));
    }
}

// ---------------------------------------------------------------------------
// Metadata class

TVfcMetadataClass::TVfcMetadataClass(TVfcMetadataCatalogue& catalogue, TVfcMetadataRegistrationEvent registration,
                                     const ClassInfo& instanceClass, std::uint32_t flags)
    : Caption(instanceClass.Name()), FCatalogue(&catalogue), FName(instanceClass.Name()),
      FInstanceClass(&instanceClass), FRegistration(registration), FFlags(flags)
{
}

TVfcMetadataClass::~TVfcMetadataClass() = default;

// The returned pointer is borrowed; the catalogue owns the class. The registration callback is
// merely kept here and runs in Build.
TVfcMetadataClass* TVfcMetadataClass::Create(TVfcMetadataCatalogue& catalogue,
                                             TVfcMetadataRegistrationEvent registration,
                                             const ClassInfo& instanceClass, std::uint32_t flags)
{
    std::unique_ptr<TVfcMetadataClass> c(new TVfcMetadataClass(catalogue, registration, instanceClass, flags));
    TVfcMetadataClass* result = c.get();
    catalogue.Register(std::move(c));
    return result;
}

// Runs from Link when the parent is already finished, so one step up is enough to inherit: the
// parent has taken over what its own ancestors pass on.
void TVfcMetadataClass::Finish()
{
    // A class without a parent becomes a family root, which also guarantees that the climb below
    // ends. It stops at the nearest flagged class, possibly this one.
    if (!FParent) FFlags |= vfcMetaClassFamilyRoot;
    FFamilyRoot = this;
    while (!(FFamilyRoot->FFlags & vfcMetaClassFamilyRoot)) FFamilyRoot = FFamilyRoot->FParent;
    // Summaries of the whole chain that let InitializeInstance and NotifyInstanceDeleted return
    // early. They are worked out while linking, before the registration callbacks run.
    FHasInitialize = static_cast<bool>(InitializeCallback) || (FParent && FParent->FHasInitialize);
    FHasDeleted = static_cast<bool>(DeletedCallback) || (FParent && FParent->FHasDeleted);
    if (!FParent) return;
    if (!AppearanceCallback) AppearanceCallback = FParent->AppearanceCallback;
    // A class that starts its own family does not take over the level flags, so the change levels
    // set above it stop at its border.
    if (!(FFlags & vfcMetaClassFamilyRoot)) {
        const std::uint32_t inherited = FParent->FFlags & (vfcMetaClassPlainLevel3 | vfcMetaClassAllLevel1);
        if (inherited) FParent->FHasFlaggedSubclasses = true;
        FFlags |= inherited;
    }
    FParent->FSubclasses.push_back(this);
    // The parent lists direct children in FSubclasses, while FDescendants is filled on every
    // ancestor up to the top.
    for (TVfcMetadataClass* a = FParent; a; a = a->FParent) a->FDescendants.push_back(this);
}

// Tells whether a change to an object of the changed class concerns the validation of this one,
// through ties declared here or on an ancestor. Null attributes, or a tie that names none, match
// whatever was changed. Otherwise one common name is enough: a tie on Delay and Mode matches a
// change of Mode and Name, but not of Name alone.
bool TVfcMetadataClass::ValidatedWith(const TVfcMetadataClass& changed,
                                      const std::set<std::string_view>* attributes) const
{
    for (const TVfcMetadataClass* c = this; c; c = c->FParent)
        for (const TValidatedWith& tie : c->FValidatedWith) {
            if (!changed.InstanceClass().InheritsFrom(tie.LooksAt)) continue;
            if (!attributes || tie.Attributes.empty()) return true;
            for (const std::string& name : tie.Attributes)
                if (attributes->contains(name)) return true;
        }
    return false;
}

// Consults this class's own set and not those of its ancestors. An empty list of names gives
// false, where the loop alone would have given true.
bool TVfcMetadataClass::ReadByOwnRulesOnly(const std::set<std::string_view>& attributes) const
{
    if (attributes.empty()) return false;
    for (std::string_view name : attributes)
        if (!FReadByOwnRulesOnly.contains(name)) return false;
    return true;
}

// A class counts as inheriting from itself; InsertDeclared depends on that to keep attributes of
// one class in the order they were added.
bool TVfcMetadataClass::InheritsFrom(const TVfcMetadataClass* other) const noexcept
{
    for (const TVfcMetadataClass* c = this; c; c = c->FParent)
        if (c == other) return true;
    return false;
}

void TVfcMetadataClass::InsertDeclared(TAttributeList& list, TVfcMetadataAttribute* attribute)
{
    const TVfcMetadataClass& declaring = attribute->DeclaringClass();
    std::size_t at = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (declaring.InheritsFrom(&list[i]->DeclaringClass())) at = i + 1;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), attribute);
}

// Files the attribute here and, by recursion, in the linked subclasses, so finding an inherited
// attribute needs no climb. A name already taken by an own or inherited attribute fails the
// assertion.
void TVfcMetadataClass::AddAttribute(TVfcMetadataAttribute* attribute)
{
    const bool added = FAttributeIndex.emplace(attribute->Name(), attribute).second;
    VFC_ASSERT(added);
    InsertDeclared(FAttributes, attribute);
    // A stored attribute joins FStored and one of the three lists by kind. A calculated one never
    // gets a slot in copies: it joins FValues, or stays in FAttributes alone if it refers to an
    // object.
    if (!attribute->IsCalculated()) {
        InsertDeclared(FStored, attribute);
        if (attribute->IsObject()) InsertDeclared(FObjects, attribute);
        else if (attribute->IsContainer()) InsertDeclared(FContainers, attribute);
        else InsertDeclared(FValues, attribute);
    } else if (!attribute->IsObject()) {
        InsertDeclared(FValues, attribute);
    }
    for (TVfcMetadataClass* sub : FSubclasses) sub->AddAttribute(attribute);
}

// For names that must exist: a miss is reported as an assertion failure naming class and
// attribute. Use TryGetAttributeByName where the name may be absent.
TVfcMetadataAttribute* TVfcMetadataClass::GetAttributeByName(std::string_view name) const
{
    TVfcMetadataAttribute* a = nullptr;
    if (!TryGetAttributeByName(name, a))
        AssertionFailure(__FILE__, __LINE__,
                         Format2("Cannot find attribute %s.%s", FName, std::string(name)).c_str());
    return a;
}

bool TVfcMetadataClass::TryGetAttributeByName(std::string_view name, TVfcMetadataAttribute*& attribute) const
{
    auto it = FAttributeIndex.find(name);
    attribute = it == FAttributeIndex.end() ? nullptr : it->second;
    return attribute != nullptr;
}

TVfcMetadataMethod* TVfcMetadataClass::GetMethodByName(std::string_view name) const
{
    TVfcMetadataMethod* m = nullptr;
    if (!TryGetMethodByName(name, m))
        AssertionFailure(__FILE__, __LINE__, Format2("Cannot find function %s.%s", FName, std::string(name)).c_str());
    return m;
}

// Methods are not passed on to subclasses as attributes are, so the lookup climbs. The nearest
// class wins, which lets a subclass reuse a method name of its parent.
bool TVfcMetadataClass::TryGetMethodByName(std::string_view name, TVfcMetadataMethod*& method) const
{
    for (const TVfcMetadataClass* c = this; c; c = c->FParent) {
        auto it = c->FMethodIndex.find(name);
        if (it != c->FMethodIndex.end()) {
            method = it->second;
            return true;
        }
    }
    method = nullptr;
    return false;
}

// The name must be new within this class. The index keeps a plain pointer, taken before the move;
// FMethods owns the method.
void TVfcMetadataClass::AddMethod(std::unique_ptr<TVfcMetadataMethod> method)
{
    const bool added = FMethodIndex.emplace(method->Name, method.get()).second;
    VFC_ASSERT(added);
    FMethods.push_back(std::move(method));
}

// Null means that the attribute has no qualifiers in this class; CheckValue then applies no
// restrictions and GetEditor returns no editor.
TVfcMetadataAttributeQualifiers* TVfcMetadataClass::GetQualifiers(const TVfcMetadataAttribute* attribute) const
{
    auto it = FQualifierIndex.find(attribute);
    return it == FQualifierIndex.end() ? nullptr : it->second;
}

// Ancestors run first, so the callback of a subclass can build on or replace what they have set.
void TVfcMetadataClass::InitializeInstance(TObject* client, TObject* instance, bool added) const
{
    if (!FHasInitialize) return;
    if (FParent) FParent->InitializeInstance(client, instance, added);
    if (InitializeCallback) InitializeCallback(client, instance, added);
}

// Ancestors are told first here too, the opposite of the order in which C++ destructors run.
void TVfcMetadataClass::NotifyInstanceDeleted(TObject* client, TObject* instance) const
{
    if (!FHasDeleted) return;
    if (FParent) FParent->NotifyInstanceDeleted(client, instance);
    if (DeletedCallback) DeletedCallback(client, instance);
}

// One class saying yes is enough. The object's own class is asked first, and the climb ends at the
// first yes.
bool TVfcMetadataClass::IsInstanceKept(TObject* client, TObject* instance) const
{
    for (const TVfcMetadataClass* c = this; c; c = c->FParent)
        if (c->KeptCallback && c->KeptCallback(client, instance)) return true;
    return false;
}

// No climb is needed because Finish has copied the parent's callback down. Without a callback the
// three outputs keep the caller's values.
void TVfcMetadataClass::GetInstanceAppearance(TObject* client, TObject* instance, std::uint32_t& background,
                                              std::uint32_t& text, bool& highlight) const
{
    if (AppearanceCallback) AppearanceCallback(client, instance, background, text, highlight);
}

// Goes through the attributes with qualifiers, leaving out calculated ones and, if only is given,
// those it does not name. The editor's check comes first, then the validations. The tree receives
// a message for every attribute checked, with an empty text if there was no complaint.
void TVfcMetadataClass::ValidateInstance(TObject* client, TObject* instance, TVfcMetadataValidationTree& tree,
                                         TVfcMetadataEditorCache* editors,
                                         const std::set<std::string_view>* only) const
{
    TVfcMetadataEditorCache own;
    // Without a cache from the caller, a local one is shared by the attributes of this pass and
    // dropped at the end.
    if (!editors) editors = &own;
    for (const auto& [attribute, set] : FQualifierIndex) {
        if (attribute->IsCalculated()) continue;
        if (only && !only->contains(attribute->Name())) continue;
        TVfcMetadataValidationMessage message{instance, attribute, {}, attribute->Read(instance)};
        {
            // Only the checks see the pass: whatever the tree's listeners
            // make when told of a message is theirs to keep.
            TVfcMetadataEditorCache::TScope scope(editors);
            editors->Validate(client, instance, *attribute, *this, message.Value, message.Text);
            for (const TVfcMetadataAttributeValidation* v : set->Validations) {
                std::string text;
                v->Validate(client, instance, text);
                // Complaints about one attribute are joined by a carriage return: A from the
                // editor and B from a validation become A, carriage return, B. Empty texts add no
                // separator.
                if (!text.empty()) {
                    if (!message.Text.empty()) message.Text += '\r';
                    message.Text += text;
                }
            }
        }
        tree.AddMessage(message);
    }
}

// Zero stands for equal values, so callers can simply take the maximum over the attributes.
// Equality is decided by the attribute's own data accessor.
std::uint8_t TVfcMetadataClass::Differs(const TVfcMetadataAttribute& a, const TVfcDataContainer& x,
                                        const TVfcDataContainer& y)
{
    return a.DataAccessor()->Compare(x, y) != 0 ? a.ChangeLevel() : 0;
}

// Slot i of the copy belongs to stored attribute i. Object references are kept as read, without
// the mapping that SyncCopy offers.
std::unique_ptr<TVfcInstanceCopy> TVfcMetadataClass::TakeCopy(TObject* instance) const
{
    auto copy = CreateCopy();
    const auto& stored = StoredAttributes();
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i]->Accessor().Read(instance, copy->Values[i]);
    return copy;
}

// The assertion compares sizes and not classes, so the caller must pass copies made for this
// class.
void TVfcMetadataClass::CopyAttributeValues(const TVfcInstanceCopy& source, TVfcInstanceCopy& destination) const
{
    VFC_ASSERT(source.Values.size() == StoredAttributes().size() &&
               destination.Values.size() == StoredAttributes().size());
    destination.Values = source.Values;
}

// Returns the highest change level among the differing attributes, or 0 if none differ:
// differences at levels 1 and 3 give 3. Slots are matched by position without a check, so the copy
// must belong to this class.
std::uint8_t TVfcMetadataClass::GetChangeLevel(TObject* instance, const TVfcInstanceCopy& copy) const
{
    std::uint8_t level = 0;
    TVfcDataContainer value;
    const auto& stored = StoredAttributes();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i]->Accessor().Read(instance, value);
        level = std::max(level, Differs(*stored[i], value, copy.Values[i]));
    }
    return level;
}

// Compares with the empty values in place of an earlier state, so a new object whose stored
// attributes are still empty gives 0.
std::uint8_t TVfcMetadataClass::GetCreationLevel(TObject* instance) const
{
    std::uint8_t level = 0;
    TVfcDataContainer value;
    for (const TVfcMetadataAttribute* a : StoredAttributes()) {
        a->Accessor().Read(instance, value);
        level = std::max(level, Differs(*a, value, a->EmptyValue()));
    }
    return level;
}

// Needs no live instance, so two recorded states can be compared after the object has moved on.
std::uint8_t TVfcMetadataClass::GetChangeLevel(const TVfcInstanceCopy& current, const TVfcInstanceCopy& previous) const
{
    std::uint8_t level = 0;
    const auto& stored = StoredAttributes();
    for (std::size_t i = 0; i < stored.size(); ++i)
        level = std::max(level, Differs(*stored[i], current.Values[i], previous.Values[i]));
    return level;
}

// Adds to names without clearing it, so several comparisons can be gathered in one set. The set
// holds views and not strings, so the attributes must outlive it.
void TVfcMetadataClass::AddChangedAttributes(const TVfcInstanceCopy& current, const TVfcInstanceCopy& previous,
                                             std::set<std::string_view>& names) const
{
    const auto& stored = StoredAttributes();
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i]->DataAccessor()->Compare(current.Values[i], previous.Values[i]) != 0)
            names.insert(stored[i]->Name());
}

std::uint8_t TVfcMetadataClass::GetCreationLevel(const TVfcInstanceCopy& copy) const
{
    std::uint8_t level = 0;
    const auto& stored = StoredAttributes();
    for (std::size_t i = 0; i < stored.size(); ++i)
        level = std::max(level, Differs(*stored[i], copy.Values[i], stored[i]->EmptyValue()));
    return level;
}

namespace {

// Swaps an object pointer for its counterpart. With no mapper, another kind of value or a null
// pointer the value stays as it is, so a mapper is not called with null.
void MapReference(const TVfcInstanceMapper& mapper, TVfcDataContainer& value)
{
    if (!mapper || value.Kind != vfcKindInstance) return;
    if (auto* p = std::get_if<TObject*>(&value.Value); p && *p) *p = mapper(*p);
}

} // namespace

// Brings the copy up to date with the instance and returns the highest level among the attributes
// that changed, or 0. Unchanged slots are not rewritten.
std::uint8_t TVfcMetadataClass::SyncCopy(TObject* instance, TVfcInstanceCopy& copy, const TVfcInstanceMapper& mapper,
                                         std::unique_ptr<TVfcInstanceCopy>* before) const
{
    std::uint8_t level = 0;
    TVfcDataContainer value;
    const auto& stored = StoredAttributes();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The same bytes compare equal under any data accessor.
        if (stored[i]->Accessor().HoldsExactly(instance, copy.Values[i])) continue;
        stored[i]->Accessor().Read(instance, value);
        if (stored[i]->DataAccessor()->Compare(value, copy.Values[i]) == 0) continue;
        // Cloned at the first difference, before a slot is overwritten, so it holds the complete
        // earlier state. If nothing differs no clone is made and a null pointer stays null.
        if (before && !*before) *before = std::make_unique<TVfcInstanceCopy>(copy);
        MapReference(mapper, value);
        level = std::max(level, stored[i]->ChangeLevel());
        copy.Values[i] = std::move(value);
        // The move leaves the container in an unspecified state, so it is replaced before the next
        // Read.
        value = TVfcDataContainer();
    }
    return level;
}

// Writes back the attributes that differ and returns their highest level. It goes to the accessor
// directly and not through SetValue, so neither CheckValue nor the InstanceChanged notice is
// triggered from here.
std::uint8_t TVfcMetadataClass::RestoreFromCopy(const TVfcInstanceCopy& copy, TObject* instance,
                                                const TVfcInstanceMapper& mapper) const
{
    std::uint8_t level = 0;
    TVfcDataContainer value;
    const auto& stored = StoredAttributes();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i]->Accessor().Read(instance, value);
        if (stored[i]->DataAccessor()->Compare(value, copy.Values[i]) == 0) continue;
        // The mapping is done on a local value because the copy is const and may be restored
        // again.
        TVfcDataContainer restored = copy.Values[i];
        MapReference(mapper, restored);
        stored[i]->Accessor().Write(instance, restored);
        level = std::max(level, stored[i]->ChangeLevel());
    }
    return level;
}

// Writes the stored attributes without comparing first, unlike RestoreFromCopy. Both objects must
// have the attributes of this class.
void TVfcMetadataClass::CopyInstanceValues(TObject* source, TObject* destination,
                                           const TVfcInstanceMapper& mapper) const
{
    TVfcDataContainer value;
    for (const TVfcMetadataAttribute* a : StoredAttributes()) {
        a->Accessor().Read(source, value);
        MapReference(mapper, value);
        a->Accessor().Write(destination, value);
    }
}

// ---------------------------------------------------------------------------
// Attributes

TVfcMetadataAttribute::TVfcMetadataAttribute(TVfcMetadataClass& metaClass, std::string name,
                                             std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                             const TVfcDataAccessor* dataAccessor, std::uint32_t flags,
                                             std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer,
                                             bool isObject)
    : Caption(name), FClass(&metaClass), FName(std::move(name)), FDataAccessor(dataAccessor),
      FAccessor(std::move(accessor)), FVisualizer(std::move(visualizer)), FFlags(flags), FIsObject(isObject)
{
    // Members are initialised in declaration order, so Caption has to be declared ahead of FName,
    // which moves the name away.
    VFC_ASSERT(FAccessor && FDataAccessor);
    // Instance values are reserved for object attributes, which also carry a target class and a
    // reference kind.
    VFC_ASSERT(isObject || dataAccessor != TVfcDataAccessorInstance::Class());
    FAccessor->Attach(this, dataAccessor);
    // A visualizer passed in takes precedence; the default depends on whether the attribute refers
    // to an object.
    if (!FVisualizer) {
        if (isObject) FVisualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>();
        else FVisualizer = std::make_unique<TVfcMetadataAttributeVisualizer>();
    }
    FVisualizer->Attach(this);
    // Calculated attributes get level 1 whatever the flags. With no flags on a stored attribute
    // the class decides: 3 under vfcMetaClassPlainLevel3, otherwise 2. Inherited class flags count
    // because Finish adds them before the registration callbacks run.
    const std::uint32_t classFlags = metaClass.Flags();
    if ((flags & vfcAttrLevel1) || (classFlags & vfcMetaClassAllLevel1) || FAccessor->IsCalculated())
        FChangeLevel = 1;
    else if ((flags & vfcAttrLevel2) || !(classFlags & vfcMetaClassPlainLevel3))
        FChangeLevel = 2;
    else
        FChangeLevel = 3;
}

TVfcMetadataAttribute::~TVfcMetadataAttribute() = default;

// The declaring class becomes the owner; its subclasses share the pointer. In a built catalogue
// the insertion can shift the positions of subclass attributes, so the indexes are assigned anew,
// and copies taken earlier no longer line up.
TVfcMetadataAttribute* TVfcMetadataAttribute::Adopt(std::unique_ptr<TVfcMetadataAttribute> attribute)
{
    TVfcMetadataAttribute* a = attribute.get();
    TVfcMetadataClass& c = *a->FClass;
    c.FOwnAttributes.push_back(std::move(attribute));
    c.AddAttribute(a);
    if (c.Catalogue().Built()) c.Catalogue().AssignStoredIndexes();
    return a;
}

TVfcMetadataAttribute* TVfcMetadataAttribute::Create(TVfcMetadataClass& metaClass, std::string name,
                                                     std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                     const TVfcDataAccessor* dataAccessor, std::uint32_t flags,
                                                     std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer)
{
    return Adopt(std::unique_ptr<TVfcMetadataAttribute>(new TVfcMetadataAttribute(
        metaClass, std::move(name), std::move(accessor), dataAccessor, flags, std::move(visualizer), false)));
}

TVfcMetadataAttribute* TVfcMetadataAttribute::CreateBoolean(TVfcMetadataClass& metaClass, std::string name,
                                                            std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                            std::uint32_t flags)
{
    TVfcMetadataAttribute* a =
        Create(metaClass, std::move(name), std::move(accessor), TVfcDataAccessorBoolean::Class(), flags);
    // The flag leaves the attribute without an editor, for callers that want none or attach their
    // own.
    if (!(flags & vfcAttrNoDefaultEditor))
        TVfcMetadataAttributeEditorStatic::Create(*a, metaClass, new TVfcEditorBoolean(nullptr, nullptr, false));
    return a;
}

// The value stays Boolean, and the captions are numbered from 0, so the one for false must come
// first. Visualizer and editor get the same list, so the text shown matches the choices offered.
TVfcMetadataAttribute* TVfcMetadataAttribute::CreateBooleanEnumeration(
    TVfcMetadataClass& metaClass, std::string name, std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
    std::string falseCaption, std::string trueCaption, std::uint32_t flags)
{
    std::vector<std::string> captions{std::move(falseCaption), std::move(trueCaption)};
    TVfcMetadataAttribute* a =
        Create(metaClass, std::move(name), std::move(accessor), TVfcDataAccessorBoolean::Class(), flags,
               std::make_unique<TVfcMetadataAttributeVisualizerEnumeration>(0, captions, 1));
    if (!(flags & vfcAttrNoDefaultEditor))
        TVfcMetadataAttributeEditorStatic::Create(*a, metaClass,
                                                  TVfcEditorLookup::CreateWithNames(0, 1, captions, 0, nullptr, nullptr));
    return a;
}

TVfcMetadataAttribute* TVfcMetadataAttribute::CreateDuration(TVfcMetadataClass& metaClass, std::string name,
                                                             std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                             std::uint32_t flags)
{
    return Create(metaClass, std::move(name), std::move(accessor), TVfcDataAccessorDuration::Class(), flags);
}

// The first caption belongs to low: with low 1, high 3 and captions a, b, c, the number 2 is shown
// as b. The restriction makes CheckValue refuse numbers outside low to high that the field itself
// could hold.
TVfcMetadataAttribute* TVfcMetadataAttribute::CreateEnumeration(
    TVfcMetadataClass& metaClass, std::string name, std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
    unsigned fieldSize, std::int32_t low, std::int32_t high, std::vector<std::string> captions, std::uint32_t flags)
{
    // The accessor depends on the field size and on whether low is negative; a size without an
    // ordinal accessor fails the assertion.
    const TVfcDataAccessor* ordinal = TVfcDataAccessor::GetOrdinalClass(fieldSize, low < 0);
    VFC_ASSERT(ordinal);
    TVfcMetadataAttribute* a =
        Create(metaClass, std::move(name), std::move(accessor), ordinal, flags,
               std::make_unique<TVfcMetadataAttributeVisualizerEnumeration>(low, captions, high));
    TVfcMetadataAttributeRestrictionInteger::Create(*a, metaClass, low, high);
    if (!(flags & vfcAttrNoDefaultEditor))
        TVfcMetadataAttributeEditorStatic::Create(
            *a, metaClass, TVfcEditorLookup::CreateWithNames(low, high, captions, 0, nullptr, nullptr));
    return a;
}

bool TVfcMetadataAttribute::IsCalculated() const noexcept { return FAccessor->IsCalculated(); }

TVfcDataContainer TVfcMetadataAttribute::Read(TObject* instance) const
{
    TVfcDataContainer value;
    FAccessor->Read(instance, value);
    return value;
}

TVfcDataContainer TVfcMetadataAttribute::ReadFor(TObject* client, TObject* instance) const
{
    TVfcDataContainer value;
    FAccessor->ReadFor(client, instance, value);
    return value;
}

// AssignStoredIndexes gives calculated attributes no slot, so this is for stored ones. The copy
// may belong to a descendant class, where inherited positions are the same. The reference points
// into the copy and must not outlive it.
const TVfcDataContainer& TVfcMetadataAttribute::ReadCopy(const TVfcInstanceCopy& copy) const
{
    VFC_ASSERT(FStoredIndex >= 0 && static_cast<std::size_t>(FStoredIndex) < copy.Values.size());
    VFC_ASSERT(copy.MetaClass().InheritsFrom(FClass));
    return copy.Values[static_cast<std::size_t>(FStoredIndex)];
}

// Stores the value as given, without the conversion and restrictions of CheckValue, so the caller
// must pass the right kind.
void TVfcMetadataAttribute::WriteCopy(TVfcInstanceCopy& copy, TVfcDataContainer value) const
{
    VFC_ASSERT(FStoredIndex >= 0 && static_cast<std::size_t>(FStoredIndex) < copy.Values.size());
    VFC_ASSERT(copy.MetaClass().InheritsFrom(FClass));
    copy.Values[static_cast<std::size_t>(FStoredIndex)] = std::move(value);
}

// Converts a copy of the value to the attribute's kind, runs the restrictions on the result and
// returns it; the caller's value is untouched. A failed conversion throws.
TVfcDataContainer TVfcMetadataAttribute::CheckValue(TObject* client, TObject* instance,
                                                    const TVfcDataContainer& value) const
{
    TVfcDataContainer converted = value;
    const std::uint8_t kind = FDataAccessor->GetKind();
    if (converted.Convert(kind) != vfcConverted) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%d, тип значения: %d", kind, value.Kind);
        throw EVfcMetadataAttributeValidationError("Неверный тип значения \"" + Caption +
                                                   "\". Требуется тип: " + buffer);
    }
    // Qualifiers come from the class of the instance and not from the declaring one, so a subclass
    // can have restrictions of its own.
    TVfcMetadataClass* metaClass = FClass->Catalogue().GetMetadata(instance);
    if (TVfcMetadataAttributeQualifiers* set = metaClass->GetQualifiers(this))
        for (const TVfcMetadataAttributeRestriction* r : set->Restrictions) r->Check(client, instance, converted);
    return converted;
}

void TVfcMetadataAttribute::SetValue(TObject* client, TObject* instance, const TVfcDataContainer& value) const
{
    TVfcDataContainer converted = CheckValue(client, instance, value);
    // A setter takes over the change completely: it gets the checked value, and the direct write
    // and the notice below are skipped.
    if (FAccessor->Setter()) {
        FAccessor->Setter()(client, instance, converted);
        return;
    }
    // An equal value ends here, so setting the same value again sends no second notice.
    if (!FAccessor->ExchangeIfDifferent(instance, converted)) return;
    if (!client) return;
    // The notice goes to the container that client represents, and is left out if its class has no
    // info or no callback.
    if (TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo()))
        if (info->InstanceChanged) info->InstanceChanged(client, instance, vfcInstanceChanged);
}

// Returns null when the attribute has no qualifiers, is fixed for this instance or has no suitable
// editor.
TVfcEditor* TVfcMetadataAttribute::GetEditor(TObject* client, TObject* instance,
                                             const TVfcMetadataClass& metaClass) const
{
    TVfcMetadataAttributeQualifiers* set = metaClass.GetQualifiers(this);
    if (!set || IsFixed(client, instance, metaClass)) return nullptr;
    // The nearest class with a context callback decides. If that callback returns null, the
    // classes above are not asked and the default editor is used. Among the context editors, the
    // first that fits the context and yields an editor wins.
    if (!set->ContextEditors.empty()) {
        const TVfcMetadataClass* c = &metaClass;
        while (c && !c->EditorContextCallback) c = c->Parent();
        if (c) {
            TObject* context = c->EditorContextCallback(client, instance);
            if (context)
                for (const TVfcMetadataAttributeEditor* e : set->ContextEditors)
                    if (context->InheritsFrom(*e->ContextClass()))
                        if (TVfcEditor* editor = e->GetEditor(context, client, instance)) return editor;
        }
    }
    return set->DefaultEditor ? set->DefaultEditor->GetEditor(instance, client, instance) : nullptr;
}

// One matching rule is enough. Without an instance nothing counts as fixed, since the rules are
// asked about a particular object.
bool TVfcMetadataAttribute::IsFixed(TObject* client, TObject* instance, const TVfcMetadataClass& metaClass) const
{
    const TVfcMetadataAttributeQualifiers* set = metaClass.GetQualifiers(this);
    if (!set || !instance) return false;
    for (const TVfcMetadataAttributeFixed* rule : set->Fixed)
        if (rule->IsFixed(client, instance)) return true;
    return false;
}

// ---------------------------------------------------------------------------

TVfcMetadataObjectAttribute::TVfcMetadataObjectAttribute(TVfcMetadataClass& metaClass, std::string name,
                                                         std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                                         TVfcMetadataClass& target, std::uint8_t referenceKind,
                                                         std::uint32_t flags,
                                                         std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer)
    : TVfcMetadataAttribute(metaClass, std::move(name), std::move(accessor), TVfcDataAccessorInstance::Class(), flags,
                            std::move(visualizer), true),
      FTarget(&target)
{
    VFC_ASSERT(referenceKind <= vfcRefOwnedClear);
    FKind = referenceKind;
    // Both clearing kinds imply that the reference may be empty, even without the flag.
    MayBeEmpty = (flags & vfcAttrMayBeEmpty) || referenceKind == vfcRefClear || referenceKind == vfcRefOwnedClear;
    // The class is marked as well, so a marked reference can be noticed without going through the
    // attributes.
    if (flags & vfcAttrObjectMark) {
        FMarked = true;
        metaClass.FMarked = true;
    }
    // Replaces the name set by the base constructor. The caption is copied now, so the target's
    // caption must be set before this attribute is created.
    Caption = target.Caption;
}

TVfcMetadataObjectAttribute* TVfcMetadataObjectAttribute::Create(
    TVfcMetadataClass& metaClass, std::string name, std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
    const ClassInfo& targetClass, std::uint8_t referenceKind, std::uint32_t flags,
    std::unique_ptr<TVfcMetadataAttributeVisualizer> visualizer)
{
    // Throws if the target is not registered. Its own attributes need not exist yet, so two
    // classes can refer to each other.
    TVfcMetadataClass* target = metaClass.Catalogue().GetMetadataByInstanceClass(&targetClass);
    return static_cast<TVfcMetadataObjectAttribute*>(Adopt(std::unique_ptr<TVfcMetadataAttribute>(
        new TVfcMetadataObjectAttribute(metaClass, std::move(name), std::move(accessor), *target, referenceKind,
                                        flags, std::move(visualizer)))));
}

} // namespace Vek
