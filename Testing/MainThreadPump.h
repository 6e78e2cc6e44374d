#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "Frameworks/Core/Rtl/Threads.h"

namespace Vek::Testing {

// Stands in for the GUI's queued-call mechanism: makes the calling thread the
// main thread and binds the main-thread queue's wake-up hook to a queue that the
// test pumps. Every test that crosses threads holds one.
//
//   TMainThreadPump pump;
//   ... start a worker that queues calls to the main thread ...
//   ASSERT_TRUE(pump.PumpUntil([&] { return done; }));
class TMainThreadPump {
public:
    TMainThreadPump();
    ~TMainThreadPump();
    TMainThreadPump(const TMainThreadPump&) = delete;
    TMainThreadPump& operator=(const TMainThreadPump&) = delete;

    // Runs the wake-ups received so far; answers how many ran.
    int PumpOnce();
    // Pumps until `done` answers true (checked after every pump) or the time
    // runs out; answers the last value of `done`.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Wake-ups received since the pump was made.
    int WakeUpCount() const;

private:
    mutable std::mutex FMutex;
    std::condition_variable FCondition;
    std::deque<TVfcMainThreadCall> FCalls;
    int FWakeUps = 0;
    TVfcThreadId FPreviousMain;
};

} // namespace Vek::Testing
