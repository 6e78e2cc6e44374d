/*
 * Exercises reference counting, the callback wrappers, the instance array functions and the grow
 * array, including the sorting of 16-byte records. Lifetimes are observed through destructors that
 * write to a counter or a list. Address-based operations get their objects from one contiguous
 * pool, so the expected order is known beforehand. Sorting and searching are checked against the
 * standard algorithms over many inputs, and broken preconditions are expected to throw
 * EAssertionFailed and leave the tested state usable.
 */
#include "Frameworks/Core/Containers/Definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>

namespace Vek {
namespace {

// Counts its destructions so tests can see exactly when the last release happens.
class TAutoCounted : public TVfcAutoObject {
public:
    // The counter is borrowed, so it must outlive the object: the destructor writes through this
    // pointer.
    explicit TAutoCounted(int* destroyed) : FDestroyed(destroyed) {}
    ~TAutoCounted() override { ++*FDestroyed; }

private:
    int* FDestroyed;
};

TEST(AutoObject, ReleaseDestroysOnLastReferenceAndIsNilSafe)
{
    TVfcAutoObject::Release(nullptr);
    EXPECT_EQ(TVfcAutoObject::AddRef<TVfcAutoObject>(nullptr), nullptr);

    int destroyed = 0;
    auto* obj = new TAutoCounted(&destroyed);
    // The count starts at 0, and the two AddRef calls raise it to 2. The first Release must
    // therefore leave the object alive and the second destroy it.
    EXPECT_EQ(obj->RefCount(), 0);
    EXPECT_EQ(TVfcAutoObject::AddRef(obj), obj);
    TVfcAutoObject::AddRef(obj);
    TVfcAutoObject::Release(obj);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(obj->RefCount(), 1);
    TVfcAutoObject::Release(obj);
    EXPECT_EQ(destroyed, 1);
}

TEST(AutoObject, HolderTakesAndReleasesReferences)
{
    int destroyed = 0;
    {
        TVfcAutoRef<TAutoCounted> a(new TAutoCounted(&destroyed));
        EXPECT_EQ(a->RefCount(), 1);
        TVfcAutoRef<TAutoCounted> b = a;
        EXPECT_EQ(a->RefCount(), 2);
        // Converting to a holder of the base type shares the same count, so the object now has
        // three holders.
        TVfcAutoRef<TVfcAutoObject> base = b;
        EXPECT_EQ(a->RefCount(), 3);
        // Moving hands the reference over and empties b, so the count stays 3 instead of going to
        // 4.
        TVfcAutoRef<TAutoCounted> moved = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->RefCount(), 3);
        // Dropping a and then moved takes the count from 3 to 1. The base holder is left as the
        // last owner, and its destructor at the end of the block deletes the derived object
        // through a base pointer.
        a = nullptr;
        moved.Reset();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(base->RefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);

    // Assigning an object to itself through a second holder keeps it alive.
    TVfcAutoRef<TAutoCounted> self(new TAutoCounted(&destroyed));
    // The second holder raises the count to 2 before the old reference is released, so it never
    // touches 0. Releasing first would destroy the object being assigned.
    self = TVfcAutoRef<TAutoCounted>(self.Get());
    EXPECT_EQ(self->RefCount(), 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(AutoObject, WrappersCallTheirMethodAndBaseFilterIsOpaque)
{
    struct TSubject {
        int threshold = 5;
        // Reading threshold makes the result depend on the bound subject as well as on the
        // argument.
        bool Keep(TObject*, TObject* instance) { return instance != nullptr && threshold > 0; }
    } subject;
    TVfcAutoRef<TVfcInstanceFilter> filter(
        new TVfcInstanceFilter(TVfcInstanceFilterMethod::Bind<&TSubject::Keep>(&subject)));
    TObject item;
    EXPECT_TRUE(filter->Accepts(nullptr, &item));
    EXPECT_FALSE(filter->Accepts(nullptr, nullptr));
    bool verdict = false;
    // The base filter hands itself back unchanged, so no second object has to be released here.
    EXPECT_EQ(filter->Translate(nullptr, verdict, nullptr, nullptr), filter.Get());
    EXPECT_EQ(filter->GetDependencies(), 8u);
    TVfcInstanceFilter* first = nullptr;
    TVfcInstanceFilter* rest = nullptr;
    EXPECT_FALSE(filter->Split(0xFF, first, rest));
    EXPECT_TRUE(TVfcInstanceFilter::StaticClassInfo().InheritsFrom(TVfcAutoObject::StaticClassInfo()));
}

// Objects at known, ordered addresses for the address-keyed operations.
struct TPool {
    // Array elements are contiguous, so a lower index means a lower address. The expected results
    // below depend on that.
    std::array<TObject, 8> objects;
    TObject* operator[](size_t i) { return &objects[i]; }
};

TEST(InstanceArray, AppendInsertDeleteFind)
{
    TPool p;
    TVfcInstanceDynArray a;
    EXPECT_EQ(AppendToInstanceArray(a, p[0]), 0);
    EXPECT_EQ(AppendToInstanceArray(a, p[2]), 1);
    InsertIntoInstanceArray(a, p[1], 1);
    // Index 3 equals the length and appends; with four items then present, 5 is the first index
    // past the permitted range.
    InsertIntoInstanceArray(a, p[3], 3);
    EXPECT_EQ(a, (TVfcInstanceDynArray{p[0], p[1], p[2], p[3]}));
    EXPECT_THROW(InsertIntoInstanceArray(a, p[4], 5), EAssertionFailed);
    EXPECT_THROW(InsertIntoInstanceArray(a, p[4], -1), EAssertionFailed);
    EXPECT_EQ(FindInInstanceArray(a, p[2]), 2);
    EXPECT_EQ(FindInInstanceArray(a, p[7]), -1);
    EXPECT_EQ(DeleteFromInstanceArray(a, 1), p[1]);
    EXPECT_EQ(a, (TVfcInstanceDynArray{p[0], p[2], p[3]}));
    EXPECT_THROW(DeleteFromInstanceArray(a, 3), EAssertionFailed);
}

TEST(InstanceArray, RemoveTakesEveryOccurrenceAndKeepsOrder)
{
    TPool p;
    TVfcInstanceDynArray a{p[0], p[1], p[0], p[2]};
    EXPECT_EQ(RemoveFromInstanceArray(a, p[0]), 2);
    EXPECT_EQ(a, (TVfcInstanceDynArray{p[1], p[2]}));
    EXPECT_EQ(RemoveFromInstanceArray(a, p[5]), 0);
    EXPECT_EQ(a.size(), 2u);
}

struct TKeyed : TObject {
    int key = 0;
};

// Counting the calls shows that arrays of zero or one item return before the orderer is asked.
struct TOrderCounter {
    int calls = 0;
    int Compare(TObject* a, TObject* b)
    {
        ++calls;
        return static_cast<TKeyed*>(a)->key - static_cast<TKeyed*>(b)->key;
    }
};

TEST(InstanceArray, SortOrdersByOrdererAndSkipsShortArrays)
{
    TOrderCounter counter;
    const auto orderer = TVfcInstanceOrderMethod::Bind<&TOrderCounter::Compare>(&counter);

    TKeyed one;
    TVfcInstanceDynArray single{&one};
    SortInstanceArray(single, orderer);
    TVfcInstanceDynArray empty;
    SortInstanceArray(empty, orderer);
    EXPECT_EQ(counter.calls, 0);

    // The fixed seed makes a failure repeatable. With 20 possible keys, the sizes 57 and 300 are
    // certain to contain equal ones.
    std::mt19937 rng(7);
    for (int n : {2, 3, 10, 57, 300}) {
        std::vector<TKeyed> items(static_cast<size_t>(n));
        TVfcInstanceDynArray a;
        for (auto& it : items) {
            it.key = static_cast<int>(rng() % 20); // many equal keys
            a.push_back(&it);
        }
        SortInstanceArray(a, orderer);
        EXPECT_TRUE(std::is_sorted(a.begin(), a.end(), [](TObject* x, TObject* y) {
            return static_cast<TKeyed*>(x)->key < static_cast<TKeyed*>(y)->key;
        })) << n;
        // Key order alone would not reveal a lost item. Since items is contiguous and does not
        // grow after sizing, sorting the pointers must give back the exact sequence of its
        // addresses.
        std::sort(a.begin(), a.end());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], &items[i]) << "lost or duplicated item";
    }
}

TEST(InstanceArray, SortByAddressHonoursHighIndex)
{
    TPool p;
    TVfcInstanceDynArray a{p[5], p[1], p[3], p[0]};
    // The upper index is inclusive: 2 sorts the first three items and leaves p[0] at the end,
    // although it has the lowest address.
    SortInstanceArrayByAddress(a, 2);
    EXPECT_EQ(a, (TVfcInstanceDynArray{p[1], p[3], p[5], p[0]}));
    SortInstanceArrayByAddress(a, 0);
    EXPECT_EQ(a, (TVfcInstanceDynArray{p[1], p[3], p[5], p[0]}));
    SortInstanceArrayByAddress(a, 3);
    EXPECT_EQ(a, (TVfcInstanceDynArray{p[0], p[1], p[3], p[5]}));
}

TEST(InstanceArray, SearchSortedGivesIndexOrInsertionPosition)
{
    TPool p;
    // The odd starting value shows that index is written even when the array is empty.
    int32_t index = -7;
    EXPECT_FALSE(SearchSortedInstanceArray({}, p[0], index));
    EXPECT_EQ(index, 0);

    // Every subset of the pool, searched for every object: the answer must match
    // a lower-bound search.
    for (unsigned mask = 1; mask < 256; ++mask) {
        TVfcInstanceDynArray a;
        // Adding in pool order leaves the array sorted by address, as the search requires.
        for (size_t i = 0; i < 8; ++i)
            if (mask & (1u << i)) a.push_back(p[i]);
        for (size_t i = 0; i < 8; ++i) {
            const bool found = SearchSortedInstanceArray(a, p[i], index);
            const auto expected = std::lower_bound(a.begin(), a.end(), p[i]) - a.begin();
            EXPECT_EQ(found, (mask & (1u << i)) != 0) << mask << " " << i;
            EXPECT_EQ(index, expected) << mask << " " << i;
        }
    }
}

TEST(GrowArray, GrowsByTheConfiguredRule)
{
    struct TCase {
        int32_t capacity, addend, multiplier, divisor, adds, expected;
    } cases[] = {
        {16, 0, 2, 1, 17, 32},   // doubling
        {16, 2, 2, 1, 17, 36},   // (16 + 2) x 2
        {0, 1024, 2, 1, 1, 2048},
        {0, 1024, 2, 1, 2049, 6144},
        {4, 0, 3, 2, 5, 6},      // truncating division
        {1, 0, 3, 2, 2, 2},      // 1 x 3 / 2 = 1 would not grow; must be refused
    };
    // The fourth case grows twice: (0 + 1024) x 2 = 2048, then item 2049 asks for (2048 + 1024) x
    // 2 = 6144.
    for (const auto& c : cases) {
        auto a = TVfcGrowArray<int>::Create(c.capacity, c.addend, c.multiplier, c.divisor);
        EXPECT_EQ(a.Capacity(), c.capacity);
        EXPECT_EQ(a.Count, 0);
        if (c.capacity == 1 && c.multiplier == 3) {
            a.Add(1);
            // The assertion comes before the resize and the store, so the count is still 1
            // afterwards.
            EXPECT_THROW(a.Add(2), EAssertionFailed);
            EXPECT_EQ(a.Count, 1);
            continue;
        }
        for (int i = 0; i < c.adds; ++i) a.Add(i);
        EXPECT_EQ(a.Capacity(), c.expected) << c.capacity << "/" << c.addend;
        EXPECT_EQ(a.Count, c.adds);
        for (int i = 0; i < c.adds; ++i) EXPECT_EQ(a[i], i);
    }
    // With no capacity and no addend the rule yields 0 x 2 = 0, which cannot hold the first item.
    auto zero = TVfcGrowArray<int>::Create(0, 0, 2, 1);
    EXPECT_THROW(zero.Add(1), EAssertionFailed);
}

TEST(GrowArray, RemoveDeleteSetCountClear)
{
    TPool p;
    auto a = TVfcInstanceGrowArray::InitCapacity16();
    for (size_t i : {0, 1, 2, 1, 3}) a.Add(p[i]);
    // p[1] was added twice; the first one goes and the later one stays between p[2] and p[3].
    a.Remove(p[1]);
    EXPECT_EQ(TVfcInstanceDynArray(a.begin(), a.end()), (TVfcInstanceDynArray{p[0], p[2], p[1], p[3]}));
    a.Remove(p[7]);
    EXPECT_EQ(a.Count, 4);
    a.Delete(0);
    EXPECT_EQ(TVfcInstanceDynArray(a.begin(), a.end()), (TVfcInstanceDynArray{p[2], p[1], p[3]}));
    EXPECT_EQ(a.Capacity(), 16);
    EXPECT_THROW(a.Delete(3), EAssertionFailed);

    a.SetCount(3);
    EXPECT_EQ(a.Count, 3);
    EXPECT_THROW(a.SetCount(4), EAssertionFailed);
    EXPECT_THROW(a.SetCount(-1), EAssertionFailed);
    // Lowering the count leaves the storage alone, so p[1] can still be read from slot 1.
    a.SetCount(1);
    EXPECT_EQ(a[0], p[2]);
    EXPECT_EQ(a[1], p[1]) << "items above Count keep what they held";
    a.Clear();
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Capacity(), 16);

    for (size_t i : {4, 5, 6}) a.Add(p[i]);
    // Finish cuts the 16 slots to the three in use before handing them over.
    const TVfcInstanceDynArray done = a.Finish();
    EXPECT_EQ(done, (TVfcInstanceDynArray{p[4], p[5], p[6]}));
}

TEST(GrowArray, FreeItemsDeletesLastToFirstSkippingNil)
{
    // Static because a destructor of a local class cannot use an automatic variable of the
    // function. It is cleared first in case the test runs more than once in one process.
    static std::vector<int> order;
    order.clear();
    struct TTracked : TObject {
        int id;
        explicit TTracked(int i) : id(i) {}
        ~TTracked() override { order.push_back(id); }
    };
    auto a = TVfcInstanceGrowArray::InitCapacity16();
    a.Add(new TTracked(1));
    a.Add(nullptr);
    a.Add(new TTracked(3));
    a.FreeItems();
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
}

int CompareById(const TBlockDescriptor& a, const TBlockDescriptor& b)
{
    // The largest id used here is 30, so the subtraction cannot overflow.
    return static_cast<int>(a.BlockId) - static_cast<int>(b.BlockId);
}

TEST(GrowArray, Records16SortOnlyTheItemsInUse)
{
    auto a = InitRecords16(4, 0, 2, 1);
    // Six items exceed the capacity of 4, which doubles to 8 and leaves slots 6 and 7 unused.
    // Version is ten times the id, so a record whose fields were split during sorting would show.
    for (uint8_t id : {30, 11, 24, 11, 5, 27}) a.Add(TBlockDescriptor{nullptr, id * 10u, 85, id});
    EXPECT_EQ(a.Capacity(), 8);
    a.Items[6].BlockId = 1; // beyond Count: must stay where it is
    SortRecords16(a, CompareById);
    std::vector<int> ids;
    for (const auto& r : a) {
        ids.push_back(r.BlockId);
        EXPECT_EQ(r.Version, r.BlockId * 10u) << "records move whole";
    }
    EXPECT_EQ(ids, (std::vector<int>{5, 11, 11, 24, 27, 30}));
    EXPECT_EQ(a.Items[6].BlockId, 1);

    // Fewer than two items: the comparer is never called.
    auto one = InitRecords16(1, 0, 2, 1);
    one.Add(TBlockDescriptor{});
    SortRecords16(one, [](const TBlockDescriptor&, const TBlockDescriptor&) -> int {
        ADD_FAILURE() << "comparer called";
        return 0;
    });
}

TEST(QuickSortRecords16, SortsTheGivenRangeOnly)
{
    std::vector<TBlockDescriptor> items;
    for (uint8_t id : {9, 8, 7, 6, 5, 4, 3}) items.push_back(TBlockDescriptor{nullptr, 0, 0, id});
    // Both bounds are inclusive: indices 2 to 5 hold 7, 6, 5, 4 and are reversed, while 9, 8 and
    // the final 3 stay.
    QuickSortRecords16(items, CompareById, 2, 5);
    std::vector<int> ids;
    for (const auto& r : items) ids.push_back(r.BlockId);
    EXPECT_EQ(ids, (std::vector<int>{9, 8, 4, 5, 6, 7, 3}));
}

} // namespace
} // namespace Vek
