#pragma once
#include <atomic>
#include <memory>

#include "Frameworks/PresentationRendering/Media/AudioPlayer.h"

class QThread;

namespace Vek {

// The system's default sound device through a Qt Multimedia QAudioSink. The
// sink lives on a thread of its own (the device's callback thread), pulling the
// current buffer through a small reader; the end of the data is the buffer's
// OnDone.
class TVprQtAudioOutput : public TVprAudioOutput {
public:
    // Whether the system has a sound output at all.
    static bool DeviceAvailable();

    TVprQtAudioOutput();
    ~TVprQtAudioOutput() override;

    void Open() override;
    void Write(const uint8_t* data, size_t length, bool loop) override;
    void Reset() override;
    void Close() override;

private:
    class TWorker;
    friend class TWorker;
    void Finish();

    std::unique_ptr<QThread> FThread;
    TWorker* FWorker = nullptr;
    std::atomic<bool> FPending{false};
};

} // namespace Vek
