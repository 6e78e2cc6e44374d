/*
 * Plays sound buffers one at a time on an output device and cuts wave files down to their samples.
 * Play claims the busy flag and hands the buffer to the output; the output's OnDone leads to
 * DeviceDone, which clears the flag and sets the caller's event. The null output follows the same
 * path without sound, and its journal can hold a buffer open until told to finish it.
 */
#include "Frameworks/PresentationRendering/Media/AudioPlayer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/PresentationRendering/Media/QtAudioOutput.h"

namespace Vek {

TVprAudioOutput::~TVprAudioOutput() = default;

// ---------------------------------------------------------------------------

bool TVprNullAudioOutput::TJournal::FinishCurrent()
{
    TVprNullAudioOutput* playing;
    {
        std::lock_guard lock(FMutex);
        playing = FPlaying;
        FPlaying = nullptr;
    }
    if (!playing) return false;
    // Called outside the lock: OnDone may lead to another Write, which takes the same mutex.
    playing->Finish();
    return true;
}

std::vector<TVprNullAudioOutput::TRecord> TVprNullAudioOutput::TJournal::Records() const
{
    std::lock_guard lock(FMutex);
    return FRecords;
}

size_t TVprNullAudioOutput::TJournal::Count() const
{
    std::lock_guard lock(FMutex);
    return FRecords.size();
}

bool TVprNullAudioOutput::TJournal::Playing() const
{
    std::lock_guard lock(FMutex);
    return FPlaying != nullptr;
}

TVprNullAudioOutput::TVprNullAudioOutput(std::shared_ptr<TJournal> journal) : FJournal(std::move(journal)) {}

TVprNullAudioOutput::~TVprNullAudioOutput()
{
    // The journal is shared and may outlive this output, so its pointer to it must be withdrawn.
    TVprNullAudioOutput::Close();
}

void TVprNullAudioOutput::Write(const uint8_t* data, size_t length, bool loop)
{
    // Set before the journal names this output as playing; a FinishCurrent on another thread would
    // otherwise find nothing pending, and the end would be lost.
    FPending.store(true, std::memory_order_release);
    bool hold = loop;
    if (FJournal) {
        std::lock_guard lock(FJournal->FMutex);
        FJournal->FRecords.push_back({std::vector<uint8_t>(data, data + length), loop});
        hold = hold || FJournal->FHold;
        FJournal->FPlaying = hold ? this : nullptr;
    }
    if (!hold) Finish();
}

void TVprNullAudioOutput::Reset()
{
    if (FJournal) {
        std::lock_guard lock(FJournal->FMutex);
        if (FJournal->FPlaying == this) FJournal->FPlaying = nullptr;
    }
    Finish();
}

void TVprNullAudioOutput::Close()
{
    if (FJournal) {
        std::lock_guard lock(FJournal->FMutex);
        if (FJournal->FPlaying == this) FJournal->FPlaying = nullptr;
    }
    // Cleared without calling OnDone, unlike Reset, so that a closed output stays silent.
    FPending.store(false, std::memory_order_release);
}

void TVprNullAudioOutput::Finish()
{
    // The exchange lets only one caller see true, so Reset and FinishCurrent racing for the same
    // buffer still report one end.
    if (FPending.exchange(false, std::memory_order_acq_rel) && OnDone) OnDone();
}

std::unique_ptr<TVprAudioOutput> CreateDefaultAudioOutput()
{
    const char* choice = std::getenv("VEK_AUDIO");
    if (choice && std::strcmp(choice, "null") == 0) return std::make_unique<TVprNullAudioOutput>();
    if (!TVprQtAudioOutput::DeviceAvailable()) return std::make_unique<TVprNullAudioOutput>();
    return std::make_unique<TVprQtAudioOutput>();
}

// ---------------------------------------------------------------------------

TVprAudioPlayer::TVprAudioPlayer(TVfcEvent& done, std::unique_ptr<TVprAudioOutput> output)
    : FDone(done), FOutput(std::move(output))
{
    VFC_ASSERT(FOutput);
    // If Open throws, the destructor of the player does not run; the output is then destroyed as a
    // member, without Reset or Close from here.
    FOutput->OnDone = [this] { DeviceDone(); };
    FOutput->Open();
}

TVprAudioPlayer::~TVprAudioPlayer()
{
    try {
        FOutput->Reset();
    } catch (const std::exception& e) {
        LogMessage(2, std::string(VprAudioErrorPrefix) + e.what());
    }
    // A device that never reports the end of its buffer must not hang the
    // queue thread forever: after Reset the end is due at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
    while (FBusy.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (FBusy.load(std::memory_order_acquire) != 0) LogMessage(1, "Media player destroy wait timeout");
    FCurrent = nullptr;
    // A try block of its own, so that a failed Reset does not keep the device from being closed.
    try {
        FOutput->Close();
    } catch (const std::exception& e) {
        LogMessage(2, std::string(VprAudioErrorPrefix) + e.what());
    }
    FOutput->OnDone = nullptr;
}

void TVprAudioPlayer::DeviceDone()
{
    // The flag is cleared before the event is set, so a thread woken by the event can call Play
    // without spinning on this buffer.
    FBusy.store(0, std::memory_order_release);
    FDone.Set();
}

void TVprAudioPlayer::Play(const uint8_t* data, int64_t length, bool loop)
{
    uint32_t expected = 0;
    while (!FBusy.compare_exchange_weak(expected, 1, std::memory_order_acq_rel)) {
        // A failed exchange stores the value it found in expected. Left at 1, the next try would
        // match a busy player and start a second buffer over the first.
        expected = 0;
        std::this_thread::yield();
    }
    FCurrent = nullptr;
    if (length <= 0) {
        FBusy.store(0, std::memory_order_release);
        FDone.Set();
        return;
    }
    // Set before Write, because the buffer may already end inside that call. It stays set after
    // the end, until the next Play or ReleaseBuffer.
    FCurrent = data;
    try {
        FOutput->Write(data, static_cast<size_t>(length), loop);
    } catch (...) {
        FCurrent = nullptr;
        // Without this the next Play would spin forever. The event is not set here; the caller
        // learns of the failure from the exception.
        FBusy.store(0, std::memory_order_release);
        throw;
    }
}

void TVprAudioPlayer::Stop()
{
    FOutput->Reset();
}

void TVprAudioPlayer::ReleaseBuffer(const uint8_t* data)
{
    if (data && data == FCurrent) {
        FOutput->Reset();
        FCurrent = nullptr;
    }
}

namespace {

uint32_t ReadLe32(const uint8_t* p) noexcept
{
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot
    // reach a sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void TVprAudioPlayer::ExtractPcm(uint8_t* buffer, size_t& length) noexcept
{
    const uint64_t total = length;
    // Cleared up front, so that each early return below reports no sound.
    length = 0;
    if (!buffer || total < 20) return;
    if (std::memcmp(buffer, "RIFF", 4) != 0 || std::memcmp(buffer + 8, "WAVE", 4) != 0 ||
        std::memcmp(buffer + 12, "fmt ", 4) != 0)
        return;
    // Chunk sizes come from the file: sums stay in 64 bits, where no 32-bit
    // size can wrap them, and every step moves forward by at least 8 bytes.
    uint64_t position = uint64_t(ReadLe32(buffer + 16)) + 28;
    bool found = false;
    while (position <= total) {
        const uint8_t* header = buffer + (position - 8);
        if (std::memcmp(header, "data", 4) == 0) {
            found = true;
            break;
        }
        // A 26-byte chunk whose data starts at 44 moves the walk to 44 + 26 + 8 = 78.
        position += uint64_t(ReadLe32(header + 4)) + 8;
    }
    if (!found) return;
    const uint64_t size = ReadLe32(buffer + (position - 4));
    // The loop left position at or below total, so the subtraction cannot wrap.
    if (size > total - position) return;
    // Source and destination may overlap, which rules out memcpy.
    std::memmove(buffer, buffer + position, static_cast<size_t>(size));
    length = static_cast<size_t>(size);
}

} // namespace Vek
