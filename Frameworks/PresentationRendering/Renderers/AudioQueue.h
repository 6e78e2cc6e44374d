#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Frameworks/PresentationRendering/Media/AudioPlayer.h"

namespace Vek {

class TVprApplication;
class TVprApplicationExtension;

// How a play request is played.
enum : uint8_t {
    // Played once, in arrival order.
    VprPlayQueued = 0,
    // Of all waiting requests of this type only the latest is kept; it plays
    // after the queued ones.
    VprPlayLatest = 1,
    // Played in a loop after everything else until its request goes away;
    // only the latest is kept, and any new sound interrupts it.
    VprPlayLooped = 2,
    // Played only when nothing plays or waits, otherwise dropped.
    VprPlayWhenIdle = 3,
};

// Plays the sounds of play requests on a thread of its own ("Audio queue
// thread"), one at a time. The GUI thread only indexes sounds and posts
// requests; the play list and the player belong to the queue thread. Decoded
// sound bytes are shared by every request of one sound and freed on the queue
// thread, never under the player's feet.
//
// Sounds and requests are identified by the model objects that carry them;
// the queue never reads them, it keeps its own copy of the bytes.
class TVprAudioQueue {
public:
    explicit TVprAudioQueue(TVprAudioOutputFactory outputFactory = CreateDefaultAudioOutput);
    ~TVprAudioQueue();
    TVprAudioQueue(const TVprAudioQueue&) = delete;
    TVprAudioQueue& operator=(const TVprAudioQueue&) = delete;

    // GUI thread. A play request of `sound` (a RIFF/WAVE file) came in; the
    // thread starts on the first. Unknown play types are ignored.
    void Play(const void* request, const void* sound, std::span<const uint8_t> data, uint8_t playType);
    // GUI thread. A request went away: a looped sound of it stops.
    void RequestRemoved(const void* request);
    // GUI thread. A sound went away: its indexed copies are let go.
    void SoundRemoved(const void* sound);

    // Whether the queue thread runs (it did not start, or its player failed).
    bool HasThread() const noexcept;
    // Sounds on the play list (the playing one first), as the queue thread last
    // left it; for diagnostics and tests.
    size_t ListedCount() const noexcept;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The audio queue of a rendering application, bound to its presentation
// client: sound play requests inserted by the server are played.
std::unique_ptr<TVprApplicationExtension> VprCreateAudioQueueExtension(TVprApplication& application);

} // namespace Vek
