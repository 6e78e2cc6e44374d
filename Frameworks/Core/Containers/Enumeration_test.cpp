/*
 * Checks enumerations over a fixture of six items valued 1 to 6, of which 3 and 6 are of the
 * derived class TBigItem. The tests feed them from a small local source, arrays and object trees,
 * then compare what comes out through MoveNext, GetNext and ToArray. TearDown deletes the items,
 * while arrays and trees just point at them. Reference counts and a completion log show what
 * happens when an enumeration is destroyed.
 */
#include "Frameworks/Core/Containers/Enumeration.h"
#include "Frameworks/Core/Containers/ObjectAvlTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Vek {
namespace {

class TItem : public TObject {
    VEK_CLASS(TItem, TObject)
public:
    TItem() = default;
    explicit TItem(int value) : Value(value) {}
    int Value = 0;
};
class TBigItem : public TItem {
    VEK_CLASS(TBigItem, TItem)
public:
    using TItem::TItem;
};
// Shares only TObject with TItem, so a walk for this class over TItem items takes the unrelated
// branch in Setup.
class TStranger : public TObject {
    VEK_CLASS(TStranger, TObject)
};

// The cast is unchecked, so the array may hold only TItem objects or descendants.
std::vector<int> Values(const TVfcInstanceDynArray& items)
{
    std::vector<int> out;
    for (TObject* o : items) out.push_back(static_cast<TItem*>(o)->Value);
    return out;
}

std::vector<int> Drain(TVfcObjectEnumerationClass& e)
{
    std::vector<int> out;
    while (e.MoveNext()) out.push_back(static_cast<TItem*>(e.Current())->Value);
    return out;
}

struct TTests {
    TObject* SeenContainer = nullptr;
    bool Even(TObject* container, TObject* item)
    {
        SeenContainer = container;
        return static_cast<TItem*>(item)->Value % 2 == 0;
    }
    // Positive when b is larger: for 5 and 6 it gives 1, which places 5 after 6.
    int Descending(TObject* a, TObject* b) { return static_cast<TItem*>(b)->Value - static_cast<TItem*>(a)->Value; }
    std::vector<TItem> Doubles;
    // Returns a pointer into Doubles, so that vector must not grow while results are in use. An
    // item of 6 gives the one valued 12; 4 gives null, which FilteringStep treats as dropped.
    TObject* DoubleOrDrop(TObject* item)
    {
        int v = static_cast<TItem*>(item)->Value;
        if (v == 4) return nullptr;
        for (TItem& d : Doubles)
            if (d.Value == 2 * v) return &d;
        return nullptr;
    }
};

class Enumeration : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int v = 1; v <= 6; ++v) Items.push_back(v % 3 == 0 ? new TBigItem(v) : new TItem(v));
        Array.assign(Items.begin(), Items.end());
        for (int v = 1; v <= 6; ++v) Tests.Doubles.emplace_back(2 * v);
    }
    void TearDown() override
    {
        // The enumerations are local to the test bodies, so none is left holding these pointers by
        // now.
        for (TObject* o : Items) delete o;
    }
    TVfcEnumerationParameters Params(const ClassInfo& cls) { return TVfcEnumerationParameters::Create(&Owner, &cls); }

    TObject Owner;
    std::vector<TItem*> Items;
    TVfcInstanceDynArray Array;
    TTests Tests;
};

TEST_F(Enumeration, ClassRelationDecidesTheTest)
{
    struct Case {
        const ClassInfo* source;
        const ClassInfo* wanted;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {&TItem::StaticClassInfo(), &TItem::StaticClassInfo(), {1, 2, 3, 4, 5, 6}},
        {&TItem::StaticClassInfo(), &TObject::StaticClassInfo(), {1, 2, 3, 4, 5, 6}},  // ancestor: no test
        {&TItem::StaticClassInfo(), &TBigItem::StaticClassInfo(), {3, 6}},             // descendant: tested
        {&TItem::StaticClassInfo(), &TStranger::StaticClassInfo(), {}},                // unrelated: empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source->Name()) + " for " + c.wanted->Name());
        std::size_t index = 0;
        // The enumeration calls this object through a delegate, so it and index are declared first
        // and outlive it.
        struct TSource {
            TVfcInstanceDynArray* Items;
            std::size_t* Index;
            bool Next(TObject*& item)
            {
                if (*Index >= Items->size()) return false;
                item = (*Items)[(*Index)++];
                return true;
            }
        } source{&Array, &index};
        TVfcObjectEnumerationClass e(*c.source, TVfcEnumerationSourceStep::Bind<&TSource::Next>(&source),
                                     Params(*c.wanted));
        EXPECT_EQ(Drain(e), c.expected);
    }
}

TEST_F(Enumeration, FilterTransformerAndOrderer)
{
    TVfcAutoRef<TVfcInstanceFilter> even(
        new TVfcInstanceFilter(TVfcInstanceFilterMethod::Bind<&TTests::Even>(&Tests)));
    TVfcAutoRef<TVfcInstanceOrderer> down(
        new TVfcInstanceOrderer(TVfcInstanceOrderMethod::Bind<&TTests::Descending>(&Tests)));
    TVfcAutoRef<TVfcInstanceTransformer> twice(
        new TVfcInstanceTransformer(TVfcInstanceTransformMethod::Bind<&TTests::DoubleOrDrop>(&Tests)));

    {
        // The parameter record takes no reference, so the count of 2 below is the local one plus
        // the enumeration's.
        auto p = Params(TItem::StaticClassInfo());
        p.Filter = even.Get();
        auto e = TVfcObjectEnumerationClass::CreateFromArray(Array, p);
        EXPECT_EQ(even->RefCount(), 2);  // the enumeration holds one
        EXPECT_EQ(Drain(*e), (std::vector<int>{2, 4, 6}));
        EXPECT_EQ(Tests.SeenContainer, &Owner);
    }
    EXPECT_EQ(even->RefCount(), 1);
    {
        auto p = Params(TItem::StaticClassInfo());
        p.Filter = even.Get();
        p.Transformer = twice.Get();  // 4 is dropped, the others doubled
        p.Orderer = down.Get();
        auto e = TVfcObjectEnumerationClass::CreateFromArray(Array, p);
        // The filter passes 2, 4 and 6, the transformer turns them into 4, nothing and 12, and the
        // orderer puts 12 first.
        EXPECT_EQ(Drain(*e), (std::vector<int>{12, 4}));
    }
    {
        auto p = Params(TItem::StaticClassInfo());
        p.Orderer = down.Get();
        auto e = TVfcObjectEnumerationClass::CreateFromArray(Array, p);
        ASSERT_TRUE(e->MoveNext());
        EXPECT_EQ(static_cast<TItem*>(e->Current())->Value, 6);
        // GetNext takes the next one without moving Current.
        EXPECT_EQ(static_cast<TItem*>(e->GetNext())->Value, 5);
        EXPECT_EQ(static_cast<TItem*>(e->Current())->Value, 6);
        // MoveNext took 6 and GetNext took 5, so the rest starts at index 2 of the sorted items.
        EXPECT_EQ(Values(e->ToArray()), (std::vector<int>{4, 3, 2, 1}));
        EXPECT_FALSE(e->MoveNext());
    }
    {
        // ToArray sorts when nothing was enumerated yet too.
        auto p = Params(TBigItem::StaticClassInfo());
        p.Orderer = down.Get();
        // The tree is declared for TItem while TBigItem is wanted, so the class test runs on each
        // item and leaves 3 and 6 to sort.
        TVfcObjectAvlTree tree(TItem::StaticClassInfo());
        for (TItem* i : Items) tree.Add(i);
        TVfcAbstractObjectAvlTree::TEnumerationClass e(tree, p);
        EXPECT_EQ(Values(e.ToArray()), (std::vector<int>{6, 3}));
    }
    // The enumerations in the blocks above are destroyed by now, so only the local references
    // remain.
    EXPECT_EQ(even->RefCount(), 1);
    EXPECT_EQ(down->RefCount(), 1);
    EXPECT_EQ(twice->RefCount(), 1);
}

TEST_F(Enumeration, ArrayWithoutTestsIsItsOwnResult)
{
    auto e = TVfcObjectEnumerationClass::CreateFromArray(Array, Params(TObject::StaticClassInfo()));
    ASSERT_TRUE(e->MoveNext());
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(Values(e->ToArray()), (std::vector<int>{3, 4, 5, 6}));
    auto whole = TVfcObjectEnumerationClass::CreateFromArray(Array, Params(TObject::StaticClassInfo()));
    // Array was passed by value, so moving the items out of the enumeration leaves the fixture's
    // copy intact for this comparison.
    EXPECT_EQ(whole->ToArray(), Array);

    auto empty = TVfcObjectEnumerationClass::CreateEmpty();
    EXPECT_FALSE(empty->MoveNext());
    EXPECT_TRUE(empty->ToArray().empty());
}

struct TCompletionLog {
    std::vector<bool> Calls;
    void Done(TVfcObjectEnumerationClass*, bool reachedEnd) { Calls.push_back(reachedEnd); }
};

TEST_F(Enumeration, CompletionTellsWhetherTheEndWasReached)
{
    // Has to outlive the enumerations, since Done is called from their destructors.
    TCompletionLog log;
    auto p = Params(TItem::StaticClassInfo());
    p.Completion = TVfcEnumerationCompletion::Bind<&TCompletionLog::Done>(&log);
    {
        auto e = TVfcObjectEnumerationClass::CreateFromArray(Array, p);
        // One successful step leaves LastResult true, so the destructor reports false.
        e->MoveNext();
    }
    {
        auto e = TVfcObjectEnumerationClass::CreateFromArray(Array, p);
        while (e->MoveNext()) {
        }
        EXPECT_FALSE(e->LastResult());
    }
    {
        auto stranger = Params(TStranger::StaticClassInfo());
        stranger.Completion = p.Completion;
        TVfcObjectAvlTree tree(TItem::StaticClassInfo());
        tree.Add(Items[0]);
        TVfcAbstractObjectAvlTree::TEnumerationClass e(tree, stranger);
        // This call records the end: an enumeration with nothing to yield still counts as left
        // early until MoveNext or ToArray runs.
        EXPECT_FALSE(e.MoveNext());
    }
    EXPECT_EQ(log.Calls, (std::vector<bool>{false, true, true}));
}

TEST_F(Enumeration, ObjectTreeEnumeratorIsRestrictedByItsItemClass)
{
    TVfcObjectAvlTree tree(TBigItem::StaticClassInfo());
    for (TItem* i : Items)
        if (i->Is<TBigItem>()) tree.Add(i);
    auto e = tree.GetEnumerator();
    std::vector<TObject*> got;
    while (e->MoveNext()) got.push_back(e->Current());
    std::vector<TObject*> want{Items[2], Items[5]};
    // The tree yields items in address order, and separately allocated items can land in any
    // order, so the expected list is sorted the same way.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

} // namespace
} // namespace Vek
