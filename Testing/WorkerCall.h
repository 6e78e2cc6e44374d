#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "Frameworks/Hardware/Conventional/Management/Manager.h"
#include "Testing/MainThreadPump.h"

namespace Vek::Testing {

// Runs `body` on the manager's worker thread and returns once it has run, so a
// test can look at worker-side objects without racing the worker.
inline void RunInWorker(TVfhMcManager& manager, const std::function<void()>& body)
{
    std::atomic<bool> done{false};
    manager.PostToWorker([&] {
        body();
        done = true;
    });
    while (!done) std::this_thread::yield();
}

// A barrier, not a pause: lets everything the worker was already asked to do
// run, and what it posted to the main thread arrive, twice over (a delivery
// on the main thread may ask the worker for one more step). A test that
// checks that nothing more happens checks it after this.
inline void Settle(TVfhMcManager& manager, TMainThreadPump& pump)
{
    for (int round = 0; round < 2; ++round) {
        RunInWorker(manager, [] {});
        while (pump.PumpOnce() > 0) {
        }
    }
}

} // namespace Vek::Testing
