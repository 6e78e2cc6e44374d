#pragma once
// Configurations made in a device pane with every editable attribute at the
// extremes its editor admits, typed through the editors as a user types them.
//
// The extremes of an editor (TExtremeValues): the longest text of each
// alphabet it lets through (Latin, Cyrillic, Western and Central European
// letters, digits, punctuation; a masked text typed key by key through its
// mask as the renderer's control lets keys through, a bounded one cut at its
// bound, and one character more), the empty text, every choice a lookup
// offers, both values of a flag, the bounds of each interval of numbers with
// one beyond the lowest and the highest, the bounds of a duration in whole
// steps of what its image keeps with one step beyond each.
//
// TExtremePaneConfiguration fills every list of the pane with its own add
// tool (every slot a panel has), then sets each attribute of each object of
// the configuration to one of its extremes per round: the objects of a class
// take different extremes in one round (the n-th object of a class the
// round's extreme plus n), so that few rounds try every extreme of every
// attribute. Choices come first, twice over, then what they decide the
// editors of (an output's reaction type before its lists and timing). A
// value the editor refuses, the attribute's setter throws out, or that brings
// a validation message is refused, and another extreme is tried in its place;
// what was admitted must then come back from the file and from the device.
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/RandomConfiguration.h"
#include "Testing/RandomPaneConfiguration.h"

namespace Vek::Testing {

// One value an editor is tried with, and what it stands for ("Cyrillic 16",
// "high 255", a choice's text).
struct TExtremeValue {
    TVfcDataContainer Value;
    std::string What;
    // A number as typed: one the field's type cannot hold (-1 for an
    // unsigned field) is no value of it, whatever it wraps to.
    std::optional<std::int64_t> Number = std::nullopt;
};

class TExtremeValues {
public:
    struct TAlphabet {
        const char* Name;
        std::vector<std::string> Keys;
    };
    // The alphabets a text is typed in, each a key a character.
    static const std::vector<TAlphabet>& Alphabets()
    {
        static const std::vector<TAlphabet> alphabets = [] {
            auto keys = [](std::string_view text) {
                std::vector<std::string> out;
                for (std::size_t i = 0; i < text.size();) {
                    const auto lead = static_cast<std::uint8_t>(text[i]);
                    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                    out.emplace_back(text.substr(i, n));
                    i += n;
                }
                return out;
            };
            return std::vector<TAlphabet>{
                {"Latin", keys("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")},
                {"Cyrillic", keys("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя")},
                {"Western", keys("ÀÂÄÇÈÉÊÑÖÜßàâäçèéêñöüÿ")},
                {"Central", keys("ĄĆČĎĘĚŁŃŇŘŚŠŤŮŹŻŽąćčďęěłńňřśšťůźżž")},
                {"digits", keys("0123456789")},
                {"punctuation", keys(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")},
            };
        }();
        return alphabets;
    }

    // The extremes of the attribute's editor, in a stable order.
    static std::vector<TExtremeValue> Of(TVfcEditor& editor, const TVfcMetadataAttribute& attribute)
    {
        std::vector<TExtremeValue> out;
        const TVfcDataAccessor* accessor = attribute.DataAccessor();
        auto number = [&](std::int64_t v, const std::string& what) {
            out.push_back({accessor->MakeFromVariant(TVfcVariant::FromInt64(v)), what + " " + std::to_string(v), v});
        };
        auto text = [&](const std::string& t, const std::string& what) {
            out.push_back({TVfcDataAccessorString::WrapValue(t), what});
        };
        if (auto* lookup = dynamic_cast<TVfcEditorLookup*>(&editor)) {
            std::vector<const TVfcEditorLookupItem*> choices;
            LookupChoices(lookup->Items().Root(), choices);
            // Instance choices are keyed by address: their order and text
            // decide, not the key.
            std::stable_sort(choices.begin(), choices.end(), [](auto* a, auto* b) {
                return a->Order != b->Order ? a->Order < b->Order : a->Text < b->Text;
            });
            for (const TVfcEditorLookupItem* c : choices) {
                TVfcDataContainer value;
                if (lookup->ParseDisplayValue(TVfcDataAccessorString::WrapValue(c->Text), accessor, value))
                    out.push_back({value, "choice \"" + c->Text + "\""});
            }
            return out;
        }
        if (attribute.IsObject()) return out;
        if (auto* line = dynamic_cast<TVfcEditorIntegerLine*>(&editor)) {
            std::vector<const TVfcEditorIntegerLineItem*> intervals;
            Intervals(line->Items().Root(), intervals);
            if (intervals.empty()) return out;
            std::int64_t lowest = intervals.front()->Low;
            std::int64_t highest = intervals.front()->High;
            for (const TVfcEditorIntegerLineItem* i : intervals) {
                number(i->Low, "low");
                if (i->High != i->Low) number(i->High, "high");
                lowest = std::min<std::int64_t>(lowest, i->Low);
                highest = std::max<std::int64_t>(highest, i->High);
            }
            number(lowest - 1, "below");
            number(highest + 1, "above");
            return out;
        }
        if (auto* duration = dynamic_cast<TVfcEditorDuration*>(&editor)) {
            const auto ms = TVfcDurationUnits::Milliseconds;
            const std::int64_t step = std::max<std::int64_t>(duration->Step().ToInt64(ms), 1);
            std::int64_t low = duration->MinBoundType() != vfcBoundNone ? duration->MinValue().ToInt64(ms) : 0;
            std::int64_t high =
                duration->MaxBoundType() != vfcBoundNone ? duration->MaxValue().ToInt64(ms) : 86400 * 1000LL;
            if (duration->MinBoundType() == vfcBoundExclusive) low += step;
            if (duration->MaxBoundType() == vfcBoundExclusive) high -= step;
            low = (low + step - 1) / step * step;
            high = high / step * step;
            auto span = [&](std::int64_t v, const char* what) {
                out.push_back({TVfcDataAccessorDuration::WrapValue(TVfcDuration::CreateFromCount(v, ms, false)),
                               std::string(what) + " " + std::to_string(v) + " ms"});
            };
            if (high >= low) {
                span(low, "low");
                span(high, "high");
            }
            if (low - step >= 0) span(low - step, "below");
            span(high + step, "above");
            return out;
        }
        if (auto* masked = dynamic_cast<TVfcEditorStringMasked*>(&editor)) {
            text("", "empty");
            std::set<std::string> typed;
            for (const TAlphabet& alphabet : Alphabets())
                if (std::optional<std::string> t = TypeLongest(masked->Mask(), alphabet.Keys, AllKeys());
                    t && !t->empty() && typed.insert(*t).second)
                    text(*t, std::string("longest ") + alphabet.Name + " " + std::to_string(Length(*t)));
            return out;
        }
        if (dynamic_cast<TVfcEditorString*>(&editor) || accessor->GetKind() == vfcKindString) {
            // An editor without a bound is tried with more than any field a
            // panel keeps a text in.
            const auto* extended = dynamic_cast<TVfcEditorStringExtended*>(&editor);
            const std::size_t most = extended && extended->MaxLength > 0 ? std::size_t(extended->MaxLength) : 100;
            text("", "empty");
            for (const TAlphabet& alphabet : Alphabets()) {
                text(Cycle(alphabet.Keys, most), std::string("longest ") + alphabet.Name + " " + std::to_string(most));
                if (extended && extended->MaxLength > 0)
                    text(Cycle(alphabet.Keys, most + 1),
                         std::string("too long ") + alphabet.Name + " " + std::to_string(most + 1));
            }
            return out;
        }
        const std::uint8_t kind = accessor->GetKind();
        if (kind == vfcKindBoolean) {
            out.push_back({TVfcDataAccessorBoolean::WrapValue(false), "false"});
            out.push_back({TVfcDataAccessorBoolean::WrapValue(true), "true"});
            return out;
        }
        if (kind >= vfcKindOrdinal8U && kind <= vfcKindOrdinal32S) {
            static constexpr std::int64_t kLow[] = {0, 0, -128, 0, -32768, 0, -2147483648LL};
            static constexpr std::int64_t kHigh[] = {0, 255, 127, 65535, 32767, 4294967295LL, 2147483647};
            number(kLow[kind], "low");
            if (kLow[kind] != 0) number(0, "zero");
            number(kHigh[kind], "high");
        }
        return out;
    }

    // UTF-16 units of a UTF-8 text.
    static std::size_t Length(const std::string& text) { return TVfcDataAccessorString::Utf16Length(text); }

    // Every key of every alphabet.
    static const std::vector<std::string>& AllKeys()
    {
        static const std::vector<std::string> all = [] {
            std::vector<std::string> keys;
            for (const TAlphabet& a : Alphabets()) keys.insert(keys.end(), a.Keys.begin(), a.Keys.end());
            return keys;
        }();
        return all;
    }

    // The longest text of the alphabet the mask lets through key by key, as
    // the renderer's control does (a key the mask cannot go on from is
    // refused and the next one of the alphabet tried; where the mask takes
    // none of the alphabet, a separator or a digit of `others` it asks for),
    // cut back to the longest the mask takes whole; nothing when it takes
    // none.
    static std::optional<std::string> TypeLongest(const std::string& mask, const std::vector<std::string>& keys,
                                                  const std::vector<std::string>& others = {})
    {
        const QRegularExpressionValidator& validator = Validator(mask);
        auto state = [&](const std::string& t) {
            QString q = QString::fromStdString(t);
            int position = int(q.size());
            return validator.validate(q, position);
        };
        std::string text;
        std::optional<std::string> whole;
        if (state(text) == QValidator::Acceptable) whole = text;
        for (std::size_t typed = 0; typed < 300; ++typed) {
            std::optional<std::string> taken;
            for (std::size_t i = 0; i < keys.size() && !taken; ++i) {
                const std::string& key = keys[(typed + i) % keys.size()];
                if (state(text + key) != QValidator::Invalid) taken = key;
            }
            for (std::size_t i = 0; i < others.size() && !taken; ++i)
                if (state(text + others[i]) != QValidator::Invalid) taken = others[i];
            if (!taken) break;
            text += *taken;
            if (state(text) == QValidator::Acceptable) whole = text;
        }
        return whole;
    }

private:
    static const QRegularExpressionValidator& Validator(const std::string& mask)
    {
        // Anchored, as the renderer's control takes it; compiled once per mask.
        static std::map<std::string, std::unique_ptr<QRegularExpressionValidator>> validators;
        auto& v = validators[mask];
        if (!v)
            v = std::make_unique<QRegularExpressionValidator>(
                QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(mask))));
        return *v;
    }
    static std::string Cycle(const std::vector<std::string>& keys, std::size_t length)
    {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += keys[i % keys.size()];
        return text;
    }
};

class TExtremePaneConfiguration {
public:
    TExtremePaneConfiguration(TVfcStorageClient& server, TVfcStorageClient& renderer, TVfhSoCaDevicePane& pane)
        : FServer(server), FRenderer(renderer), FPane(pane)
    {
    }

    // What every round of one family tried, by class and attribute: the
    // extremes tried, and those admitted.
    struct TTried {
        std::set<std::string> Tried;
        std::set<std::string> Admitted;
        std::set<std::string> Offered;
    };
    using TCoverage = std::map<std::string, TTried>;

    // The configuration of one round: every list filled (up to `fill` items),
    // every attribute set to an extreme.
    void Make(int round, TCoverage& coverage, int fill)
    {
        TRandomPaneConfiguration(FServer, FRenderer, FPane).Fill(fill);
        TVfcStorageAbstractClient& client = FPane.Client();
        // In the order of what names them, and numbered per class.
        std::vector<TObject*> objects = TConfigurationText::Select(client, TRandomPaneConfiguration::Scope());
        std::map<TObject*, std::string> keys;
        {
            TConfigurationText text(client, TRandomPaneConfiguration::Scope());
            for (TObject* o : objects) keys[o] = text.KeyOf(o);
        }
        std::stable_sort(objects.begin(), objects.end(), [&](TObject* a, TObject* b) { return keys[a] < keys[b]; });
        std::map<TObject*, int> place;
        {
            std::map<std::string, int> perClass;
            for (TObject* o : objects) place[o] = perClass[o->ClassName()]++;
        }
        for (const int pass : {0, 0, 1})
            for (TObject* o : objects) {
                if (!client.ContainsInstance(o)) continue;
                std::vector<std::string> names;
                for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->StoredAttributes())
                    if (TRandomPaneConfiguration::Scope().Counts(a) && a->Name() != "Caption") names.push_back(a->Name());
                for (const std::string& name : names) {
                    if (!client.ContainsInstance(o)) break;
                    TVfcMetadataAttribute* a = nullptr;
                    if (!client.Catalogue().GetMetadata(o)->TryGetAttributeByName(name, a)) continue;
                    Set(o, *a, pass, round + place[o], coverage[std::string(o->ClassName()) + "." + name]);
                }
            }
    }

    // The extremes some editor offered that no round tried yet.
    static std::size_t Untried(const TCoverage& coverage)
    {
        std::size_t n = 0;
        for (const auto& [name, t] : coverage)
            for (const std::string& what : t.Offered) n += t.Tried.count(what) ? 0 : 1;
        return n;
    }

private:
    static bool IsChoice(TVfcEditor& editor, const TVfcMetadataAttribute& a)
    {
        return dynamic_cast<TVfcEditorLookup*>(&editor) || a.DataAccessor()->GetKind() == vfcKindBoolean;
    }

    // The attribute set to its extreme `at` (counted round its extremes),
    // or the next one its editor admits; in pass 0 choices only, in pass 1
    // the rest.
    void Set(TObject* o, const TVfcMetadataAttribute& a, int pass, int at, TTried& tried)
    {
        // An object the instance owns (a user's phone number, a zone's
        // attributes) is edited in place, never chosen.
        if (a.IsObject()) {
            const auto kind = static_cast<const TVfcMetadataObjectAttribute&>(a).ReferenceKind();
            if (kind == vfcRefOwned || kind == vfcRefOwnedClear) return;
        }
        TVfcStorageAbstractClient& client = FPane.Client();
        const TVfcMetadataClass& meta = *client.Catalogue().GetMetadata(o);
        TVfcEditor* editor = a.GetEditor(&client, o, meta);
        if (!editor) return;
        TVfcAutoRef<TVfcEditor> hold(editor);
        if (IsChoice(*editor, a) != (pass == 0)) return;
        const std::vector<TExtremeValue> values = TExtremeValues::Of(*editor, a);
        for (const TExtremeValue& v : values) tried.Offered.insert(v.What);
        const std::string now = a.ReadFor(&client, o).ToText(0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const TExtremeValue& v = values[(std::size_t(at) + i) % values.size()];
            tried.Tried.insert(v.What);
            if (v.Number && v.Value.ToInteger() != *v.Number) continue;
            std::string error;
            editor->Validate(v.Value, error);
            if (!error.empty()) continue;
            if (v.Value.ToText(0) == now || Admits(o, a, v.Value)) {
                tried.Admitted.insert(v.What);
                return;
            }
        }
    }

    // The value (its editor admits it) set as an edit control sets it.
    bool Admits(TObject* o, const TVfcMetadataAttribute& a, const TVfcDataContainer& value)
    {
        return PaneTakes(FPane, o, a, value);
    }

    TVfcStorageClient& FServer;
    TVfcStorageClient& FRenderer;
    TVfhSoCaDevicePane& FPane;
};

} // namespace Vek::Testing
