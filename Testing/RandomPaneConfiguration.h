#pragma once
// Random configurations made in a device pane as a user makes them, and the
// seed runs of the randomised round trips that try them.
//
// TRandomPaneConfiguration adds and removes items with the lists' own tools
// in every folder of the pane, then sets attributes of the configuration's
// objects through their editors (Testing/RandomConfiguration.h), typing
// masked texts key by key through the mask as the renderer's edit control
// lets them through. An edit that brings a validation message is taken back,
// as a user corrects it.
//
// TRandomRoadSeeds gives the seeds of a run (a few in every run, more from
// the environment, and the seeds that once found a fault) and TRandomRoadTally
// sums up what differed, by class and attribute, with the first failing seed.
// Needs Qt's regular expressions: for the workbench's window tests.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Application/IO.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/CodePages.h"
#include "Frameworks/Core/Rtl/Unicode.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/RandomConfiguration.h"

namespace Vek::Testing {

// The configuration's own objects: its devices and their items (with what
// they hold and link), not the pane's layouts in the same store.
inline bool RandomRoadDeviceObject(TObject* o)
{
    return o->InheritsFrom(TVfhNativeDevice::StaticClassInfo()) || o->InheritsFrom(TVfhNativeDeviceItem::StaticClassInfo());
}

// A text typed key by key into an edit control whose mask is the regular
// expression: a key the mask cannot go on from is refused, as the control
// refuses it, and the user tries another; typing goes on past the length
// the user meant until the mask takes the text whole (nothing when it never
// does). Keys from every row of the keyboard, in both alphabets.
inline std::optional<std::string> TypeThroughMask(const std::string& mask, TSeededRandom& random)
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (char c : std::string_view("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ *+#:/.-_,;!@()"))
            all.emplace_back(1, c);
        for (const char* c : {"А", "б", "В", "г", "Д", "е", "Ж", "з", "И", "й", "К", "л", "я", "Ё"}) all.emplace_back(c);
        // Letters of the Central and Western European pages' upper halves.
        for (const char* c : {"é", "ł", "ß", "Ą", "Ö", "ř", "Ž", "ñ", "Ç", "ő", "ü", "Ś"}) all.emplace_back(c);
        return all;
    }();
    // Anchored, as the renderer's control takes it.
    const QRegularExpressionValidator validator(QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(mask))));
    auto state = [&](const std::string& text) {
        QString q = QString::fromStdString(text);
        int position = int(q.size());
        return validator.validate(q, position);
    };
    const std::size_t meant = static_cast<std::size_t>(random.Chance(20) ? random.Between(0, 3) : random.NearBounds(1, 40));
    std::string text;
    for (std::size_t typed = 0; typed < 160; ++typed) {
        const bool whole = state(text) == QValidator::Acceptable;
        if (typed >= meant && whole) break;
        // A few keys at random, then every key from a random one on.
        std::optional<std::string> taken;
        for (int attempt = 0; attempt < 6 && !taken; ++attempt) {
            const std::string& key = keys[random.Below(keys.size())];
            if (state(text + key) != QValidator::Invalid) taken = key;
        }
        const std::size_t from = random.Below(keys.size());
        for (std::size_t i = 0; i < keys.size() && !taken; ++i) {
            const std::string& key = keys[(from + i) % keys.size()];
            if (state(text + key) != QValidator::Invalid) taken = key;
        }
        if (!taken) break;
        text += *taken;
    }
    if (state(text) != QValidator::Acceptable) return std::nullopt;
    return text;
}

// Whether the text holds a letter of the code page's upper half that the
// system's page (1251) lacks: one that only a name typed over that page
// (1250, 1252) holds, never a Cyrillic or ASCII one.
inline bool HoldsLetterOfPage(std::string_view text, int codePage)
{
    auto in = [](const TVfcCodePageTable& table, char32_t c) {
        return std::find(table.begin(), table.end(), char16_t(c)) != table.end();
    };
    const TVfcCodePageTable& page = VfcCodePageTable(codePage);
    const TVfcCodePageTable& system = VfcCodePageTable(1251);
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        if (c >= 0x80 && c < 0x10000 && in(page, c) && !in(system, c)) return true;
    }
    return false;
}

// The value set through the attribute's setter, as an edit control sets it;
// taken back (false) when the setter throws it out or it brings a validation
// message.
inline bool PaneTakes(TVfhSoCaDevicePane& pane, TObject* o, const TVfcMetadataAttribute& a,
                      const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient& client = pane.Client();
    const TVfcDataContainer old = a.ReadFor(&client, o);
    const std::size_t messages = pane.ValidationMessages().size();
    TVfcDataContainer container = a.EmptyValue();
    container = value;
    try {
        VfcInTransaction(client, [&] { a.SetValue(&client, o, container); });
    } catch (const std::exception&) {
        return false;
    }
    if (pane.ValidationMessages().size() <= messages || !client.ContainsInstance(o)) return true;
    try {
        VfcInTransaction(client, [&] { a.SetValue(&client, o, old); });
    } catch (const std::exception&) {
    }
    return false;
}

// It remembers the objects it edited and added only while they stay in the
// configuration: the store frees a deleted object, and one made later may
// take its place in memory (of another class, or of the same class but not
// the object edited), so that what the road edited is forgotten as the
// store destroys it. The pane outlives it.
class TRandomPaneConfiguration {
public:
    TRandomPaneConfiguration(TVfcStorageClient& server, TVfcStorageClient& renderer, TVfhSoCaDevicePane& pane)
        : FServer(server), FRenderer(renderer), FPane(pane)
    {
        // Every origin: a page applying its edits, or the pane's own change,
        // destroys as the edits do.
        FDestroyed.Init(&FPane.Client(), &TObject::StaticClassInfo(), 0xFF);
        FDestroyed.SetOnDestroyed(TVfcInstanceMonitor::TInstanceHandler::Bind<&TRandomPaneConfiguration::Forget>(this));
    }
    TRandomPaneConfiguration(const TRandomPaneConfiguration&) = delete;
    TRandomPaneConfiguration& operator=(const TRandomPaneConfiguration&) = delete;

    // The live states a device reports (a receiver's account the serial
    // its panel last reported), and the mark of a factory configuration
    // (the program's note of where the model came from, which no page shows
    // and every read and opened file clears), are no part of its
    // configuration.
    static const TConfigurationScope& Scope()
    {
        static const TConfigurationScope scope{&RandomRoadDeviceObject,
                                               {"State", "StateMask", "Default", "SerialReported"}};
        return scope;
    }

    // Attributes (by name) the random edits leave as they are.
    std::set<std::string> LeftAlone;
    // Rows the lists' remove tool is never used on (none when unset).
    std::function<bool(TObject*)> Kept;

    // Items added and removed in every folder with the list's tools, then
    // `budget` attribute edits.
    void Make(TSeededRandom& random, int budget = 250)
    {
        AddAndRemove(random);
        SetAttributes(random, budget);
        ClosePagesWithEdits();
    }

    // Pages still holding edits are closed as the user closes them, every
    // question answered "Да": what a page can apply is applied, what it
    // refuses (a new object without what it needs) goes with it. A save or
    // a write refuses while a page holds a refused value.
    void ClosePagesWithEdits()
    {
        TVpsFormManager* manager = FPane.GetFormManager();
        if (!manager) return;
        // A page applied may refuse what another page holds (two new
        // accounts of one number): that page, refused since, is closed on
        // the second pass.
        for (int pass = 0; pass < 2; ++pass)
            for (TVpsForm* form : manager->Forms())
                if (form->OwnsClient() &&
                    (form->EditState() == TVpsForm::Modified || form->EditState() == TVpsForm::Invalid)) {
                    VfcInTransaction(FServer, [&] { form->RequestClose(); });
                    AnswerEveryQuestionYes(FRenderer);
                }
    }

    // Items added and removed in every folder with the list's tools.
    void AddAndRemove(TSeededRandom& random)
    {
        ForEachList([&](TVpsSoUnitList* list) {
            const std::int64_t adds = random.Between(0, 4);
            for (std::int64_t i = 0; i < adds && Offered(list->AddButton()->Button()); ++i) Add(list);
            const std::int64_t removes = random.Between(0, 2);
            for (std::int64_t i = 0; i < removes; ++i) {
                std::vector<TObject*> rows = Rows();
                if (Kept) std::erase_if(rows, Kept);
                if (rows.empty()) break;
                TObject* row = rows[random.Below(rows.size())];
                VfcInTransaction(FServer, [&] { list->Grid()->SelectInstance(row); });
                if (!Offered(list->RemoveButton()->Button())) break;
                Click(list->RemoveButton());
            }
        });
    }

    // An item added with the add tool of each list of objects of the
    // classes, where it is offered.
    void AddTo(const std::set<const ClassInfo*>& classes)
    {
        ForEachList([&](TVpsSoUnitList* list) {
            if (classes.count(list->InstanceClass()) && Offered(list->AddButton()->Button())) Add(list);
        });
    }

    // Every folder of the pane's tree that shows a list, selected in turn.
    template <class Each>
    void ForEachList(Each&& each)
    {
        if (!FPane.FolderTree()) return;
        for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind) {
            if (!FPane.FolderTree()->FindKind(kind)) continue;
            VfcInTransaction(FServer, [&] { FPane.FolderTree()->SelectKind(kind); });
            TVpsSoUnitList* list = FPane.UnitList();
            if (!list || list->GetHidden()) continue;
            each(list);
        }
    }

    // Every list filled with its add tool until the tool is no longer offered
    // (every slot the device has), at most `most` items a folder; only the
    // lists of objects of the class where one is given.
    void Fill(int most = 600, const ClassInfo* of = nullptr)
    {
        ForEachList([&](TVpsSoUnitList* list) {
            if (of && (!list->InstanceClass() || !list->InstanceClass()->InheritsFrom(*of))) return;
            for (int i = 0; i < most && Offered(list->AddButton()->Button()); ++i) {
                const std::size_t rows = Rows().size();
                Click(list->AddButton());
                // A tool that adds nothing more is as good as not offered.
                if (Rows().size() == rows) break;
            }
        });
    }

    // Attributes of the configuration's objects set through their editors;
    // an edit that brings a validation message is taken back, as a user
    // corrects it.
    void SetAttributes(TSeededRandom& random, int budget)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        struct TEdit {
            TObject* Instance;
            std::string Attribute;
        };
        std::vector<TEdit> all;
        for (TObject* o : Objects())
            for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->StoredAttributes())
                if (Edited(*a)) all.push_back({o, a->Name()});
        TRandomEdits edits = Edits(random);
        const TGone gone(*this);
        for (int i = 0; i < budget && !all.empty(); ++i) {
            const TEdit& chosen = all[random.Below(all.size())];
            // An edit before may have deleted it.
            if (!gone.Still(chosen.Instance)) continue;
            TVfcMetadataAttribute* a = nullptr;
            if (!client.Catalogue().GetMetadata(chosen.Instance)->TryGetAttributeByName(chosen.Attribute, a)) continue;
            EditKept(edits, chosen.Instance, *a);
        }
    }

    // One attribute of each of the kinds of edit (EditKind) set through its
    // editor: the first, in the order of what names them, whose edit
    // validation lets stay. A kind no attribute takes stays unmade.
    void EditEachKind(TSeededRandom& random, std::set<std::string> kinds)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        TRandomEdits edits = Edits(random);
        const TGone gone(*this);
        for (TObject* o : Objects()) {
            if (!gone.Still(o)) continue;
            for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->StoredAttributes()) {
                if (kinds.empty()) return;
                // An edit before may have deleted it.
                if (!gone.Still(o)) break;
                if (!Edited(*a)) continue;
                const auto kind = kinds.find(EditKind(client, o, *a));
                if (kind != kinds.end() && EditKept(edits, o, *a)) kinds.erase(kind);
            }
        }
    }

    // What validation still says corrected as a user corrects it: each
    // attribute a message names set again through its editor, a few times,
    // until no message is left or none goes. A mask or a bound that admits
    // what validation then refuses leaves such messages behind.
    void Correct(TSeededRandom& random)
    {
        TRandomEdits edits = Edits(random);
        for (int round = 0; round < 6 && !FPane.ValidationMessages().empty(); ++round) Mend(edits, {});
    }

    // The panel's code page chosen (the value of its choice) as a technician
    // chooses it: what the page cannot hold renamed through the names'
    // editors, which follow the page. False where the panel has none.
    bool ChooseCodePage(TSeededRandom& random, std::int64_t value)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        TObject* panel = FPane.Device();
        TVfcMetadataAttribute* a = nullptr;
        if (!client.Catalogue().GetMetadata(panel)->TryGetAttributeByName("CodePage", a)) return false;
        const TNamed named = Named();
        TVfcDataContainer value8 = a->EmptyValue();
        value8 = a->DataAccessor()->MakeFromVariant(TVfcVariant::FromInt64(value));
        VfcInTransaction(client, [&] { a->SetValue(&client, panel, value8); });
        TRandomEdits edits = Edits(random);
        Mend(edits, named);
        return true;
    }

    // The object's code typed through its editor as a technician types one;
    // false (and nothing changed) where the editor or validation refuses
    // what was typed.
    bool TypeCode(TObject* o, TSeededRandom& random)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        TVfcMetadataAttribute* a = nullptr;
        if (!client.Catalogue().GetMetadata(o)->TryGetAttributeByName("Code", a)) return false;
        TVfcEditor* editor = a->GetEditor(&client, o, *client.Catalogue().GetMetadata(o));
        auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor);
        TVfcAutoRef<TVfcEditor> hold(editor);
        if (!masked) return false;
        for (int attempt = 0; attempt < 12; ++attempt) {
            const std::optional<std::string> typed = TypeThroughMask(masked->Mask(), random);
            if (!typed || typed->empty()) continue;
            TVfcDataContainer value = TVfcDataAccessorString::WrapValue(*typed);
            std::string error;
            masked->Validate(value, error);
            if (error.empty() && Takes(o, *a, value)) return true;
        }
        return false;
    }
    // The object's code cleared, as a technician takes a person's access
    // away; false (and nothing changed) where the code is fixed (the window
    // offers it no editor) or validation refuses it.
    bool ClearCode(TObject* o)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        TVfcMetadataAttribute* a = nullptr;
        const TVfcMetadataClass& metadata = *client.Catalogue().GetMetadata(o);
        if (!metadata.TryGetAttributeByName("Code", a) || a->IsFixed(&client, o, metadata)) return false;
        return Takes(o, *a, TVfcDataAccessorString::WrapValue(std::string()));
    }
    // What a user may do with the codes of the configuration's objects
    // (those it has, and a few the lists' tools add), through the editor and
    // validation: give one a code (or find one holding a code), and leave one
    // holding a code without it. It changes the configuration: a probe's.
    struct TCodes {
        bool Held = false;
        bool Cleared = false;
    };
    TCodes TryCodes(TSeededRandom& random)
    {
        Fill(2);
        TCodes codes;
        for (TObject* o : WithCodes()) {
            if (CodeOf(o).empty() && !TypeCode(o, random)) continue;
            codes.Held = true;
            if (ClearCode(o)) {
                codes.Cleared = true;
                break;
            }
        }
        return codes;
    }
    // The object's code as shown (empty where it holds none; "" where it
    // has no code).
    std::string CodeOf(TObject* o)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        TVfcMetadataAttribute* a = nullptr;
        if (!client.Catalogue().GetMetadata(o)->TryGetAttributeByName("Code", a)) return {};
        const TVfcDataContainer value = a->ReadFor(&client, o);
        return value.IsEmpty() ? std::string() : value.ToText(0);
    }
    // Whether a validation message names the object's attribute.
    bool Refused(TObject* o, const std::string& attribute) const
    {
        for (const TVfcMetadataValidationMessage& m : FPane.ValidationMessages())
            if (m.Instance == o && m.Attribute && m.Attribute->Name() == attribute) return true;
        return false;
    }
    // The configuration's objects with a code, in the order of what names
    // them.
    std::vector<TObject*> WithCodes()
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        std::vector<TObject*> objects = Objects();
        std::erase_if(objects, [&](TObject* o) {
            TVfcMetadataAttribute* a = nullptr;
            return !client.Catalogue().GetMetadata(o)->TryGetAttributeByName("Code", a);
        });
        return objects;
    }

    // What the edits (and the codes typed and cleared) left in the
    // configuration: each object's attribute they set last, with the value
    // as set, where the object holds it still (an edit taken back, a value
    // changed since by what the pane did itself, an object removed: none).
    struct THeld {
        TObject* Instance;
        const TVfcMetadataAttribute* Attribute;
        // The value the last edit found, and the one it set.
        std::string Before, Text;
    };
    std::vector<THeld> Held() const
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        std::vector<THeld> held;
        for (const auto& [set, texts] : FSet) {
            const auto& [o, a] = set;
            if (client.ContainsInstance(o) && Holds(client, o, *a) && TextOf(client, o, *a) == texts.second)
                held.push_back({o, a, texts.first, texts.second});
        }
        return held;
    }
    // The items the lists' add tools added that the configuration holds.
    std::vector<TObject*> Added() const
    {
        std::vector<TObject*> added;
        for (TObject* o : FAdded)
            if (FPane.Client().ContainsInstance(o)) added.push_back(o);
        return added;
    }
    // The texts the edits typed into the attribute (by name) that the
    // configuration holds.
    std::vector<std::string> Typed(const std::string& attribute) const
    {
        std::vector<std::string> texts;
        for (const THeld& h : Held())
            if (h.Attribute->Name() == attribute) texts.push_back(h.Text);
        return texts;
    }

    // The code page of the panel's names (1250, 1251, 1252) where a name the
    // edits typed holds a letter of it that the system's page (1251) lacks;
    // 0 where none does or the panel has no code page.
    int PageOfTypedNames() const
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        TVfcMetadataAttribute* a = nullptr;
        if (!client.Catalogue().GetMetadata(FPane.Device())->TryGetAttributeByName("CodePage", a)) return 0;
        const int page = CodePageByIndex(int(a->ReadFor(&client, FPane.Device()).ToInteger()));
        for (const std::string& name : Typed("Name"))
            if (HoldsLetterOfPage(name, page)) return page;
        return 0;
    }
    // The kinds of edit (EditKind) that the attributes the edits choose from
    // offer, one object of each class asked: each with the attributes
    // ("Class.Attribute") that offer it.
    std::map<std::string, std::set<std::string>> EditKinds() const
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        std::map<std::string, std::set<std::string>> kinds;
        std::set<std::pair<const ClassInfo*, const TVfcMetadataAttribute*>> asked;
        for (TObject* o : TConfigurationText::Select(client, Scope()))
            for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->StoredAttributes())
                if (Edited(*a) && asked.insert({&o->GetClassInfo(), a}).second)
                    if (std::string kind = EditKind(client, o, *a); !kind.empty())
                        kinds[kind].insert(std::string(o->ClassName()) + "." + a->Name());
        return kinds;
    }
    // The kinds of edit of the values the edits left in the configuration.
    std::set<std::string> HeldKinds() const
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        std::set<std::string> kinds;
        std::set<std::pair<const ClassInfo*, const TVfcMetadataAttribute*>> asked;
        for (const THeld& h : Held())
            if (asked.insert({&h.Instance->GetClassInfo(), h.Attribute}).second)
                if (std::string kind = EditKind(client, h.Instance, *h.Attribute); !kind.empty())
                    kinds.insert(std::move(kind));
        return kinds;
    }
    // The classes of the lists whose add tool puts a row in the list there
    // and then (one that opens a page for a new object, which adds it only
    // when the page is submitted, does not). It adds one to each: a probe's.
    std::set<const ClassInfo*> ListedClasses()
    {
        std::set<const ClassInfo*> classes;
        ForEachList([&](TVpsSoUnitList* list) {
            if (!list->InstanceClass() || !Offered(list->AddButton()->Button())) return;
            const std::size_t rows = Rows().size();
            Click(list->AddButton());
            if (Rows().size() > rows) classes.insert(list->InstanceClass());
        });
        return classes;
    }

    // The pane's validation messages, one a line, in no store's order: the
    // text up to its list of choices, an object by its class.
    static std::string Messages(const TVfhSoCaDevicePane& pane)
    {
        std::vector<std::string> lines;
        for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages())
            lines.push_back(std::string(m.Instance ? m.Instance->ClassName() : "") + "." +
                            (m.Attribute ? m.Attribute->Name() : std::string()) + ": " +
                            m.Text.substr(0, m.Text.find(':')));
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

private:
    // The configuration's objects in the order of what names them: the store
    // lists objects by their place in memory, which differs from run to run
    // once other threads allocate, and a seed must make the same edits every
    // time.
    std::vector<TObject*> Objects() const
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        std::vector<TObject*> objects = TConfigurationText::Select(client, Scope());
        TConfigurationText text(client, Scope());
        std::map<TObject*, std::string> keys;
        for (TObject* o : objects) keys[o] = text.KeyOf(o);
        std::stable_sort(objects.begin(), objects.end(), [&](TObject* a, TObject* b) { return keys[a] < keys[b]; });
        return objects;
    }
    // Whether the edits set the attribute: the caption a list shows follows
    // the item's kind and number.
    bool Edited(const TVfcMetadataAttribute& a) const
    {
        return Scope().Counts(&a) && a.Name() != "Caption" && !LeftAlone.count(a.Name());
    }
    // The attribute set through its editor; taken back (false) where it
    // brings a validation message, as a user corrects it.
    bool EditKept(TRandomEdits& edits, TObject* o, const TVfcMetadataAttribute& a)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        const TVfcDataContainer old = a.ReadFor(&client, o);
        const std::size_t messages = FPane.ValidationMessages().size();
        // A technician choosing a panel's code page renames what the page
        // cannot hold in the page's own alphabet (the names' editors follow
        // the page), rather than giving up the page.
        const bool codePage = a.Name() == "CodePage";
        const TNamed named = codePage ? Named() : TNamed{};
        if (!edits.Edit(o, a)) return false;
        if (codePage) Mend(edits, named);
        if (FPane.ValidationMessages().size() <= messages || !client.ContainsInstance(o)) return true;
        try {
            VfcInTransaction(client, [&] { a.SetValue(&client, o, old); });
        } catch (const std::exception&) {
        }
        return false;
    }
    // What the pane's validation messages name, in their order (never the
    // objects' places in memory: a seed makes the same edits every time).
    using TNamed = std::vector<std::pair<TObject*, const TVfcMetadataAttribute*>>;
    TNamed Named() const
    {
        TNamed named;
        for (const TVfcMetadataValidationMessage& m : FPane.ValidationMessages())
            if (m.Instance && m.Attribute) named.emplace_back(m.Instance, m.Attribute);
        return named;
    }
    // The names the panel's code page says it cannot hold (one message on
    // the page names them all) retyped through their editors, which take
    // only what the page holds; a special user's caption is never typed.
    void RenameWhatThePageCannotHold(TRandomEdits& edits)
    {
        TVfcStorageAbstractClient& client = FPane.Client();
        const TGone gone(*this);
        for (TObject* o : Objects()) {
            // A rename before may have deleted it.
            if (!gone.Still(o)) continue;
            const TVfcMetadataClass& meta = *client.Catalogue().GetMetadata(o);
            TVfcMetadataAttribute* a = nullptr;
            if (!meta.TryGetAttributeByName("Name", a) || a->IsFixed(&client, o, meta)) continue;
            const auto held = [&] {
                TVfcEditor* editor = a->GetEditor(&client, o, meta);
                TVfcAutoRef<TVfcEditor> hold(editor);
                auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor);
                return !masked || masked->MatchesMask(a->ReadFor(&client, o).ToText(vfcTextDisplay));
            };
            for (int attempt = 0; attempt < 12 && gone.Still(o) && !held(); ++attempt) edits.Edit(o, *a);
        }
    }
    // Each attribute a message names, but those named before, set again
    // through its editor a few times until its message goes.
    void Mend(TRandomEdits& edits, const TNamed& before)
    {
        // What the code page cannot hold is renamed rather than the page
        // given up.
        RenameWhatThePageCannotHold(edits);
        TVfcStorageAbstractClient& client = FPane.Client();
        for (const auto& [instance, attribute] : Named()) {
            if (std::find(before.begin(), before.end(), std::pair{instance, attribute}) != before.end()) continue;
            for (int attempt = 0; attempt < 12; ++attempt) {
                if (!client.ContainsInstance(instance) || !Names(instance, attribute)) break;
                edits.Edit(instance, *attribute);
            }
        }
    }
    bool Takes(TObject* o, const TVfcMetadataAttribute& a, const TVfcDataContainer& value)
    {
        const std::string before = TextOf(FPane.Client(), o, a);
        if (!PaneTakes(FPane, o, a, value)) return false;
        FSet[{o, &a}] = {before, TextOf(FPane.Client(), o, a)};
        return true;
    }
    // The edits through the editors, each value taken noted.
    TRandomEdits Edits(TSeededRandom& random)
    {
        TRandomEdits edits(FPane.Client(), random);
        edits.TypeMasked = &TypeThroughMask;
        edits.Took = [this](TObject* o, const TVfcMetadataAttribute& a, const TVfcDataContainer& before) {
            FSet[{o, &a}] = {before.IsEmpty() ? std::string() : before.ToText(0), TextOf(FPane.Client(), o, a)};
        };
        return edits;
    }
    // Whether the object has the attribute: an object the road never saw
    // destroyed (a creation taken back before anyone heard of it) may have
    // left its place to one of another class.
    static bool Holds(TVfcStorageAbstractClient& client, TObject* o, const TVfcMetadataAttribute& a)
    {
        TVfcMetadataAttribute* own = nullptr;
        return client.Catalogue().GetMetadata(o)->TryGetAttributeByName(a.Name(), own) && own == &a;
    }
    static std::string TextOf(TVfcStorageAbstractClient& client, TObject* o, const TVfcMetadataAttribute& a)
    {
        const TVfcDataContainer value = a.ReadFor(&client, o);
        return value.IsEmpty() ? std::string() : value.ToText(0);
    }
    bool Names(TObject* instance, const TVfcMetadataAttribute* attribute) const
    {
        for (const TVfcMetadataValidationMessage& m : FPane.ValidationMessages())
            if (m.Instance == instance && m.Attribute == attribute) return true;
        return false;
    }
    static bool Offered(const TVfpControl* control)
    {
        if (!control || control->Disabled) return false;
        for (const TVfpControl* c = control; c; c = c->Parent)
            if (c->Hidden) return false;
        return true;
    }
    // The list's add tool clicked; the rows it added noted.
    void Add(TVpsSoUnitList* list)
    {
        const std::vector<TObject*> before = Rows();
        Click(list->AddButton());
        for (TObject* row : Rows())
            if (std::find(before.begin(), before.end(), row) == before.end()) FAdded.insert(row);
    }
    void Click(TVpsToolButton* button)
    {
        VfcInTransaction(FRenderer, [&] {
            FRenderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
        AnswerEveryQuestionYes(FRenderer);
    }
    std::vector<TObject*> Rows()
    {
        std::vector<TObject*> rows;
        TVpsSoUnitList* list = FPane.UnitList();
        if (!list || list->GetHidden() || !list->Grid() || !list->Grid()->Rows()) return rows;
        for (TVpsItem* row : list->Grid()->Rows()->GetItems()) rows.push_back(row->Instance());
        return rows;
    }

    // The objects of a list taken now that the store has not destroyed since:
    // a place in memory the list holds may since hold another object.
    class TGone {
    public:
        explicit TGone(TRandomPaneConfiguration& road) : FRoad(road) { FRoad.FGone.push_back(&FObjects); }
        ~TGone() { FRoad.FGone.pop_back(); }
        TGone(const TGone&) = delete;
        TGone& operator=(const TGone&) = delete;
        bool Still(TObject* o) const { return FRoad.FPane.Client().ContainsInstance(o) && !FObjects.count(o); }

    private:
        TRandomPaneConfiguration& FRoad;
        std::set<TObject*> FObjects;
    };
    // An object the store destroyed is no longer what the road edited or
    // added, whatever is made at its place later.
    void Forget(TObject* o)
    {
        for (std::set<TObject*>* gone : FGone) gone->insert(o);
        FAdded.erase(o);
        std::erase_if(FSet, [o](const auto& set) { return set.first.first == o; });
    }

    TVfcStorageClient& FServer;
    TVfcStorageClient& FRenderer;
    TVfhSoCaDevicePane& FPane;
    // The last value each object's attribute was set to by the edits, with
    // the value it replaced.
    std::map<std::pair<TObject*, const TVfcMetadataAttribute*>, std::pair<std::string, std::string>> FSet;
    std::set<TObject*> FAdded;
    // The objects destroyed since each list of them still in use was taken.
    std::vector<std::set<TObject*>*> FGone;
    TVfcInstanceMonitor FDestroyed;
};

// ---------------------------------------------------------------------------
// Seed runs

inline std::int64_t RandomRoadEnvironment(const char* name, std::int64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

// A seed that once found a fault: the device type, the seed and what it found.
struct TRandomRoadFoundBy {
    std::uint16_t Type;
    std::uint64_t Seed;
    const char* Fault;
};

// The seeds of one family's run: `count` from `first`, then those of the
// found-by list of the type that fall outside them.
struct TRandomRoadSeeds {
    std::int64_t First;
    std::int64_t Count;
    std::vector<std::int64_t> Of(std::uint16_t type, const std::vector<TRandomRoadFoundBy>& foundBy) const
    {
        std::vector<std::int64_t> tried;
        for (std::int64_t seed = First; seed < First + Count; ++seed) tried.push_back(seed);
        for (const TRandomRoadFoundBy& f : foundBy) {
            const auto seed = static_cast<std::int64_t>(f.Seed);
            if (f.Type == type && (seed < First || seed >= First + Count)) tried.push_back(seed);
        }
        return tried;
    }
    // A long run tells as it goes.
    bool Long() const { return Count > 50; }
};

// What differed in one family's run, by class and attribute: how often, and
// the first seed; with the first failing seed's differences in full.
class TRandomRoadTally {
public:
    // The differences of one seed (the first ones first); `run` names the
    // way it was tried ("" for a road with one way).
    void Add(std::int64_t seed, const std::string& run, const std::vector<TConfigurationText::TDifference>& found,
             bool tell)
    {
        ++FTried;
        const std::string name = Counted + " " + std::to_string(seed) + (run.empty() ? "" : " " + run);
        if (found.empty()) return;
        // Every difference of every seed, for a run that looks for a kind.
        if (RandomRoadEnvironment("VEK_ROUND_TRIP_VERBOSE", 0) != 0)
            for (const auto& f : found) std::printf("  %s: %s\n", name.c_str(), f.Text.c_str());
        if (tell) {
            std::printf("  %s: %s\n", name.c_str(), found.front().Text.c_str());
            std::fflush(stdout);
        }
        if (FFirstFailure.empty()) {
            FFirstFailure = name + ":\n";
            for (std::size_t i = 0; i < found.size() && i < 8; ++i) FFirstFailure += "  " + found[i].Text + "\n";
        }
        std::set<std::string> kinds;
        for (const auto& f : found) kinds.insert(f.Class + (f.Attribute.empty() ? "" : "." + f.Attribute));
        for (const std::string& k : kinds) {
            auto& [count, at, example] = FTally[k];
            if (count++ == 0) {
                at = name;
                for (const auto& f : found)
                    if (f.Class + (f.Attribute.empty() ? "" : "." + f.Attribute) == k) {
                        example = f.Text;
                        break;
                    }
            }
        }
    }
    bool Empty() const { return FTally.empty(); }
    // What a run counts its tries by.
    std::string Counted = "seed";
    int Tried() const { return FTried; }
    // One line per class and attribute, with the first seed and difference.
    std::string Summary() const
    {
        std::string summary;
        for (const auto& [k, v] : FTally)
            summary += "  " + k + ": " + std::to_string(std::get<0>(v)) + " times, first " + std::get<1>(v) + ": " +
                       std::get<2>(v) + "\n";
        return summary + "first failing " + FFirstFailure;
    }

private:
    std::map<std::string, std::tuple<int, std::string, std::string>> FTally;
    std::string FFirstFailure;
    int FTried = 0;
};

} // namespace Vek::Testing
