#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "Frameworks/Hardware/Conventional/Management/Manager.h"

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

} // namespace Vek::Testing
