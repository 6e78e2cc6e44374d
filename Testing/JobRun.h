#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Testing/MainThreadPump.h"

namespace Vek::Testing {

// The ends of jobs as a test fixture records them from the manager's
// job-finished events (subscribed before the first job starts).
using TFinishedJobs = std::map<TVfhMcJob*, TVfhMcTaskState>;

// Starts a job for the task and pumps the main thread until `finished` holds
// its end, at most for `limit`; answers the job's final state, or
// vfhTaskExecuted (with a test failure) when it did not end in time.
inline TVfhMcTaskState RunJob(TVfhMcManager& manager, TMainThreadPump& pump, TFinishedJobs& finished,
                              TVfhMcTask* task, TVfhMcJob** jobOut = nullptr,
                              std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    TVfhMcJob* job = McNew<TVfhMcJob>(&manager, task);
    if (jobOut) *jobOut = job;
    EXPECT_TRUE(pump.PumpUntil([&] { return finished.count(job) > 0; }, limit));
    return finished.count(job) ? finished[job] : vfhTaskExecuted;
}

} // namespace Vek::Testing
