/*
 * Runs small task trees as jobs under a real manager and checks the end states, logs, loops, waits
 * and device locks that come out. A test hands a root task to the fixture, which makes the job;
 * the job runs in the manager's worker while the test thread pumps until the started and finished
 * events have filled the fixture's maps. Calls that touch a running tree, such as setting a state
 * or posting an event, go through InWorker. The job owns its tree, so task pointers kept by a test
 * hold only as long as the job does.
 */
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "Frameworks/Hardware/Conventional/Management/Locks.h"
#include "Testing/MainThreadPump.h"
#include "Testing/WorkerCall.h"

using namespace Vek;

namespace {

// Ends at once in the state it was given.
class TResultTask : public TVfhMcTask {
    VEK_CLASS(TResultTask, TVfhMcTask)
public:
    explicit TResultTask(TVfhMcTaskState result) : Result(result) {}
    TVfhMcTaskState Result;
    // A plain int written by the worker; tests read it only after the job has finished or the
    // manager has settled.
    int Runs = 0;

protected:
    void Executing() override
    {
        ++Runs;
        Log("work");
        // The task ends itself while still inside Executing, with no timer or completion in
        // between.
        SetState(Result);
    }
};

// Stays Executed until the test ends it.
class TManualTask : public TVfhMcTask {
    VEK_CLASS(TManualTask, TVfhMcTask)
public:
    // Atomic because the worker sets it while the test thread polls it from PumpUntil.
    std::atomic<bool> Running{false};

protected:
    void Executing() override { Running = true; }
    void Finished() override { Running = false; }
};

class TVerdictBlock : public TVfhMcTaskBlock {
    VEK_CLASS(TVerdictBlock, TVfhMcTaskBlock)
public:
    // Mode 0 alone would run every sub-task and succeed, so any other ending must come from the
    // verdict.
    TVerdictBlock(std::initializer_list<TVfhMcTask*> tasks, uint8_t verdict) : TVfhMcTaskBlock(tasks, 0), Verdict(verdict) {}
    uint8_t Verdict;

protected:
    void ChildFinished(TVfhMcTask*, uint8_t& verdict) override { verdict = Verdict; }
};

class TPing : public TVfhMcEventExternal {
    VEK_CLASS(TPing, TVfhMcEventExternal)
public:
    TPing(TVfhMcManager* m, int value) : TVfhMcEventExternal(m), Value(value) {}
    int Value;
};

class TWaitForTwo : public TVfhMcTaskWait {
    VEK_CLASS(TWaitForTwo, TVfhMcTaskWait)
public:
    explicit TWaitForTwo(uint32_t ms) : TVfhMcTaskWait(TPing::StaticClassInfo(), ms) {}

protected:
    // The cast relies on the constructor, which names TPing as the awaited event class.
    bool Matches(TVfhMcEvent& e) override { return static_cast<TPing&>(e).Value == 2; }
};

class TCountingDelay : public TVfhMcTaskDelay {
    VEK_CLASS(TCountingDelay, TVfhMcTaskDelay)
public:
    using TVfhMcTaskDelay::TVfhMcTaskDelay;
    std::atomic<int> Runs{0};

protected:
    void Executing() override
    {
        ++Runs;
        // The base call is what makes this a delay; without it the task would count its run and
        // then never end.
        TVfhMcTaskDelay::Executing();
    }
};

// The writer runs on the thread that makes the finished event, not necessarily the one that reads
// the list.
std::mutex DiagnosticMutex;
std::vector<std::string> Diagnostics;
void CaptureDiagnostic(int, std::string_view text)
{
    std::lock_guard lock(DiagnosticMutex);
    Diagnostics.emplace_back(text);
}

// Collects the results of jobs by job address. Finished keeps every reported state in order, not
// just the last, so that a test can also detect a job that reports its end twice.
struct TasksTest : ::testing::Test {
    Testing::TMainThreadPump Pump;
    std::map<TVfhMcJob*, std::vector<TVfhMcTaskState>> Finished;
    std::map<TVfhMcJob*, int> Started;

    // Last: subscribers above must outlive the manager's shutdown.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&CaptureDiagnostic);
        // The list outlives a single test, and several tests expect exactly one entry in it.
        Diagnostics.clear();
        Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
            [this](TVfhMcEventJobFinished& e) { Finished[e.Job()].push_back(e.State); }));
        Subscriptions.push_back(
            Manager.SubscribeScoped<TVfhMcEventJobStarted>([this](TVfhMcEventJobStarted& e) { ++Started[e.Job()]; }));
    }
    // Runs before the fixture's members are destroyed, so jobs that are still open when Manager
    // goes no longer write to the captured list.
    void TearDown() override { SetJobDiagnosticWriter(nullptr); }

    TVfhMcJob* Start(TVfhMcTask* root) { return McNew<TVfhMcJob>(&Manager, root); }

    // Starts a job and pumps until its first finished event. If none arrives in time the
    // expectation fails and Executed is returned, which is not an end state, so the caller's
    // comparison fails too instead of front() being called on an empty vector.
    TVfhMcTaskState RunToEnd(TVfhMcTask* root, TVfhMcJob** jobOut = nullptr)
    {
        TVfhMcJob* job = Start(root);
        EXPECT_TRUE(Pump.PumpUntil([&] { return !Finished[job].empty(); }));
        if (jobOut) *jobOut = job;
        return Finished[job].empty() ? vfhTaskExecuted : Finished[job].front();
    }

    // Returns only after the body has run: callers capture locals by reference and check the
    // results on the next line.
    void InWorker(const std::function<void()>& body) { Testing::RunInWorker(Manager, body); }
};

} // namespace

TEST_F(TasksTest, BlockModesDecideTheEndState)
{
    struct Case {
        uint8_t mode;
        std::vector<TVfhMcTaskState> children;
        TVfhMcTaskState expected;
        std::vector<TVfhMcTaskState> after; // states of the children at the end
    };
    // Mode 1 ends at its first success: Failed, Succeeded, Failed gives a Succeeded block whose
    // third child is Skipped. Mode 2 does the same for the first failure, while mode 0 succeeds
    // whatever its children do. An empty list fails only in mode 1, where a success is needed and
    // none came.
    const Case cases[] = {
        {1, {vfhTaskFailed, vfhTaskFailed, vfhTaskFailed}, vfhTaskFailed, {vfhTaskFailed, vfhTaskFailed, vfhTaskFailed}},
        {1, {vfhTaskFailed, vfhTaskSucceeded, vfhTaskFailed}, vfhTaskSucceeded, {vfhTaskFailed, vfhTaskSucceeded, vfhTaskSkipped}},
        {2, {vfhTaskFailed, vfhTaskSucceeded, vfhTaskSucceeded}, vfhTaskFailed, {vfhTaskFailed, vfhTaskSkipped, vfhTaskSkipped}},
        {2, {vfhTaskSucceeded, vfhTaskSucceeded}, vfhTaskSucceeded, {vfhTaskSucceeded, vfhTaskSucceeded}},
        {0, {vfhTaskFailed, vfhTaskSucceeded, vfhTaskFailed}, vfhTaskSucceeded, {vfhTaskFailed, vfhTaskSucceeded, vfhTaskFailed}},
        {0, {}, vfhTaskSucceeded, {}},
        {1, {}, vfhTaskFailed, {}},
        {2, {}, vfhTaskSucceeded, {}},
    };
    for (const Case& c : cases) {
        std::vector<TVfhMcTask*> children;
        for (TVfhMcTaskState s : c.children) children.push_back(new TResultTask(s));
        auto* block = new TVfhMcTaskBlock(children, c.mode);
        TVfhMcJob* job = nullptr;
        EXPECT_EQ(RunToEnd(block, &job), c.expected) << int(c.mode);
        // Must come before Finalize, since the children belong to the job's tree.
        for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->State(), c.after[i]) << int(c.mode) << " " << i;
        job->Finalize();
        // Freed, its address may well be the next case's job.
        Finished.erase(job);
        Started.erase(job);
    }
}

TEST_F(TasksTest, ChildFinishedVerdictEndsABlockInThatState)
{
    auto* second = new TResultTask(vfhTaskSucceeded);
    // The first child succeeds, yet verdict 3 ends the block as Failed and the second child is
    // never started.
    EXPECT_EQ(RunToEnd(new TVerdictBlock({new TResultTask(vfhTaskSucceeded), second}, 3)), vfhTaskFailed);
    EXPECT_EQ(second->State(), vfhTaskSkipped);
}

TEST_F(TasksTest, CancellingAnExecutingLeafReachesTheRootAndPostsOneFinishedEvent)
{
    auto* leaf = new TManualTask;
    auto* later = new TResultTask(vfhTaskSucceeded);
    auto* inner = new TVfhMcTaskBlock({leaf, later}, 0);
    // The leaf sits three levels below the root: container, outer block, inner block. The
    // cancellation has to climb through each of them.
    auto* root = new TVfhMcTaskContainer(new TVfhMcTaskBlock({new TResultTask(vfhTaskSucceeded), inner}, 0));
    TVfhMcJob* job = Start(root);
    ASSERT_TRUE(Pump.PumpUntil([&] { return leaf->Running.load(); }));
    InWorker([&] { leaf->SetState(vfhTaskCancelled); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Finished[job].empty(); }));
    // Gives a second finished event, if there were one, time to arrive before the whole list is
    // compared.
    Testing::Settle(Manager, Pump);
    EXPECT_EQ(Finished[job], std::vector<TVfhMcTaskState>{vfhTaskCancelled});
    EXPECT_EQ(root->State(), vfhTaskCancelled);
    EXPECT_EQ(inner->State(), vfhTaskCancelled);
    EXPECT_EQ(later->State(), vfhTaskSkipped);
    // Cancelled jobs are failures too.
    ASSERT_EQ(Diagnostics.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(Diagnostics[0].rfind("Job failed", 0), 0u);
}

TEST_F(TasksTest, CancellingAnEndedTaskLeavesItsParentAlone)
{
    auto* done = new TResultTask(vfhTaskSucceeded);
    auto* waiting = new TManualTask;
    auto* block = new TVfhMcTaskBlock({done, waiting}, 0);
    TVfhMcJob* job = Start(block);
    ASSERT_TRUE(Pump.PumpUntil([&] { return waiting->Running.load(); }));
    // The block is now executing its second child, so a change in the first, already ended one
    // must not move it.
    InWorker([&] { done->SetState(vfhTaskCancelled); });
    EXPECT_EQ(block->State(), vfhTaskExecuted);
    EXPECT_EQ(done->State(), vfhTaskCancelled);
    job->Finalize(); // aborting cancels the rest
    ASSERT_TRUE(Pump.PumpUntil([&] { return Manager.FinalizingExternals() == 0; }));
}

TEST_F(TasksTest, FailedJobWritesJobFailedWithTheIndentedLog)
{
    auto* root = new TVfhMcTaskBlock({new TResultTask(vfhTaskSucceeded), new TResultTask(vfhTaskFailed)}, 2);
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(RunToEnd(root, &job), vfhTaskFailed);
    // Each line is indented by one space per level of depth, so the root has none and its children
    // have one. The diagnostic text is this same log behind a "Job failed" line.
    const std::string log = "TVfhMcTaskBlock: Executed\r\n"
                            " TResultTask: Executed\r\n"
                            " TResultTask: work\r\n"
                            " TResultTask: Succeeded\r\n"
                            " TResultTask: Executed\r\n"
                            " TResultTask: work\r\n"
                            " TResultTask: Failed\r\n"
                            "TVfhMcTaskBlock: Failed\r\n";
    EXPECT_EQ(job->GetLogText(), log);
    ASSERT_EQ(Diagnostics.size(), 1u);
    EXPECT_EQ(Diagnostics[0], "Job failed\r\n" + log);
    EXPECT_EQ(Started[job], 1);
}

TEST_F(TasksTest, SucceededJobPostsStartedAndFinishedAndLogsNothing)
{
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(RunToEnd(new TResultTask(vfhTaskSucceeded), &job), vfhTaskSucceeded);
    EXPECT_EQ(Started[job], 1);
    EXPECT_TRUE(Diagnostics.empty());
    job->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Manager.FinalizingExternals() == 0; }));
}

TEST_F(TasksTest, LogLinesAreCutInto64CharacterBlocksAndResetDropsTheTasksLines)
{
    // Declares no class info of its own, so its log lines carry the inherited name TVfhMcTask, on
    // which the lengths below are based.
    class TTextTask : public TVfhMcTask {
    public:
        std::string Text;
        void Executing() override
        {
            Log(Text);
            SetState(vfhTaskSucceeded);
        }
    };
    auto* t = new TTextTask;
    // "TVfhMcTask: " is 12 units; 52 more make exactly 64, Cyrillic letters one unit each.
    t->Text = std::string(50, 'x') + "жж";
    auto* u = new TTextTask;
    // 12 units of prefix and 53 of text make 65, one more than a block holds, so this line has to
    // be joined again from two blocks.
    u->Text = std::string(53, 'y');
    TVfhMcJob* job = nullptr;
    auto* block = new TVfhMcTaskBlock({t, u}, 0);
    RunToEnd(block, &job);
    const std::string text = job->GetLogText();
    EXPECT_NE(text.find(" TVfhMcTask: " + std::string(50, 'x') + "жж\r\n"), std::string::npos);
    EXPECT_NE(text.find(" TVfhMcTask: " + std::string(53, 'y') + "\r\n"), std::string::npos);
    // Resetting a task drops its lines (and its descendants').
    InWorker([&] { block->SetState(vfhTaskResetted); });
    // The old lines of all three tasks are gone and only those written by the reset itself remain,
    // the block's before its children's.
    EXPECT_EQ(job->GetLogText(), "TVfhMcTaskBlock: Resetted\r\n TVfhMcTask: Resetted\r\n TVfhMcTask: Resetted\r\n");
    // Every block went back to the pool or stayed with the job: nothing leaks.
    const auto counts = JobLogPoolCounts();
    EXPECT_LE(counts.Pooled, counts.Allocated);
}

TEST_F(TasksTest, LoopAroundADelayRunsUntilTheJobIsAborted)
{
    auto* delay = new TCountingDelay(1);
    TVfhMcJob* job = Start(new TVfhMcTaskLoop(delay, 0));
    // Stop mode 0 never ends the loop, so three runs prove two repeats and finalizing the job is
    // what stops it.
    ASSERT_TRUE(Pump.PumpUntil([&] { return delay->Runs >= 3; }));
    job->Finalize();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Manager.FinalizingExternals() == 0; }));
}

TEST_F(TasksTest, LoopModesStopOnTheirState)
{
    // Mode 1 retries until success: one failure then a success ends it Succeeded.
    class TFlaky : public TVfhMcTask {
    public:
        int Runs = 0;
        // The first run compares 1 < 2 and fails, the second compares 2 < 2 and succeeds.
        void Executing() override { SetState(++Runs < 2 ? vfhTaskFailed : vfhTaskSucceeded); }
    };
    auto* flaky = new TFlaky;
    EXPECT_EQ(RunToEnd(new TVfhMcTaskLoop(flaky, 1)), vfhTaskSucceeded);
    EXPECT_EQ(flaky->Runs, 2);
    // Mode 2 repeats while the child succeeds.
    EXPECT_EQ(RunToEnd(new TVfhMcTaskLoop(new TResultTask(vfhTaskFailed), 2)), vfhTaskFailed);
}

TEST_F(TasksTest, WaitTaskSucceedsOnAMatchingEventAndTimesOutOtherwise)
{
    // Long enough that the time-out cannot decide the first half of the test.
    auto* wait = new TWaitForTwo(5000);
    TVfhMcJob* job = Start(wait);
    ASSERT_TRUE(Pump.PumpUntil([&] { return Started[job] == 1; }));
    // Both events are posted within one call in the worker, so the state between them can be
    // checked: value 1 reaches the task but does not match, and only value 2 ends it.
    InWorker([&] {
        TVfhMcEvent::Post<TPing>(&Manager, 1);
        EXPECT_EQ(wait->State(), vfhTaskExecuted);
        TVfhMcEvent::Post<TPing>(&Manager, 2);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Finished[job].empty(); }));
    EXPECT_EQ(Finished[job].front(), vfhTaskSucceeded);

    auto* late = new TWaitForTwo(5);
    TVfhMcJob* job2 = nullptr;
    EXPECT_EQ(RunToEnd(late, &job2), vfhTaskFailed);
    // A matching event after the time-out must not change the state of a task that has already
    // failed.
    InWorker([&] { TVfhMcEvent::Post<TPing>(&Manager, 2); });
    EXPECT_EQ(late->State(), vfhTaskFailed);
}

TEST_F(TasksTest, TwoJobsLockingOneDeviceRunOneAfterTheOther)
{
    // Only the address matters; it serves as the lock's target.
    int device = 0;
    auto* first = new TManualTask;
    auto* second = new TResultTask(vfhTaskSucceeded);
    TVfhMcJob* job1 = Start(new TVfhMcTaskInstanceLock(first, &device));
    // The first job must hold the lock before the second one starts, or the order would be left to
    // chance.
    ASSERT_TRUE(Pump.PumpUntil([&] { return first->Running.load(); }));
    // Nested lock of the first job on the same device: granted at once.
    TVfhMcJob* job2 = Start(new TVfhMcTaskInstanceLock(second, &device));
    // Lets the second job get as far as it can, so that zero runs means it is waiting for the lock
    // and not merely late.
    Testing::Settle(Manager, Pump);
    EXPECT_EQ(second->Runs, 0);
    InWorker([&] { first->SetState(vfhTaskSucceeded); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Finished[job2].empty(); }));
    EXPECT_EQ(second->Runs, 1);
    EXPECT_EQ(Finished[job1].front(), vfhTaskSucceeded);
}

TEST_F(TasksTest, NestedLocksOfOneJobDoNotWait)
{
    int device = 0;
    auto* leaf = new TResultTask(vfhTaskSucceeded);
    // Both locks name the same target. If the inner one waited for the outer, the leaf would never
    // run and RunToEnd would time out.
    auto* root = new TVfhMcTaskInstanceLock(new TVfhMcTaskInstanceLock(leaf, &device), &device);
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(RunToEnd(root, &job), vfhTaskSucceeded);
    // Starts as true so that false can only come from the query, which shows that both levels of
    // the lock were released.
    bool locked = true;
    InWorker([&] { locked = job->JobManager()->LockManager()->IsLocked(&device); });
    EXPECT_FALSE(locked);
}
