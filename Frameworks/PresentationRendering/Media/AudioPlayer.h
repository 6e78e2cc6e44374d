#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

class TVfcEvent;

// The text every sound-device failure starts with; the device's own text follows.
inline constexpr const char* VprAudioErrorPrefix = "Ошибка подсистемы воспроизведения звуков: ";
inline constexpr const char* VprAudioOpenTimeoutText = "Истекло время ожидания инициализации устройства";

// A failure of the sound output.
class EVprAudioError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EVprAudioError"; }
};

// One sound output device. Every buffer is 2-channel 44.1 kHz 16-bit PCM.
// A device plays one buffer at a time and reports its end through OnDone
// exactly once per Write: when the buffer has been played, or when Reset cut
// it short. OnDone may run on any thread, also inside Write or Reset.
class TVprAudioOutput {
public:
    virtual ~TVprAudioOutput();

    // Makes the device ready; raises EVprAudioError with the device's text.
    virtual void Open() = 0;
    // Starts the buffer; it stays the caller's and must live until OnDone.
    // With loop set it repeats until Reset.
    virtual void Write(const uint8_t* data, size_t length, bool loop) = 0;
    // Ends the current buffer at once (its OnDone follows); nothing when idle.
    virtual void Reset() = 0;
    // Releases the device; no OnDone runs afterwards.
    virtual void Close() = 0;

    std::function<void()> OnDone;
};

using TVprAudioOutputFactory = std::function<std::unique_ptr<TVprAudioOutput>()>;

// The output for machines without sound. It plays nothing: every buffer ends
// at once, a looped one only at Reset. With a journal it records what it was
// given, and a held journal keeps each buffer "playing" until FinishCurrent,
// so that one can follow what a queue plays and when.
class TVprNullAudioOutput : public TVprAudioOutput {
public:
    struct TRecord {
        std::vector<uint8_t> Data;
        bool Loop = false;
    };

    class TJournal {
    public:
        explicit TJournal(bool hold = false) : FHold(hold) {}
        // Any thread. Ends the buffer now playing; false when none plays.
        bool FinishCurrent();
        std::vector<TRecord> Records() const;
        size_t Count() const;
        bool Playing() const;

    private:
        friend class TVprNullAudioOutput;
        mutable std::mutex FMutex;
        bool FHold;
        std::vector<TRecord> FRecords;
        TVprNullAudioOutput* FPlaying = nullptr;
    };

    explicit TVprNullAudioOutput(std::shared_ptr<TJournal> journal = nullptr);
    ~TVprNullAudioOutput() override;

    void Open() override {}
    void Write(const uint8_t* data, size_t length, bool loop) override;
    void Reset() override;
    void Close() override;

private:
    // Ends the pending buffer (OnDone) when there is one.
    void Finish();

    std::shared_ptr<TJournal> FJournal;
    std::atomic<bool> FPending{false};
};

// The output the program uses: the system's default sound device through Qt
// Multimedia, or the null output when there is none or VEK_AUDIO=null.
std::unique_ptr<TVprAudioOutput> CreateDefaultAudioOutput();

// Plays whole sound buffers on an output device, one at a time, and signals
// the caller's done event when each one has ended.
class TVprAudioPlayer {
public:
    // Opens the device; its failures propagate (EVprAudioError).
    TVprAudioPlayer(TVfcEvent& done, std::unique_ptr<TVprAudioOutput> output);
    // Closes the device; failures are logged, not raised.
    ~TVprAudioPlayer();
    TVprAudioPlayer(const TVprAudioPlayer&) = delete;
    TVprAudioPlayer& operator=(const TVprAudioPlayer&) = delete;

    // Waits (yielding) while another buffer plays, then starts this one. An
    // empty buffer signals done at once. A device failure frees the player for
    // the next buffer and propagates.
    void Play(const uint8_t* data, int64_t length, bool loop);
    // Ends the current buffer; the done signal follows.
    void Stop();
    // Forgets the buffer when it is the current one, so that it can be freed.
    void ReleaseBuffer(const uint8_t* data);

    // Cuts a RIFF/WAVE file in place down to the bytes of its "data" chunk.
    // Anything unusable (no RIFF/WAVE/"fmt " header, no "data" chunk, a chunk
    // reaching past the end) leaves length 0. The format chunk is not read:
    // every sound is played as 2-channel 44.1 kHz 16-bit PCM.
    static void ExtractPcm(uint8_t* buffer, size_t& length) noexcept;

private:
    void DeviceDone();

    TVfcEvent& FDone;
    std::unique_ptr<TVprAudioOutput> FOutput;
    const uint8_t* FCurrent = nullptr;
    std::atomic<uint32_t> FBusy{0};
};

} // namespace Vek
