/*
 * Collects the main-thread queue's wake-ups and runs them when the test pumps. The hook appends
 * under FMutex and signals FCondition. PumpOnce takes the waiting batch, and PumpUntil repeats
 * that until its condition holds or the time runs out.
 */
#include "Testing/MainThreadPump.h"

#include <algorithm>

namespace Vek::Testing {

TMainThreadPump::TMainThreadPump() : FPreviousMain(TVfcMainThread::MainThreadId())
{
    TVfcMainThread::BindMainThread();
    TVfcMainThread::Instance()->SetWakeUpHook([this](TVfcMainThreadCall call) {
        std::lock_guard lock(FMutex);
        FCalls.push_back(call);
        ++FWakeUps;
        FCondition.notify_all();
    });
}

TMainThreadPump::~TMainThreadPump()
{
    auto* mainThread = TVfcMainThread::Instance();
    // The hook captures this, so it is unbound before the drain and before the members go.
    mainThread->SetWakeUpHook(nullptr);
    // Nothing a test left behind may run in the next test.
    try {
        mainThread->ProcessQueue();
    } catch (...) {
    }
    TVfcMainThread::BindMainThread(FPreviousMain);
}

int TMainThreadPump::PumpOnce()
{
    std::deque<TVfcMainThreadCall> calls;
    {
        std::lock_guard lock(FMutex);
        // The batch is swapped out so that the calls run unlocked: one that queues another call
        // would otherwise block in the hook on FMutex. Calls added meanwhile wait for the next
        // pump.
        calls.swap(FCalls);
    }
    for (const auto& call : calls) call();
    return static_cast<int>(calls.size());
}

bool TMainThreadPump::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PumpOnce();
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return done();
        // Short slices: the condition may also change without any wake-up.
        std::unique_lock lock(FMutex);
        FCondition.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(5)),
                              [this] { return !FCalls.empty(); });
    }
}

int TMainThreadPump::WakeUpCount() const
{
    std::lock_guard lock(FMutex);
    return FWakeUps;
}

} // namespace Vek::Testing
