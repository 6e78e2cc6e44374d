/*
 * Checks the intrusive list first on one thread, where chain order and cleared links can be
 * compared exactly, and then with several threads. Results are read back through Values, which
 * follows the items' own next field and so also shows that the list writes its links at the given
 * offset. The threaded tests keep their items in a vector sized beforehand, so no item moves while
 * its address is linked.
 */
#include "Frameworks/Core/Containers/Lists.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Vek {
namespace {

// The link deliberately not first, so the offset matters.
struct TListItem {
    int value = 0;
    TListItem* next = nullptr;
};

TVfcIntrusiveList MakeList() { return TVfcIntrusiveList::Init(offsetof(TListItem, next)); }

std::vector<int> Values(void* chain)
{
    std::vector<int> v;
    for (auto* i = static_cast<TListItem*>(chain); i; i = i->next) v.push_back(i->value);
    return v;
}

TEST(IntrusiveList, PlainStackOperations)
{
    TListItem a{1}, b{2}, c{3};
    auto list = MakeList();
    EXPECT_EQ(list.Push(&a), nullptr);
    EXPECT_EQ(list.Push(&b), &a);
    list.Push(&c);
    EXPECT_EQ(Values(list.Head), (std::vector<int>{3, 2, 1}));

    EXPECT_EQ(list.Pop(), &c);
    EXPECT_EQ(c.next, nullptr) << "Pop clears the link";
    // The list is now 2, 1, so a is the last item: the link inside b is rewritten and Head stays.
    list.Remove(&a);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(Values(list.Head), (std::vector<int>{2}));
    list.Remove(&c); // absent: nothing
    EXPECT_EQ(Values(list.Head), (std::vector<int>{2}));

    EXPECT_EQ(list.TakeAll(), &b);
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Pop(), nullptr);
}

TEST(IntrusiveList, AppendKeepsTheChainAndEnumeratorWalksIt)
{
    TListItem a{1}, b{2}, c{3};
    auto chain = MakeList();
    // Pushed in reverse, so that the chain reads 2, 3.
    chain.Push(&c);
    chain.Push(&b);
    auto list = MakeList();
    list.Append(chain.TakeAll()); // a chain appended to an empty list becomes the list
    EXPECT_EQ(Values(list.Head), (std::vector<int>{2, 3}));
    list.Append(&a);
    EXPECT_EQ(Values(list.Head), (std::vector<int>{2, 3, 1}));

    std::vector<int> seen;
    auto e = list.GetEnumerator();
    while (e.MoveNext()) seen.push_back(static_cast<TListItem*>(e.Current)->value);
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1}));
    // The last MoveNext stores the nil link in Current before it returns false.
    EXPECT_EQ(e.Current, nullptr);
}

TEST(IntrusiveList, AtomicPushAndTakeAll)
{
    TListItem a{1}, b{2}, c{3};
    auto list = MakeList();
    EXPECT_EQ(list.PushAtomic(&a), nullptr) << "nil: the list was empty";
    EXPECT_EQ(list.PushAtomic(&b), &a);
    list.PushAtomic(&c);
    EXPECT_EQ(Values(list.TakeAllReversed()), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(list.IsEmpty());

    list.PushAtomic(&a);
    EXPECT_EQ(list.TakeAllReversed(), &a);
    // a was pushed on an empty list, and reversing a single item leaves its link nil.
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(list.TakeAllReversed(), nullptr);

    list.PushAtomic(&a);
    // b still links to c from the reversed chain above; the push overwrites that link.
    list.PushAtomic(&b);
    EXPECT_EQ(Values(list.TakeAllAtomic()), (std::vector<int>{2, 1}));

    list.PushAtomic(&c);
    EXPECT_EQ(list.PopAtomic(), &c);
    EXPECT_EQ(list.PopAtomic(), nullptr);
}

TEST(IntrusiveList, FreeAllDeletesEveryItem)
{
    auto list = MakeList();
    // The items come from new because FreeAll deletes each of them as a TListItem.
    for (int i = 0; i < 5; ++i) list.Push(new TListItem{i});
    list.FreeAll<TListItem>();
    EXPECT_EQ(list.Head, nullptr); // LeakSanitizer checks the rest
}

// Many producers, one consumer: every item arrives once and each producer's
// items arrive in the order it pushed them.
TEST(IntrusiveList, ManyProducersOneConsumerKeepPerProducerOrder)
{
    constexpr int Producers = 4, PerProducer = 5000;
    std::vector<TListItem> items(Producers * PerProducer);
    auto list = MakeList();
    std::vector<std::thread> threads;
    for (int p = 0; p < Producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < PerProducer; ++i) {
                TListItem& it = items[static_cast<size_t>(p * PerProducer + i)];
                // The value holds both producer and position: item 7 of producer 2 is 10007, and
                // 10007 / 5000 gives 2 again. It is written before the push, so the consumer sees
                // it once it has taken the item.
                it.value = p * PerProducer + i;
                list.PushAtomic(&it);
            }
        });
    std::vector<int> last(Producers, -1);
    int received = 0;
    // The consumer runs alongside the producers; a take that finds nothing just goes round again
    // until all 20000 items are in.
    while (received < Producers * PerProducer) {
        for (auto* i = static_cast<TListItem*>(list.TakeAllReversed()); i; i = i->next) {
            const int producer = i->value / PerProducer;
            // Strictly greater catches a repeated item as well as an overtaken one. Starting at -1
            // lets value 0 of producer 0 pass.
            EXPECT_GT(i->value, last[static_cast<size_t>(producer)]);
            last[static_cast<size_t>(producer)] = i->value;
            ++received;
        }
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(list.IsEmpty());
}

// A pool shared by poppers and pushers: no item may be handed to two poppers
// at once (the fault a tag-less lock-free pop has with two poppers).
TEST(IntrusiveList, ConcurrentPopAtomicNeverHandsOutAnItemTwice)
{
    constexpr int Items = 64, Threads = 4, Rounds = 20000;
    std::vector<TListItem> items(Items);
    // One counter per item, indexed by its value: 0 while it is in the pool, 1 while a thread
    // holds it.
    std::vector<std::atomic<int>> owners(Items);
    auto pool = MakeList();
    for (int i = 0; i < Items; ++i) {
        items[static_cast<size_t>(i)].value = i;
        pool.PushAtomic(&items[static_cast<size_t>(i)]);
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int r = 0; r < Rounds; ++r) {
                auto* it = static_cast<TListItem*>(pool.PopAtomic());
                if (!it) continue;
                // fetch_add gives the count before the increment, so anything but 0 means that
                // another thread holds the item too.
                if (owners[static_cast<size_t>(it->value)].fetch_add(1) != 0) ++failures;
                // Given up before the push. The other way round, the next popper could still find
                // a count of 1 and report a false failure.
                owners[static_cast<size_t>(it->value)].fetch_sub(1);
                pool.PushAtomic(it);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // With the threads joined, emptying the pool must give back all 64 items.
    int count = 0;
    while (pool.PopAtomic()) ++count;
    EXPECT_EQ(count, Items);
}

} // namespace
} // namespace Vek
