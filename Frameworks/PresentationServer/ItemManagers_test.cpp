/*
 * Exercises the managers that keep one item per domain instance, ordered by a scripted key. The
 * fixture builds a main form over DomainClient; each test makes its manager in a transaction of
 * Server, feeds it instances, then changes one of the stores and checks how the items follow.
 * TCountingItem counts the calls that reach an item, THandlers counts the manager's events, and
 * Positions turns the outcome into a map that can be compared whole. Managers are made on the
 * form, so they have to be destroyed before it.
 */
#include "Frameworks/PresentationServer/ItemManagers.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

using Testing::TTestItem;

// An item whose model is a status-bar item and which counts its slots.
class TCountingItem : public TVpsItem {
    VEK_CLASS(TCountingItem, TVpsItem)
public:
    int ModelChanges = 0, PositionChanges = 0, InstanceChanges = 0, Reevaluations = 0;
    // The next item made fails to make its model.
    static inline bool FailNext = false;

    // The check covers an item that has no manager, and with it no client through which a model
    // could be deleted.
    ~TCountingItem() override
    {
        if (Manager()) VpsDeleteModel(Manager()->PresentationClient(), Model());
    }

protected:
    TVfpObject* CreateModel() override
    {
        // The exchange clears the flag as it reads it, so one setting fails one item. The throw
        // comes before AddInstance, so the failed attempt puts no model into the store.
        if (std::exchange(FailNext, false)) throw Exception("no model");
        return Manager()->PresentationClient().AddInstance(std::make_unique<TVfpStatusItem>());
    }
    void ModelChanged(const TVfcNotification&) override { ++ModelChanges; }
    void PositionChanged() override { ++PositionChanges; }
    void InstanceChanged() override { ++InstanceChanges; }
    void Reevaluate() override { ++Reevaluations; }
};

// The cast is unchecked. It holds because Make passes TCountingItem's class info to every manager
// as the class of the items to create.
TCountingItem& Counting(TVpsItem* item) { return *static_cast<TCountingItem*>(item); }

struct THandlers {
    int Added = 0, Changed = 0, Removed = 0;
    void OnAdded(TVpsItemManager*, TVpsItem*, std::uint8_t) { ++Added; }
    void OnChanged(TVpsObject*, TVpsItem*, std::uint8_t) { ++Changed; }
    void OnRemoved(TVpsItemManager*, TVpsItem*, std::uint8_t) { ++Removed; }
    // Plain assignment binds one handler per event, so attaching to a manager that already reports
    // to OnAdded does not make it count twice.
    void Attach(TVpsItemManager& manager)
    {
        manager.OnItemAdded = TVpsItemEvent::Bind<&THandlers::OnAdded>(this);
        manager.OnItemChanged = TVpsItemChangedEvent::Bind<&THandlers::OnChanged>(this);
        manager.OnItemRemoved = TVpsItemEvent::Bind<&THandlers::OnRemoved>(this);
    }
};

class ItemManagers : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        Form = MakeMainForm(DomainClient);
    }
    void TearDown() override
    {
        // Clearing the managers destroys their items, whose destructors delete models from the
        // store, hence the transaction. The form goes last because each manager was constructed
        // with a reference to it.
        VfcInTransaction(Server, [&] {
            Managers.clear();
            Form.reset();
        });
    }

    // The text is parsed against TTestItem, with $ as the instance being ordered: "$.[Value]"
    // sorts by the item's own Value.
    TVfcScriptExpressionRef Order(const char* text)
    {
        return TVfcScriptParser::ParseExpression(text, &TTestItem::StaticClassInfo(), &DomainClient, nullptr, false);
    }
    template <class T, class... A>
    T& Make(A&&... args)
    {
        // The explicit return type keeps the lambda from returning a copy. The reference stays
        // valid when Managers grows, since the vector moves only the owning pointers.
        return VfcInTransaction(Server, [&]() -> T& {
            Managers.push_back(std::make_unique<T>(*Form, TCountingItem::StaticClassInfo(), std::forward<A>(args)...));
            return static_cast<T&>(*Managers.back());
        });
    }
    TVpsItem* Add(TVpsItemManagerApplication& manager, TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return manager.Add(instance); });
    }
    // Keyed by name, so the instances in a manager need distinct names: a second one of the same
    // name would overwrite the first. The map sorts by name; the order of the items is in the
    // values.
    std::map<std::string, std::int32_t> Positions(const TVpsItemManager& manager)
    {
        std::map<std::string, std::int32_t> positions;
        for (TVpsItem* item : manager.GetItems())
            positions[static_cast<TTestItem*>(item->Instance())->Name] = item->Position();
        return positions;
    }

    std::unique_ptr<TVpsMainForm> Form;
    std::vector<std::unique_ptr<TVpsItemManager>> Managers;
};

TEST_F(ItemManagers, EqualKeysKeepInsertionOrderAndASmallerKeyTakesTheFrontShiftingEachOtherItemOnce)
{
    auto& manager = Make<TVpsItemManagerManual>(TTestItem::StaticClassInfo(), Order("$.[Value]").Get(), 0);
    TTestItem* a = AddItem("a", 5);
    TTestItem* b = AddItem("b", 5);
    TTestItem* c = AddItem("c", 5);
    // All three keys are 5. Each newcomer goes behind its equals and shifts nobody, which gives
    // positions 0, 1 and 2.
    for (TTestItem* item : {a, b, c}) Add(manager, item);
    EXPECT_EQ(Positions(manager), (std::map<std::string, std::int32_t>{{"a", 0}, {"b", 1}, {"c", 2}}));

    // Key 1 sorts before the three 5s: d takes position 0, and a, b and c go from 0, 1, 2 to 1, 2,
    // 3.
    TTestItem* d = AddItem("d", 1);
    Add(manager, d);
    EXPECT_EQ(Positions(manager), (std::map<std::string, std::int32_t>{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 0}}));
    // The newcomer with the smaller key shifted each of the others once.
    EXPECT_EQ(Counting(manager.ItemByInstance(a)).PositionChanges, 1);
    // The count runs from the item's creation, so it also shows that b's first placement at 1 was
    // not reported as a position change.
    EXPECT_EQ(Counting(manager.ItemByInstance(b)).PositionChanges, 1);
    EXPECT_EQ(Counting(manager.ItemByInstance(c)).PositionChanges, 1);

    // An instance that already has an item gets it back, and no handler runs.
    THandlers handlers;
    // Attached only now, so the four additions above are not counted.
    handlers.Attach(manager);
    // Starts as true, so the expected false can only come from AddItem.
    bool isNew = true;
    TVpsItem* again = VfcInTransaction(Server, [&] { return manager.AddItem(a, 0, isNew); });
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again, manager.ItemByInstance(a));
    EXPECT_EQ(handlers.Added, 0);

    // Removing position 1 of four leaves a gap: consumers order by the values.
    VfcInTransaction(Server, [&] { manager.Remove(a); });
    EXPECT_EQ(Positions(manager), (std::map<std::string, std::int32_t>{{"b", 2}, {"c", 3}, {"d", 0}}));
    EXPECT_EQ(handlers.Removed, 1);
    EXPECT_EQ(CountModel(TVfpStatusItem::StaticClassInfo()), 3u);
    // ItemByInstance asserts that the item exists; FindItemByInstance, used below, answers null
    // for an instance without one.
    EXPECT_THROW(manager.ItemByInstance(a), EAssertionFailed);

    // An item that cannot make its model leaves the list as it was.
    TCountingItem::FailNext = true;
    TTestItem* failing = AddItem("e", 0);
    EXPECT_THROW(Add(manager, failing), Exception);
    EXPECT_EQ(manager.FindItemByInstance(failing), nullptr);
    EXPECT_EQ(Positions(manager), (std::map<std::string, std::int32_t>{{"b", 2}, {"c", 3}, {"d", 0}}));
    // Key 0 would have put e in front of d. Had the manager shifted the others before making the
    // model, d would have gone from 0 to 1 and counted a change.
    EXPECT_EQ(Counting(manager.ItemByInstance(d)).PositionChanges, 0);
    EXPECT_THROW(manager.InsertItem(std::make_unique<TCountingItem>()), EAssertionFailed);
}

TEST_F(ItemManagers, AChangedKeyMovesTheItemAndTheItemsBetween)
{
    auto& manager = Make<TVpsItemManagerManual>(TTestItem::StaticClassInfo(), Order("$.[Value]").Get(), 0);
    THandlers handlers;
    handlers.Attach(manager);
    TTestItem* items[4];
    const char* names[] = {"a", "b", "c", "d"};
    // Keys 0, 10, 20 and 30 give positions 0 to 3.
    for (int i = 0; i < 4; ++i) Add(manager, items[i] = AddItem(names[i], i * 10));

    SetValue(items[0], 25);  // a moves from the front to between c and d
    // Key 25 falls between 20 and 30: a goes from 0 to 2, b from 1 to 0 and c from 2 to 1, while d
    // keeps 3 and hears nothing.
    EXPECT_EQ(Positions(manager), (std::map<std::string, std::int32_t>{{"a", 2}, {"b", 0}, {"c", 1}, {"d", 3}}));
    EXPECT_EQ(Counting(manager.ItemByInstance(items[3])).PositionChanges, 0);
    EXPECT_EQ(Counting(manager.ItemByInstance(items[0])).Reevaluations, 1);
    // The event is raised for the item whose instance changed, not for b and c, which merely
    // shifted.
    EXPECT_EQ(handlers.Changed, 1);

    // A change that keeps the key only refreshes the item.
    VfcInTransaction(DomainClient, [&] {
        items[1]->Name = "b2";
        DomainClient.UpdateInstance(items[1]);
    });
    EXPECT_EQ(manager.ItemByInstance(items[1])->Position(), 0);
    EXPECT_EQ(Counting(manager.ItemByInstance(items[1])).Reevaluations, 1);

    // Deleting the instance takes its item away.
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(items[2]); });
    // Nobody called Remove: the manager learns of the deletion from the domain transaction, and
    // the item's model goes as well.
    EXPECT_EQ(manager.Count(), 3u);
    EXPECT_EQ(handlers.Removed, 1);
    EXPECT_EQ(CountModel(TVfpStatusItem::StaticClassInfo()), 3u);
}

TEST_F(ItemManagers, AMonitoredManagerFollowsCreationChangeAndDeletionOfItsFilteredSet)
{
    // Both instances exist before the manager does. The filter admits 1 and rejects 500, so the
    // manager starts with a single item.
    TTestItem* before = AddItem("before", 1);
    AddItem("big", 500);
    auto filter = TVfcScriptParser::ParsePredicate("$.[Value] < 100", &TTestItem::StaticClassInfo(), &DomainClient,
                                                   nullptr, false);
    THandlers handlers;
    // The handler is passed to the constructor because the item for "before" is added during
    // construction, too early for Attach to hear of it.
    auto& manager = Make<TVpsItemManagerMonitored>(TTestItem::StaticClassInfo(), filter.Get(),
                                                   Order("$.[Value]").Get(),
                                                   TVpsItemEvent::Bind<&THandlers::OnAdded>(&handlers), 0);
    handlers.Attach(manager);
    EXPECT_EQ(handlers.Added, 1);
    EXPECT_EQ(manager.Count(), 1u);

    TTestItem* created = AddItem("created", 50);
    EXPECT_EQ(manager.Count(), 2u);
    EXPECT_EQ(manager.ItemByInstance(created)->Position(), 1);
    EXPECT_EQ(handlers.Added, 2);

    // 200 fails the filter's < 100, so the item goes although its instance lives on.
    SetValue(created, 200);  // leaves the set
    EXPECT_EQ(manager.FindItemByInstance(created), nullptr);
    EXPECT_EQ(handlers.Removed, 1);
    SetValue(created, 0);    // comes back as a new item, first in order
    ASSERT_NE(manager.FindItemByInstance(created), nullptr);
    EXPECT_EQ(manager.ItemByInstance(created)->Position(), 0);
    EXPECT_EQ(handlers.Added, 3);

    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(before); });
    EXPECT_EQ(manager.Count(), 1u);
    // One removal came from the filter, the other from this deletion.
    EXPECT_EQ(handlers.Removed, 2);
    EXPECT_EQ(CountModel(TVfpStatusItem::StaticClassInfo()), 1u);

    TVpsItem* item = manager.ItemByInstance(created);
    // The instance still passes the filter with Value 0, and freeing its item directly is refused.
    EXPECT_THROW(manager.FreeItem(item), EAssertionFailed);
}

TEST_F(ItemManagers, AKeyThatReadsAnotherInstanceIsReevaluatedWhenThatInstanceChanges)
{
    TTestItem* first = AddItem("first", 1);
    TTestItem* second = AddItem("second", 2);
    // Both have Value 0 themselves; their keys come from the owners, 1 for a and 2 for b.
    TTestItem* a = AddItem("a", 0, first);
    TTestItem* b = AddItem("b", 0, second);
    auto& manager = Make<TVpsItemManagerManual>(TTestItem::StaticClassInfo(), Order("$.[Owner].[Value]").Get(),
                                                vpsKeepDependencyTree);
    Add(manager, a);
    Add(manager, b);
    EXPECT_EQ(manager.ItemByInstance(a)->Position(), 0);

    // Only the owner is written, not a. With the dependency tree kept, the manager can tell that
    // a's key read this instance; the keys are now 3 and 2, so a and b trade places.
    SetValue(first, 3);  // a's owner now sorts after b's
    EXPECT_EQ(manager.ItemByInstance(a)->Position(), 1);
    EXPECT_EQ(manager.ItemByInstance(b)->Position(), 0);
    EXPECT_EQ(Counting(manager.ItemByInstance(a)).Reevaluations, 1);

    // A change of a's own attributes that its key does not read.
    VfcInTransaction(DomainClient, [&] {
        a->Name = "a2";
        DomainClient.UpdateInstance(a);
    });
    EXPECT_EQ(Counting(manager.ItemByInstance(a)).InstanceChanges, 1);
    // Still the one from the move. With flags 0, in the test of changed keys, renaming an item did
    // count as a reevaluation; here the manager knows that the key does not read Name and reports
    // InstanceChanged alone.
    EXPECT_EQ(Counting(manager.ItemByInstance(a)).Reevaluations, 1);
}

TEST_F(ItemManagers, ItemsHearTheRenderersChangesOfTheirModelsButNotTheServers)
{
    TTestItem* instance = AddItem("a", 1);
    // Finding the item of a model has to give the same answers with and without the pointer map.
    for (std::uint8_t flags : {std::uint8_t(vpsFollowModelChanges),
                               std::uint8_t(vpsFollowModelChanges | vpsKeepPointerMap)}) {
        auto& manager = Make<TVpsItemManagerManual>(TTestItem::StaticClassInfo(), nullptr, flags);
        TVpsItem* item = Add(manager, instance);
        auto* model = static_cast<TVfpStatusItem*>(item->Model());
        EXPECT_EQ(manager.GetItem(model), item);

        VfcInTransaction(Server, [&] {
            model->Order = 1;
            Server.UpdateInstance(model);
        });
        // The change was made through Server, the client that the items themselves write with, so
        // it is not echoed back to them.
        EXPECT_EQ(Counting(item).ModelChanges, 0);
        VfcInTransaction(Renderer, [&] {
            model->Order = 2;
            Renderer.UpdateInstance(model);
        });
        EXPECT_EQ(Counting(item).ModelChanges, 1) << int(flags);
        // The first round's manager stays in Managers until TearDown. Emptying it leaves the
        // second round's item as the only one for this instance.
        VfcInTransaction(Server, [&] { manager.Clear(); });
        EXPECT_EQ(manager.Count(), 0u);
    }
}

TEST_F(ItemManagers, MovingSwapsTheOrderingValuesOfTwoNeighboursInTheDomainStore)
{
    auto& manager = Make<TVpsItemManagerManual>(TTestItem::StaticClassInfo(), Order("$.[Value]").Get(), 0);
    TTestItem* a = AddItem("a", 10);
    TTestItem* b = AddItem("b", 20);
    Add(manager, a);
    Add(manager, b);

    manager.MoveUp(manager.ItemByInstance(a));  // already first: nothing
    EXPECT_EQ(a->Value, 10);
    // The swap is written to the domain: a gets 20 and b gets 10. The positions then follow from
    // the new keys, as they do after any other change of Value.
    manager.MoveDown(manager.ItemByInstance(a));
    EXPECT_EQ(a->Value, 20);
    EXPECT_EQ(b->Value, 10);
    EXPECT_EQ(Positions(manager), (std::map<std::string, std::int32_t>{{"a", 1}, {"b", 0}}));
}

TEST_F(ItemManagers, AnApplicationManagerCanBeQueriedLikeAStore)
{
    auto& manager = Make<TVpsItemManagerManual>(TTestItem::StaticClassInfo(), nullptr, 0);
    TTestItem* a = AddItem("a", 1);
    TTestItem* b = AddItem("b", 7);
    // Matches the predicate but is never added to the manager, so the query must not find it. The
    // result holds domain instances, not items.
    AddItem("c", 7);
    Add(manager, a);
    Add(manager, b);
    auto seven = TVfcScriptParser::ParsePredicate("$.[Value] = 7", &TTestItem::StaticClassInfo(), &DomainClient,
                                                  nullptr, false);
    const TVfcInstanceDynArray found =
        TVfcScriptQuery::Select<TTestItem>().From(&manager).Where(seven.Get()).ToArray();
    EXPECT_EQ(found, (TVfcInstanceDynArray{b}));
}

} // namespace
} // namespace Vek
