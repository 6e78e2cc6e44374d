/*
 * Implements the base classes of stored objects and the lookups that go with them. A caption gets
 * its default from the constructors or from the metadata initialiser, and is then checked by
 * validation callbacks that reach other instances through the container info of the client's
 * class. Binary objects copy their bytes from a buffer or from the resource table. Resources, icon
 * ids and action texts sit in function-local static tables shared by the whole process: they are
 * filled by Register, read by the lookups and emptied by Clear.
 */
#include "Frameworks/Application/Classes/Objects.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Unicode.h"

namespace Vek {

namespace {

const char* const SCaptionEmpty = "Название не может быть пустым";
// Starts with a space because it is appended directly to the class caption.
const char* const SCaptionNotUnique = " с указанным названием уже существует";

// The most derived registered ancestor (or the class itself) wins; of two
// entries for one class the later wins.
template <class TEntry>
const TEntry* FindMostDerived(const std::vector<TEntry>& entries, const ClassInfo& cls)
{
    // With entries Domain, Special, Named in that order and Special derived from Named, a lookup
    // for Special keeps Domain, then Special, and passes over Named because Named does not inherit
    // from Special. A second entry for the kept class replaces it, since a class counts as
    // inheriting from itself.
    const TEntry* kept = nullptr;
    for (const TEntry& e : entries) {
        if (!cls.InheritsFrom(e.Class)) continue;
        if (!kept || e.Class->InheritsFrom(kept->Class)) kept = &e;
    }
    // Points into the vector, so it is valid only until the next Register or Clear; callers copy
    // the strings at once.
    return kept;
}

// FindMostDerived needs the member name Class in each entry type. The pointer is not owned, so the
// ClassInfo must live as long as the entry.
struct TIconEntry {
    const ClassInfo* Class;
    std::string IconId;
};

struct TStringsEntry {
    const ClassInfo* Class;
    std::string AddHint;
    std::string DeleteHint;
    std::string DeleteQuestion;
};

// Each entry type gets its own vector, so clearing the icon ids leaves the action texts alone.
// Being a local static, it is built on first use and can be filled during static initialisation of
// other files.
template <class TEntry>
std::vector<TEntry>& Registry()
{
    static std::vector<TEntry> entries = [] {
        std::vector<TEntry> v;
        v.reserve(16);
        return v;
    }();
    return entries;
}

struct TResourceKey {
    const void* Module;
    std::string Name;  // ASCII letters folded to upper case
    friend bool operator<(const TResourceKey& a, const TResourceKey& b)
    {
        // Modules are unrelated addresses, for which the built-in < gives no guaranteed order;
        // std::less does, and the map needs one.
        return a.Module != b.Module ? std::less<const void*>()(a.Module, b.Module) : a.Name < b.Name;
    }
};

// Changes only the bytes a to z, so the bytes of multi-byte UTF-8 letters pass through and
// non-Latin names stay case-sensitive.
std::string FoldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return folded;
}

// Holds views, not copies, of the registered bytes.
std::map<TResourceKey, std::span<const std::uint8_t>>& ResourceTable()
{
    static std::map<TResourceKey, std::span<const std::uint8_t>> table;
    return table;
}

// Latin and Cyrillic capitals to small letters; everything else unchanged.
char32_t FoldCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    // The main Cyrillic block lies 0x20 below its small letters; the capitals from 0x0400 to
    // 0x040F lie 0x50 below, so Ё (0x0401) becomes ё (0x0451).
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    return c;
}

} // namespace

bool VfaSameCaption(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    // A malformed byte stands for itself, so different broken names stay different.
    auto next = [](std::string_view text, std::size_t& at) {
        // Read before NextCodePoint moves the position on. Byte 0xFF becomes 0x800000FF, beyond
        // every Unicode code point, so it cannot equal a real letter.
        const auto byte = static_cast<unsigned char>(text[at]);
        const char32_t c = NextCodePoint(text, at);
        return c == InvalidCodePoint ? char32_t(0x80000000u | byte) : FoldCase(c);
    };
    while (i < a.size() && j < b.size())
        if (next(a, i) != next(b, j)) return false;
    // The loop stops at the shorter text; requiring both to be used up makes "Alph" differ from
    // "Alpha".
    return i == a.size() && j == b.size();
}

TVfcMetadataClass* VfaFindClassMetadata(TObject* client, const ClassInfo& cls)
{
    if (!client) return nullptr;
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    // The info type is checked before the cast, as only a TVfcMetaContainerInfo has GetMetadata.
    if (!info || !info->InheritsFrom(TVfcMetaContainerInfo::StaticClassInfo())) return nullptr;
    auto* meta = static_cast<TVfcMetaContainerInfo*>(info);
    return meta->GetMetadata ? meta->GetMetadata(client, &cls) : nullptr;
}

void VfaInstanceChanged(TObject* client, TObject* instance)
{
    if (!client) return;
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    if (info && info->InstanceChanged) info->InstanceChanged(client, instance, vfcInstanceChanged);
}

// ---------------------------------------------------------------- TVfaObject

bool TVfaObject::IsInDomain(TObject*) const { return true; }

TVfcMetadataClass* TVfaObject::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                     StaticClassInfo(), 7);
}

// ---------------------------------------------------------------- TVfaDomainObject

TVfaDomainObject::TVfaDomainObject(std::string caption) : Caption(std::move(caption)) {}

// Virtual calls in a constructor reach only the class under construction, so each class with a
// default calls this itself. For TSpecialThing() in the tests, the TNamedThing constructor sets
// "Вещь" and the flag, then the derived constructor replaces it with "Особая вещь". A caption
// passed in leaves the flag false and is kept. The flag is not reset here, so a call after
// construction would overwrite a caption edited since.
void TVfaDomainObject::ApplyDefaultCaption()
{
    if (!Caption.empty() && !FCaptionDefaulted) return;
    Caption = GetDefaultCaption();
    FCaptionDefaulted = true;
}

void TVfaDomainObject::CheckUniqueCaption(TVfaDomainObject* object, TObject* client, const ClassInfo& instanceClass,
                                          TVfcInstanceFilter* extraPredicate, std::string& message)
{
    // Cleared first, because an empty message is the result for a unique caption.
    message.clear();
    VFC_ASSERT(object && client);
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    VFC_ASSERT(info && info->Enumerate);
    auto enumeration = info->Enumerate(client, TVfcEnumerationParameters::Create(client, &instanceClass));
    while (TObject* instance = enumeration->GetNext()) {
        // Identity is by address, so the object is not its own duplicate. The class test must
        // precede the cast on the next line.
        if (instance == object || !instance->InheritsFrom(TVfaDomainObject::StaticClassInfo())) continue;
        if (!VfaSameCaption(static_cast<TVfaDomainObject*>(instance)->Caption, object->Caption)) continue;
        // Asked last, so the filter runs only for instances whose caption already matches.
        if (extraPredicate && !extraPredicate->Accepts(client, instance)) continue;
        // Named after instanceClass, not the class of the duplicate found. Without metadata the
        // caption stays empty and the message is the suffix alone.
        std::string caption;
        if (TVfcMetadataClass* metaClass = VfaFindClassMetadata(client, instanceClass)) caption = metaClass->Caption;
        message = caption + SCaptionNotUnique;
        return;
    }
}

// Writes text only on failure. Only a zero-length caption fails; one made of spaces passes.
void TVfaDomainObject::ValidateCaption(TObject*, TObject* instance, std::string& text)
{
    if (static_cast<TVfaDomainObject*>(instance)->Caption.empty()) text = SCaptionEmpty;
}

// Unlike ApplyDefaultCaption, this replaces the caption even if one was given. With added set
// nothing changes, so an added instance keeps its caption. The object is complete by now, so the
// virtual call gives the default of its actual class.
void TVfaDomainObject::InitializeInstance(TObject*, bool added)
{
    if (!added) Caption = GetDefaultCaption();
}

void TVfaDomainObject::RegisterAttributes(TVfcMetadataClass* c)
{
    auto* caption =
        VfcAttribute<&TVfaDomainObject::Caption>(*c, "Caption", "Название", {.Editor = new TVfcEditorString()});
    TVfcMetadataAttributeValidation::Create(*caption, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidateCaption>());
}

TVfcMetadataClass* TVfaDomainObject::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 2);
    c->Caption = "Объект предметной области";
    // Set before the catalogue is built, which records which classes have initialisers.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfaDomainObject::InitializeInstance>();
    return c;
}

// ---------------------------------------------------------------- TVfaBinaryObject

std::unique_ptr<TVfaBinaryObject> TVfaBinaryObject::CreateFromBuffer(const void* buffer, std::size_t length)
{
    auto object = std::make_unique<TVfaBinaryObject>();
    // A null buffer is accepted only with length 0. The bytes are copied, so the caller may
    // release the buffer afterwards.
    if (length) {
        VFC_ASSERT(buffer);
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        object->Data.assign(bytes, bytes + length);
    }
    return object;
}

std::unique_ptr<TVfaBinaryObject> TVfaBinaryObject::CreateFromResource(std::string_view resourceName)
{
    return CreateFromModuleResource(nullptr, resourceName);
}

std::unique_ptr<TVfaBinaryObject> TVfaBinaryObject::CreateFromModuleResource(const void* module,
                                                                            std::string_view resourceName)
{
    auto object = std::make_unique<TVfaBinaryObject>();
    // If this raises, the unique_ptr frees the half-made object.
    object->LoadFromResource(module, resourceName);
    return object;
}

void TVfaBinaryObject::LoadFromResource(const void* module, std::string_view resourceName)
{
    // Load raises before Data is touched, so a failed load leaves the old bytes in place.
    std::span<const std::uint8_t> data = TVfaResources::Load(module, resourceName);
    Data.assign(data.begin(), data.end());
}

void TVfaBinaryObject::RegisterAttributes(TVfcMetadataClass* c)
{
    VfcAttribute<&TVfaBinaryObject::Data>(*c, "Data", "Данные");
}

TVfcMetadataClass* TVfaBinaryObject::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Бинарный объект";
    return c;
}

// RegisterAttributes here is the empty one declared in TVfaIcon, so Data is declared once, by
// TVfaBinaryObject.
TVfcMetadataClass* TVfaIcon::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Иконка";
    return c;
}

// ---------------------------------------------------------------- resources

void TVfaResources::Register(const void* module, std::string_view name, std::span<const std::uint8_t> data)
{
    // Registering a name again for the same module replaces the earlier data, also when the names
    // differ only in Latin case.
    ResourceTable()[TResourceKey{module, FoldName(name)}] = data;
}

bool TVfaResources::TryLoad(const void* module, std::string_view name, std::span<const std::uint8_t>& data)
{
    const auto& table = ResourceTable();
    auto it = table.find(TResourceKey{module, FoldName(name)});
    // Written on both paths: after a miss the caller holds an empty span, not its former value. An
    // entry registered with no bytes gives the same result as a missing one.
    data = it == table.end() ? std::span<const std::uint8_t>() : it->second;
    return !data.empty();
}

std::span<const std::uint8_t> TVfaResources::Load(const void* module, std::string_view name)
{
    std::span<const std::uint8_t> data;
    if (!TryLoad(module, name, data)) RaiseOSError(ENOENT, "Resource \"" + std::string(name) + "\"");
    return data;
}

// Drops the views only; the registered bytes belong to whoever registered them.
void TVfaResources::Clear() { ResourceTable().clear(); }

// ---------------------------------------------------------------- class registries

void TVfaClassIconIds::Register(const ClassInfo& cls, std::string iconId)
{
    // Appends even if the class has an entry; the later one wins in FindMostDerived, so the order
    // of registration matters.
    Registry<TIconEntry>().push_back({&cls, std::move(iconId)});
}

bool TVfaClassIconIds::FindIconId(const ClassInfo& cls, std::string& iconId)
{
    const TIconEntry* e = FindMostDerived(Registry<TIconEntry>(), cls);
    // Overwritten on a miss too, so no id from an earlier lookup survives.
    iconId = e ? e->IconId : std::string();
    return e != nullptr;
}

void TVfaClassIconIds::Clear() { Registry<TIconEntry>().clear(); }

void TVfaClassManagementStrings::Register(const ClassInfo& cls, std::string addHint, std::string deleteHint,
                                          std::string deleteQuestion)
{
    Registry<TStringsEntry>().push_back({&cls, std::move(addHint), std::move(deleteHint), std::move(deleteQuestion)});
}

bool TVfaClassManagementStrings::Find(const ClassInfo& cls, std::string& addHint, std::string& deleteHint,
                                      std::string& deleteQuestion)
{
    // All three texts come from one entry; a text left empty there is not filled in from an
    // ancestor's entry.
    const TStringsEntry* e = FindMostDerived(Registry<TStringsEntry>(), cls);
    addHint = e ? e->AddHint : std::string();
    deleteHint = e ? e->DeleteHint : std::string();
    deleteQuestion = e ? e->DeleteQuestion : std::string();
    return e != nullptr;
}

void TVfaClassManagementStrings::Clear() { Registry<TStringsEntry>().clear(); }

} // namespace Vek
