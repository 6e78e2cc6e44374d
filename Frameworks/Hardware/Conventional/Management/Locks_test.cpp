/*
 * Checks the order in which locks are granted and what happens when requests are released at
 * awkward moments. Handlers append letters or count up, and since they run synchronously inside
 * Request or Release, the result can be compared right after each call. Each body gets a fresh
 * lock manager in the worker thread.
 */
#include "Frameworks/Hardware/Conventional/Management/Locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"

using namespace Vek;

namespace {

// The lock manager lives in the worker: each test body runs there.
struct LocksTest : ::testing::Test {
    Testing::TMainThreadPump Pump;
    TVfhMcManager Manager;

    void InWorker(std::function<void(TVfhMcLockManager&)> body)
    {
        Testing::RunInWorker(Manager, [&] {
            // Made and deleted inside the worker call, because the base class asserts the worker
            // thread and links the object into a list of the manager that has no lock.
            auto* locks = new TVfhMcLockManager(&Manager);
            body(*locks);
            delete locks;
        });
    }
};

// Owners and devices are compared by address: each is an object of its own
// (an address one past another is the next global's once the optimiser lays
// them side by side).
int Job1, Job2, Job3;
int Device, OtherDevice;

} // namespace

TEST_F(LocksTest, ReleasePassesTheDeviceToTheOldestWaiterWithAllItsRequests)
{
    InWorker([](TVfhMcLockManager& locks) {
        std::string order;
        uint64_t holder = 0, a = 0, b = 0, c = 0;
        locks.Request(&Device, &Job2, [&](uint64_t) { order += "H"; }, holder);
        locks.Request(&Device, &Job1, [&](uint64_t) { order += "A"; }, a);
        locks.Request(&Device, &Job3, [&](uint64_t) { order += "B"; }, b);
        locks.Request(&Device, &Job1, [&](uint64_t) { order += "C"; }, c);
        EXPECT_EQ(order, "H");
        // Ids count up from 1 in a new lock manager, so the fourth request gets 4.
        EXPECT_EQ(holder, 1u);
        EXPECT_EQ(c, 4u);
        // The queue is now A (job 1), B (job 3), C (job 1). A is the oldest, so job 1 takes over
        // and C is granted with it, ahead of B.
        locks.Release(holder);
        EXPECT_EQ(order, "HAC");
        locks.Release(a);
        EXPECT_EQ(order, "HAC"); // B waits for both of job 1's requests
        locks.Release(c);
        EXPECT_EQ(order, "HACB");
        locks.Release(b);
        EXPECT_FALSE(locks.IsLocked(&Device));
    });
}

TEST_F(LocksTest, NestedRequestsOfOneOwnerAreGrantedAtOnce)
{
    InWorker([](TVfhMcLockManager& locks) {
        int grants = 0;
        uint64_t outer = 0, inner = 0, other = 0;
        locks.Request(&Device, &Job1, [&](uint64_t) { ++grants; }, outer);
        locks.Request(&Device, &Job1, [&](uint64_t) { ++grants; }, inner);
        locks.Request(&OtherDevice, &Job2, [&](uint64_t) { ++grants; }, other);
        EXPECT_EQ(grants, 3);
        // Two requests of job 1 are counted on Device; this takes the count to 1, so the lock
        // stays until outer goes too.
        locks.Release(inner);
        EXPECT_TRUE(locks.IsLocked(&Device));
        locks.Release(outer);
        EXPECT_FALSE(locks.IsLocked(&Device));
        locks.Release(other);
        locks.Release(0);
        locks.Release(12345); // unknown ids are ignored
    });
}

TEST_F(LocksTest, HandlerReleasingItsOwnRequestPassesTheLockOn)
{
    InWorker([](TVfhMcLockManager& locks) {
        std::string order;
        uint64_t first = 0, second = 0, waiting = 0;
        locks.Request(&Device, &Job1, [&](uint64_t id) { order += "1"; locks.Release(id); }, first);
        // The first request was released inside its own handler: the lock is free again.
        EXPECT_FALSE(locks.IsLocked(&Device));
        locks.Request(&Device, &Job1, [&](uint64_t) { order += "2"; }, second);
        locks.Request(&Device, &Job2, [&](uint64_t id) { order += "3"; locks.Release(id); }, waiting);
        // Passing the lock to job 2 runs its handler inside this call. That handler releases in
        // turn, and the nested Release finds the queue empty and removes the lock.
        locks.Release(second);
        EXPECT_EQ(order, "123");
        EXPECT_FALSE(locks.IsLocked(&Device));
    });
}

TEST_F(LocksTest, ReleasingAWaitingRequestLeavesTheHolderAlone)
{
    InWorker([](TVfhMcLockManager& locks) {
        int granted2 = 0;
        uint64_t holder = 0, waiting = 0, later = 0;
        locks.Request(&Device, &Job1, [](uint64_t) {}, holder);
        locks.Request(&Device, &Job2, [&](uint64_t) { ++granted2; }, waiting);
        locks.Request(&Device, &Job3, [&](uint64_t) { ++granted2; }, later);
        // This one was not counted, so the holder's count stays 1 and no handler runs. Job 3 is
        // then next in line.
        locks.Release(waiting);
        EXPECT_EQ(locks.OwnerOf(&Device), &Job1);
        locks.Release(holder);
        EXPECT_EQ(granted2, 1);
        EXPECT_EQ(locks.OwnerOf(&Device), &Job3);
        locks.Release(later);
    });
}

TEST_F(LocksTest, BatchHandlerReleasingALaterRequestOfTheBatch)
{
    InWorker([](TVfhMcLockManager& locks) {
        std::string order;
        uint64_t holder = 0, a = 0, c = 0;
        locks.Request(&Device, &Job2, [](uint64_t) {}, holder);
        // c is captured by reference: it is still 0 here, but holds its id by the time the handler
        // runs in Release(holder).
        locks.Request(&Device, &Job1, [&](uint64_t) { order += "A"; locks.Release(c); }, a);
        locks.Request(&Device, &Job1, [&](uint64_t) { order += "C"; }, c);
        locks.Release(holder);
        // Both requests were marked as being granted before A ran, so releasing c takes the count
        // from 2 to 1 and c is freed without its handler being called.
        EXPECT_EQ(order, "A");
        locks.Release(a);
        EXPECT_FALSE(locks.IsLocked(&Device));
    });
}
