#pragma once
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Hardware/Conventional/Management/Manager.h"

namespace Vek {

// Every exchange with a device is a tree of tasks run by a job in the worker
// thread. Nothing blocks: a task is started, returns, and later ends itself
// from a completion, a timer or an event handler.

class TVfhMcJob;
class TVfhMcJobManager;
class TVfhMcLockManager;
struct TVfhMcJobStatisticsEntry;

enum TVfhMcTaskState : uint8_t {
    vfhTaskResetted = 0,
    vfhTaskExecuted = 1,
    vfhTaskSucceeded = 2,
    vfhTaskFailed = 3,
    vfhTaskCancelled = 4,
    vfhTaskSkipped = 5,
};

const char* TaskStateText(TVfhMcTaskState state) noexcept;

// Log levels of job log lines.
inline constexpr uint8_t VfhLogOrdinary = 0;
inline constexpr uint8_t VfhLogRetry = 1;
inline constexpr uint8_t VfhLogError = 2;

// One typed value of a log line: integers in decimal, object references as 8
// upper-case hexadecimal digits, characters and strings as they are.
struct TVfhMcLogArg {
    std::variant<int64_t, const void*, std::string> Value;
    TVfhMcLogArg(int v) : Value(int64_t(v)) {}
    TVfhMcLogArg(unsigned v) : Value(int64_t(v)) {}
    TVfhMcLogArg(long v) : Value(int64_t(v)) {}
    TVfhMcLogArg(long long v) : Value(int64_t(v)) {}
    TVfhMcLogArg(unsigned long v) : Value(int64_t(v)) {}
    TVfhMcLogArg(const void* v) : Value(v) {}
    TVfhMcLogArg(const char* v) : Value(std::string(v)) {}
    TVfhMcLogArg(std::string_view v) : Value(std::string(v)) {}
    TVfhMcLogArg(const std::string& v) : Value(v) {}
    TVfhMcLogArg(char v) : Value(std::string(1, v)) {}
};

// ---------------------------------------------------------------------------

class TVfhMcTask : public TObject {
    VEK_CLASS_IN(TVfhMcTask, TObject, "Vek.Hardware.Management.Tasks")
public:
    TVfhMcTask() = default;
    ~TVfhMcTask() override;
    TVfhMcTask(const TVfhMcTask&) = delete;
    TVfhMcTask& operator=(const TVfhMcTask&) = delete;

    // The only way a state changes; wrong transitions are assertions.
    void SetState(TVfhMcTaskState state);
    TVfhMcTaskState State() const noexcept { return FState; }
    TVfhMcTask* Parent() const noexcept { return FParent; }
    TVfhMcJob* Job() const noexcept { return FJob; }
    TVfhMcManager* Manager() const;
    bool Counted() const noexcept { return FCounted; }
    TVfhMcJobStatisticsEntry* StatisticsEntry() const noexcept { return FStatistics; }
    int64_t StartTime() const noexcept { return FStartTime; }
    int Depth() const noexcept;

    std::string GetName() const { return ClassName(); }
    void Log(std::string_view text, uint8_t level = VfhLogOrdinary);
    void LogArgs(std::initializer_list<TVfhMcLogArg> values, uint8_t level);
    // The diagnostic log gets the OS error; the job log its system text at level 2.
    void LogOSError(int code);

    bool IsDescendantOf(const TVfhMcTask* task) const noexcept;
    // Executed tasks only: the task or an ancestor is an instance lock on target.
    bool HoldsLock(const void* target) const;

    // An exchange with the device (a request and its reply): what a job's
    // confirmed share counts.
    virtual bool IsExchange() const noexcept { return false; }

    // Composite plumbing (called by parents and jobs).
    virtual void Attach(TVfhMcJob* job);
    virtual void Detach();
    virtual int GetDescendantCount() const { return 0; }
    virtual void EnumerateDescendants(std::vector<TVfhMcTask*>&) const {}

protected:
    friend class TVfhMcTaskBlock;
    friend class TVfhMcTaskContainer;

    virtual void OnChildFinished(TVfhMcTask*) {}
    virtual void Cancelling(TVfhMcTaskState) {}
    virtual void Finished() {}
    virtual void Resetting(TVfhMcTaskState) {}
    virtual void Executing() {}
    virtual void Skipping() {}

    TVfhMcJobStatisticsEntry* FStatistics = nullptr;
    bool FCounted = false;
    bool FExchange = false;  // counted among the job's exchanges
    bool FConfirmed = false; // and among those the device answered
    TVfhMcJob* FJob = nullptr;
    TVfhMcTask* FParent = nullptr;
    int64_t FStartTime = 0;
    TVfhMcTaskState FState = vfhTaskResetted;
};

// Runs its sub-tasks in order. Modes: 0 run all, 1 first success, 2 stop at
// the first failure.
class TVfhMcTaskBlock : public TVfhMcTask {
    VEK_CLASS_IN(TVfhMcTaskBlock, TVfhMcTask, "Vek.Hardware.Management.Tasks")
public:
    // A block whose list is set later with SetTasks.
    explicit TVfhMcTaskBlock(uint8_t mode);
    // A fixed list; the block owns the tasks, which must have no parent.
    TVfhMcTaskBlock(std::initializer_list<TVfhMcTask*> tasks, uint8_t mode);
    TVfhMcTaskBlock(const std::vector<TVfhMcTask*>& tasks, uint8_t mode);
    ~TVfhMcTaskBlock() override;

    // Only for blocks made without a fixed list: the ended sub-tasks, then the
    // Resetted ones, then new parentless tasks; or the same array cut short
    // (the tasks beyond the cut are freed). The array stays the caller's.
    void SetTasks(TVfhMcTask* const* tasks, int count);

    int Count() const noexcept { return FCount; }
    TVfhMcTask* Task(int index) const noexcept { return FTasks[index]; }
    TVfhMcTask* Current() const noexcept { return FCurrent; }
    int EndedCount() const noexcept { return FEnded; }

    void Attach(TVfhMcJob* job) override;
    void Detach() override;
    int GetDescendantCount() const override;
    void EnumerateDescendants(std::vector<TVfhMcTask*>& out) const override;

protected:
    virtual void GetLastIndex(int&) {}
    // Asked when a sub-task ends in a state that lets the block go on: verdict
    // 1 continues, 2, 3 and 4 end the block in that state.
    virtual void ChildFinished(TVfhMcTask*, uint8_t&) {}

    void OnChildFinished(TVfhMcTask* child) override;
    void Cancelling(TVfhMcTaskState previous) override;
    void Resetting(TVfhMcTaskState previous) override;
    void Executing() override;
    void Skipping() override;

private:
    void StartNext();
    void EndBlock(TVfhMcTaskState state);
    void SkipRemaining();

    TVfhMcTask* FCurrent = nullptr;
    int FEnded = 0;
    uint8_t FMode;
    bool FFixed = false;
    int FCount = 0;
    TVfhMcTask* const* FTasks = nullptr;
    std::vector<TVfhMcTask*> FOwnArray;
};

// One child whose state the container follows.
class TVfhMcTaskContainer : public TVfhMcTask {
    VEK_CLASS_IN(TVfhMcTaskContainer, TVfhMcTask, "Vek.Hardware.Management.Tasks")
public:
    explicit TVfhMcTaskContainer(TVfhMcTask* child);
    ~TVfhMcTaskContainer() override;
    TVfhMcTask* Child() const noexcept { return FChild; }

    void Attach(TVfhMcJob* job) override;
    void Detach() override;
    int GetDescendantCount() const override { return FChild->GetDescendantCount() + 1; }
    void EnumerateDescendants(std::vector<TVfhMcTask*>& out) const override;

protected:
    void OnChildFinished(TVfhMcTask* child) override;
    void Cancelling(TVfhMcTaskState previous) override;
    void Resetting(TVfhMcTaskState previous) override;
    void Executing() override;
    void Skipping() override;

    TVfhMcTask* FChild;
};

// Repeats its child. Stop modes: 0 never, 1 on success, 2 on failure.
class TVfhMcTaskLoop : public TVfhMcTaskContainer {
    VEK_CLASS_IN(TVfhMcTaskLoop, TVfhMcTaskContainer, "Vek.Hardware.Management.Tasks")
public:
    TVfhMcTaskLoop(TVfhMcTask* child, uint8_t stopMode) : TVfhMcTaskContainer(child), FStopMode(stopMode) {}

protected:
    virtual bool ShouldRepeat() { return true; }
    void OnChildFinished(TVfhMcTask* child) override;

private:
    uint8_t FStopMode;
};

// Holds a device lock (shared by every lock task of one job) while its child runs.
class TVfhMcTaskInstanceLock : public TVfhMcTaskContainer {
    VEK_CLASS_IN(TVfhMcTaskInstanceLock, TVfhMcTaskContainer, "Vek.Hardware.Management.Tasks")
public:
    TVfhMcTaskInstanceLock(TVfhMcTask* child, const void* target) : TVfhMcTaskContainer(child), FTarget(target) {}
    const void* Target() const noexcept { return FTarget; }
    uint64_t LockId() const noexcept { return FLockId; }

protected:
    void Executing() override;
    void Finished() override;

private:
    const void* FTarget;
    uint64_t FLockId = 0;
};

class TVfhMcTaskTimer : public TVfhMcTask {
    VEK_CLASS_IN(TVfhMcTaskTimer, TVfhMcTask, "Vek.Hardware.Management.Tasks")
public:
    explicit TVfhMcTaskTimer(uint32_t milliseconds) : FMilliseconds(milliseconds) {}
    void Detach() override;

protected:
    virtual void TimerElapsed() = 0;
    void Executing() override;
    void Cancelling(TVfhMcTaskState previous) override;
    void StartTimer();

    uint32_t FMilliseconds;
    TVfcWaitableTimer FTimer;
};

// Succeeds when its time has passed.
class TVfhMcTaskDelay : public TVfhMcTaskTimer {
    VEK_CLASS_IN(TVfhMcTaskDelay, TVfhMcTaskTimer, "Vek.Hardware.Management.Tasks")
public:
    using TVfhMcTaskTimer::TVfhMcTaskTimer;

protected:
    void TimerElapsed() override;
};

// Succeeds when a matching event of the class is posted in the worker, fails
// when the time runs out first.
class TVfhMcTaskWait : public TVfhMcTaskTimer {
    VEK_CLASS_IN(TVfhMcTaskWait, TVfhMcTaskTimer, "Vek.Hardware.Management.Tasks")
public:
    TVfhMcTaskWait(const ClassInfo& eventClass, uint32_t milliseconds)
        : TVfhMcTaskTimer(milliseconds), FEventClass(&eventClass) {}

protected:
    virtual bool Matches(TVfhMcEvent&) { return true; }
    void TimerElapsed() override;
    void Executing() override;
    void Finished() override;

private:
    const ClassInfo* FEventClass;
    TVfhMcSubscription FSubscription;
};

// ---------------------------------------------------------------------------
// Jobs

// All durations in steady-clock nanoseconds.
struct TVfhMcTaskClassStatistics {
    int64_t MaxDuration = 0; // the expected duration used for progress
    int64_t MinDuration = INT64_MAX;
    int64_t TotalDuration = 0;
    int64_t Failures = 0;
    int64_t Successes = 0;
    const ClassInfo* TaskClass = nullptr;
};

struct TVfhMcJobStatisticsEntry {
    TVfhMcTaskClassStatistics* Statistics = nullptr;
    int64_t Expected = 0;
    int64_t Ended = 0;
    TVfhMcJob* Job = nullptr;
};

inline constexpr int VfhMcMaxTaskClasses = 16;

class TVfhMcJobManager : public TVfhMcObjectInternal {
    VEK_CLASS_IN(TVfhMcJobManager, TVfhMcObjectInternal, "Vek.Hardware.Management.Tasks")
public:
    explicit TVfhMcJobManager(TVfhMcManager* manager);
    ~TVfhMcJobManager() override;

    // Process-wide, at start-up; a seventeenth class is an assertion.
    static void RegisterTaskClass(const ClassInfo& cls);
    static std::vector<const ClassInfo*> RegisteredTaskClasses();

    // The first table entry whose class `cls` inherits from; -1 when none.
    int IndexOf(const ClassInfo& cls) const;
    int TableCount() const noexcept { return static_cast<int>(FTable.size()); }
    TVfhMcTaskClassStatistics& Statistics(int index) { return *FTable[index]; }
    TVfhMcLockManager* LockManager() const noexcept { return FLockManager; }
    const std::vector<TVfhMcJob*>& Jobs() const noexcept { return FJobs; }

    void CollectExternals(TVfhMcExternalArray& items) override;

private:
    friend class TVfhMcJob;
    std::vector<std::unique_ptr<TVfhMcTaskClassStatistics>> FTable;
    std::vector<TVfhMcJob*> FJobs;
    TVfhMcLockManager* FLockManager;
};

struct TVfhMcJobLogBlock;

class TVfhMcJob : public TVfhMcObjectExternal {
    VEK_CLASS_IN(TVfhMcJob, TVfhMcObjectExternal, "Vek.Hardware.Management.Tasks")
public:
    // Owner thread; the job owns the tree.
    TVfhMcJob(TVfhMcManager* manager, TVfhMcTask* root);
    ~TVfhMcJob() override;

    TVfhMcTask* RootTask() const noexcept { return FRoot; }
    TVfhMcJobManager* JobManager() const noexcept { return FJobManager; }
    // Lines oldest first, each indented by its depth, ending CR LF.
    std::string GetLogText() const;
    int LastPercent() const noexcept { return FLastPercent; }
    // The share of the job's exchanges the device confirmed, in whole
    // percent rounded down; -1 while the job holds none. Kept by the worker
    // and read from any thread: a job broken off tells how far the device
    // got. What the progress shows counts the exchange under way as done;
    // this counts only what the device answered.
    int ConfirmedPercent() const noexcept;

    void InternalInitialize() override;
    void InternalFinalize() override;

    // Called by tasks (worker thread).
    TVfhMcJobStatisticsEntry* EntryFor(const ClassInfo& cls);
    void AddLogLine(const TVfhMcTask* task, std::string_view text, uint8_t level);
    void DropLogLines(const TVfhMcTask* task);
    void ForgetTask(const TVfhMcTask* task);
    void StatisticsReset(TVfhMcTask* task);
    void StatisticsStart(TVfhMcTask* task);
    void StatisticsSuccess(TVfhMcTask* task);
    void StatisticsFailure(TVfhMcTask* task);
    void StatisticsCancel(TVfhMcTask* task, TVfhMcTaskState previous);
    void StatisticsSkip(TVfhMcTask* task);
    void ComputeProgress();
    // An exchange joins or leaves the job, or is confirmed or no longer.
    void CountExchanges(int held, int confirmed) noexcept;

    // Progress timing, in milliseconds (a class must be expected to last
    // longer than the threshold before progress events are timed).
    static void SetProgressTiming(uint32_t thresholdMs, uint32_t periodMs) noexcept;

private:
    void StopTiming(TVfhMcTask* task);

    std::vector<TVfhMcJobStatisticsEntry> FEntries;
    TVfhMcJobManager* FJobManager = nullptr;
    TVfhMcJobLogBlock* FLog = nullptr; // newest line first
    int64_t FLastDone = 0;
    int FLastPercent = 0;
    int64_t FLastTime = INT64_MIN / 2;
    TVfhMcTask* FTimedTask = nullptr;
    TVfhMcTask* FRoot;
    TVfcWaitableTimer FProgressTimer;
    std::atomic<int> FExchanges{0};
    std::atomic<int> FConfirmedExchanges{0};
};

class TVfhMcEventJobStarted : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventJobStarted, TVfhMcEventExternal, "Vek.Hardware.Management.Tasks")
public:
    explicit TVfhMcEventJobStarted(TVfhMcJob* job) : TVfhMcEventExternal(job) {}
    TVfhMcJob* Job() const noexcept { return static_cast<TVfhMcJob*>(Target()); }
};

class TVfhMcEventJobProgress : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventJobProgress, TVfhMcEventExternal, "Vek.Hardware.Management.Tasks")
public:
    TVfhMcEventJobProgress(TVfhMcJob* job, int percent) : TVfhMcEventExternal(job), Percent(percent) {}
    TVfhMcJob* Job() const noexcept { return static_cast<TVfhMcJob*>(Target()); }
    int Percent;
};

// A state other than Succeeded writes "Job failed" and the job log to the
// diagnostic log when the event is made.
class TVfhMcEventJobFinished : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventJobFinished, TVfhMcEventExternal, "Vek.Hardware.Management.Tasks")
public:
    TVfhMcEventJobFinished(TVfhMcJob* job, TVfhMcTaskState state);
    TVfhMcJob* Job() const noexcept { return static_cast<TVfhMcJob*>(Target()); }
    TVfhMcTaskState State;
};

// Where failed jobs are reported: the diagnostic log unless replaced (tests).
using TVfhMcDiagnosticWriter = void (*)(int level, std::string_view text);
void SetJobDiagnosticWriter(TVfhMcDiagnosticWriter writer) noexcept;

// Blocks of the process-wide job-log pool (for tests and diagnostics).
struct TVfhMcJobLogPoolCounts {
    size_t Allocated;
    size_t Pooled;
};
TVfhMcJobLogPoolCounts JobLogPoolCounts() noexcept;

} // namespace Vek
