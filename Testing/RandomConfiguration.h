#pragma once
// Random configurations made through the editors' own rules, and a text of a
// whole configuration that two stores can be compared by.
//
// TRandomEdits sets attributes of a store's objects to values their editors
// accept: a lookup's choices (instances included), a duration or an integer
// within the editor's bounds (often at or next to them), texts within their
// length in both alphabets (empty ones where the editor admits them), masked
// texts matching their mask. Each value passes the editor's own check before
// it is set through the attribute's setter, as an edit control sets it. A
// seed gives the same edits of the same store every time.
//
// TConfigurationText names every object by what identifies it to the user
// (its class and number, and its owner's), never by its place in the store,
// so a configuration opened from a file compares with the one saved.
// Header only: it needs nothing but the metadata of the objects.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Rtl/Durations.h"

namespace Vek::Testing {

// A small deterministic generator (splitmix64): the same numbers on every
// platform and standard library.
class TSeededRandom {
public:
    explicit TSeededRandom(std::uint64_t seed) : FState(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0..n-1 (n > 0).
    std::uint64_t Below(std::uint64_t n) { return n ? Next() % n : 0; }
    // low..high inclusive.
    std::int64_t Between(std::int64_t low, std::int64_t high)
    {
        if (high <= low) return low;
        return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low) + 1));
    }
    bool Chance(unsigned percent) { return Below(100) < percent; }
    // A value of low..high, one time in two at a bound or next to it.
    std::int64_t NearBounds(std::int64_t low, std::int64_t high)
    {
        switch (Below(6)) {
        case 0: return low;
        case 1: return high;
        case 2: return std::min(high, low + 1);
        case 3: return std::max(low, high - 1);
        default: return Between(low, high);
        }
    }

private:
    std::uint64_t FState;
};

// ---------------------------------------------------------------------------
// The text of a configuration

// Which objects and attributes make a configuration: the anchors (its
// devices and their items), and the attributes that are no part of it (the
// live states a device reports), neither followed nor compared.
struct TConfigurationScope {
    std::function<bool(TObject*)> Anchor;
    std::set<std::string> Ignored;
    bool Counts(const TVfcMetadataAttribute* a) const { return !Ignored.count(a->Name()); }
    // Optional. Objects of the configuration its text leaves out (records
    // another object's value shows in a form of its own).
    std::function<bool(TObject*)> Left = {};
    // Optional. A value shown in a form of the comparison's own (true, with
    // the text set): the key of any object of the configuration is at hand.
    std::function<bool(TObject* o, const TVfcMetadataAttribute* a,
                       const std::function<std::string(TObject*)>& keyOf, std::string& shown)>
        Show = {};
};

class TConfigurationText {
public:
    // Attribute values by "attribute", per object named by its key.
    using TObjectValues = std::map<std::string, std::string>;

    // The objects of a configuration: those the predicate names (its
    // devices and their items), the objects they hold and the links between
    // them; what else the store holds (the pane's layouts) is left out.
    static std::vector<TObject*> Select(TVfcStorageAbstractClient& client, const TConfigurationScope& scope)
    {
        std::set<TObject*> anchors;
        std::vector<TObject*> all;
        for (TObject* o : client.GetInstances(TObject::StaticClassInfo())) {
            all.push_back(o);
            if (scope.Anchor(o)) anchors.insert(o);
        }
        std::set<TObject*> held;
        for (TObject* holder : anchors)
            for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(holder)->StoredAttributes())
                if (a->IsObject() && scope.Counts(a))
                    if (TObject* target = TVfcDataAccessorInstance::GetValue(a->ReadFor(&client, holder)))
                        held.insert(target);
        std::vector<TObject*> selected;
        for (TObject* o : all) {
            bool in = anchors.count(o) != 0 || held.count(o) != 0;
            for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->StoredAttributes()) {
                if (in || !a->IsObject() || !scope.Counts(a)) continue;
                if (TObject* target = TVfcDataAccessorInstance::GetValue(a->ReadFor(&client, o)))
                    in = anchors.count(target) != 0;
            }
            if (in) selected.push_back(o);
        }
        return selected;
    }

    TConfigurationText(TVfcStorageAbstractClient& client, const TConfigurationScope& scope)
        : FClient(client), FScope(scope)
    {
        FAll = Select(client, scope);
        if (scope.Left) std::erase_if(FAll, [&](TObject* o) { return scope.Left(o); });
        // Which object refers to which: an object without a number is named
        // by the object that holds it.
        std::set<TObject*> owned;
        for (TObject* o : FAll)
            for (const TVfcMetadataAttribute* a : Meta(o)->StoredAttributes())
                if (a->IsObject() && FScope.Counts(a))
                    if (TObject* target = TVfcDataAccessorInstance::GetValue(a->ReadFor(&client, o))) {
                        FReferrers[target].push_back({o, a->Name()});
                        const auto kind = static_cast<const TVfcMetadataObjectAttribute*>(a)->ReferenceKind();
                        if (kind == vfcRefOwned || kind == vfcRefOwnedClear) owned.insert(target);
                    }
        // The only object of its class is named by its class, unless it has
        // a number or another owns it (a user's phone number): then as it is
        // named when its class has more, so that a second object of the
        // class on one side renames nothing on the other.
        std::map<const ClassInfo*, int> perClass;
        for (TObject* o : FAll) ++perClass[&o->GetClassInfo()];
        for (TObject* o : FAll) {
            TVfcMetadataAttribute* id = nullptr;
            if (perClass[&o->GetClassInfo()] == 1 && !owned.count(o) && !Meta(o)->TryGetAttributeByName("Id", id))
                FKeys[o] = o->ClassName();
        }
        std::map<std::string, std::vector<TObjectValues>> byKey;
        for (TObject* o : FAll) byKey[Key(o, 0)].push_back(Values(o));
        for (auto& [key, list] : byKey) {
            std::sort(list.begin(), list.end());
            for (std::size_t i = 0; i < list.size(); ++i)
                Objects[list.size() == 1 ? key : key + " ~" + std::to_string(i)] = list[i];
        }
    }

    std::map<std::string, TObjectValues> Objects;

    // What names the object to the user (its class and number, its owner's),
    // the same in every run: never its place in memory.
    std::string KeyOf(TObject* o) { return Key(o, 0); }

    // One difference: the object's class, the attribute (empty: the object
    // is gone or has come) and the whole text.
    struct TDifference {
        std::string Class;
        std::string Attribute;
        std::string Text;
    };
    // The differences from another text, the first ones first: "key.attr: a
    // -> b", "key: gone", "key: come". A difference the predicate names
    // (class name, attribute) is left out.
    std::vector<TDifference> DifferencesTo(
        const TConfigurationText& other,
        const std::function<bool(const std::string& cls, const std::string& attribute)>& allowed = {}) const
    {
        return DifferencesTo(other, TEquivalence{.Allowed = allowed});
    }

    // What a comparison takes as the same, each optional: a difference of a
    // class and attribute, an object on one side only that equals none (by
    // its values), two values of an attribute (this side's, the other's).
    struct TEquivalence {
        std::function<bool(const std::string& cls, const std::string& attribute)> Allowed = {};
        std::function<bool(const TObjectValues& values)> LikeNone = {};
        std::function<bool(const std::string& attribute, const std::string& mine, const std::string& theirs)> Same =
            {};
    };
    std::vector<TDifference> DifferencesTo(const TConfigurationText& other, const TEquivalence& equivalence) const
    {
        std::vector<TDifference> out;
        auto add = [&](const std::string& key, const std::string& attribute, const std::string& text) {
            const std::string cls = ClassOfKey(key);
            if (!equivalence.Allowed || !equivalence.Allowed(cls, attribute)) out.push_back({cls, attribute, text});
        };
        for (const auto& [key, values] : Objects) {
            auto it = other.Objects.find(key);
            if (it == other.Objects.end()) {
                if (!equivalence.LikeNone || !equivalence.LikeNone(values)) add(key, "", key + ": gone");
                continue;
            }
            for (const auto& [name, value] : values) {
                auto v = it->second.find(name);
                const std::string now = v == it->second.end() ? "(none)" : v->second;
                if (now != value && !(equivalence.Same && equivalence.Same(name, value, now)))
                    add(key, name, key + "." + name + ": " + value + " -> " + now);
            }
        }
        for (const auto& [key, values] : other.Objects)
            if (!Objects.count(key) && !(equivalence.LikeNone && equivalence.LikeNone(values))) add(key, "", key + ": come");
        return out;
    }

    // The class name a key begins with.
    static std::string ClassOfKey(const std::string& key)
    {
        const std::size_t end = key.find_first_of("#({@ ~.");
        return key.substr(0, end);
    }

private:
    const TVfcMetadataClass* Meta(TObject* o) const { return FClient.Catalogue().GetMetadata(o); }

    std::string Shown(TObject* o, const TVfcMetadataAttribute* a, int depth)
    {
        const TVfcDataContainer value = a->ReadFor(&FClient, o);
        if (a->IsObject()) {
            TObject* target = TVfcDataAccessorInstance::GetValue(value);
            return target ? Key(target, depth + 1) : "nil";
        }
        if (value.IsEmpty()) return "(empty)";
        if (a->DataAccessor()->GetKind() == vfcKindDuration)
            return std::to_string(TVfcDataAccessorDuration::GetValue(value).ToInt64(TVfcDurationUnits::Milliseconds)) +
                   " ms";
        return value.ToText(0);
    }

    TObjectValues Values(TObject* o)
    {
        TObjectValues values;
        for (const TVfcMetadataAttribute* a : Meta(o)->StoredAttributes()) {
            if (!FScope.Counts(a)) continue;
            std::string shown;
            if (FScope.Show && FScope.Show(o, a, [&](TObject* target) { return Key(target, 1); }, shown))
                values[a->Name()] = shown;
            else
                values[a->Name()] = Shown(o, a, 0);
        }
        return values;
    }

    // Its class and number and its device's key; without a number, the key of
    // the object holding it and the attribute it is held by; a link, the keys
    // of what it links.
    std::string Key(TObject* o, int depth)
    {
        auto known = FKeys.find(o);
        if (known != FKeys.end()) return known->second;
        // An object met again on the way to its own key (a cycle) is named
        // by its class alone.
        if (depth > 6 || !FNaming.insert(o).second) return std::string(o->ClassName()) + "(...)";
        std::string key = MakeKey(o, depth);
        FNaming.erase(o);
        FKeys.emplace(o, key);
        return key;
    }
    std::string MakeKey(TObject* o, int depth)
    {
        const TVfcMetadataClass* meta = Meta(o);
        std::string key = o->ClassName();
        TVfcMetadataAttribute* id = nullptr;
        if (meta->TryGetAttributeByName("Id", id)) {
            key += "#" + id->ReadFor(&FClient, o).ToText(0);
            for (const char* owner : {"Device", "Master"}) {
                TVfcMetadataAttribute* up = nullptr;
                if (meta->TryGetAttributeByName(owner, up) && up->IsObject())
                    if (TObject* holder = TVfcDataAccessorInstance::GetValue(up->ReadFor(&FClient, o)))
                        if (holder != o) return key + "@" + Key(holder, depth + 1);
            }
            return key;
        }
        auto referrers = FReferrers.find(o);
        if (referrers != FReferrers.end() && !referrers->second.empty()) {
            std::string best;
            for (const auto& [holder, name] : referrers->second) {
                if (holder == o) continue;
                std::string named = Key(holder, depth + 1) + "." + name;
                if (best.empty() || named < best) best = named;
            }
            if (!best.empty()) return key + "{" + best + "}";
        }
        key += "(";
        for (const TVfcMetadataAttribute* a : meta->StoredAttributes())
            if (a->IsObject() && FScope.Counts(a)) key += a->Name() + "=" + Shown(o, a, depth) + ";";
        return key + ")";
    }

    struct TReferrer {
        TObject* Holder;
        std::string Attribute;
    };
    TVfcStorageAbstractClient& FClient;
    const TConfigurationScope& FScope;
    std::vector<TObject*> FAll;
    std::map<TObject*, std::vector<TReferrer>> FReferrers;
    std::map<TObject*, std::string> FKeys;
    std::set<TObject*> FNaming;
};

// ---------------------------------------------------------------------------
// Random values through the editors

// The choices of a lookup editor and the intervals of an integer line
// editor, in their order.
inline void LookupChoices(const TVfcAvlTreeNode* node, std::vector<const TVfcEditorLookupItem*>& out)
{
    if (!node) return;
    LookupChoices(node->Left, out);
    out.push_back(static_cast<const TVfcEditorLookupItem*>(node));
    LookupChoices(node->Right, out);
}
inline void Intervals(const TVfcAvlTreeNode* node, std::vector<const TVfcEditorIntegerLineItem*>& out)
{
    if (!node) return;
    Intervals(node->Left, out);
    out.push_back(static_cast<const TVfcEditorIntegerLineItem*>(node));
    Intervals(node->Right, out);
}

// The kind of edit a user makes to the attribute of the instance, by its
// editor, as the random edits tell them apart ("" where they make none).
inline std::string EditKind(TVfcStorageAbstractClient& client, TObject* instance, const TVfcMetadataAttribute& attribute)
{
    // An object the instance owns is edited in place, never chosen.
    if (attribute.IsObject()) {
        const auto kind = static_cast<const TVfcMetadataObjectAttribute&>(attribute).ReferenceKind();
        if (kind == vfcRefOwned || kind == vfcRefOwnedClear) return {};
    }
    TVfcEditor* editor = attribute.GetEditor(&client, instance, *client.Catalogue().GetMetadata(instance));
    if (!editor) return {};
    TVfcAutoRef<TVfcEditor> hold(editor);
    if (dynamic_cast<TVfcEditorLookup*>(editor)) return attribute.IsObject() ? "an object chosen" : "a choice";
    if (attribute.IsObject()) return {};
    if (dynamic_cast<TVfcEditorIntegerLine*>(editor)) return "a number";
    if (dynamic_cast<TVfcEditorDuration*>(editor)) return "a duration";
    if (auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor))
        return masked->EchoMode == 1 ? "a code typed unseen" : "a text typed through a mask";
    if (dynamic_cast<TVfcEditorStringExtended*>(editor)) return "a text";
    switch (attribute.DataAccessor()->GetKind()) {
    case vfcKindBoolean: return "a flag";
    case vfcKindString: return "a text";
    case vfcKindOrdinal8U:
    case vfcKindOrdinal8S:
    case vfcKindOrdinal16U:
    case vfcKindOrdinal16S:
    case vfcKindOrdinal32U:
    case vfcKindOrdinal32S: return "a number";
    default: return {};
    }
}

class TRandomEdits {
public:
    TRandomEdits(TVfcStorageAbstractClient& client, TSeededRandom& random) : FClient(client), FRandom(random) {}

    // Optional. A masked text as a user types it into the mask (the regular
    // expression), or nothing; unset, a masked text is drawn from digits and
    // hexadecimal digits.
    std::function<std::optional<std::string>(const std::string& mask, TSeededRandom& random)> TypeMasked;
    // Optional. Told of every value the setter took, with the value before.
    std::function<void(TObject* instance, const TVfcMetadataAttribute& attribute, const TVfcDataContainer& before)>
        Took;

    // A value the attribute's editor for the instance accepts, or false when
    // it has no editor or none was found.
    bool Propose(TObject* instance, const TVfcMetadataAttribute& attribute, TVfcDataContainer& value)
    {
        const TVfcMetadataClass& meta = *FClient.Catalogue().GetMetadata(instance);
        TVfcEditor* editor = attribute.GetEditor(&FClient, instance, meta);
        if (!editor) return false;
        TVfcAutoRef<TVfcEditor> hold(editor);
        for (int attempt = 0; attempt < 12; ++attempt) {
            if (!Candidate(*editor, attribute, value)) return false;
            std::string error;
            editor->Validate(value, error);
            if (error.empty()) return true;
        }
        return false;
    }

    // The attribute set to a proposed value through its setter; false when no
    // value was proposed or the setter refused it (the store rolled back).
    bool Edit(TObject* instance, const TVfcMetadataAttribute& attribute)
    {
        // An object the instance owns (a user's phone number, a zone's
        // attributes) is edited in place, never chosen.
        if (attribute.IsObject()) {
            const auto kind = static_cast<const TVfcMetadataObjectAttribute&>(attribute).ReferenceKind();
            if (kind == vfcRefOwned || kind == vfcRefOwnedClear) return false;
        }
        TVfcDataContainer value;
        if (!Propose(instance, attribute, value)) return false;
        TVfcDataContainer container = attribute.EmptyValue();
        container = value;
        const TVfcDataContainer before = Took ? attribute.ReadFor(&FClient, instance) : TVfcDataContainer();
        try {
            VfcInTransaction(FClient, [&] { attribute.SetValue(&FClient, instance, container); });
        } catch (const std::exception&) {
            return false;
        }
        if (Took) Took(instance, attribute, before);
        return true;
    }

private:

    std::string Text(std::size_t length, std::string_view alphabet)
    {
        static constexpr std::string_view kCyrillic[] = {"А", "б", "В", "г", "Д", "е", "Ж", "з", "И", "й",
                                                         "К", "л", "М", "н", "О", "п", "Р", "с", "Т", "я"};
        std::string text;
        const bool cyrillic = alphabet.empty() && FRandom.Chance(50);
        for (std::size_t i = 0; i < length; ++i) {
            if (alphabet.empty()) {
                if (cyrillic && FRandom.Chance(70))
                    text += kCyrillic[FRandom.Below(std::size(kCyrillic))];
                else
                    text += "abcXYZ019 .-_"[FRandom.Below(13)];
            } else {
                text += alphabet[FRandom.Below(alphabet.size())];
            }
        }
        return text;
    }

    bool Candidate(TVfcEditor& editor, const TVfcMetadataAttribute& attribute, TVfcDataContainer& value)
    {
        const TVfcDataAccessor* accessor = attribute.DataAccessor();
        const std::uint8_t kind = accessor->GetKind();
        if (auto* lookup = dynamic_cast<TVfcEditorLookup*>(&editor)) {
            std::vector<const TVfcEditorLookupItem*> choices;
            LookupChoices(lookup->Items().Root(), choices);
            // Instance choices are keyed by address: their order and text
            // decide, not the key.
            std::stable_sort(choices.begin(), choices.end(), [](auto* a, auto* b) {
                return a->Order != b->Order ? a->Order < b->Order : a->Text < b->Text;
            });
            if (choices.empty()) return false;
            const TVfcEditorLookupItem* chosen = choices[FRandom.Below(choices.size())];
            return lookup->ParseDisplayValue(TVfcDataAccessorString::WrapValue(chosen->Text), accessor, value);
        }
        if (attribute.IsObject()) return false;
        if (auto* line = dynamic_cast<TVfcEditorIntegerLine*>(&editor)) {
            std::vector<const TVfcEditorIntegerLineItem*> intervals;
            Intervals(line->Items().Root(), intervals);
            if (intervals.empty()) return false;
            const TVfcEditorIntegerLineItem* chosen = intervals[FRandom.Below(intervals.size())];
            value = accessor->MakeFromVariant(TVfcVariant::FromInt64(FRandom.NearBounds(chosen->Low, chosen->High)));
            return true;
        }
        if (auto* duration = dynamic_cast<TVfcEditorDuration*>(&editor)) {
            const auto s = TVfcDurationUnits::Seconds;
            std::int64_t low = duration->MinBoundType() != vfcBoundNone ? duration->MinValue().ToInt64(s) : 0;
            std::int64_t high = duration->MaxBoundType() != vfcBoundNone ? duration->MaxValue().ToInt64(s) : 86400;
            if (duration->MinBoundType() == vfcBoundExclusive) ++low;
            if (duration->MaxBoundType() == vfcBoundExclusive) --high;
            if (high < low) return false;
            const std::int64_t seconds = FRandom.NearBounds(low, high);
            // Typed as the user types it: whole minutes or hours where the
            // span is a whole number of them.
            value = TVfcDataAccessorDuration::WrapValue(TVfcDuration::CreateFromCount(seconds, s, false));
            return true;
        }
        if (auto* masked = dynamic_cast<TVfcEditorStringMasked*>(&editor)) {
            // A code typed unseen (a password field) is cleared now and then,
            // as a technician takes a person's access away; an editor that
            // needs one refuses the empty text.
            if (masked->EchoMode == 1 && FRandom.Chance(25)) {
                value = TVfcDataAccessorString::WrapValue(std::string());
                return true;
            }
            if (TypeMasked) {
                const std::optional<std::string> typed = TypeMasked(masked->Mask(), FRandom);
                if (!typed) return false;
                value = TVfcDataAccessorString::WrapValue(*typed);
                return true;
            }
            static constexpr std::string_view kAlphabets[] = {"0123456789", "0123456789ABCDEF", "0123456789abcdef"};
            const std::string_view alphabet = kAlphabets[FRandom.Below(3)];
            value = TVfcDataAccessorString::WrapValue(Text(FRandom.Below(13), alphabet));
            return true;
        }
        if (auto* text = dynamic_cast<TVfcEditorStringExtended*>(&editor)) {
            const std::int64_t most = text->MaxLength > 0 ? text->MaxLength : 40;
            const std::int64_t length = FRandom.Chance(15) ? 0 : FRandom.NearBounds(1, most);
            std::string shown = Text(static_cast<std::size_t>(length), {});
            value = TVfcDataAccessorString::WrapValue(shown);
            return true;
        }
        switch (kind) {
        case vfcKindBoolean: value = TVfcDataAccessorBoolean::WrapValue(FRandom.Chance(50)); return true;
        case vfcKindString:
            value = TVfcDataAccessorString::WrapValue(Text(FRandom.Below(17), {}));
            return true;
        case vfcKindOrdinal8U:
        case vfcKindOrdinal8S:
        case vfcKindOrdinal16U:
        case vfcKindOrdinal16S:
        case vfcKindOrdinal32U:
        case vfcKindOrdinal32S: {
            static constexpr std::int64_t kLow[] = {0, 0, -128, 0, -32768, 0, -2147483648LL};
            static constexpr std::int64_t kHigh[] = {0, 255, 127, 65535, 32767, 4294967295LL, 2147483647};
            const std::int64_t v = FRandom.Chance(50) ? FRandom.Between(0, 20) : FRandom.NearBounds(kLow[kind], kHigh[kind]);
            value = accessor->MakeFromVariant(TVfcVariant::FromInt64(v));
            return true;
        }
        default: return false;
        }
    }

    TVfcStorageAbstractClient& FClient;
    TSeededRandom& FRandom;
};

} // namespace Vek::Testing
