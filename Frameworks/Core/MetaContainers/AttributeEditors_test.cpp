#include "Frameworks/Core/MetaContainers/AttributeEditors.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Testing/StoreModel.h"

namespace Vek {
namespace {

using Testing::TTestItem;

// Only the items of one group take part.
class TGroupExclusive : public TVfcEditorIntegerAttributeExclusive {
public:
    using TVfcEditorIntegerAttributeExclusive::TVfcEditorIntegerAttributeExclusive;
    bool AcceptInstance(TObject* instance) override
    {
        return static_cast<TTestItem*>(instance)->Group == static_cast<TTestItem*>(Instance())->Group;
    }
};

class ExclusiveEditor : public ::testing::Test {
public:
    TTestItem* Add(std::int32_t value)
    {
        return VfcInTransaction(Client, [&] { return Client.AddInstance(Testing::MakeItem("i", value)); });
    }
    void Set(TTestItem* item, std::int32_t value)
    {
        VfcInTransaction(Client, [&] {
            item->Value = value;
            Client.UpdateInstance(item);
        });
    }
    std::vector<std::int32_t> Allowed(TVfcEditorIntegerLine& editor, std::int32_t from = -2, std::int32_t to = 12)
    {
        std::vector<std::int32_t> values;
        for (std::int32_t v = from; v <= to; ++v)
            if (editor.Line.Contains(v)) values.push_back(v);
        return values;
    }
    void OnModify(TVfcEditor*) { ++Modifications; }
    const TVfcMetadataAttribute& ValueAttribute() const
    {
        return *Store.Catalogue().GetMetadataByInstanceClass(&TTestItem::StaticClassInfo())->GetAttributeByName("Value");
    }

    TVfcStorage Store{Testing::MakeTestCatalogue()};
    TVfcStorageClient Client{Store};
    int Modifications = 0;
};

TEST_F(ExclusiveEditor, OffersTheRangeWithoutTheValuesOthersUseAndFollowsTheStore)
{
    TTestItem* edited = Add(3);
    Add(2);
    TTestItem* five = Add(5);
    TVfcAutoRef<TVfcEditorIntegerAttributeExclusive> editor(
        TVfcEditorIntegerAttributeExclusive::Create(&Client, edited, ValueAttribute(), 1, 8));
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{1, 3, 4, 6, 7, 8}));
    std::string error;
    editor->Validate(TVfcDataAccessorOrdinal32S::FromValue(3), error);  // its own value stays allowed
    EXPECT_EQ(error, "");
    editor->Validate(TVfcDataAccessorOrdinal32S::FromValue(5), error);
    EXPECT_EQ(error, "Значение поля выходит за границы");

    editor->AddModifyHandler(TVfcEditorModifyEvent::Bind<&ExclusiveEditor::OnModify>(this));
    Set(five, 6);
    EXPECT_EQ(Modifications, 1);
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{1, 3, 4, 5, 7, 8}));

    TTestItem* late = Add(1);
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4, 5, 7, 8}));
    Set(edited, 4);  // the edited instance never counts
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4, 5, 7, 8}));

    VfcInTransaction(Client, [&] { Client.DeleteInstance(five); });
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8}));
    Set(late, 20);  // out of range: 1 comes back, 20 never appears
    EXPECT_EQ(Allowed(*editor, -2, 30), (std::vector<std::int32_t>{1, 3, 4, 5, 6, 7, 8}));
    VfcInTransaction(Client, [&] { Client.DeleteInstance(late); });
    EXPECT_EQ(Allowed(*editor, -2, 30), (std::vector<std::int32_t>{1, 3, 4, 5, 6, 7, 8}));
    editor->Detach();
}

TEST_F(ExclusiveEditor, AValueTwoOthersShareStaysForbiddenUntilBothLeaveIt)
{
    TTestItem* edited = Add(0);
    TTestItem* a = Add(5);
    TTestItem* b = Add(5);
    TVfcAutoRef<TVfcEditorIntegerAttributeExclusive> editor(
        TVfcEditorIntegerAttributeExclusive::Create(&Client, edited, ValueAttribute(), 1, 8));
    Set(a, 6);
    EXPECT_FALSE(editor->Line.Contains(5));
    VfcInTransaction(Client, [&] { Client.DeleteInstance(b); });
    EXPECT_TRUE(editor->Line.Contains(5));
    editor->Refresh(nullptr);
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 7, 8}));
    editor->Detach();
    Set(a, 7);  // detached: no longer listening
    EXPECT_FALSE(editor->Line.Contains(1));
}

TEST_F(ExclusiveEditor, ASubclassCountsOnlyTheInstancesItAccepts)
{
    auto groups = VfcInTransaction(Client, [&] {
        return std::pair{Client.AddInstance(std::make_unique<Testing::TTestGroup>()),
                         Client.AddInstance(std::make_unique<Testing::TTestGroup>())};
    });
    auto addIn = [&](Testing::TTestGroup* group, std::int32_t value) {
        return VfcInTransaction(Client, [&] {
            auto item = Testing::MakeItem("i", value);
            item->Group = group;
            return Client.AddInstance(std::move(item));
        });
    };
    TTestItem* edited = addIn(groups.first, 0);
    addIn(groups.first, 1);
    TTestItem* other = addIn(groups.second, 2);
    TVfcAutoRef<TGroupExclusive> editor(
        TVfcEditorIntegerAttributeExclusive::Create<TGroupExclusive>(&Client, edited, ValueAttribute(), 1, 4));
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{2, 3, 4}));
    VfcInTransaction(Client, [&] {
        other->Group = groups.first;
        Client.UpdateInstance(other);
    });
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4}));
    VfcInTransaction(Client, [&] {
        other->Group = groups.second;
        Client.UpdateInstance(other);
    });
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{2, 3, 4}));
    editor->Detach();
}


// ---------------------------------------------------------------- validation

// Each in a transaction of its own, as a pane's edits come.
Testing::TTestGroup* AddGroup(TVfcStorageAbstractClient& client)
{
    return VfcInTransaction(client, [&] { return client.AddInstance(std::make_unique<Testing::TTestGroup>()); });
}
TTestItem* AddItem(TVfcStorageAbstractClient& client, const char* name, std::int32_t value, Testing::TTestGroup* group)
{
    return VfcInTransaction(client, [&] {
        auto item = Testing::MakeItem(name, value);
        item->Group = group;
        return client.AddInstance(std::move(item));
    });
}
template <class F>
void ChangeItem(TVfcStorageAbstractClient& client, TTestItem* item, F&& change)
{
    VfcInTransaction(client, [&] {
        change(*item);
        client.UpdateInstance(item);
    });
}

// A store whose items' values are unique within their group (1..8), checked
// by the validation of a pane-like caching client: every transaction applied
// at once, every instance validated at apply.
class ExclusiveValidation : public ::testing::Test {
public:
    ExclusiveValidation()
    {
        TVfcMetadataClass* items = Store.Catalogue().GetMetadataByInstanceClass(&TTestItem::StaticClassInfo());
        const TVfcMetadataAttribute& value = *items->GetAttributeByName("Value");
        TVfcMetadataAttributeEditor::Create(value, *items, TVfcAttributeEditorEvent::FromFunction<&MakeEditor>());
        TVfcMetadataAttributeValidation::Create(value, *items, TVfcAttributeValidationEvent::FromFunction<&Checked>());
        Caching.ValidateAll = true;
        EditorsMade = ValidationsRun = 0;
    }

    static TVfcEditor* MakeEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute)
    {
        ++EditorsMade;
        return TVfcEditorIntegerAttributeExclusive::Create<TGroupExclusive>(client, instance, *attribute, 1, 8);
    }
    static void Checked(TObject*, TObject*, std::string&) { ++ValidationsRun; }

    Testing::TTestGroup* Group() { return AddGroup(Caching); }
    TTestItem* Add(const char* name, std::int32_t value, Testing::TTestGroup* group)
    {
        return AddItem(Caching, name, value, group);
    }
    template <class F>
    void Change(TTestItem* item, F&& change)
    {
        ChangeItem(Caching, item, change);
    }
    // The names of the items with a message, each message the editor's.
    std::set<std::string> Flagged() const
    {
        std::set<std::string> names;
        Caching.ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage& m) {
            EXPECT_EQ(m.Text, "Значение поля выходит за границы");
            names.insert(m.Instance->ToString());
        });
        return names;
    }
    void OnMessage(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}

    static inline int EditorsMade = 0;
    static inline int ValidationsRun = 0;
    TVfcStorage Store{Testing::MakeTestCatalogue()};
    TVfcStorageCachingClient Caching{
        Store, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit, nullptr, true,
        TVfcMetadataValidationTree::TChangeEvent::Bind<&ExclusiveValidation::OnMessage>(this)};
};

TEST_F(ExclusiveValidation, MessagesFollowTheValuesThroughInsertChangeDeleteAndRollback)
{
    using Names = std::set<std::string>;
    Testing::TTestGroup* first = Group();
    Testing::TTestGroup* second = Group();
    TTestItem* a = Add("a", 1, first);
    TTestItem* b = Add("b", 2, first);
    TTestItem* c = Add("c", 1, second);  // another group may repeat a value
    EXPECT_EQ(Flagged(), Names{});

    TTestItem* d = Add("d", 2, first);  // both holders of 2 are told
    EXPECT_EQ(Flagged(), (Names{"b", "d"}));
    Change(d, [](TTestItem& i) { i.Value = 3; });
    EXPECT_EQ(Flagged(), Names{});
    Change(c, [&](TTestItem& i) { i.Group = first; });  // moving into the group takes its values along
    EXPECT_EQ(Flagged(), (Names{"a", "c"}));
    VfcInTransaction(Caching, [&] { Caching.DeleteInstance(a); });
    EXPECT_EQ(Flagged(), Names{});

    // A cancelled transaction leaves nothing counted behind.
    Caching.BeginTransaction();
    b->Value = 1;
    Caching.UpdateInstance(b);
    Caching.CancelTransaction();
    EXPECT_EQ(b->Value, 2);
    Change(d, [](TTestItem& i) { i.Name = "d2"; });
    EXPECT_EQ(Flagged(), Names{});
    Change(b, [](TTestItem& i) { i.Value = 3; });
    EXPECT_EQ(Flagged(), (Names{"b", "d2"}));
    Change(d, [](TTestItem& i) { i.Value = 9; });  // 3 is free again, 9 is out of range
    EXPECT_EQ(Flagged(), Names{"d2"});
    Change(d, [](TTestItem& i) { i.Value = 8; });
    EXPECT_EQ(Flagged(), Names{});
}

TEST_F(ExclusiveValidation, APassMakesTheEditorOncePerGroupAndValidatesEachChangeOnce)
{
    Testing::TTestGroup* first = Group();
    Testing::TTestGroup* second = Group();
    EditorsMade = ValidationsRun = 0;
    VfcInTransaction(Caching, [&] {
        for (std::int32_t n = 0; n < 40; ++n) {
            auto item = Testing::MakeItem("i", 1 + n % 8);
            item->Group = n < 8 ? first : nullptr;
            if (n == 39) item->Group = second;
            Caching.AddInstance(std::move(item));
        }
    });
    // Ungrouped items repeat values, so the transaction is not applied.
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    EXPECT_EQ(Caching.ValidationTree()->MessageCount(), 31);
    // One editor for the first group, one for the ungrouped, one for the second.
    EXPECT_EQ(EditorsMade, 3);
    EXPECT_EQ(ValidationsRun, 40);
}

// The same items flagged as validated alone: a pass at apply validates what
// changed, and what a declared rule ties to it, not every item again.
class AloneValidation : public ::testing::Test {
public:
    struct TCase {
        const char* Name;
        std::vector<std::string> TiedAttributes;  // the rule's declaration
        bool Declared;
    };

    // namesReadAlone: the items' names are declared read by their own rule
    // alone, a rule that wants a name.
    static std::unique_ptr<TVfcMetadataCatalogue> Catalogue(const TCase& c, bool namesReadAlone = false)
    {
        auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
        TVfcUser::RegisterMetadata(*catalogue);
        Testing::TTestGroup::RegisterMetadata(*catalogue);
        TVfcMetadataClass* items = TVfcMetadataClass::Create(
            *catalogue, TVfcMetadataRegistrationEvent::FromFunction<&TTestItem::RegisterAttributes>(),
            TTestItem::StaticClassInfo(), vfcMetaClassFamilyRoot | vfcMetaClassValidatedAlone);
        if (c.Declared) items->ValidatedWith(TTestItem::StaticClassInfo(), c.TiedAttributes);
        catalogue->Build();
        const TVfcMetadataAttribute& value = *items->GetAttributeByName("Value");
        TVfcMetadataAttributeEditor::Create(value, *items,
                                            TVfcAttributeEditorEvent::FromFunction<&ExclusiveValidation::MakeEditor>());
        TVfcMetadataAttributeValidation::Create(value, *items, TVfcAttributeValidationEvent::FromFunction<&Counted>());
        if (namesReadAlone) {
            items->ReadByOwnRulesOnly({"Name"});
            TVfcMetadataAttributeValidation::Create(*items->GetAttributeByName("Name"), *items,
                                                    TVfcAttributeValidationEvent::FromFunction<&NameWanted>());
        }
        return catalogue;
    }
    static void Counted(TObject*, TObject* instance, std::string&)
    {
        ++Validated[instance->ToString()];
        ++ValuesAsked[instance];
    }
    static void NameWanted(TObject*, TObject* instance, std::string& text)
    {
        ++NamesAsked[instance];
        if (static_cast<TTestItem*>(instance)->Name.empty()) text = "Нет названия";
    }

    struct TPane {
        explicit TPane(const TCase& c, bool namesReadAlone = false) : Store(Catalogue(c, namesReadAlone))
        {
            Caching.ValidateAll = true;
        }
        template <class F>
        void Change(TTestItem* item, F&& change)
        {
            Validated.clear();
            ChangeItem(Caching, item, change);
        }
        std::set<std::string> Flagged() const
        {
            std::set<std::string> names;
            Caching.ValidationTree()->ForEach(
                [&](const TVfcMetadataValidationMessage& m) { names.insert(m.Instance->ToString()); });
            return names;
        }
        // Six items "i1".."i6" of one group, numbered 1 to 6.
        std::vector<TTestItem*> AddItems()
        {
            Testing::TTestGroup* group = AddGroup(Caching);
            std::vector<TTestItem*> items;
            for (std::int32_t n = 1; n <= 6; ++n)
                items.push_back(AddItem(Caching, ("i" + std::to_string(n)).c_str(), n, group));
            return items;
        }
        static void OnMessage(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}
        TVfcStorage Store;
        TVfcStorageCachingClient Caching{Store, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit, nullptr, true,
                                         TVfcMetadataValidationTree::TChangeEvent::FromFunction<&TPane::OnMessage>()};
    };

    static inline std::map<std::string, int> Validated;
    static inline std::map<const TObject*, int> ValuesAsked, NamesAsked;
};

TEST_F(AloneValidation, AChangeValidatesItselfAndWhatItsDeclaredRuleTiesToIt)
{
    using Names = std::set<std::string>;
    // The rule (a value unique in its group) reads the others' values and
    // groups. Declared so, or for every attribute of theirs, a change of a
    // value tells the item holding it too; declared for what it does not
    // read, or not at all, the other holder's message goes stale: the fault
    // the declarations beside each family's rules keep away.
    struct TExpected {
        TCase Case;
        bool TiedToNames;
        bool TiedToValues;
    };
    const TExpected cases[] = {
        {{"declared with what it reads", {"Value", "Group"}, true}, false, true},
        {{"declared with any attribute", {}, true}, true, true},
        {{"declared with another attribute", {"Name"}, true}, true, false},
        {{"not declared", {}, false}, false, false},
    };
    for (const TExpected& e : cases) {
        SCOPED_TRACE(e.Case.Name);
        TPane pane(e.Case);
        const std::vector<TTestItem*> items = pane.AddItems();
        TTestItem* a = items[0];
        TTestItem* b = items[1];
        ASSERT_EQ(pane.Flagged(), Names{});

        pane.Change(a, [](TTestItem& i) { i.Name = "a"; });
        EXPECT_EQ(Validated["a"], 1) << "validated once, at its transaction's end";
        EXPECT_EQ(Validated.size(), e.TiedToNames ? items.size() : 1u) << "the others are asked only when tied";

        // b takes a's value: its holders are told, both where the rule is tied.
        pane.Change(b, [](TTestItem& i) { i.Value = 1; });
        EXPECT_EQ(pane.Flagged(), e.TiedToValues ? (Names{"a", "i2"}) : Names{"i2"});
        // a leaves it: b's message goes with a's change alone.
        pane.Change(a, [](TTestItem& i) { i.Value = 7; });
        EXPECT_EQ(pane.Flagged(), e.TiedToValues ? Names{} : Names{"i2"});
        EXPECT_EQ(pane.Caching.State() == TVfcStorageAbstractClient::vfcClientPendingInvalid, !e.TiedToValues);
    }
}

// A name no other rule of the items reads: typing it asks the name's rule
// alone again, and every other message of the item stands; a change that
// ties the item's other rules in the same transaction still asks them all.
TEST_F(AloneValidation, ANameReadByItsOwnRuleAloneAsksThatRuleAndKeepsTheOthersMessages)
{
    using Names = std::set<std::string>;
    TPane pane({"declared with what it reads", {"Value", "Group"}, true}, true);
    const std::vector<TTestItem*> items = pane.AddItems();
    TTestItem* a = items[0];
    TTestItem* b = items[1];
    auto asked = [&] {
        int values = 0, names = 0;
        for (const auto& [item, count] : ValuesAsked) values += count;
        for (const auto& [item, count] : NamesAsked) names += count;
        return std::pair{values, names};
    };
    auto rename = [&](TTestItem* item, const char* name) {
        ValuesAsked.clear();
        NamesAsked.clear();
        ChangeItem(pane.Caching, item, [&](TTestItem& i) { i.Name = name; });
    };
    ASSERT_EQ(pane.Flagged(), Names{});

    rename(a, "a");
    EXPECT_EQ(asked(), (std::pair{0, 1}));
    EXPECT_EQ(NamesAsked[a], 1);
    // The name's own message comes and goes with it.
    rename(a, "");
    EXPECT_EQ(pane.Flagged(), Names{""});
    rename(a, "a");
    EXPECT_EQ(pane.Flagged(), Names{});

    // b takes a's value: a renamed keeps the message its value has.
    pane.Change(b, [](TTestItem& i) { i.Value = 1; });
    ASSERT_EQ(pane.Flagged(), (Names{"a", "i2"}));
    rename(a, "a2");
    EXPECT_EQ(asked(), (std::pair{0, 1}));
    EXPECT_EQ(pane.Flagged(), (Names{"a2", "i2"}));
    pane.Change(b, [](TTestItem& i) { i.Value = 2; });
    ASSERT_EQ(pane.Flagged(), Names{});

    // A rename with a value taken, then left, in the same transaction: the
    // renamed item hears of both.
    auto renameWhile = [&](const char* name, std::int32_t value) {
        VfcInTransaction(pane.Caching, [&] {
            a->Name = name;
            pane.Caching.UpdateInstance(a);
            b->Value = value;
            pane.Caching.UpdateInstance(b);
        });
    };
    renameWhile("a3", 1);
    EXPECT_EQ(pane.Flagged(), (Names{"a3", "i2"}));
    renameWhile("a4", 2);
    EXPECT_EQ(pane.Flagged(), Names{});
}

} // namespace
} // namespace Vek
