/*
 * Exercises the dependency tree against a real store and client, with groups as sources and items
 * as dependents. The tests record values through GetDependentValue, alter or delete the source in
 * a transaction, and compare what CollectDependents returns with the expected items. Chains are
 * emptied through RemoveEntries before a test ends, which also shows that the tree holds nothing
 * beyond them.
 */
#include "Frameworks/Core/Scripting/Dependencies.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Testing/StoreModel.h"

namespace Vek {
namespace {

using Testing::TTestGroup;
using Testing::TTestItem;

// Supplies a store with one named group, one group left at its defaults and two items. The
// instances belong to the client, and the raw pointers kept here only borrow them.
class Dependencies : public ::testing::Test {
protected:
    void SetUp() override
    {
        VfcInTransaction(Client, [&] {
            auto group = std::make_unique<TTestGroup>();
            group->Name = "Север";
            Group = Client.AddInstance(std::move(group));
            Empty = Client.AddInstance(std::make_unique<TTestGroup>());
            A = Client.AddInstance(Testing::MakeItem("a"));
            B = Client.AddInstance(Testing::MakeItem("b"));
        });
    }
    TVfcMetadataAttribute* Attribute(const ClassInfo& cls, const char* name)
    {
        // Looked up by name in the store's own catalogue, so the provider is the same attribute
        // object the store works with.
        return Store.Catalogue().GetMetadataByInstanceClass(&cls)->GetAttributeByName(name);
    }
    // Puts expected items in the address order CollectDependents uses. Addresses differ from run
    // to run, so a list written out by hand could not be compared directly.
    static TVfcInstanceDynArray Sorted(TVfcInstanceDynArray items)
    {
        std::sort(items.begin(), items.end(), [](TObject* x, TObject* y) {
            return reinterpret_cast<std::uintptr_t>(x) < reinterpret_cast<std::uintptr_t>(y);
        });
        return items;
    }

    // The order of these three members matters: the client refers to the store and the tree to the
    // client, and destruction runs in reverse.
    TVfcStorage Store{Testing::MakeTestCatalogue()};
    TVfcStorageClient Client{Store};
    TVfcInstanceValueDependencyTree Tree{&Client};
    TTestGroup* Group = nullptr;
    TTestGroup* Empty = nullptr;
    TTestItem* A = nullptr;
    TTestItem* B = nullptr;
};

TEST_F(Dependencies, AChangedValueNamesEveryDependentThatUsedItAndAnUnusedOneNobody)
{
    TVfcMetadataAttribute* name = Attribute(TTestGroup::StaticClassInfo(), "Name");
    TVfcInstanceValueDependency* chainA = nullptr;
    TVfcInstanceValueDependency* chainB = nullptr;
    EXPECT_EQ(TVfcDataAccessorString::GetValue(Tree.GetDependentValue(Group, name, A, chainA)), "Север");
    Tree.GetDependentValue(Group, name, B, chainB);
    // Same source and provider but different dependents, so the two reads make two entries.
    EXPECT_EQ(Tree.NodeCount(), 2);

    // The number was used by nobody: values still equal, nobody listed.
    VfcInTransaction(Client, [&] {
        // Only Name was recorded. Reading it afresh still gives the stored text, so the change to
        // Number filters both entries out.
        Group->Number = 7;
        Client.UpdateInstance(Group);
    });
    EXPECT_TRUE(Tree.CollectDependents(Group, vfcInstanceChanged).empty());

    VfcInTransaction(Client, [&] {
        Group->Name = "Юг";
        Client.UpdateInstance(Group);
    });
    // Both entries hold the old name while a fresh read gives the new one, so both items are
    // listed.
    EXPECT_EQ(Tree.CollectDependents(Group, vfcInstanceChanged), Sorted({A, B}));
    // The recorded value is the one the dependents showed, until they ask anew.
    EXPECT_EQ(TVfcDataAccessorString::GetValue(Tree.GetDependentValue(Group, name, A, chainA)), "Север");
    // The repeated read found the existing entry, so nothing was added and chainA still links one
    // entry.
    EXPECT_EQ(Tree.NodeCount(), 2);

    Tree.RemoveEntries(chainA);
    EXPECT_EQ(chainA, nullptr);
    // Removing chainA took out A's entry alone; B's is on its own chain and still holds the old
    // name.
    EXPECT_EQ(Tree.CollectDependents(Group, vfcInstanceChanged), TVfcInstanceDynArray{B});
    Tree.RemoveEntries(chainB);
    EXPECT_TRUE(Tree.IsEmpty());
}

TEST_F(Dependencies, ADestroyedSourceNamesEveryDependentOnceEvenWithEmptyValues)
{
    TVfcMetadataAttribute* name = Attribute(TTestGroup::StaticClassInfo(), "Name");
    TVfcMetadataAttribute* number = Attribute(TTestGroup::StaticClassInfo(), "Number");
    TVfcInstanceValueDependency* chain = nullptr;
    // Two providers of one source for A; an empty value for B.
    Tree.GetDependentValue(Empty, name, A, chain);
    // A now has two entries under one source, the case in which the answer must drop a duplicate.
    Tree.GetDependentValue(Empty, number, A, chain);
    // One chain may link entries of different dependents and sources; the single RemoveEntries
    // call below clears all four.
    Tree.GetDependentValue(Empty, name, B, chain);
    // Another source's entry stays out of the answer.
    Tree.GetDependentValue(Group, name, B, chain);

    // Told through the store, as an editor would be.
    struct TWatcher {
        TVfcInstanceValueDependencyTree* Tree;
        TVfcInstanceDynArray Heard;
        // Collects while the notification is being delivered, with the instance and state exactly
        // as the store reports them.
        void On(TObject*, const TVfcNotification& n) { Heard = Tree->CollectDependents(n.Instance, n.State); }
    } watcher{&Tree, {}};
    TVfcSubscription subscription;
    Client.Notifier().Subscribe(
        TVfcSubscriptionParameters::Create(nullptr, &TTestGroup::StaticClassInfo(), vfcInstanceDestroyed, 3, false,
                                           nullptr, TVfcNotificationHandler::Bind<&TWatcher::On>(&watcher)),
        subscription);
    VfcInTransaction(Client, [&] { Client.DeleteInstance(Empty); });
    // A appears once despite its two entries, and B is listed because of its entry for Empty, not
    // the one for Group.
    EXPECT_EQ(watcher.Heard, Sorted({A, B}));
    Client.Notifier().Unsubscribe(subscription);
    Tree.RemoveEntries(chain);
    EXPECT_TRUE(Tree.IsEmpty());
}

TEST_F(Dependencies, AVisualizerEntryFollowsTheShownText)
{
    TVfcMetadataAttribute* group = Attribute(TTestItem::StaticClassInfo(), "Group");
    TVfcInstanceValueDependency* chain = nullptr;
    // The source is the group and the provider is the visualizer of the item's Group attribute, so
    // the entry holds the group's display text rather than a reference.
    const TVfcDataContainer& shown = Tree.GetDependentValue(Group, &group->Visualizer(), A, chain);
    EXPECT_EQ(shown.ToText(), "Север");

    VfcInTransaction(Client, [&] {
        Group->Number = 3;
        Client.UpdateInstance(Group);
    });
    // The display text does not include Number, so the recomputed text equals the recorded one.
    EXPECT_TRUE(Tree.CollectDependents(Group, vfcInstanceChanged).empty());
    VfcInTransaction(Client, [&] {
        Group->Name = "Запад";
        Client.UpdateInstance(Group);
    });
    EXPECT_EQ(Tree.CollectDependents(Group, vfcInstanceChanged), TVfcInstanceDynArray{A});
    Tree.RemoveEntries(chain);
}

TEST_F(Dependencies, AProviderOfAnotherKindIsAProgrammingError)
{
    TVfcInstanceValueDependency* chain = nullptr;
    // B is an item, neither attribute nor visualizer. The failure comes before anything is
    // inserted, which is why the chain is still null afterwards.
    EXPECT_THROW(Tree.GetDependentValue(Group, B, A, chain), EAssertionFailed);
    EXPECT_EQ(chain, nullptr);
    // Only the changed and destroyed states can be asked about; any other trips the assertion.
    EXPECT_THROW(Tree.CollectDependents(Group, vfcInstanceCreated), EAssertionFailed);
}

} // namespace
} // namespace Vek
