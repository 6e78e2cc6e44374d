/*
 * Runs jobs made of task trees and reports their progress, statistics and logs. TVfhMcJob attaches
 * its root task and puts it into Executed; from there SetState drives everything, recording each
 * change in the job before it calls the task's own hooks. An ending task reports to its parent,
 * which starts the next sub-task or ends itself, until the root posts the job-finished event.
 * Durations gathered per task class are shared through the job manager and serve as weights for
 * the progress estimate. Log lines are built from pooled blocks and stay with the job until a
 * reset drops them or the job is destroyed.
 */
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"

#include "Frameworks/Core/Rtl/Unicode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Conventional/Management/Locks.h"

namespace Vek {

namespace {

// Steady clock, so durations stay correct when the system time is changed.
int64_t Now() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int64_t Frequency = 1'000'000'000; // counter units per second

std::atomic<uint32_t> ProgressThresholdMs{10'000};
std::atomic<uint32_t> ProgressPeriodMs{3'000};

std::atomic<TVfhMcDiagnosticWriter> DiagnosticWriter{nullptr};

// The acquire load pairs with the release store in SetJobDiagnosticWriter, so whatever was
// prepared before a writer was installed is visible here. With no writer set the text goes to the
// general log.
void WriteDiagnostic(int level, std::string_view text)
{
    if (TVfhMcDiagnosticWriter w = DiagnosticWriter.load(std::memory_order_acquire))
        w(level, text);
    else
        LogMessage(level, text);
}



} // namespace

// ---------------------------------------------------------------------------
// Job-log block pool. Jobs of several managers (so several worker threads)
// share it, so taking and returning blocks is serialised.

inline constexpr int VfhLogBlockChars = 64;

// A line is one or more blocks chained by Next. Only the first block carries the meaning of
// NextLine, Task, Depth and Level; later blocks use just Next, Length and Text.
struct TVfhMcJobLogBlock {
    TVfhMcJobLogBlock* Next = nullptr;     // next block of the line (or of the pool)
    TVfhMcJobLogBlock* NextLine = nullptr; // first block of the previous (older) line
    // Not owned. ForgetTask nulls it when the task is detached, so the line outlives its task
    // without a dangling pointer.
    const TVfhMcTask* Task = nullptr;
    uint16_t Length = 0;
    uint16_t Depth = 0;
    uint8_t Level = 0;
    char16_t Text[VfhLogBlockChars];
};

namespace {

class TLogBlockPool {
public:
    ~TLogBlockPool()
    {
        while (FFree) delete std::exchange(FFree, FFree->Next);
    }

    // A reused block is reset to its defaults before it is handed out, which clears the old Next
    // and NextLine links. A new block is allocated after the lock is released, so other threads
    // don't wait for the heap.
    TVfhMcJobLogBlock* Take()
    {
        {
            std::lock_guard lock(FMutex);
            if (FFree) {
                TVfhMcJobLogBlock* b = std::exchange(FFree, FFree->Next);
                --FPooled;
                *b = TVfhMcJobLogBlock{};
                return b;
            }
            ++FAllocated;
        }
        return new TVfhMcJobLogBlock{};
    }

    // Returns a whole line (its blocks chained by Next).
    void Give(TVfhMcJobLogBlock* chain) noexcept
    {
        if (!chain) return;
        TVfhMcJobLogBlock* last = chain;
        size_t n = 1;
        // The chain still belongs to the caller here, so it is walked before locking and only the
        // splice into the free list needs the mutex.
        while (last->Next) {
            last = last->Next;
            ++n;
        }
        std::lock_guard lock(FMutex);
        last->Next = FFree;
        FFree = chain;
        FPooled += n;
    }

    TVfhMcJobLogPoolCounts Counts()
    {
        std::lock_guard lock(FMutex);
        return {FAllocated, FPooled};
    }

private:
    std::mutex FMutex;
    TVfhMcJobLogBlock* FFree = nullptr;
    // Grows only when a new block is made; blocks in use are FAllocated minus FPooled.
    size_t FAllocated = 0;
    size_t FPooled = 0;
};

TLogBlockPool& Pool()
{
    static TLogBlockPool pool;
    return pool;
}

} // namespace

TVfhMcJobLogPoolCounts JobLogPoolCounts() noexcept { return Pool().Counts(); }

void SetJobDiagnosticWriter(TVfhMcDiagnosticWriter writer) noexcept
{
    DiagnosticWriter.store(writer, std::memory_order_release);
}

const char* TaskStateText(TVfhMcTaskState state) noexcept
{
    switch (state) {
    case vfhTaskResetted: return "Resetted";
    case vfhTaskExecuted: return "Executed";
    case vfhTaskSucceeded: return "Succeeded";
    case vfhTaskFailed: return "Failed";
    case vfhTaskCancelled: return "Cancelled";
    case vfhTaskSkipped: return "Skipped";
    }
    return "";
}

// ---------------------------------------------------------------------------
// Task

TVfhMcTask::~TVfhMcTask()
{
    // Owners clear FParent before they delete a sub-task, and Detach clears FJob, so either one
    // still set means the task was freed out of turn.
    if (FJob || FParent) LogMessage(2, std::string("Task freed while attached: ") + ClassName());
}

TVfhMcManager* TVfhMcTask::Manager() const { return FJob ? FJob->Manager() : nullptr; }

// The root has depth 0. The value becomes the indentation of the task's lines in GetLogText.
int TVfhMcTask::Depth() const noexcept
{
    int d = 0;
    for (const TVfhMcTask* p = FParent; p; p = p->FParent) ++d;
    return d;
}

// A strict test: a task is not its own descendant, so DropLogLines compares for equality
// separately.
bool TVfhMcTask::IsDescendantOf(const TVfhMcTask* task) const noexcept
{
    for (const TVfhMcTask* p = FParent; p; p = p->FParent)
        if (p == task) return true;
    return false;
}

// Walks from this task up to the root, so a lock counts as held when the task itself or an
// enclosing instance lock has that target. It may be asked only while the task is Executed.
bool TVfhMcTask::HoldsLock(const void* target) const
{
    VFC_ASSERT(FState == vfhTaskExecuted);
    for (const TVfhMcTask* t = this; t; t = t->FParent)
        if (t->Is<TVfhMcTaskInstanceLock>() && static_cast<const TVfhMcTaskInstanceLock*>(t)->Target() == target)
            return true;
    return false;
}

void TVfhMcTask::Log(std::string_view text, uint8_t level)
{
    if (FJob) FJob->AddLogLine(this, text, level);
}

void TVfhMcTask::LogArgs(std::initializer_list<TVfhMcLogArg> values, uint8_t level)
{
    std::string line;
    for (const auto& v : values) {
        if (auto* i = std::get_if<int64_t>(&v.Value)) {
            line += std::to_string(*i);
        } else if (auto* p = std::get_if<const void*>(&v.Value)) {
            char buf[16];
            // Eight hex digits with leading zeros, such as 00001234, taken from the low 32 bits of
            // the pointer; they fit buf with the terminator.
            std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(*p)));
            line += buf;
        } else {
            line += std::get<std::string>(v.Value);
        }
    }
    Log(line, level);
}

void TVfhMcTask::LogOSError(int code)
{
    ::Vek::LogOSError(code, GetName());
    Log(std::strerror(code), VfhLogError);
}

// Ties the task to a job and adds it to the job's tallies. Parents must be attached before their
// sub-tasks, because the search for an ancestor with a statistics entry reads FStatistics of the
// tasks above.
void TVfhMcTask::Attach(TVfhMcJob* job)
{
    VFC_ASSERT(!FJob);
    FJob = job;
    FStatistics = job->EntryFor(GetClassInfo());
    FCounted = false;
    if (FStatistics) {
        bool ancestorHasEntry = false;
        for (TVfhMcTask* p = FParent; p; p = p->FParent)
            if (p->FStatistics) ancestorHasEntry = true;
        // Only the outermost task with an entry is counted for progress. If a block and its
        // sub-task both have entries, counting both would weigh the same time twice.
        FCounted = !ancestorHasEntry;
        if (FCounted) ++FStatistics->Expected;
    }
    FExchange = IsExchange();
    // A task that had already succeeded when attached enters the tally as confirmed at once.
    FConfirmed = FExchange && FState == vfhTaskSucceeded;
    if (FExchange) job->CountExchanges(1, FConfirmed ? 1 : 0);
}

void TVfhMcTask::Detach()
{
    if (FJob) {
        // Must come before FJob is cleared: the job holds raw pointers to the task in its log
        // lines and perhaps in FTimedTask.
        FJob->ForgetTask(this);
        if (FExchange) FJob->CountExchanges(-1, FConfirmed ? -1 : 0);
    }
    FExchange = false;
    FConfirmed = false;
    FJob = nullptr;
}

// The single path for state changes. Each case sets FState and informs the job first, and calls
// hooks last, because a hook can change the state of this task, its parent or its sub-tasks before
// it returns. Code after a hook must therefore not assume that FState is still the value just set.
void TVfhMcTask::SetState(TVfhMcTaskState state)
{
    const TVfhMcTaskState previous = FState;
    // An answered exchange stays answered, even once its job is cancelled;
    // one run again is answered only when it is again.
    if (FExchange && FJob) {
        if (state == vfhTaskSucceeded && !FConfirmed) {
            FConfirmed = true;
            FJob->CountExchanges(0, 1);
        } else if (state == vfhTaskResetted && FConfirmed) {
            FConfirmed = false;
            FJob->CountExchanges(0, -1);
        }
    }
    switch (state) {
    case vfhTaskResetted:
        VFC_ASSERT(previous == vfhTaskSucceeded || previous == vfhTaskFailed || previous == vfhTaskSkipped);
        // Lines of the earlier run go first, those of descendants included; the Resetted line
        // logged next then survives as the start of the new run.
        if (FJob) FJob->DropLogLines(this);
        FState = state;
        Log(TaskStateText(state));
        if (FJob) FJob->StatisticsReset(this);
        Resetting(previous);
        break;
    case vfhTaskExecuted:
        VFC_ASSERT(previous == vfhTaskResetted);
        // Taken before StatisticsStart and Executing, since progress and durations are measured
        // from it and the task may already end inside Executing.
        FStartTime = Now();
        FState = state;
        Log(TaskStateText(state));
        if (FJob) FJob->StatisticsStart(this);
        Executing();
        break;
    case vfhTaskSucceeded:
    case vfhTaskFailed:
        VFC_ASSERT(previous == vfhTaskExecuted);
        FState = state;
        Log(TaskStateText(state));
        if (FJob) {
            if (state == vfhTaskSucceeded)
                FJob->StatisticsSuccess(this);
            else
                FJob->StatisticsFailure(this);
        }
        // Finished runs before the parent is told, so an instance lock is released and a wait is
        // unsubscribed before the next sibling starts. StatisticsSuccess or StatisticsFailure has
        // also cleared the timed task by then, which StatisticsStart asserts for that sibling.
        Finished();
        if (FParent)
            FParent->OnChildFinished(this);
        else if (FJob)
            TVfhMcEvent::Post<TVfhMcEventJobFinished>(FJob, state);
        break;
    case vfhTaskCancelled:
        // Stops the recursion between parent and sub-task: each cancels the other, and the second
        // call finds the state already set.
        if (previous == vfhTaskCancelled) return;
        FState = state;
        Log(TaskStateText(state));
        if (FJob) FJob->StatisticsCancel(this, previous);
        Cancelling(previous);
        Finished();
        // A task that had already ended has reported its end before, so only one cancelled while
        // Resetted or Executed passes the cancellation upwards.
        if (previous != vfhTaskResetted && previous != vfhTaskExecuted) return;
        if (FParent)
            FParent->SetState(vfhTaskCancelled);
        else if (FJob)
            TVfhMcEvent::Post<TVfhMcEventJobFinished>(FJob, state);
        break;
    case vfhTaskSkipped:
        VFC_ASSERT(previous == vfhTaskResetted);
        FState = state;
        Log(TaskStateText(state));
        if (FJob) FJob->StatisticsSkip(this);
        Skipping();
        break;
    default:
        VFC_ASSERT(false);
    }
}

// ---------------------------------------------------------------------------
// Block

namespace {
// Bit n set: a sub-task ending in state n lets the block go on.
constexpr uint8_t BlockContinueMask[3] = {0x0C, 0x08, 0x04};
// State a block takes when it runs out of sub-tasks, indexed by mode. In mode 1 the block goes on
// only past sub-tasks that match its mask, and reaching the end counts as Failed.
constexpr TVfhMcTaskState BlockEndState[3] = {vfhTaskSucceeded, vfhTaskFailed, vfhTaskSucceeded};
constexpr bool IsEnded(TVfhMcTaskState s) { return s >= vfhTaskSucceeded; }
} // namespace

TVfhMcTaskBlock::TVfhMcTaskBlock(uint8_t mode) : FMode(mode) { VFC_ASSERT(mode <= 2); }

TVfhMcTaskBlock::TVfhMcTaskBlock(std::initializer_list<TVfhMcTask*> tasks, uint8_t mode)
    : TVfhMcTaskBlock(std::vector<TVfhMcTask*>(tasks), mode)
{
}

// The block takes ownership of the tasks and copies the pointer list, so FTasks points into
// FOwnArray. FFixed then bars SetTasks for good.
TVfhMcTaskBlock::TVfhMcTaskBlock(const std::vector<TVfhMcTask*>& tasks, uint8_t mode) : FMode(mode), FFixed(true)
{
    VFC_ASSERT(mode <= 2);
    FOwnArray = tasks;
    for (TVfhMcTask* t : FOwnArray) {
        VFC_ASSERT(t && !t->FParent);
        t->FParent = this;
    }
    FTasks = FOwnArray.data();
    FCount = static_cast<int>(FOwnArray.size());
}

TVfhMcTaskBlock::~TVfhMcTaskBlock()
{
    for (int i = 0; i < FCount; ++i) {
        // Cleared first, or the sub-task's destructor would log it as freed while attached.
        FTasks[i]->FParent = nullptr;
        delete FTasks[i];
    }
}

// Replaces the sub-task list between runs of sub-tasks, for instance from ChildFinished. The array
// itself is not copied, so it must outlive its use here, while the tasks in it become owned by the
// block. With A ended and B Resetted, passing A, B, C gives ended = 1 and kept = 2: C is adopted
// and attached, and StartNext goes on with B.
void TVfhMcTaskBlock::SetTasks(TVfhMcTask* const* tasks, int count)
{
    VFC_ASSERT(!FFixed);
    VFC_ASSERT(!FCurrent);
    VFC_ASSERT(count >= 0);
    // Leading ended sub-tasks, then Resetted ones, then new ones.
    int ended = 0;
    int i = 0;
    for (; i < count && tasks[i]->FParent == this && IsEnded(tasks[i]->FState); ++i) ++ended;
    for (; i < count && tasks[i]->FParent == this; ++i) VFC_ASSERT(tasks[i]->FState == vfhTaskResetted);
    const int kept = i;
    for (; i < count; ++i) {
        VFC_ASSERT(tasks[i]->FParent == nullptr);
        VFC_ASSERT(tasks[i]->FState == vfhTaskResetted);
    }
    if (tasks == FTasks && count <= FCount) {
        // Shrinking: the same array cut short, nothing new.
        VFC_ASSERT(kept == count);
        for (int j = count; j < FCount; ++j) {
            TVfhMcTask* gone = FTasks[j];
            if (FJob) {
                // Takes the dropped task out of the expected work, and out of the ended work if it
                // had ended, before Detach cuts its link to the job.
                if (gone->FJob) FJob->StatisticsCancel(gone, gone->FState);
                gone->Detach();
            }
            gone->FParent = nullptr;
            delete gone;
        }
    } else {
        // Growing: every old sub-task is kept in front.
        VFC_ASSERT(kept == FCount);
        for (int j = 0; j < FCount; ++j) VFC_ASSERT(tasks[j] == FTasks[j]);
        VFC_ASSERT(FCount == 0 || ended >= FEnded);
    }
    FTasks = tasks;
    FCount = count;
    FEnded = ended;
    for (int j = kept; j < count; ++j) {
        tasks[j]->FParent = this;
        if (FJob) tasks[j]->Attach(FJob);
    }
}

void TVfhMcTaskBlock::Attach(TVfhMcJob* job)
{
    // The block goes first so that its sub-tasks find its statistics entry when they look for a
    // counted ancestor.
    TVfhMcTask::Attach(job);
    for (int i = 0; i < FCount; ++i) FTasks[i]->Attach(job);
}

void TVfhMcTaskBlock::Detach()
{
    for (int i = 0; i < FCount; ++i) FTasks[i]->Detach();
    TVfhMcTask::Detach();
}

int TVfhMcTaskBlock::GetDescendantCount() const
{
    int n = 0;
    for (int i = 0; i < FCount; ++i) n += FTasks[i]->GetDescendantCount() + 1;
    return n;
}

// Pre-order: each sub-task is followed directly by its own descendants. GetDescendantCount gives
// the number of items this adds.
void TVfhMcTaskBlock::EnumerateDescendants(std::vector<TVfhMcTask*>& out) const
{
    for (int i = 0; i < FCount; ++i) {
        out.push_back(FTasks[i]);
        FTasks[i]->EnumerateDescendants(out);
    }
}

void TVfhMcTaskBlock::StartNext()
{
    // An empty block ends here straight away with the end state of its mode.
    if (FEnded >= FCount) {
        SetState(BlockEndState[FMode]);
        return;
    }
    // Set before the sub-task starts, because it may finish inside SetState and OnChildFinished
    // asserts that it is the current one.
    FCurrent = FTasks[FEnded];
    FCurrent->SetState(vfhTaskExecuted);
}

void TVfhMcTaskBlock::Executing() { StartNext(); }

void TVfhMcTaskBlock::SkipRemaining()
{
    for (int i = 0; i < FCount; ++i)
        if (FTasks[i]->FState == vfhTaskResetted) FTasks[i]->SetState(vfhTaskSkipped);
}

// Sub-tasks not yet run become Skipped before the block itself ends, so no Resetted one is left
// when the parent hears of it. FEnded is moved to the end to match.
void TVfhMcTaskBlock::EndBlock(TVfhMcTaskState state)
{
    SkipRemaining();
    FEnded = FCount;
    SetState(state);
}

void TVfhMcTaskBlock::OnChildFinished(TVfhMcTask* child)
{
    VFC_ASSERT(child == FCurrent);
    // Cleared and counted before ChildFinished is called, which lets that hook call SetTasks: it
    // asserts that no sub-task is current and compares its ended count with FEnded.
    FCurrent = nullptr;
    ++FEnded;
    if (BlockContinueMask[FMode] & (1u << child->FState)) {
        // 1 means go on. The hook may write 2 to 4 instead, which is taken as the state to end the
        // block in, with the remaining sub-tasks skipped.
        uint8_t verdict = 1;
        ChildFinished(child, verdict);
        if (verdict == 1) {
            StartNext();
            return;
        }
        VFC_ASSERT(verdict >= 2 && verdict <= 4);
        EndBlock(static_cast<TVfhMcTaskState>(verdict));
        return;
    }
    // The mask doesn't let the block continue after this state, so the block takes the sub-task's
    // state as its own. With mask 0x08, for example, only state 3 continues and state 2 ends the
    // block.
    EndBlock(child->FState);
}

void TVfhMcTaskBlock::Cancelling(TVfhMcTaskState)
{
    // FCurrent is emptied before the call. The cancelled sub-task calls SetState on this block in
    // turn, which returns at once because the block is already Cancelled.
    if (TVfhMcTask* current = std::exchange(FCurrent, nullptr)) {
        current->SetState(vfhTaskCancelled);
        ++FEnded;
    }
    SkipRemaining();
}

void TVfhMcTaskBlock::Skipping() { SkipRemaining(); }

void TVfhMcTaskBlock::Resetting(TVfhMcTaskState)
{
    FEnded = 0;
    for (int i = 0; i < FCount; ++i) {
        TVfhMcTask* t = FTasks[i];
        // Cancelled is final, as SetState doesn't accept a reset from it. A block holding such a
        // sub-task can't run again and is cancelled too.
        if (t->FState == vfhTaskCancelled) {
            SetState(vfhTaskCancelled);
            return;
        }
        if (IsEnded(t->FState)) t->SetState(vfhTaskResetted);
        // Resetting a sub-task may meet a cancelled task deeper down, and that cancellation climbs
        // to this block; the rest must then be left alone.
        if (FState == vfhTaskCancelled) return;
    }
}

// ---------------------------------------------------------------------------
// Container, loop, instance lock

TVfhMcTaskContainer::TVfhMcTaskContainer(TVfhMcTask* child) : FChild(child)
{
    VFC_ASSERT(child && !child->FParent);
    child->FParent = this;
}

TVfhMcTaskContainer::~TVfhMcTaskContainer()
{
    FChild->FParent = nullptr;
    delete FChild;
}

void TVfhMcTaskContainer::Attach(TVfhMcJob* job)
{
    TVfhMcTask::Attach(job);
    FChild->Attach(job);
}

void TVfhMcTaskContainer::Detach()
{
    FChild->Detach();
    TVfhMcTask::Detach();
}

void TVfhMcTaskContainer::EnumerateDescendants(std::vector<TVfhMcTask*>& out) const
{
    out.push_back(FChild);
    FChild->EnumerateDescendants(out);
}

void TVfhMcTaskContainer::Executing() { FChild->SetState(vfhTaskExecuted); }

// A plain container mirrors the result of its only sub-task. Cancellation doesn't come this way;
// SetState passes it straight to the parent.
void TVfhMcTaskContainer::OnChildFinished(TVfhMcTask* child) { SetState(child->FState); }

void TVfhMcTaskContainer::Cancelling(TVfhMcTaskState)
{
    if (FChild->FState == vfhTaskResetted)
        FChild->SetState(vfhTaskSkipped);
    else if (FChild->FState == vfhTaskExecuted)
        FChild->SetState(vfhTaskCancelled);
}

void TVfhMcTaskContainer::Skipping()
{
    if (FChild->FState == vfhTaskResetted) FChild->SetState(vfhTaskSkipped);
}

void TVfhMcTaskContainer::Resetting(TVfhMcTaskState)
{
    if (FChild->FState == vfhTaskCancelled)
        SetState(vfhTaskCancelled);
    else if (IsEnded(FChild->FState))
        FChild->SetState(vfhTaskResetted);
}

// Decides after each pass whether to stop or run the same sub-task again. Stop mode 0 ignores the
// result, while modes 1 and 2 end the loop with the sub-task's state when it matches their mask.
// Once ShouldRepeat declines, mode 1 ends as Failed, since the state it was looping for never
// came, and the others as Succeeded.
void TVfhMcTaskLoop::OnChildFinished(TVfhMcTask* child)
{
    static constexpr uint8_t StopMask[3] = {0x00, 0x04, 0x08};
    const TVfhMcTaskState s = child->State();
    if (StopMask[FStopMode] & (1u << s)) {
        SetState(s);
        return;
    }
    if (ShouldRepeat()) {
        child->SetState(vfhTaskResetted);
        // The reset may have found a cancelled descendant and cancelled this loop through its
        // parent link, in which case the sub-task must not start.
        if (FState != vfhTaskCancelled) child->SetState(vfhTaskExecuted);
        return;
    }
    SetState(FStopMode == 1 ? vfhTaskFailed : vfhTaskSucceeded);
}

// The sub-task starts only when the lock manager calls back with the lock. The request is made in
// the name of the job's root task.
void TVfhMcTaskInstanceLock::Executing()
{
    VFC_ASSERT(FJob);
    TVfhMcLockManager* locks = FJob->JobManager()->LockManager();
    locks->Request(FTarget, FJob->RootTask(),
                   [this](uint64_t id) {
                       // Stored before the sub-task starts: it may end at once, and Finished then
                       // needs the id to release the lock.
                       FLockId = id;
                       FChild->SetState(vfhTaskExecuted);
                   },
                   FLockId);
}

void TVfhMcTaskInstanceLock::Finished()
{
    // The exchange zeroes the id, so a second Finished, as after cancelling an ended task,
    // releases nothing.
    if (const uint64_t id = std::exchange(FLockId, 0); id && FJob) FJob->JobManager()->LockManager()->Release(id);
}

// ---------------------------------------------------------------------------
// Timers

void TVfhMcTaskTimer::StartTimer()
{
    // A negative due time is relative, in units of 100 ns: 250 ms becomes -2,500,000. The first
    // argument, the period, is 0 for a single shot.
    const int error = FTimer.Start(0, false, -int64_t(FMilliseconds) * 10000, [this] { TimerElapsed(); });
    if (error) {
        LogOSError(error);
        SetState(vfhTaskFailed);
    }
}

void TVfhMcTaskTimer::Executing() { StartTimer(); }

void TVfhMcTaskTimer::Cancelling(TVfhMcTaskState previous)
{
    if (previous == vfhTaskExecuted) FTimer.Cancel(false);
}

void TVfhMcTaskTimer::Detach()
{
    // The callback captures this, so the timer is closed while the task still exists and before
    // the base class clears FJob.
    FTimer.Close();
    TVfhMcTask::Detach();
}

// For a delay the elapsed time is the goal; for a wait it is the timeout, hence the opposite
// states.
void TVfhMcTaskDelay::TimerElapsed() { SetState(vfhTaskSucceeded); }

void TVfhMcTaskWait::TimerElapsed() { SetState(vfhTaskFailed); }

void TVfhMcTaskWait::Executing()
{
    StartTimer();
    // If the timer can't be started, StartTimer has already failed the task and Finished has run,
    // so a subscription made now would not be removed by it.
    if (FState != vfhTaskExecuted) return;
    FSubscription = Manager()->Subscribe(*FEventClass, [this](TVfhMcEvent& event) {
        if (FState == vfhTaskExecuted && Matches(event)) {
            FTimer.Cancel(false);
            SetState(vfhTaskSucceeded);
        }
    });
}

// Runs for every way the wait can end, whether by event, timeout or cancellation, so neither
// subscription nor timer stays active.
void TVfhMcTaskWait::Finished()
{
    if (FSubscription.Assigned() && Manager()) Manager()->Unsubscribe(FSubscription);
    FTimer.Cancel(false);
}

// ---------------------------------------------------------------------------
// Job manager

namespace {

struct TTaskClassRegistry {
    std::mutex Mutex;
    std::vector<const ClassInfo*> Classes;
};

// A local static, built on first use, so classes can be registered from static initialisers in any
// order.
TTaskClassRegistry& TaskClassRegistry()
{
    static TTaskClassRegistry registry;
    return registry;
}

} // namespace

// Registering the same class twice has no effect. A job manager copies the list when it is
// constructed, so later registrations don't reach its table.
void TVfhMcJobManager::RegisterTaskClass(const ClassInfo& cls)
{
    auto& r = TaskClassRegistry();
    std::lock_guard lock(r.Mutex);
    if (std::find(r.Classes.begin(), r.Classes.end(), &cls) != r.Classes.end()) return;
    VFC_ASSERT(r.Classes.size() < VfhMcMaxTaskClasses);
    r.Classes.push_back(&cls);
}

std::vector<const ClassInfo*> TVfhMcJobManager::RegisteredTaskClasses()
{
    auto& r = TaskClassRegistry();
    std::lock_guard lock(r.Mutex);
    return r.Classes;
}

TVfhMcJobManager::TVfhMcJobManager(TVfhMcManager* manager) : TVfhMcObjectInternal(manager)
{
    // A class comes before every class it inherits from, so IndexOf finds the
    // most derived registered class first.
    for (const ClassInfo* cls : RegisteredTaskClasses()) {
        auto stats = std::make_unique<TVfhMcTaskClassStatistics>();
        stats->TaskClass = cls;
        auto at = std::find_if(FTable.begin(), FTable.end(),
                               [cls](const auto& s) { return cls->InheritsFrom(s->TaskClass); });
        // Inserted before the first entry it inherits from, or at the end if there is none. With a
        // base class already in the table, a class derived from it lands in front.
        FTable.insert(at, std::move(stats));
    }
    FLockManager = FindOrCreateObject<TVfhMcLockManager>();
}

TVfhMcJobManager::~TVfhMcJobManager() = default;

int TVfhMcJobManager::IndexOf(const ClassInfo& cls) const
{
    for (size_t i = 0; i < FTable.size(); ++i)
        if (cls.InheritsFrom(FTable[i]->TaskClass)) return static_cast<int>(i);
    return -1;
}

void TVfhMcJobManager::CollectExternals(TVfhMcExternalArray& items)
{
    items.insert(items.end(), FJobs.begin(), FJobs.end());
}

// ---------------------------------------------------------------------------
// Job

void TVfhMcJob::SetProgressTiming(uint32_t thresholdMs, uint32_t periodMs) noexcept
{
    ProgressThresholdMs.store(thresholdMs);
    ProgressPeriodMs.store(periodMs);
}

TVfhMcJob::TVfhMcJob(TVfhMcManager* manager, TVfhMcTask* root) : TVfhMcObjectExternal(manager), FRoot(root)
{
    VFC_ASSERT(root && !root->Parent());
}

TVfhMcJob::~TVfhMcJob()
{
    delete FRoot;
    while (FLog) {
        TVfhMcJobLogBlock* line = std::exchange(FLog, FLog->NextLine);
        Pool().Give(line);
    }
}

void TVfhMcJob::InternalInitialize()
{
    TVfhMcObjectExternal::InternalInitialize();
    FJobManager = FindOrCreateObject<TVfhMcJobManager>();
    // Sized once before the root is attached: tasks keep pointers into FEntries, and a later
    // resize could move them.
    FEntries.resize(FJobManager->TableCount());
    for (int i = 0; i < FJobManager->TableCount(); ++i) {
        FEntries[i].Statistics = &FJobManager->Statistics(i);
        FEntries[i].Job = this;
    }
    FJobManager->FJobs.push_back(this);
    // Posted before the root runs, as the root may finish inside SetState and post the
    // job-finished event there.
    TVfhMcEvent::Post<TVfhMcEventJobStarted>(this);
    FRoot->Attach(this);
    FRoot->SetState(vfhTaskExecuted);
}

// A running root is cancelled while the job manager and lock manager links still work, so locks
// and subscriptions are given back. Detaching then clears the tasks' pointers to this job.
void TVfhMcJob::InternalFinalize()
{
    if (FRoot->State() == vfhTaskExecuted) FRoot->SetState(vfhTaskCancelled);
    if (FRoot->Job()) FRoot->Detach();
    if (FJobManager) std::erase(FJobManager->FJobs, this);
    FTimedTask = nullptr;
    FProgressTimer.Close();
    TVfhMcObjectExternal::InternalFinalize();
}

TVfhMcJobStatisticsEntry* TVfhMcJob::EntryFor(const ClassInfo& cls)
{
    if (!FJobManager) return nullptr;
    const int i = FJobManager->IndexOf(cls);
    return i < 0 ? nullptr : &FEntries[i];
}

// Stores the text as UTF-16 in blocks of 64 units and puts the line at the head of FLog, newest
// first. A line of 150 units takes three blocks with 64, 64 and 22 units.
void TVfhMcJob::AddLogLine(const TVfhMcTask* task, std::string_view text, uint8_t level)
{
    std::u16string units;
    units += Utf8ToUtf16(task->GetName());
    units += u": ";
    units += Utf8ToUtf16(text);
    TVfhMcJobLogBlock* first = Pool().Take();
    TVfhMcJobLogBlock* block = first;
    size_t at = 0;
    for (;;) {
        const size_t n = std::min<size_t>(VfhLogBlockChars, units.size() - at);
        std::copy_n(units.data() + at, n, block->Text);
        block->Length = static_cast<uint16_t>(n);
        at += n;
        if (at >= units.size()) break;
        block->Next = Pool().Take();
        block = block->Next;
    }
    first->Depth = static_cast<uint16_t>(task->Depth());
    first->Level = level;
    first->Task = task;
    first->NextLine = FLog;
    FLog = first;
}

void TVfhMcJob::DropLogLines(const TVfhMcTask* task)
{
    // Points to the link that leads to the current line, so the head and inner lines are unlinked
    // the same way. Lines whose task was forgotten have no Task and are kept.
    TVfhMcJobLogBlock** link = &FLog;
    while (*link) {
        TVfhMcJobLogBlock* line = *link;
        if (line->Task && (line->Task == task || line->Task->IsDescendantOf(task))) {
            *link = line->NextLine;
            line->NextLine = nullptr;
            Pool().Give(line);
        } else {
            link = &line->NextLine;
        }
    }
}

void TVfhMcJob::ForgetTask(const TVfhMcTask* task)
{
    for (TVfhMcJobLogBlock* line = FLog; line; line = line->NextLine)
        if (line->Task == task) line->Task = nullptr;
    if (FTimedTask == task) FTimedTask = nullptr;
}

std::string TVfhMcJob::GetLogText() const
{
    std::vector<const TVfhMcJobLogBlock*> lines;
    for (const TVfhMcJobLogBlock* line = FLog; line; line = line->NextLine) lines.push_back(line);
    std::string text;
    // FLog runs from newest to oldest, so the lines are walked backwards to give the text in time
    // order.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        text.append((*it)->Depth, ' ');
        // Carried from block to block, because a surrogate pair may be split at the 64-unit
        // border.
        char16_t pending = 0;
        for (const TVfhMcJobLogBlock* b = *it; b; b = b->Next)
            AppendUtf16ToUtf8(text, std::u16string_view(b->Text, b->Length), pending);
        FinishUtf16ToUtf8(text, pending);
        text += "\r\n";
    }
    return text;
}

int TVfhMcJob::ConfirmedPercent() const noexcept
{
    // Confirmed first: an exchange is counted held before it is confirmed.
    const int confirmed = FConfirmedExchanges.load();
    const int held = FExchanges.load();
    if (held <= 0) return -1;
    // The min covers a removal in progress, where held has already dropped but confirmed has not.
    // Rounds down: 3 of 7 gives 42; without any exchange the result is -1.
    return std::min(confirmed, held) * 100 / held;
}

void TVfhMcJob::CountExchanges(int held, int confirmed) noexcept
{
    FExchanges += held;
    FConfirmedExchanges += confirmed;
}

void TVfhMcJob::StatisticsReset(TVfhMcTask* task)
{
    if (!task->Counted()) return;
    --task->StatisticsEntry()->Ended;
    ComputeProgress();
}

void TVfhMcJob::StatisticsStart(TVfhMcTask* task)
{
    if (!task->Counted()) return;
    // Sub-tasks run one after another and nested ones aren't counted, so at most one counted task
    // is timed at any moment.
    VFC_ASSERT(!FTimedTask);
    VFC_ASSERT(task->StatisticsEntry()->Statistics);
    FTimedTask = task;
    // 10,000 ms becomes 10,000,000,000 counter units. Only classes whose longest successful run
    // exceeded this get the periodic timer; shorter tasks update progress just when they end.
    const int64_t threshold = int64_t(ProgressThresholdMs.load()) * Frequency / 1000;
    if (task->StatisticsEntry()->Statistics->MaxDuration > threshold) {
        const uint32_t period = ProgressPeriodMs.load();
        FProgressTimer.Start(period, false, -int64_t(period) * 10000, [this] { ComputeProgress(); });
    }
}

// Callers adjust Ended or Expected first. FTimedTask must be null before ComputeProgress, or the
// elapsed time would be added on top of the full weight of the ended task.
void TVfhMcJob::StopTiming(TVfhMcTask* task)
{
    VFC_ASSERT(FTimedTask == task);
    FTimedTask = nullptr;
    FProgressTimer.Cancel(false);
    ComputeProgress();
}

void TVfhMcJob::StatisticsSuccess(TVfhMcTask* task)
{
    TVfhMcJobStatisticsEntry* entry = task->StatisticsEntry();
    if (!entry) return;
    TVfhMcTaskClassStatistics& s = *entry->Statistics;
    const int64_t duration = Now() - task->StartTime();
    ++s.Successes;
    s.TotalDuration += duration;
    s.MinDuration = std::min(s.MinDuration, duration);
    s.MaxDuration = std::max(s.MaxDuration, duration);
    // Class statistics include every task with an entry, but only counted ones move the job's
    // progress.
    if (task->Counted()) {
        ++entry->Ended;
        StopTiming(task);
    }
}

void TVfhMcJob::StatisticsFailure(TVfhMcTask* task)
{
    TVfhMcJobStatisticsEntry* entry = task->StatisticsEntry();
    if (!entry) return;
    ++entry->Statistics->Failures;
    if (task->Counted()) {
        ++entry->Ended;
        StopTiming(task);
    }
}

// A cancelled task no longer counts as expected work. If it had ended before, its share of the
// done work is withdrawn as well.
void TVfhMcJob::StatisticsCancel(TVfhMcTask* task, TVfhMcTaskState previous)
{
    if (!task->Counted()) return;
    TVfhMcJobStatisticsEntry* entry = task->StatisticsEntry();
    --entry->Expected;
    if (previous == vfhTaskSucceeded || previous == vfhTaskFailed || previous == vfhTaskSkipped) --entry->Ended;
    if (FTimedTask == task) StopTiming(task);
}

void TVfhMcJob::StatisticsSkip(TVfhMcTask* task)
{
    if (!task->Counted()) return;
    ++task->StatisticsEntry()->Ended;
    ComputeProgress();
}

// Estimates progress by weighting each counted task with the longest successful run of its class.
// The timed task adds its elapsed time, capped at that weight, and past the cap the periodic timer
// is stopped because nothing more would change.
void TVfhMcJob::ComputeProgress()
{
    const int64_t now = Now();
    // At most one computation a second; a call that comes sooner leaves the last values as they
    // were.
    if (now - FLastTime < Frequency) return;
    int64_t total = 0, done = 0;
    for (const auto& e : FEntries) {
        total += e.Statistics->MaxDuration * e.Expected;
        done += e.Statistics->MaxDuration * e.Ended;
    }
    int percent = 0;
    if (total > 0) {
        if (FTimedTask) {
            const int64_t expected = FTimedTask->StatisticsEntry()->Statistics->MaxDuration;
            int64_t elapsed = now - FTimedTask->StartTime();
            if (elapsed >= expected) {
                elapsed = expected;
                FProgressTimer.Cancel(false);
            }
            done += elapsed;
        }
        // New work is spread over the percentage still open, so a grown total doesn't throw the
        // display back. With a last done of 40 at 50 percent, a total of 100 and 55 now done, the
        // result is 50 + 15 * 50 / 60 = 62. If done has shrunk, after a reset for instance, the
        // plain ratio is used.
        if (done == FLastDone)
            percent = FLastPercent;
        else if (done < FLastDone)
            percent = static_cast<int>(done * 100 / total);
        else if (total > FLastDone)
            percent = static_cast<int>(FLastPercent + (done - FLastDone) * (100 - FLastPercent) / (total - FLastDone));
        else
            percent = 100;
    }
    if (percent != FLastPercent) TVfhMcEvent::Post<TVfhMcEventJobProgress>(this, percent);
    FLastDone = done;
    FLastPercent = percent;
    FLastTime = now;
}

TVfhMcEventJobFinished::TVfhMcEventJobFinished(TVfhMcJob* job, TVfhMcTaskState state)
    : TVfhMcEventExternal(job), State(state)
{
    // Any end other than Succeeded, cancellation included, writes out the whole job log.
    if (state != vfhTaskSucceeded) WriteDiagnostic(2, "Job failed\r\n" + job->GetLogText());
}

} // namespace Vek
