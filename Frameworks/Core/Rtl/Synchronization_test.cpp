/*
 * Tests slot-based singletons and process-wide shared blocks by recording destructor, Attach and
 * Detach calls in global vectors and comparing the sequences. Each singleton test makes its own
 * manager, so teardown happens at a chosen point instead of at program exit. Slots are declared
 * before the manager that refers to them, because its destructor still writes to them. Tests that
 * read a recording clear it first, since earlier tests leave entries behind.
 */
#include "Frameworks/Core/Rtl/Synchronization.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {
namespace {

// Names in order of destruction, appended by ~TNamed.
std::vector<std::string> Destroyed;

struct TNamed {
    std::string name;
    TVfcSingletonSlot* slot;
    // The slot is optional; without one the destructor skips its check and only records the name.
    explicit TNamed(std::string n, TVfcSingletonSlot* s = nullptr) : name(std::move(n)), slot(s) {}
    ~TNamed()
    {
        // The slot is already clear while the destructor runs.
        if (slot) {
            EXPECT_EQ(slot->load(), nullptr);
        }
        Destroyed.push_back(name);
    }
};

TEST(Singleton, CreatedOnceAndFreedInReverseOrder)
{
    Destroyed.clear();
    TVfcSingletonSlot a{nullptr}, b{nullptr}, c{nullptr};
    {
        TVfcSingletonManager manager;
        int created = 0;
        auto makeA = [&] {
            ++created;
            return new TNamed("a", &a);
        };
        TNamed* first = EnsureSingleton<TNamed>(a, makeA, &manager);
        // The second request must return the stored pointer without running makeA, which the
        // counter confirms.
        EXPECT_EQ(EnsureSingleton<TNamed>(a, makeA, &manager), first);
        EXPECT_EQ(created, 1);
        EnsureSingleton<TNamed>(b, [&] { return new TNamed("b", &b); }, &manager);
        EnsureSingleton<TNamed>(c, [&] { return new TNamed("c", &c); }, &manager);
        manager.FreeSingletons();
        EXPECT_EQ(Destroyed, (std::vector<std::string>{"c", "b", "a"}));
        EXPECT_EQ(a.load(), nullptr);
    }
    // The manager's destructor has run FreeSingletons a second time by now; still three names
    // means nothing was destroyed twice.
    EXPECT_EQ(Destroyed.size(), 3u);
}

TEST(Singleton, RaisingCreatorLeavesTheSlotFreeForARetry)
{
    TVfcSingletonSlot slot{nullptr};
    TVfcSingletonManager manager;
    int attempts = 0;
    auto create = [&]() -> TNamed* {
        // Fails on the first call only, so the same creator serves for the failure and the retry.
        if (++attempts == 1) throw Exception("first attempt fails");
        return new TNamed("retry");
    };
    EXPECT_THROW(EnsureSingleton<TNamed>(slot, create, &manager), Exception);
    // A slot left at the creating mark would make the next request spin forever.
    EXPECT_EQ(slot.load(), nullptr);
    TNamed* made = EnsureSingleton<TNamed>(slot, create, &manager);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "retry");
    EXPECT_EQ(attempts, 2);
}

TEST(Singleton, ConcurrentRequestsGetOneInstance)
{
    TVfcSingletonSlot slot{nullptr};
    TVfcSingletonManager manager;
    std::atomic<int> created{0};
    // Holds the threads back until all have been started, so that their requests really overlap.
    std::atomic<bool> go{false};
    // Sized in advance: each thread writes its own element and the vector never reallocates under
    // them.
    std::vector<TNamed*> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            seen[t] = EnsureSingleton<TNamed>(slot, [&] {
                ++created;
                // Keeps the slot in its creating state long enough for other threads to run into
                // the wait loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return new TNamed("shared");
            }, &manager);
        });
    go = true;
    // Joining comes before reading `seen`, which is not atomic.
    for (auto& t : threads) t.join();
    EXPECT_EQ(created.load(), 1);
    for (TNamed* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(ProcessSingleton, MappingNameCarriesQualifiedClassAndPid)
{
    EXPECT_EQ(ProcessSingletonMappingName("Vek.Core.Rtl.Log.TVfcLog", 0x1A4), "Local\\Vek.Core.Rtl.Log.TVfcLog.000001A4");
    EXPECT_EQ(ProcessSingletonMappingName("X", 0xFFFFFFFFu), "Local\\X.FFFFFFFF");
    EXPECT_EQ(QualifiedClassName(TVfcProcessSingleton::StaticClassInfo()),
              "Vek.Core.Rtl.Synchronization.TVfcProcessSingleton");
}

// Laid over the raw bytes of the shared block. No constructor runs, so both counters depend on the
// zero fill.
struct TSharedCounter {
    int attaches;
    int value;
};

struct TCall {
    bool attach;
    bool flag;
    void* data;
};
// Attach and Detach calls of all TTestShared objects, in order; `flag` holds `created` or `last`.
std::vector<TCall> Calls;

class TTestShared : public TVfcProcessSingleton {
    VEK_CLASS_IN(TTestShared, TVfcProcessSingleton, "Vek.Tests.Shared")
public:
    // Needed here because by the time the base destructor runs, a virtual call no longer reaches
    // this class's Detach and nothing would be recorded.
    ~TTestShared() override { Release(); }
    size_t GetSharedSize() const override { return sizeof(TSharedCounter); }
    void Attach(void* data, bool created) override
    {
        Calls.push_back({true, created, data});
        ++static_cast<TSharedCounter*>(data)->attaches;
    }
    // SharedData is already nil at this point, as Release clears the pointer before calling
    // Detach.
    void Detach(bool last) override { Calls.push_back({false, last, SharedData()}); }
};

TEST(ProcessSingleton, ObjectsOfOneClassShareOneZeroFilledBlock)
{
    Calls.clear();
    auto first = std::make_unique<TTestShared>();
    first->OpenShared();
    auto* data = static_cast<TSharedCounter*>(first->SharedData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->value, 0);
    // A value written through the first object must still be there after the second attaches,
    // which shows that the block is zeroed only on creation.
    data->value = 42;

    auto second = std::make_unique<TTestShared>();
    second->OpenShared();
    EXPECT_EQ(second->SharedData(), data);
    EXPECT_EQ(data->attaches, 2);
    EXPECT_EQ(data->value, 42);

    // Destroyed in order of creation, so the creator leaves first: the count drops from 2 to 1 and
    // the block lives on for the second object.
    first.reset();
    second.reset();
    ASSERT_EQ(Calls.size(), 4u);
    EXPECT_TRUE(Calls[0].attach && Calls[0].flag) << "first attaches as creator";
    EXPECT_TRUE(Calls[1].attach && !Calls[1].flag);
    EXPECT_TRUE(!Calls[2].attach && !Calls[2].flag);
    EXPECT_TRUE(!Calls[3].attach && Calls[3].flag) << "last to leave";

    // A new round after the last left starts a fresh block.
    Calls.clear();
    TTestShared again;
    again.OpenShared();
    EXPECT_TRUE(Calls.at(0).flag);
    // The earlier 42 must not reappear, since the old block was dropped from the table and freed.
    EXPECT_EQ(static_cast<TSharedCounter*>(again.SharedData())->value, 0);
}

class TFailingShared : public TVfcProcessSingleton {
    VEK_CLASS_IN(TFailingShared, TVfcProcessSingleton, "Vek.Tests.Shared")
public:
    bool tolerate = false;
    size_t GetSharedSize() const override { return 4; }
    bool TolerateOpenFailure() const override { return tolerate; }

protected:
    // Makes OpenShared behave as if memory had run out, before anything is allocated.
    bool InjectOpenFailure() const override { return true; }
};

TEST(ProcessSingleton, OpenFailureRaisesUnlessTolerated)
{
    TFailingShared strict;
    EXPECT_THROW(strict.OpenShared(), EOSError);
    TFailingShared tolerant;
    // Must be set before OpenShared, which asks for it at the moment of failure.
    tolerant.tolerate = true;
    EXPECT_NO_THROW(tolerant.OpenShared());
    EXPECT_EQ(tolerant.SharedData(), nullptr);
}

TEST(ProcessSingleton, GetProcessSingletonReleasesBeforeDestruction)
{
    Calls.clear();
    TVfcSingletonSlot slot{nullptr};
    {
        // The inner scope ends the manager's life before the recorded calls are examined.
        TVfcSingletonManager manager;
        TTestShared* s = GetProcessSingleton<TTestShared>(slot, &manager);
        EXPECT_EQ(GetProcessSingleton<TTestShared>(slot, &manager), s);
        EXPECT_NE(s->SharedData(), nullptr);
    }
    // One Attach and one Detach, although both the registered destroy function and ~TTestShared
    // call Release: the second call finds no block and returns.
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_FALSE(Calls[1].attach);
    EXPECT_TRUE(Calls[1].flag);
}

} // namespace
} // namespace Vek
