/*
 * Drives a master container through storing, changing, deleting, closing and rolling back, then
 * checks the result in its log, its node count, the collected notifications and the live
 * instances. Most container tests follow one path: store a starting state, close the transaction,
 * clear the log so that this state becomes the baseline, then act and check records and
 * transactions counted from 0 again. The container adopts what is stored, so the tests keep plain
 * pointers and compare by identity. The last test needs no container and sorts a hand-built list
 * of references.
 */
#include "Frameworks/Core/MetaContainers/Stateful.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Testing/StoreModel.h"

namespace Vek {
namespace {

using Testing::TTestGroup;
using Testing::TTestItem;

// GoogleTest builds a new fixture for each test, so the log starts empty and the first open
// transaction is number 0.
class StatefulContainer : public ::testing::Test {
protected:
    template <class T>
    T* Add(std::unique_ptr<T> instance)
    {
        // Store takes a plain pointer and adopts it, so ownership is given up first; the returned
        // pointer is only borrowed.
        T* raw = instance.release();
        Master.Store(raw);
        return raw;
    }
    TTestItem* AddItem(const char* name, std::int32_t value = 0) { return Add(Testing::MakeItem(name, value)); }
    TTestGroup* AddGroup()
    {
        auto g = std::make_unique<TTestGroup>();
        return Add(std::move(g));
    }
    bool Close()
    {
        // The position has to equal the open transaction's index or the close raises an assertion,
        // so it is read just before the call. With nothing logged the close returns false.
        std::int32_t position = Master.TransactionIndex();
        return Master.CloseTransaction(position, nullptr, nullptr);
    }
    TVfcNotificationDynArray Collect(std::int32_t from)
    {
        TVfcNotificationDynArray n;
        // The position is passed by reference; `from` is this helper's own copy, so the caller's
        // number stays as it was. The origin 1 comes back in each notification.
        Master.CollectNotifications(n, from, 1);
        return n;
    }
    void Delete(std::initializer_list<TObject*> instances, TVfcInstanceDynArray* deleted = nullptr)
    {
        TVfcInstanceDynArray out;
        // The temporary vector lives until the call returns, which is long enough for the span
        // made from it. `out` takes the list when the caller does not ask for it.
        Master.DeleteInstances(std::vector<TObject*>(instances), false, deleted ? *deleted : out);
    }
    const TVfcMetadataAttribute& Attribute(const char* name)
    {
        return *Catalogue->GetMetadataByInstanceClass(&TTestItem::StaticClassInfo())->GetAttributeByName(name);
    }

    // Must stay declared before Master, which is constructed from it and, as members are destroyed
    // in reverse order, also goes before it.
    std::unique_ptr<TVfcMetadataCatalogue> Catalogue = Testing::MakeTestCatalogue();
    TVfcStatefulContainerMaster Master{*Catalogue};
};

// The deletion cancels the creation record instead of adding one, as nobody outside the
// transaction can have seen the instance. The log is then empty and there is nothing to close or
// tell.
TEST_F(StatefulContainer, CreatedChangedAndDeletedInOneTransactionLeavesNothing)
{
    TTestItem* item = AddItem("a");
    item->Value = 5;
    Master.Store(item);
    Delete({item});
    EXPECT_EQ(Master.LogLength(), 0);
    EXPECT_EQ(Master.Count(), 0u);
    EXPECT_FALSE(Close());
    EXPECT_TRUE(Collect(0).empty());
    Master.ClearLog();
}

TEST_F(StatefulContainer, TwoChangesInOneTransactionKeepTheValuesBeforeTheFirst)
{
    TTestItem* item = AddItem("a", 1);
    ASSERT_TRUE(Close());
    // Makes Value 1 and Name "a" the baseline, so the next record gets index 0.
    Master.ClearLog();

    Master.Store(item);  // unchanged: no record
    EXPECT_EQ(Master.LogLength(), 0);
    item->Value = 2;
    Master.Store(item);
    item->Value = 3;
    item->Name = "b";
    Master.InstanceChanged(item);
    ASSERT_EQ(Master.LogLength(), 1);
    // A reference into the log's vector: nothing may append to or clear the log while it is in
    // use.
    const auto& record = Master.Log()[0];
    EXPECT_EQ(record.State, vfcInstanceChanged);
    ASSERT_TRUE(record.OldCopy);
    // Value went 1, 2, 3 over two recorded changes. The second joined the first record and left
    // its old copy alone, so 1 is expected here and not 2.
    EXPECT_EQ(Attribute("Value").ReadCopy(*record.OldCopy).ToInteger(), 1);
    EXPECT_EQ(TVfcDataAccessorString::GetValue(Attribute("Name").ReadCopy(*record.OldCopy)), "a");
    ASSERT_TRUE(Close());
    const auto n = Collect(0);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].Instance, item);
    // The notification points at the log record's own copy, so it has to be read before the log is
    // cleared.
    EXPECT_EQ(n[0].OldCopy, record.OldCopy.get());
    EXPECT_EQ(n[0].ChangeLevel, 2);
    EXPECT_EQ(n[0].Origin, 1);
    Master.ClearLog();
}

TEST_F(StatefulContainer, EachReaderHearsOfANodeOnceFromItsOwnPosition)
{
    TTestItem* item = AddItem("a");
    ASSERT_TRUE(Close());  // transaction 0: created
    item->Value = 1;
    Master.Store(item);
    ASSERT_TRUE(Close());  // transaction 1: changed
    TTestItem* gone = AddItem("b");
    ASSERT_TRUE(Close());  // transaction 2: created
    Delete({gone});
    ASSERT_TRUE(Close());  // transaction 3: deleted

    // A position is the first transaction the reader has not yet heard. From 0, the creation and
    // later change of `item` fold into one creation; from 1, only the change is left; from 3, `b`
    // was already known, so its deletion is told.
    struct TCase {
        std::int32_t Position;
        std::vector<std::pair<TObject*, TVfcInstanceState>> Expected;
    } cases[] = {
        {0, {{item, vfcInstanceCreated}}},
        {1, {{item, vfcInstanceChanged}}},
        {2, {}},  // b created and deleted after this reader's view began: never seen
        {3, {{gone, vfcInstanceDestroyed}}},
        {4, {}},
    };
    for (const TCase& c : cases) {
        std::vector<std::pair<TObject*, TVfcInstanceState>> got;
        for (const TVfcNotification& n : Collect(c.Position)) got.emplace_back(n.Instance, n.State);
        EXPECT_EQ(got, c.Expected) << "reader at " << c.Position;
    }
    Master.ClearLog();
    EXPECT_EQ(Master.Count(), 1u);
}

TEST_F(StatefulContainer, RollbackRestoresValuesReferencesAndDeletedInstances)
{
    TTestGroup* group = AddGroup();
    TTestItem* item = AddItem("a", 1);
    item->Group = group;
    Master.Store(item);
    TTestItem* doomed = AddItem("d", 4);
    ASSERT_TRUE(Close());
    Master.ClearLog();

    TTestGroup* other = AddGroup();
    item->Group = other;
    item->Value = 9;
    Master.Store(item);
    Delete({doomed});
    ASSERT_TRUE(Close());
    // This change stays in the open transaction, so the rollback has to undo an open transaction
    // as well as a closed one.
    item->Value = 10;
    Master.Store(item);
    TVfcNotificationDynArray undone;
    Master.Rollback(0, &undone);

    EXPECT_EQ(item->Group, group);
    // Value went 1, 9, 10; undoing both transactions must reach the baseline 1 and not stop at 9.
    EXPECT_EQ(item->Value, 1);
    EXPECT_TRUE(Master.Contains(doomed));
    EXPECT_FALSE(Master.Contains(other));
    EXPECT_EQ(Master.LogLength(), 0);
    EXPECT_EQ(Master.TransactionIndex(), 0);
    // One notification each for `item`, `other` and `doomed`, although `item` was changed in two
    // transactions.
    EXPECT_EQ(undone.size(), 3u);
    // The group is referenced again, the other one no longer.
    EXPECT_TRUE(Master.References().HasReferencesTo(group));
    EXPECT_THROW(Delete({group}), EVfcReferenceRestriction);
    Master.ClearLog();
}

// One deletion of objects made or changed in its own transaction, among
// others that stay: what is left of the log is the survivors' records and the
// deletions, in order, each node's newest record its own and each record's
// previous one of the same node; closing tells each survivor once, and a
// rollback gives every value and object back.
TEST_F(StatefulContainer, ABatchDeletionLeavesTheLogOfWhatStays)
{
    std::vector<TTestItem*> old, made;
    for (int i = 0; i < 6; ++i) old.push_back(AddItem(("o" + std::to_string(i)).c_str(), i));
    ASSERT_TRUE(Close());
    Master.ClearLog();

    // Creations and changes alternate, so the log reads n0, o0, n1, o1 and so on. The deletion
    // then has to take records out between ones that stay.
    for (int i = 0; i < 6; ++i) {
        made.push_back(AddItem(("n" + std::to_string(i)).c_str(), 10 + i));
        old[static_cast<std::size_t>(i)]->Value = 100 + i;
        Master.Store(old[static_cast<std::size_t>(i)]);
    }
    std::vector<TObject*> gone;
    for (std::size_t i = 0; i < 6; i += 2) {
        gone.push_back(made[i]);
        gone.push_back(old[i]);
    }
    TVfcInstanceDynArray deleted;
    Master.DeleteInstances(gone, false, deleted);
    EXPECT_EQ(deleted.size(), gone.size());

    // New 1, 3, 5 made; old 1, 3, 5 changed; old 0, 2, 4 deleted.
    ASSERT_EQ(Master.LogLength(), 9);
    std::vector<std::string> states;
    for (std::int32_t r = 0; r < Master.LogLength(); ++r) {
        const auto& c = Master.Log()[static_cast<std::size_t>(r)];
        // A deleted instance is still readable through its node, which is kept until the log is
        // cleared or rolled back.
        states.push_back(static_cast<TTestItem*>(c.Node->Instance())->Name + ":" + std::to_string(int(c.State)));
        // Removing records moves later ones down, for example n1 from index 2 to 0, so stored
        // indexes must follow. A link that was not adjusted could point forward or at another
        // node's record.
        EXPECT_LT(c.Previous, r);
        if (c.Previous >= 0) {
            EXPECT_EQ(Master.Log()[static_cast<std::size_t>(c.Previous)].Node, c.Node);
        }
    }
    const std::string created = std::to_string(int(vfcInstanceCreated));
    const std::string changed = std::to_string(int(vfcInstanceChanged));
    const std::string destroyed = std::to_string(int(vfcInstanceDestroyed));
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 6),
              (std::vector<std::string>{"n1:" + created, "o1:" + changed, "n3:" + created, "o3:" + changed,
                                        "n5:" + created, "o5:" + changed}));
    // The survivors are compared in order, the deletions as a set, because their order among
    // themselves is not fixed here.
    EXPECT_EQ(std::set<std::string>(states.begin() + 6, states.end()),
              (std::set<std::string>{"o0:" + destroyed, "o2:" + destroyed, "o4:" + destroyed}));
    for (std::size_t i = 1; i < 6; i += 2)
        for (TTestItem* survivor : {old[i], made[i]}) {
            const TVfcStatefulNode& node = Master.GetNode(survivor);
            ASSERT_GE(node.Newest, 0);
            EXPECT_EQ(Master.Log()[static_cast<std::size_t>(node.Newest)].Node, &node);
        }
    ASSERT_TRUE(Close());
    std::set<TObject*> told;
    // The insertion fails if an instance is told twice. The nine are three made, three changed and
    // three deleted.
    for (const auto& n : Collect(0)) EXPECT_TRUE(told.insert(n.Instance).second);
    EXPECT_EQ(told.size(), 9u);

    Master.Rollback(0);
    EXPECT_EQ(Master.Count(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(Master.Contains(old[i]));
        // Covers o0, o2 and o4 too, which were changed and then deleted: o0 went from 0 to 100 and
        // must come back with 0.
        EXPECT_EQ(old[i]->Value, int(i));
    }
    Master.ClearLog();
}

TEST_F(StatefulContainer, ReferenceKindsDecideWhatADeletionDoes)
{
    // The attributes used here stand for the reference kinds: Group is 0, Link 1, Owner 2, Part 3
    // and Extra 4.
    TTestGroup* group = AddGroup();
    TTestItem* user = AddItem("user");
    user->Group = group;
    Master.Store(user);
    TTestItem* owner = AddItem("owner");
    TTestItem* follower = AddItem("follower");
    follower->Owner = owner;
    Master.Store(follower);
    TTestItem* part = AddItem("part");
    owner->Part = part;
    TTestItem* extra = AddItem("extra");
    owner->Extra = extra;
    TTestItem* linked = AddItem("linked");
    user->Link = linked;
    // The references were set after the last store of `owner` and `user`; both are stored again so
    // that the container records them.
    Master.Store(owner);
    Master.Store(user);
    ASSERT_TRUE(Close());
    Master.ClearLog();

    // Kind 0 refuses, and nothing changes.
    try {
        Delete({group});
        FAIL();
    } catch (const EVfcReferenceRestriction& e) {
        // The text is compared exactly, so any rewording of the message has to be made here too.
        EXPECT_STREQ(e.what(), "Удаление элемента невозможно по причине использования его в конфигурации");
        ASSERT_EQ(e.References().size(), 1u);
        // The order is target, source, attribute: `user` refers to `group` through Group.
        EXPECT_EQ(e.References()[0], (TVfcReference{group, user, &Attribute("Group")}));
    }
    EXPECT_EQ(Master.LogLength(), 0);
    // Kind 3: the owned part may not go alone while its owner refers to it.
    EXPECT_THROW(Delete({part}), EVfcReferenceRestriction);
    EXPECT_EQ(Master.LogLength(), 0);

    // Kind 1 and 4: the target goes alone and the reference is cleared.
    Delete({linked, extra});
    EXPECT_EQ(user->Link, nullptr);
    EXPECT_EQ(owner->Extra, nullptr);
    ASSERT_TRUE(Close());
    int sideEffects = 0;
    for (const TVfcNotification& n : Collect(0))
        if (n.State == vfcInstanceChanged) {
            // Neither `user` nor `owner` was stored by the caller; their references were cleared
            // by the deletion, and the flag marks such side effects.
            EXPECT_TRUE(n.Flagged);
            ++sideEffects;
        }
    EXPECT_EQ(sideEffects, 2);

    // Kind 2 takes the follower along, kind 3 the part.
    TVfcInstanceDynArray deleted;
    Delete({owner}, &deleted);
    EXPECT_EQ(deleted.front(), owner);
    EXPECT_EQ(std::set<TObject*>(deleted.begin(), deleted.end()), (std::set<TObject*>{owner, follower, part}));
    ASSERT_TRUE(Close());
    // Clearing the log restarted the numbering, so transaction 0 deleted `linked` and `extra`, and
    // 1 deleted `owner`. Only the instance asked for is unflagged; the cascaded ones carry the
    // flag.
    for (const TVfcNotification& n : Collect(1)) EXPECT_EQ(n.Flagged, n.Instance != owner);

    // A reference from an instance deleted along does not forbid.
    Delete({group, user});
    // Seven instances were stored; two, three and two have now gone.
    EXPECT_EQ(Master.Count(), 0u);
    ASSERT_TRUE(Close());
    Master.ClearLog();
}

// Kind 4 is owned as well as cleared: when its owner goes, the target goes
// along, and so does what that target owns in turn.
TEST_F(StatefulContainer, AnOwnedClearedTargetGoesWithItsOwnerDownTheChain)
{
    TTestItem* owner = AddItem("owner");
    TTestItem* extra = AddItem("extra");
    TTestItem* deeper = AddItem("deeper");
    TTestItem* bystander = AddItem("bystander");
    extra->Extra = deeper;
    Master.Store(extra);
    owner->Extra = extra;
    Master.Store(owner);
    ASSERT_TRUE(Close());
    Master.ClearLog();

    TVfcInstanceDynArray deleted;
    Delete({owner}, &deleted);
    EXPECT_EQ(std::set<TObject*>(deleted.begin(), deleted.end()), (std::set<TObject*>{owner, extra, deeper}));
    // Four were stored and three went; `bystander` has no reference to the chain and stays.
    EXPECT_EQ(Master.Count(), 1u);
    EXPECT_TRUE(Master.Contains(bystander));
    ASSERT_TRUE(Close());
}

TEST_F(StatefulContainer, StoringAnInstanceTakesWhatItRefersToAlong)
{
    auto item = Testing::MakeItem("a");
    auto* group = new TTestGroup;  // adopted by the store through the reference
    item->Group = group;
    TTestItem* raw = Add(std::move(item));
    EXPECT_TRUE(Master.Contains(group));
    ASSERT_EQ(Master.LogLength(), 2);
    // The referenced group is recorded before the instance that refers to it, although only the
    // item was passed to Store.
    EXPECT_EQ(Master.Log()[0].Node->Instance(), group);
    EXPECT_EQ(Master.Log()[1].Node->Instance(), raw);
    ASSERT_TRUE(Close());
    Master.ClearLog();
}

TEST_F(StatefulContainer, ClosingAtTheWrongPositionIsAProgrammingError)
{
    AddItem("a");
    std::int32_t position = 3;
    try {
        Master.CloseTransaction(position, nullptr, nullptr);
        FAIL();
    } catch (const EAssertionFailed& e) {
        // Only the start of the message is checked, so text may follow it.
        EXPECT_TRUE(e.Message().starts_with("Incorrect transaction index 3. Expected 0")) << e.Message();
    }
    // The refused close left the transaction open with its record, so closing at the right
    // position still succeeds.
    EXPECT_TRUE(Close());
    Master.ClearLog();
}

TEST(ReferenceTree, SortReferencesKeepsOneLinePerSourceOnceANonNullableOneIsKept)
{
    auto catalogue = Testing::MakeTestCatalogue();
    TVfcMetadataClass* items = catalogue->GetMetadataByInstanceClass(&TTestItem::StaticClassInfo());
    const TVfcMetadataAttribute* group = items->GetAttributeByName("Group");  // may not be empty
    const TVfcMetadataAttribute* part = items->GetAttributeByName("Part");    // may not be empty
    const TVfcMetadataAttribute* link = items->GetAttributeByName("Link");    // may be empty
    const TVfcMetadataAttribute* extra = items->GetAttributeByName("Extra");  // may be empty
    TTestItem a, b, t;
    // Source `a` has two references that may not be empty, so its three lines shrink to one of
    // those. Source `b` has none, so it keeps Link and Extra and loses just the repeated Link.
    // That makes 1 + 2 = 3.
    TVfcReferenceDynArray refs{{&t, &a, link}, {&t, &a, group}, {&t, &a, part}, {&t, &b, link},
                               {&t, &b, extra}, {&t, &b, link}};
    TVfcReferenceTree::SortReferences(refs);
    ASSERT_EQ(refs.size(), 3u);
    // The result is ordered by source address, and the addresses of two locals have no fixed
    // order, so both outcomes are handled. std::less gives a total order even for unrelated
    // pointers.
    const TObject* first = std::min<const TObject*>(&a, &b, std::less<const TObject*>());
    if (first == &a) {
        // Whether Group or Part was kept for `a` is left open; it must be one that may not be
        // empty.
        EXPECT_FALSE(refs[0].Attribute->MayBeEmpty);
        EXPECT_EQ(refs[1].Source, &b);
        EXPECT_EQ(refs[2].Source, &b);
        EXPECT_NE(refs[1].Attribute, refs[2].Attribute);
    } else {
        EXPECT_EQ(refs[2].Source, &a);
        EXPECT_FALSE(refs[2].Attribute->MayBeEmpty);
    }
}

} // namespace
} // namespace Vek
