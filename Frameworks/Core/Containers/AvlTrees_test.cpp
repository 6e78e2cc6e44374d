/*
 * These tests drive the AVL trees through small subclasses defined here: an integer tree that can
 * also count duplicates, and a class tree that only supplies its nodes. Helper functions recompute
 * heights, balances and counts from the actual links and compare them with what the tree stores.
 * The random test also mirrors its operations in a std::set. Enumerators are collected into
 * vectors, so order and completeness are checked together. The later tests cover value multisets,
 * pointer maps, class hierarchies and the ownership of stored objects.
 */
#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Containers/ObjectAvlTrees.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Vek {
namespace {

// Integer keys travel as pointer-sized values.
TVfcAvlKey K(std::intptr_t v) { return reinterpret_cast<TVfcAvlKey>(v); }

class TIntNode : public TVfcAvlTreeNode {
    VEK_CLASS(TIntNode, TVfcAvlTreeNode)
public:
    // CompareKey reads this field, not the key handed to AddNode or TryAddNode, so a node built by
    // hand must hold the same number before it goes in.
    std::intptr_t Key = 0;
    int Count = 1;  // entries, for the multiset
};

// Unique integer keys; optionally a multiset that counts duplicates per node.
class TIntTree : public TVfcAvlTree {
    VEK_CLASS(TIntTree, TVfcAvlTree)
public:
    explicit TIntTree(bool multiset = false) : FMultiset(multiset) {}
    // Clear has to run here, while the object is still a TIntTree and its DisposeNode override is
    // reachable; the base destructor would free the nodes without calling it.
    ~TIntTree() override { Clear(); }

    int AddInt(std::intptr_t v) { return Add(K(v), nullptr); }
    int RemoveInt(std::intptr_t v) { return Remove(K(v)); }
    bool Has(std::intptr_t v) const { return Contains(K(v)); }

    // Counts calls of DisposeNode, not freed nodes: in a multiset, taking one entry of three
    // raises it although the node stays.
    int Disposed = 0;
    int BadCompareResult = 0;  // when set, CompareKey answers it

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override
    {
        // Zero means off, so the switch can force a wrong answer such as 2 but not a false
        // "equal".
        if (BadCompareResult) return BadCompareResult;
        auto k = reinterpret_cast<std::intptr_t>(key);
        auto n = static_cast<const TIntNode*>(node)->Key;
        // Compares instead of subtracting, since the answer must be exactly -1, 0 or 1 and a
        // difference could be larger or overflow.
        return k < n ? -1 : (k > n ? 1 : 0);
    }
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void*) override
    {
        // The new node starts with a Count of 1, which matches the single entry that Add reports
        // for a missing key. The data argument is unused because the number is in the key.
        auto node = std::make_unique<TIntNode>();
        node->Key = reinterpret_cast<std::intptr_t>(key);
        return node;
    }
    // removeNode works both ways. On entry it tells whether the whole node must go, on return
    // whether it does. With Count 3, RemoveEntry enters with false, takes 1 and leaves the node
    // with 2; Remove then enters with true, takes 2 and lets the node go.
    int DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode) override
    {
        ++Disposed;
        if (!FMultiset) return TVfcAvlTree::DisposeNode(node, data, removeNode);
        auto* n = static_cast<TIntNode*>(node);
        int removed = removeNode ? n->Count : 1;
        n->Count -= removed;
        // Set from the remaining count, so that taking the last entry also removes the node;
        // otherwise a node with no entries would still be found.
        removeNode = n->Count == 0;
        return removed;
    }
    std::uint8_t DuplicateKey(TVfcAvlTreeNode* node, const void* data) override
    {
        if (!FMultiset) return TVfcAvlTree::DuplicateKey(node, data);
        // The node's Count and the returned 1 must move together: the tree adds the answer to
        // EntryCount, which has to stay the sum of all node counts.
        ++static_cast<TIntNode*>(node)->Count;
        return 1;
    }

private:
    bool FMultiset;
};

// The cast is unchecked, so this may be used only on nodes that are TIntNode objects.
std::intptr_t KeyOf(const TVfcAvlTreeNode* n) { return static_cast<const TIntNode*>(n)->Key; }

// Checks order, balance factors and heights of a subtree; answers its height.
int CheckSubtree(const TVfcAvlTreeNode* n, std::intptr_t lo, std::intptr_t hi, int& nodes)
{
    if (!n) return 0;
    ++nodes;
    // Both bounds are exclusive and narrow on the way down, so a key is checked against all its
    // ancestors and not just its parent. A key equal to INTPTR_MIN or INTPTR_MAX would fail here.
    EXPECT_GT(KeyOf(n), lo);
    EXPECT_LT(KeyOf(n), hi);
    int l = CheckSubtree(n->Left, lo, KeyOf(n), nodes);
    int r = CheckSubtree(n->Right, KeyOf(n), hi, nodes);
    // The heights come from walking the children, so a stale Balance shows up even when the shape
    // is right. A node with only a right leaf has l = 0 and r = 1 and must store 1.
    EXPECT_EQ(n->Balance, r - l) << "at key " << KeyOf(n);
    EXPECT_LE(std::abs(r - l), 1) << "at key " << KeyOf(n);
    return 1 + std::max(l, r);
}

void CheckTree(const TIntTree& t)
{
    int nodes = 0;
    // The count is gathered through the reference during the same walk, so a lost or doubly linked
    // subtree makes it differ from NodeCount.
    int h = CheckSubtree(t.Root(), INTPTR_MIN, INTPTR_MAX, nodes);
    EXPECT_EQ(t.Height(), h);
    EXPECT_EQ(t.NodeCount(), nodes);
}

// Uses the enumerator up: a second call on the same one returns an empty vector.
std::vector<std::intptr_t> Walk(TVfcAvlTreeEnumerationClass& e)
{
    std::vector<std::intptr_t> out;
    while (e.MoveNext()) out.push_back(KeyOf(e.Current()));
    return out;
}

TEST(AvlTree, AscendingThousandKeysGiveHeightTen)
{
    TIntTree t;
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(t.AddInt(i), 1);
    // Without rebalancing, ascending keys would form a chain 1000 deep. Nine levels hold at most
    // 511 nodes and ten hold 1023, so 10 is the smallest height possible.
    EXPECT_EQ(t.Height(), 10);
    EXPECT_EQ(t.NodeCount(), 1000);
    EXPECT_EQ(t.EntryCount(), 1000);
    CheckTree(t);
    EXPECT_EQ(KeyOf(t.First()), 1);
    auto e = t.GetEnumerator();
    auto keys = Walk(*e);
    ASSERT_EQ(keys.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// Random inserts and removals against std::set, checking every invariant as it
// goes: catches wrong rotations, balance factors, height and count bookkeeping,
// and the successor replacement when a node with two children leaves.
TEST(AvlTree, RandomInsertRemoveKeepsInvariants)
{
    struct Case { unsigned seed; int keyRange; int steps; };
    // A range of 50 over 2000 steps keeps hitting keys already present, while a range of 5000 lets
    // the tree grow deep. Fixed seeds make a failure repeatable.
    const Case cases[] = {{1, 50, 2000}, {7, 500, 5000}, {42, 5000, 8000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::mt19937 rng(c.seed);
        std::uniform_int_distribution<int> key(1, c.keyRange);
        TIntTree t;
        std::set<std::intptr_t> model;
        for (int step = 0; step < c.steps; ++step) {
            std::intptr_t k = key(rng);
            // About two steps in three try to insert, so the tree grows until many of the drawn
            // keys are already present.
            if (rng() % 3 != 0) {
                if (model.count(k)) {
                    // A present key is only looked up, because adding it again to a tree without
                    // duplicate handling raises an assertion.
                    EXPECT_TRUE(t.Has(k));
                } else {
                    EXPECT_EQ(t.AddInt(k), 1);
                    model.insert(k);
                }
            } else {
                // Erasing from the model in the expected value keeps both sides in step and also
                // covers absent keys, for which Remove must answer 0.
                EXPECT_EQ(t.RemoveInt(k), model.erase(k) ? 1 : 0);
            }
            // A check visits the whole tree, so it runs only on every 97th step, with a final one
            // after the loop.
            if (step % 97 == 0) CheckTree(t);
        }
        CheckTree(t);
        EXPECT_EQ(t.NodeCount(), static_cast<int>(model.size()));
        EXPECT_EQ(t.EntryCount(), static_cast<int>(model.size()));
        auto e = t.GetEnumerator();
        EXPECT_EQ(Walk(*e), std::vector<std::intptr_t>(model.begin(), model.end()));
        // Drain in a scrambled order down to an empty tree.
        std::vector<std::intptr_t> rest(model.begin(), model.end());
        // Removing in an order unrelated to the key order takes leaves, inner nodes and roots in
        // turn.
        std::shuffle(rest.begin(), rest.end(), rng);
        for (auto k : rest) ASSERT_EQ(t.RemoveInt(k), 1);
        EXPECT_TRUE(t.IsEmpty());
        EXPECT_EQ(t.Height(), 0);
        EXPECT_EQ(t.NodeCount(), 0);
        EXPECT_EQ(t.First(), nullptr);
    }
}

TEST(AvlTree, RemovingRootAndAbsentKeys)
{
    TIntTree t;
    for (int k : {20, 10, 30}) t.AddInt(k);
    ASSERT_EQ(KeyOf(t.Root()), 20);
    // The root has two children here, so another node has to take its place.
    EXPECT_EQ(t.RemoveInt(20), 1);
    CheckTree(t);
    auto e = t.GetEnumerator();
    EXPECT_EQ(Walk(*e), (std::vector<std::intptr_t>{10, 30}));

    // None of the three ways of removing may change the counts or the height when the key is
    // absent; the checks below confirm that.
    EXPECT_EQ(t.RemoveInt(99), 0);
    EXPECT_EQ(t.RemoveEntry(K(99), nullptr), 0);
    std::unique_ptr<TVfcAvlTreeNode> out;
    EXPECT_EQ(t.Extract(K(99), out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(t.NodeCount(), 2);
    EXPECT_EQ(t.EntryCount(), 2);
    EXPECT_EQ(t.Height(), 2);
}

TEST(AvlTree, DuplicateKeyRules)
{
    TIntTree t;
    t.AddInt(5);

    // Add on a tree without duplicate handling is a programming error.
    try {
        t.AddInt(5);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        // Only a part of the text is matched, so the assertion message may carry more around it.
        EXPECT_NE(e.Message().find("Unique constraint violation"), std::string::npos);
    }

    // AddNode raises an ordinary exception; the tree is unchanged.
    auto dup = std::make_unique<TIntNode>();
    dup->Key = 5;
    // The assertion handler stands before the general one, because a handler for a base class
    // placed first would catch the derived exception too.
    try {
        t.AddNode(K(5), std::move(dup), 1);
        FAIL() << "no exception";
    } catch (const EAssertionFailed&) {
        FAIL() << "must not be an assertion";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Node with specified key already exists");
    }

    // TryAddNode leaves a refused node with the caller.
    std::unique_ptr<TVfcAvlTreeNode> again = std::make_unique<TIntNode>();
    TVfcAvlTreeNode* refused = again.get();
    EXPECT_FALSE(t.TryAddNode(K(5), again, 1));
    EXPECT_EQ(again.get(), refused);
    std::unique_ptr<TVfcAvlTreeNode> fresh = std::make_unique<TIntNode>();
    static_cast<TIntNode*>(fresh.get())->Key = 6;
    // Taken before the call because a successful TryAddNode empties the unique_ptr; the raw
    // pointer then proves that the tree holds this very node and no copy.
    TVfcAvlTreeNode* raw = fresh.get();
    EXPECT_TRUE(t.TryAddNode(K(6), fresh, 3));
    EXPECT_EQ(fresh, nullptr);
    EXPECT_EQ(t.Find(K(6)), raw);
    EXPECT_EQ(t.NodeCount(), 2);
    // Key 5 weighs 1 and key 6 weighs 3, so two nodes make 4 entries.
    EXPECT_EQ(t.EntryCount(), 4);  // the weight counts

    // Starts as true so that the check below proves FindOrAdd writes false for an existing key.
    bool created = true;
    EXPECT_EQ(t.FindOrAdd(K(5), 1, created), t.Find(K(5)));
    EXPECT_FALSE(created);
    TVfcAvlTreeNode* seven = t.FindOrAdd(K(7), 2, created);
    EXPECT_TRUE(created);
    EXPECT_EQ(KeyOf(seven), 7);
    // Only the new key 7 adds its weight, 4 + 2 = 6; the weight passed for the existing key 5 is
    // not counted.
    EXPECT_EQ(t.EntryCount(), 6);
    CheckTree(t);
}

TEST(AvlTree, ExtractHandsOverALiveUnlinkedNode)
{
    TIntTree t;
    // Seven ascending keys fill three levels with 4 at the root, so the extracted node has two
    // full subtrees to be relinked.
    for (int k = 1; k <= 7; ++k) t.AddInt(k);
    TVfcAvlTreeNode* root = t.Root();
    std::unique_ptr<TVfcAvlTreeNode> out;
    EXPECT_EQ(t.Extract(K(KeyOf(root)), out), 1);
    ASSERT_EQ(out.get(), root);
    EXPECT_EQ(out->Left, nullptr);
    EXPECT_EQ(out->Right, nullptr);
    EXPECT_EQ(out->Balance, 0);
    EXPECT_EQ(t.NodeCount(), 6);
    EXPECT_FALSE(t.Has(KeyOf(root)));
    CheckTree(t);
    // The extracted node can go into another tree.
    TIntTree other;
    // Read before the call, since the order in which arguments are evaluated is not fixed and the
    // move could empty the pointer first.
    const std::intptr_t key = KeyOf(out.get());
    other.AddNode(K(key), std::move(out), 1);
    EXPECT_EQ(other.NodeCount(), 1);
}

TEST(AvlTree, MultisetCountsEntries)
{
    TIntTree t(true);
    EXPECT_EQ(t.AddInt(5), 1);
    EXPECT_EQ(t.AddInt(5), 1);
    EXPECT_EQ(t.AddInt(5), 1);
    EXPECT_EQ(t.NodeCount(), 1);
    EXPECT_EQ(t.EntryCount(), 3);
    EXPECT_EQ(t.RemoveEntry(K(5), nullptr), 1);
    EXPECT_EQ(t.EntryCount(), 2);
    EXPECT_EQ(t.NodeCount(), 1);
    // Remove takes both remaining entries in one call and reports 2, not the number of nodes.
    EXPECT_EQ(t.RemoveInt(5), 2);
    EXPECT_EQ(t.EntryCount(), 0);
    EXPECT_TRUE(t.IsEmpty());

    // The last entry taken by RemoveEntry takes the node with it.
    t.AddInt(8);
    EXPECT_EQ(t.RemoveEntry(K(8), nullptr), 1);
    EXPECT_TRUE(t.IsEmpty());
}

TEST(AvlTree, ClearDisposesEveryNode)
{
    TIntTree t;
    for (int k = 1; k <= 100; ++k) t.AddInt(k);
    t.Clear();
    EXPECT_EQ(t.Disposed, 100);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.Height(), 0);
    EXPECT_EQ(t.NodeCount(), 0);
    EXPECT_EQ(t.EntryCount(), 0);
    t.AddInt(3);  // usable again
    EXPECT_EQ(t.NodeCount(), 1);
}

TEST(AvlTree, CompareResultOutsideRangeIsAnAssertion)
{
    TIntTree t;
    t.AddInt(1);
    // Set only after a first key is in, because an empty tree has no node to compare with and the
    // bad answer would never be asked for.
    t.BadCompareResult = 2;
    EXPECT_THROW(t.Find(K(1)), EAssertionFailed);
    EXPECT_THROW(t.AddInt(2), EAssertionFailed);
    t.BadCompareResult = 0;
    // The failed AddInt must not have linked a node before the comparison was checked.
    EXPECT_EQ(t.NodeCount(), 1);
}

TEST(AvlTreeEnumeration, WholeTreeBothWays)
{
    TIntTree t;
    TVfcAvlTreeEnumerationClass none(t);
    EXPECT_FALSE(none.MoveNext());
    // Asking again after the end must stay false and not restart the walk.
    EXPECT_FALSE(none.MoveNext());
    TVfcAvlTreeEnumerationClass noneFromKey(t, K(1), true, true);
    EXPECT_FALSE(noneFromKey.MoveNext());

    // This order gives four levels, with 60 at the bottom of 50, 80, 70, so both walks must climb
    // back over several ancestors.
    for (int k : {50, 20, 80, 10, 30, 70, 90, 60}) t.AddInt(k);
    TVfcAvlTreeEnumerationClass up(t, false);
    EXPECT_EQ(Walk(up), (std::vector<std::intptr_t>{10, 20, 30, 50, 60, 70, 80, 90}));
    TVfcAvlTreeEnumerationClass down(t, true);
    EXPECT_EQ(Walk(down), (std::vector<std::intptr_t>{90, 80, 70, 60, 50, 30, 20, 10}));
    EXPECT_FALSE(down.MoveNext());
    EXPECT_EQ(down.Current(), nullptr);
}

TEST(AvlTreeEnumeration, FromKey)
{
    struct Case {
        std::intptr_t key;
        bool includeEqual;
        bool descending;
        std::vector<std::intptr_t> expected;
    };
    // In both directions the key is the lower bound. From 20 without the equal key, ascending and
    // descending both give just 30; with it, descending gives 30 and then 20. A key of 35 lies
    // above everything and gives nothing either way.
    const Case cases[] = {
        {20, true, false, {20, 30}},
        {20, false, false, {30}},
        {20, true, true, {30, 20}},
        {20, false, true, {30}},
        {25, true, false, {30}},
        {25, false, true, {30}},
        {35, true, false, {}},
        {35, true, true, {}},
        {5, false, false, {10, 20, 30}},
        {5, true, true, {30, 20, 10}},
        {10, false, true, {30, 20}},
        {30, false, false, {}},
        {30, true, true, {30}},
    };
    TIntTree t;
    for (int k : {10, 20, 30}) t.AddInt(k);
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + (c.includeEqual ? " incl" : " excl") +
                     (c.descending ? " desc" : " asc"));
        TVfcAvlTreeEnumerationClass e(t, K(c.key), c.includeEqual, c.descending);
        EXPECT_EQ(Walk(e), c.expected);
    }

    // A deeper tree, every key and both bounds, against the sorted list.
    TIntTree big;
    std::vector<std::intptr_t> all;
    // Only even keys are stored, so the odd ones searched below fall between nodes, while 0 and
    // 402 lie outside both ends.
    for (int k = 2; k <= 400; k += 2) {
        big.AddInt(k);
        all.push_back(k);
    }
    for (std::intptr_t key = 0; key <= 402; ++key)
        for (bool incl : {false, true}) {
            std::vector<std::intptr_t> want;
            for (auto k : all)
                if (k > key || (incl && k == key)) want.push_back(k);
            TVfcAvlTreeEnumerationClass asc(big, K(key), incl, false);
            ASSERT_EQ(Walk(asc), want) << key;
            // Both directions must yield the same set of keys, so the expected list is just
            // reversed.
            std::reverse(want.begin(), want.end());
            TVfcAvlTreeEnumerationClass desc(big, K(key), incl, true);
            ASSERT_EQ(Walk(desc), want) << key;
        }
}

TEST(DataContainerAvlTree, MultisetOfValues)
{
    TVfcDataContainerAvlTree t;
    const auto five = TVfcDataAccessorOrdinal32S::FromValue(5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Add(five), 1);
    EXPECT_EQ(t.NodeCount(), 1);
    EXPECT_EQ(t.EntryCount(), 3);
    EXPECT_EQ(t.RemoveEntry(five), 1);
    EXPECT_EQ(t.EntryCount(), 2);
    EXPECT_EQ(t.Remove(five), 2);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.EntryCount(), 0);

    // Ordered by value within a kind; other kinds and the empty value order
    // by kind instead of failing.
    for (int v : {30, 10, 20, 10}) t.Add(TVfcDataAccessorOrdinal32S::FromValue(v));
    t.Add(TVfcDataAccessorString::FromValue("текст"));
    t.Add(TVfcDataContainer{});
    EXPECT_TRUE(t.Contains(TVfcDataAccessorString::FromValue("текст")));
    EXPECT_FALSE(t.Contains(TVfcDataAccessorString::FromValue("text")));
    EXPECT_FALSE(t.Contains(TVfcDataAccessorOrdinal32S::FromValue(15)));
    std::vector<std::string> seen;
    auto e = t.GetEnumerator();
    while (e->MoveNext())
        seen.push_back(TVfcDataContainerAvlTree::ValueOf(e->Current()).ToText() + "x" +
                       std::to_string(TVfcDataContainerAvlTree::CountOf(e->Current())));
    // The empty value sorts first and has no text, which leaves just "x1"; the integers follow by
    // value, then the string.
    EXPECT_EQ(seen, (std::vector<std::string>{"x1", "10x2", "20x1", "30x1", "текстx1"}));
    // Owned strings are released by the tree (LeakSanitizer watches).
}

TEST(UniquePointerMapAvlTree, MapsPointers)
{
    TVfcUniquePointerMapAvlTree m;
    int a = 0, b = 0, va = 0, vb = 0;
    // A pointer to non-const picks the map's own Add, not the inherited overload that takes const
    // data.
    m.Add(&a, &va);
    m.Add(&b, &vb);
    void* v = nullptr;
    EXPECT_TRUE(m.TryGetValue(&a, v));
    EXPECT_EQ(v, &va);
    EXPECT_TRUE(m.TryGetValue(&b, v));
    EXPECT_EQ(v, &vb);
    EXPECT_THROW(m.Add(&a, &vb), EAssertionFailed);
    EXPECT_EQ(m.Remove(&a), 1);
    EXPECT_FALSE(m.TryGetValue(&a, v));
    // A failed lookup resets the output; v still held the address of vb from the lookup before.
    EXPECT_EQ(v, nullptr);
}

// Class tree fixture: a root-less chain A <- B <- C and a sibling D of B.
class TThingA : public TObject {
    VEK_CLASS(TThingA, TObject)
};
class TThingB : public TThingA {
    VEK_CLASS(TThingB, TThingA)
};
class TThingC : public TThingB {
    VEK_CLASS(TThingC, TThingB)
};
class TThingD : public TThingA {
    VEK_CLASS(TThingD, TThingA)
};

class TTestClassTree : public TVfcClassAvlTree {
    VEK_CLASS(TTestClassTree, TVfcClassAvlTree)
protected:
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void*) override
    {
        // Only the class is filled in here; linking to ancestors and descendants is left to
        // FindOrAddClass. With no override of DisposeNode or Clear, this subclass needs no
        // destructor that calls Clear.
        auto node = std::make_unique<TVfcClassAvlTreeNode>();
        node->Class = static_cast<const ClassInfo*>(key);
        return node;
    }
};

std::vector<const ClassInfo*> ClassesOf(const TVfcClassAvlTreeNode* n)
{
    std::vector<const ClassInfo*> out;
    for (auto* d : n->Descendants) out.push_back(d->Class);
    return out;
}

TEST(ClassAvlTree, LinksAncestorsAndDescendants)
{
    const ClassInfo* root = &TObject::StaticClassInfo();
    const ClassInfo* a = &TThingA::StaticClassInfo();
    const ClassInfo* b = &TThingB::StaticClassInfo();
    const ClassInfo* c = &TThingC::StaticClassInfo();
    const ClassInfo* d = &TThingD::StaticClassInfo();

    TTestClassTree t;
    TVfcClassAvlTreeNode* cn = t.FindOrAddClass(c);
    // One call for the deepest class creates four nodes: the class itself, its two thing ancestors
    // and TObject.
    EXPECT_EQ(t.NodeCount(), 4);
    TVfcClassAvlTreeNode* an = t.FindClass(a);
    TVfcClassAvlTreeNode* bn = t.FindClass(b);
    TVfcClassAvlTreeNode* rn = t.FindClass(root);
    ASSERT_TRUE(an && bn && rn);
    EXPECT_EQ(ClassesOf(an), (std::vector<const ClassInfo*>{b, c}));
    EXPECT_EQ(ClassesOf(bn), (std::vector<const ClassInfo*>{c}));
    // The ancestors are listed from the top down although the search began with the deepest class,
    // so parents are registered before their children.
    EXPECT_EQ(ClassesOf(rn), (std::vector<const ClassInfo*>{a, b, c}));
    EXPECT_TRUE(cn->Descendants.empty());
    EXPECT_EQ(cn->ParentNode, bn);
    EXPECT_EQ(rn->ParentNode, nullptr);

    // Adding a class again finds its node; a sibling joins the ancestors' lists.
    EXPECT_EQ(t.FindOrAddClass(b), bn);
    TVfcClassAvlTreeNode* dn = t.FindOrAddClass(d);
    EXPECT_EQ(t.NodeCount(), 5);
    EXPECT_EQ(ClassesOf(an), (std::vector<const ClassInfo*>{b, c, d}));
    EXPECT_EQ(ClassesOf(rn), (std::vector<const ClassInfo*>{a, b, c, d}));

    // Counts accumulate upwards.
    TVfcClassAvlTree::AddCount(cn, 2);
    TVfcClassAvlTree::AddCount(dn, 5);
    TVfcClassAvlTree::AddCount(bn, 0);
    EXPECT_EQ(cn->Count, 2);
    EXPECT_EQ(bn->Count, 2);
    EXPECT_EQ(dn->Count, 5);
    EXPECT_EQ(an->Count, 7);
    EXPECT_EQ(rn->Count, 7);

    // A walk resumes after each hit.
    struct Collector {
        std::vector<const ClassInfo*> seen;
        bool OnNode(TVfcClassAvlTreeNode* n)
        {
            seen.push_back(n->Class);
            return n->Class != &TThingB::StaticClassInfo();  // everything but B is a hit
        }
    } col;
    TVfcClassAvlTree::TWalk walk;
    // Position keeps its default of 0, so the walk starts with the first descendant. The method is
    // bound to the address of col, which must live as long as the walk is used.
    walk.Node = rn;
    walk.Method = Delegate<bool(TVfcClassAvlTreeNode*)>::Bind<&Collector::OnNode>(&col);
    std::vector<std::size_t> hits;
    while (TVfcClassAvlTree::FindDescendant(walk)) hits.push_back(walk.Position);
    // The root's list is A, B, C, D. A hits and leaves 1, B is passed over and C leaves 3, D
    // leaves 4, and the fourth call finds nothing and ends the loop.
    EXPECT_EQ(hits, (std::vector<std::size_t>{1, 3, 4}));
    EXPECT_EQ(col.seen, (std::vector<const ClassInfo*>{a, b, c, d}));
}

TEST(ClassAvlTree, EntriesCannotBeTakenOneByOne)
{
    TTestClassTree t;
    t.FindOrAddClass(&TThingC::StaticClassInfo());
    try {
        t.RemoveEntry(&TThingB::StaticClassInfo(), nullptr);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(e.Message().find("Restricted operation"), std::string::npos);
    }
    // The refused RemoveEntry must leave all four nodes in place.
    EXPECT_EQ(t.NodeCount(), 4);

    // Removing a whole node leaves no link to it behind.
    EXPECT_EQ(t.Remove(&TThingB::StaticClassInfo()), 1);
    TVfcClassAvlTreeNode* an = t.FindClass(&TThingA::StaticClassInfo());
    TVfcClassAvlTreeNode* cn = t.FindClass(&TThingC::StaticClassInfo());
    EXPECT_EQ(ClassesOf(an), (std::vector<const ClassInfo*>{&TThingC::StaticClassInfo()}));
    // The child of the removed class moves up to its grandparent, so the chain stays whole and
    // counts still reach the top.
    EXPECT_EQ(cn->ParentNode, an);
    TVfcClassAvlTree::AddCount(cn, 1);  // must not touch the freed node
    EXPECT_EQ(cn->Count, 1);
    EXPECT_EQ(an->Count, 1);
}

// Objects that count their destruction, to see what an owning tree frees.
class TCounted : public TObject {
    VEK_CLASS(TCounted, TObject)
public:
    TCounted() = default;
    explicit TCounted(int* deaths) : FDeaths(deaths) {}
    ~TCounted() override
    {
        if (FDeaths) ++*FDeaths;
    }

private:
    // Borrowed, not owned: the counter must outlive the object, whose destructor writes to it.
    // Null means that nothing is counted.
    int* FDeaths = nullptr;
};

TEST(ObjectAvlTree, SetRulesAndOwnership)
{
    // Declared outside the block so that it can be read after the tree's destructor has run, and
    // before kept so that it is still alive when kept is destroyed.
    int deaths = 0;
    {
        TVfcObjectAvlTree t(TCounted::StaticClassInfo(), true);
        auto* x = new TCounted(&deaths);
        auto* y = new TCounted(&deaths);
        auto* z = new TCounted(&deaths);
        EXPECT_EQ(t.Add(x), 1);
        EXPECT_EQ(t.Add(x), 0);  // already present: nothing
        EXPECT_EQ(t.Add(y), 1);
        EXPECT_EQ(t.Add(z), 1);
        EXPECT_EQ(t.NodeCount(), 3);
        EXPECT_EQ(t.EntryCount(), 3);
        EXPECT_TRUE(t.Contains(y));
        EXPECT_EQ(t.FindObject(y), y);
        EXPECT_EQ(t.Remove(y), 1);  // owned: freed
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(t.FindObject(y), nullptr);
        EXPECT_EQ(t.Remove(y), 0);
    }
    // One death came from removing y; the other two are x and z.
    EXPECT_EQ(deaths, 3);  // the destructor freed the rest

    // A tree that does not own its items leaves them alone.
    TCounted kept(&deaths);
    {
        // This object lives on the stack, so a tree that deleted it would corrupt the program. It
        // is added twice so that both Clear and the destructor are tried.
        TVfcObjectAvlTree t;
        t.Add(&kept);
        t.Clear();
        t.Add(&kept);
    }
    EXPECT_EQ(deaths, 3);
}

} // namespace
} // namespace Vek
