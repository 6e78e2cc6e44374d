// A plug-in library for the plug-in manager's tests, built twice: complete,
// and (VEK_TEST_PLUGIN_BARE) without its error-message export. It keeps the C
// interface a plug-in offers: a status record, UTF-16 texts, synchronous
// calls, asynchronous calls completed from a thread of the library.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The record shared with the host across the C interface: Reserved spells out the padding, so Code
// sits at offset 4 and the whole takes 8 bytes. Kind 0 is success; the failures here use 3.
struct TStatus {
    uint8_t Kind;
    uint8_t Reserved[3];
    int32_t Code;
};

using TCompletion = void (*)(uint32_t idLo, uint32_t idHi, const void* output, int32_t outputLength);
using TFailure = void (*)(uint32_t idLo, uint32_t idHi, const TStatus* status);

// A call parked by Hold: its id in two halves, passed back unchanged, and the function that
// completes it. No failure function is kept, since held calls only succeed.
struct THeld {
    uint32_t Lo;
    uint32_t Hi;
    TCompletion Completion;
};

// Guards the four variables below, as calls may come from several threads.
std::mutex Mutex;
std::vector<std::thread> Threads;
std::vector<THeld> Held;
// Keeps the last synchronous answer alive after the call returns. The next Echo or ClosedCount
// overwrites it, so the host has to copy the bytes before then.
std::vector<uint8_t> Output;
int32_t Closed = 0;

void Succeed(TStatus* status)
{
    status->Kind = 0;
    status->Code = 0;
}

// Library threads end before the library goes.
struct TJoiner {
    // Joiner is defined after Threads and so destroyed before it; destroying a thread that is
    // still joinable would end the process.
    ~TJoiner()
    {
        for (auto& t : Threads)
            if (t.joinable()) t.join();
    }
} Joiner;

} // namespace

extern "C" {

#ifndef VEK_TEST_PLUGIN_BARE
// Code 7 comes from Fail and 9 from FailLater; any other code has no text and gives null. The
// texts are literals, so the host frees nothing.
__attribute__((visibility("default"))) const char16_t* VekPluginGetErrorMessage(const TStatus* status)
{
    if (status->Code == 7) return u"Устройство не отвечает";
    if (status->Code == 9) return u"Отказ позже";
    return nullptr;
}
#endif

// Answers its input.
__attribute__((visibility("default"))) void Echo(TStatus* status, const void* input, int32_t length,
                                                 const void** output, int32_t* outputLength)
{
    std::lock_guard lock(Mutex);
    Output.assign(static_cast<const uint8_t*>(input), static_cast<const uint8_t*>(input) + length);
    *output = Output.data();
    *outputLength = length;
    Succeed(status);
}

// A success without output: null and length 0, as opposed to a failure.
__attribute__((visibility("default"))) void Empty(TStatus* status, const void*, int32_t, const void** output,
                                                  int32_t* outputLength)
{
    *output = nullptr;
    *outputLength = 0;
    Succeed(status);
}

// Leaves the output arguments untouched, so the status has to be read first.
__attribute__((visibility("default"))) void Fail(TStatus* status, const void*, int32_t, const void**, int32_t*)
{
    status->Kind = 3;
    status->Code = 7;
}

// How many calls were closed, as 4 bytes.
__attribute__((visibility("default"))) void ClosedCount(TStatus* status, const void*, int32_t, const void** output,
                                                        int32_t* outputLength)
{
    std::lock_guard lock(Mutex);
    Output.assign(reinterpret_cast<const uint8_t*>(&Closed), reinterpret_cast<const uint8_t*>(&Closed) + 4);
    *output = Output.data();
    *outputLength = 4;
    Succeed(status);
}

// Answers its input reversed, later, from a thread of its own.
__attribute__((visibility("default"))) void ReverseLater(TStatus* status, const void* input, int32_t length,
                                                         uint32_t idLo, uint32_t idHi, TCompletion completion,
                                                         TFailure)
{
    // Copied now, because the thread may run after the caller's buffer is gone. Success below
    // means only that the call was accepted; the completion may even arrive before this function
    // returns. Input 1 2 3 completes with 3 2 1, in a buffer that lives only as long as the
    // callback.
    std::vector<uint8_t> data(static_cast<const uint8_t*>(input), static_cast<const uint8_t*>(input) + length);
    std::lock_guard lock(Mutex);
    Threads.emplace_back([=]() mutable {
        std::vector<uint8_t> reversed(data.rbegin(), data.rend());
        completion(idLo, idHi, reversed.data(), static_cast<int32_t>(reversed.size()));
    });
    Succeed(status);
}

// Reports success at once and the failure, code 9, later through the callback.
__attribute__((visibility("default"))) void FailLater(TStatus* status, const void*, int32_t, uint32_t idLo,
                                                      uint32_t idHi, TCompletion, TFailure failure)
{
    std::lock_guard lock(Mutex);
    Threads.emplace_back([=] {
        const TStatus refused{3, {}, 9};
        failure(idLo, idHi, &refused);
    });
    Succeed(status);
}

// Completes only when CompleteHeld is called.
__attribute__((visibility("default"))) void Hold(TStatus* status, const void*, int32_t, uint32_t idLo,
                                                 uint32_t idHi, TCompletion completion, TFailure)
{
    std::lock_guard lock(Mutex);
    Held.push_back({idLo, idHi, completion});
    Succeed(status);
}

__attribute__((visibility("default"))) void CompleteHeld(TStatus* status, const void*, int32_t, const void** output,
                                                         int32_t* outputLength)
{
    // The list is swapped out under the lock and completed after it is released, because a
    // completion that calls VekPluginCloseCall on this thread would otherwise deadlock. Each held
    // call completes once; one held meanwhile waits for the next CompleteHeld.
    std::vector<THeld> held;
    {
        std::lock_guard lock(Mutex);
        held.swap(Held);
    }
    static const uint8_t answer[] = {42};
    for (const auto& h : held) h.Completion(h.Lo, h.Hi, answer, 1);
    *output = nullptr;
    *outputLength = 0;
    Succeed(status);
}

// The id is ignored: closings are only counted, for ClosedCount to report.
__attribute__((visibility("default"))) void VekPluginCloseCall(TStatus* status, uint32_t, uint32_t)
{
    std::lock_guard lock(Mutex);
    ++Closed;
    Succeed(status);
}

} // extern "C"
