/*
 * Checks attribute values through their editors, keeps the resulting messages per client and words
 * them for the user. During a pass, a scope makes one cache current on the thread, and Validate
 * reuses an editor already made where that editor can stand for the next instance. The message
 * tree stores one entry per instance and attribute and reports additions, changes and removals
 * through its callback. The text functions build a line from the object's name, the field, the
 * shown value and the reason. For an out-of-bounds message they ask the attribute's editor again,
 * to list what it allows.
 */
#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Metadata/ValidationText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/LookupPass.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Rtl/DurationText.h"

namespace Vek {

namespace {

// Values of different kinds count as different without reaching Compare, so a change of kind alone
// is reported as a change of the message.
bool SameValue(const TVfcDataContainer& a, const TVfcDataContainer& b)
{
    if (a.Kind != b.Kind) return false;
    return TVfcDataAccessorContainer::Class()->Compare(a, b) == 0;
}

} // namespace

namespace {

// One pointer per thread, so passes on different threads do not see each other's cache. Null while
// no scope is open.
thread_local TVfcMetadataEditorCache* tCurrent = nullptr;

} // namespace

namespace {

// Names the pass's lists of instances for its lookups.
const char LookupListsKey = 0;

} // namespace

// Scopes nest: the previous cache is remembered and put back at the end. A null cache is accepted
// and hides the outer one, so Current() answers nil until this scope closes.
TVfcMetadataEditorCache::TScope::TScope(TVfcMetadataEditorCache* cache) noexcept
    : FPrevious(std::exchange(tCurrent, cache))
{
    TVfcLookupPassLists* lists = nullptr;
    if (cache) {
        // The lists live in the cache's own slot, under an address no other key shares. The first
        // scope over a cache makes them and later scopes over the same cache find them again.
        std::shared_ptr<void>& slot = cache->Shared(&LookupListsKey, nullptr, nullptr);
        if (!slot) slot = VfcNewLookupPassLists();
        lists = static_cast<TVfcLookupPassLists*>(slot.get());
    }
    // Called with null lists too, because the destructor leaves a lookup pass unconditionally and
    // the two calls must pair up.
    VfcEnterLookupPass(lists);
}

TVfcMetadataEditorCache::TScope::~TScope()
{
    VfcLeaveLookupPass();
    tCurrent = FPrevious;
}

TVfcMetadataEditorCache::TVfcMetadataEditorCache() = default;

TVfcMetadataEditorCache* TVfcMetadataEditorCache::Current() noexcept { return tCurrent; }

// The first call for a key creates an empty pointer for the caller to fill. The reference stays
// valid while other slots are added, since std::map does not move its nodes. The order of the
// three identities is part of the key.
std::shared_ptr<void>& TVfcMetadataEditorCache::Shared(const void* a, const void* b, const void* c)
{
    return FShared[{a, b, c}];
}

TVfcMetadataEditorCache::~TVfcMetadataEditorCache() = default;

void TVfcMetadataEditorCache::Validate(TObject* client, TObject* instance, const TVfcMetadataAttribute& attribute,
                                       const TVfcMetadataClass& metaClass, const TVfcDataContainer& value,
                                       std::string& error)
{
    // Cleared before the early returns, so a fixed value or a missing editor reads as valid even
    // when the caller reuses its string.
    error.clear();
    // A value the instance keeps fixed is not the user's to mend.
    if (attribute.IsFixed(client, instance, metaClass)) return;
    // An editor chosen by the instance's context may differ from instance to
    // instance in ways no editor can tell: those are made for every check.
    const TVfcMetadataAttributeQualifiers* set = metaClass.GetQualifiers(&attribute);
    if (set && !set->ContextEditors.empty()) {
        if (TVfcEditor* editor = attribute.GetEditor(client, instance, metaClass)) {
            TVfcAutoRef<TVfcEditor> hold(editor);
            editor->Validate(value, error);
        }
        return;
    }
    // The class is part of the key because a descendant may declare other qualifiers for the same
    // attribute and so get a different editor.
    std::vector<TVfcAutoRef<TVfcEditor>>& kept =
        FEditors[{reinterpret_cast<std::uintptr_t>(&metaClass), reinterpret_cast<std::uintptr_t>(&attribute)}];
    for (const TVfcAutoRef<TVfcEditor>& editor : kept)
        if (editor->CanValidateFor(instance)) {
            // The kept editor may have been made for another instance, so it is told which one it
            // answers for.
            editor->ValidateFor(instance, value, error);
            return;
        }
    // A missing editor is not remembered: the next instance asks GetEditor again.
    TVfcEditor* editor = attribute.GetEditor(client, instance, metaClass);
    if (!editor) return;
    TVfcAutoRef<TVfcEditor> hold(editor);
    editor->Validate(value, error);
    // An editor made for no instance in particular (a shared one, or one of
    // fixed settings) stands for none.
    if (!editor->CanValidateFor(instance)) return;
    // The oldest editor makes room. With groups A, B, C and D kept, an instance of group E drops
    // A; a later instance of A gets a new editor and drops B.
    if (kept.size() == MaxPerAttribute) kept.erase(kept.begin());
    kept.push_back(hold);
}

// Text decides between removal and storing, and the existing entry decides between adding and
// updating. The callback runs after the map has been changed, so it sees the tree in its new
// state.
void TVfcMetadataValidationTree::AddMessage(const TVfcMetadataValidationMessage& message)
{
    const TKey key = KeyOf(message.Instance, message.Attribute);
    auto it = FMessages.find(key);
    if (message.Text.empty()) {
        if (it == FMessages.end()) return;
        // Moved out before the erase, so that the callback still has a whole message to read once
        // the entry is gone.
        TVfcMetadataValidationMessage removed = std::move(it->second);
        FMessages.erase(it);
        Changed(removed, vfcInstanceDestroyed);
        return;
    }
    if (it == FMessages.end()) {
        auto [added, inserted] = FMessages.emplace(key, message);
        (void)inserted;
        Changed(added->second, vfcInstanceCreated);
        return;
    }
    // Repeating the same check with the same result raises no event.
    if (it->second.Text == message.Text && SameValue(it->second.Value, message.Value)) return;
    // Instance and attribute form the key and are equal already; only text and value can differ.
    it->second.Text = message.Text;
    it->second.Value = message.Value;
    Changed(it->second, vfcInstanceChanged);
}

void TVfcMetadataValidationTree::RemoveInstanceMessages(TObject* instance)
{
    // Keys are gathered before anything is erased, since erasing an entry would invalidate the
    // iterator walking over it.
    std::vector<TKey> keys;
    // A null attribute gives the lowest key an instance can have, so the search lands on its first
    // message. Its entries are adjacent, and the walk stops at the next instance.
    for (auto it = FMessages.lower_bound(KeyOf(instance, nullptr)); it != FMessages.end() && it->second.Instance == instance;
         ++it)
        keys.push_back(it->first);
    // Last first.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        auto it = FMessages.find(*key);
        TVfcMetadataValidationMessage removed = std::move(it->second);
        FMessages.erase(it);
        Changed(removed, vfcInstanceDestroyed);
    }
}

std::string TVfcMetadataValidationTree::GetMessageText(int maxCount) const
{
    std::string text;
    int shown = 0;
    // The order is that of the addresses in the keys: messages of one instance stand together, but
    // the sequence has no meaning for the user.
    for (const auto& [key, m] : FMessages) {
        if (shown >= maxCount) break;
        ++shown;
        // A copy, because Visualize replaces the value in place with its shown form and the stored
        // one is still needed for comparison in AddMessage.
        TVfcDataContainer value = m.Value;
        m.Attribute->Visualizer().Visualize(value);
        text += VfcValidationLine(FClient, m, value.ToText(vfcTextDisplay));
        text += "\n\r";
    }
    // With 5 messages and maxCount 3, three lines are followed by "... (2)".
    const int rest = MessageCount() - shown;
    if (rest > 0) text += "... (" + std::to_string(rest) + ")\n\r";
    // Each part ends in the two characters "\n\r", so cutting two removes just the last line
    // break. An empty tree gives an empty text.
    if (text.size() >= 2) text.resize(text.size() - 2);
    return text;
}

// ---------------------------------------------------------------- texts for the user

namespace {

bool IsBareCode(const std::string& text)
{
    // The parameter is unsigned char because isalnum is undefined for negative values other than
    // EOF. An empty text would pass, so the caller rules it out first.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Negative numbers stay decimal even in hexadecimal mode: 255 becomes "FF", but -1 stays "-1"
// rather than "FFFFFFFF".
std::string Number(std::int32_t value, bool hexadecimal)
{
    char text[16];
    if (hexadecimal && value >= 0) std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    else std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

// The object's "Name" as its editor shows it, trailing blanks dropped (a
// panel keeps names padded); empty when the class has none.
std::string ShownName(const TVfcMetadataClass* metaClass, TObject* instance)
{
    TVfcMetadataAttribute* name = nullptr;
    if (!metaClass || !metaClass->TryGetAttributeByName("Name", name) || name->IsObject() || name->IsContainer())
        return {};
    TVfcDataContainer value = name->Read(instance);
    name->Visualizer().Visualize(value);
    std::string shown = value.ToText(vfcTextDisplay);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

} // namespace

// Tries in turn the attribute captioned like the class, the object's "Name", its ToString and the
// class caption. The first that yields a text wins. A null instance gives an empty name.
std::string VfcValidationObjectName(const TVfcMetadataCatalogue& catalogue, TObject* instance)
{
    if (!instance) return {};
    const TVfcMetadataClass* metaClass = catalogue.FindMetadataByInstanceClass(&instance->GetClassInfo());
    const std::string caption = metaClass ? metaClass->Caption : std::string(instance->ClassName());
    if (metaClass && !caption.empty()) {
        for (const TVfcMetadataAttribute* attribute : metaClass->Attributes()) {
            if (attribute->Caption != caption || attribute->IsObject() || attribute->IsContainer()) continue;
            TVfcDataContainer value = attribute->Read(instance);
            attribute->Visualizer().Visualize(value);
            const std::string shown = value.ToText(vfcTextDisplay);
            // An empty number does not end the search: later attributes and then the object's own
            // name still get their chance.
            if (!shown.empty()) return caption + " " + shown;
        }
    }
    // An object with a name of its own is known by that name, as its list's
    // name column shows it: the user "Польз. 62", not "Хозорган 62" that its
    // class caption and number would make.
    std::string own = ShownName(metaClass, instance);
    if (own.empty()) own = instance->ToString();
    // A ToString that merely repeats the class name tells the user nothing, so the caption is used
    // instead.
    if (own.empty() || own == instance->ClassName()) return caption;
    if (IsBareCode(own) && !caption.empty()) {
        // Said once: "Настройки устройства X" of the device X, "Настройки
        // SIM1" of the card SIM1 (class "Настройки SIM").
        const std::size_t space = caption.rfind(' ');
        // The last word of the caption, or the whole caption when it has no space. For "Настройки
        // SIM" and "SIM1" it is "SIM"; that is cut off and "SIM1" appended, giving "Настройки
        // SIM1".
        const std::string_view last = std::string_view(caption).substr(space == std::string::npos ? 0 : space + 1);
        if (!last.empty() && std::string_view(own).starts_with(last))
            return caption.substr(0, caption.size() - last.size()) + own;
        return caption + " " + own;
    }
    return own;
}

// Knows integer lines and durations; another editor, or a null one, fails both casts and gives an
// empty text.
std::string VfcEditorAllowedText(const TVfcEditor* editor)
{
    // Intervals beyond these are holes of values taken by others: told as
    // the whole span, those values excepted.
    constexpr std::int32_t MaxListed = 3;
    if (const auto* line = dynamic_cast<const TVfcEditorIntegerLine*>(editor)) {
        const std::int32_t count = line->Line.Count;
        if (count <= 0) return {};
        const bool hex = line->ValueType != 0;
        const auto span = [&](std::int32_t low, std::int32_t high) {
            // An interval of one value is told as that value: 5..5 gives "5", 1..3 gives "от 1 до
            // 3".
            return low == high ? Number(low, hex) : "от " + Number(low, hex) + " до " + Number(high, hex);
        };
        const auto& at = line->Line.Intervals;
        // Takes the low end of the first interval and the high end of the last, so it relies on
        // ascending order. 1..3, 5..7, 9..9 and 11..16 give "от 1 до 16, кроме занятых".
        if (count > MaxListed)
            return span(at[0].Low, at[static_cast<std::size_t>(count - 1)].High) + ", кроме занятых";
        std::string text;
        for (std::int32_t i = 0; i < count; ++i) {
            if (i) text += ", ";
            text += span(at[static_cast<std::size_t>(i)].Low, at[static_cast<std::size_t>(i)].High);
        }
        return text;
    }
    if (const auto* duration = dynamic_cast<const TVfcEditorDuration*>(editor)) {
        std::string text;
        if (duration->MinBoundType() != vfcBoundNone)
            text += (duration->MinBoundType() == vfcBoundInclusive ? "от " : "больше ") +
                    VfcDurationDisplayText(duration->MinValue());
        // With no lower bound the text is still empty, and the upper bound stands alone without a
        // separator.
        if (duration->MaxBoundType() != vfcBoundNone) {
            // "от 3 с до 4 мин 15 с", but "больше 1 с, меньше 10 с".
            if (!text.empty())
                text += duration->MinBoundType() == vfcBoundInclusive && duration->MaxBoundType() == vfcBoundInclusive
                            ? " "
                            : ", ";
            text += (duration->MaxBoundType() == vfcBoundInclusive ? "до " : "меньше ") +
                    VfcDurationDisplayText(duration->MaxValue());
        }
        return text;
    }
    return {};
}

std::string VfcValidationReason(TObject* client, const TVfcMetadataValidationMessage& message)
{
    std::string reason = message.Text;
    // Out of bounds is recognised by the exact message text, so the check that raises it must use
    // this same constant.
    if (message.Text != SVfcEditorValueOutOfBounds || !message.Attribute || !message.Instance) return reason;
    const TVfcMetadataCatalogue& catalogue = message.Attribute->DeclaringClass().Catalogue();
    // Looked up by the instance's own class, not the declaring one, since a descendant may have
    // its own restrictions and editors.
    const TVfcMetadataClass* metaClass = catalogue.FindMetadataByInstanceClass(&message.Instance->GetClassInfo());
    if (!metaClass) return reason;
    TVfcEditor* editor = message.Attribute->GetEditor(client, message.Instance, *metaClass);
    if (!editor) return reason;
    TVfcAutoRef<TVfcEditor> hold(editor);
    const std::string allowed = VfcEditorAllowedText(editor);
    if (!allowed.empty()) reason += ", допустимо " + allowed;
    return reason;
}

std::string VfcValidationLine(TObject* client, const TVfcMetadataValidationMessage& message,
                              const std::string& shownValue, const std::string& fieldCaption)
{
    std::string line;
    // The catalogue that names the object is reached through the attribute, so object and field
    // are told only when there is one.
    if (message.Attribute) {
        line = VfcValidationObjectName(message.Attribute->DeclaringClass().Catalogue(), message.Instance);
        line += ", ";
        line += fieldCaption.empty() ? message.Attribute->Caption : fieldCaption;
    }
    // The value plainly, between the field and the message.
    line += ": ";
    if (!shownValue.empty()) line += shownValue + " — ";
    return line + VfcValidationReason(client, message);
}

} // namespace Vek
