/*
 * Turns play requests into sound on a thread of its own. The GUI side copies the data into counted
 * buffers and posts work to the queue thread, which owns the player and the play list, whose front
 * entry is the one playing. The player's Done event marks the end of a sound and moves the list
 * on. GUI maps and list share sounds through counted references, and dropping the last reference
 * to a buffer makes the player let go of it first. Shutdown must end the thread before it empties
 * the maps. TAudioExtension feeds the queue from store notifications.
 */
#include "Frameworks/PresentationRendering/Renderers/AudioQueue.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/Core/Rtl/Threads.h"

namespace Vek {

namespace {

// A counted reference to a sound or a buffer; the last one lets it go.
template <class T>
class TRef {
public:
    TRef() = default;
    explicit TRef(T* object) noexcept : FObject(object) {} // adopts the count the object was made with
    TRef(const TRef& other) noexcept : FObject(other.FObject)
    {
        // Relaxed is enough here: the reference being copied already keeps the object alive.
        if (FObject) FObject->Count.fetch_add(1, std::memory_order_relaxed);
    }
    TRef(TRef&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    // Taking the argument by value covers copy and move alike; the old object is let go when
    // `other` ends, so self-assignment does no harm.
    TRef& operator=(TRef other) noexcept
    {
        std::swap(FObject, other.FObject);
        return *this;
    }
    ~TRef() { Reset(); }

    void Reset() noexcept
    {
        // The pointer is cleared before the count drops, so this reference is already empty while
        // Unreferenced runs. acq_rel lets the thread that drops the last reference see what the
        // others wrote.
        T* object = std::exchange(FObject, nullptr);
        if (object && object->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) object->Unreferenced();
    }
    T* Get() const noexcept { return FObject; }
    T* operator->() const noexcept { return FObject; }
    explicit operator bool() const noexcept { return FObject != nullptr; }
    friend bool operator==(const TRef& a, const TRef& b) noexcept { return a.FObject == b.FObject; }

private:
    T* FObject = nullptr;
};

} // namespace

// The list and the maps need no lock because each belongs to one thread. Work crosses over through
// Post; the events and atomics carry the rest.
struct TVprAudioQueue::TImpl {
    // A copy of the sound's bytes, so that the model may be destroyed while they still play. Data
    // must not be reallocated once played: the player is told to play and to release a buffer by
    // its data pointer.
    struct TBuffer {
        TImpl* Owner;
        std::vector<uint8_t> Data;
        size_t Length;
        const void* Model;
        // The RIFF wrapper has been cut away in place (queue thread).
        bool Extracted = false;
        std::atomic<int> Count{1};

        void Unreferenced() noexcept { Owner->BufferUnreferenced(this); }
    };

    // A buffer together with one way of playing it. References compare by object, which is how
    // StopSound finds its entry in the list.
    struct TSound {
        TRef<TBuffer> Buffer;
        uint8_t PlayType;
        const void* Model;
        std::atomic<int> Count{1};

        void Unreferenced() noexcept { delete this; }
    };

    explicit TImpl(TVprAudioOutputFactory factory) : OutputFactory(std::move(factory)) {}

    bool EnsureThread();
    void Shutdown() noexcept;
    void ThreadProc();
    bool Post(TVfcApcProc proc);
    void BufferUnreferenced(TBuffer* buffer) noexcept;
    // Queue thread.
    void ForgetBuffer(TBuffer& buffer) noexcept;
    void Enqueue(const TRef<TSound>& sound);
    void StopSound(const TRef<TSound>& sound);
    void Advance();
    void Rebuild(std::vector<TRef<TSound>> sounds, bool releaseFirst);
    void StartFirst();
    void ListChanged() noexcept { Listed.store(List.size(), std::memory_order_release); }

    TVprAudioOutputFactory OutputFactory;
    TVfcEvent Ready{true};
    TVfcEvent Done;
    TVfcEvent Stop{true};
    TVfcApcQueuePtr ThreadQueue;
    TVfcThreadHandle Thread;
    std::atomic<TVfcThreadId> ThreadId{0};
    bool PlayerMade = false;
    bool Failed = false;
    // Queue thread only.
    std::unique_ptr<TVprAudioPlayer> Player;
    std::vector<TRef<TSound>> List;
    // The size of List, copied out so that ListedCount can be asked from another thread; each
    // change of List is followed by ListChanged.
    std::atomic<size_t> Listed{0};
    // GUI thread only.
    std::map<const void*, TRef<TBuffer>> Buffers;
    std::map<std::pair<uint8_t, const void*>, TRef<TSound>> Sounds;
    // Keeps the sound of a looped request, so that removing the request can stop it.
    std::map<const void*, TRef<TSound>> LoopRequests;
};

bool TVprAudioQueue::TImpl::EnsureThread()
{
    // The thread starts with the first sound played. Failed remembers a failure, so that later
    // calls return at once instead of trying again.
    if (Thread) return true;
    if (Failed) return false;
    ThreadQueue = TVfcApcQueue::Create();
    TVfcThreadId id = 0;
    Thread = TVfcThreadFactory::Instance()->BeginThread(0, id, [this](uint32_t) { ThreadProc(); }, "Audio queue thread");
    if (!Thread) {
        LogOSError(errno, "Starting the audio queue thread");
        ThreadQueue.reset();
        Failed = true;
        return false;
    }
    // PlayerMade is a plain bool: the thread writes it before setting Ready, and it is read here
    // after the wait.
    Ready.Wait();
    if (!PlayerMade) {
        // The player could not open the device: the queue stays silent.
        WaitForThread(Thread);
        Thread.reset();
        ThreadQueue.reset();
        Failed = true;
        return false;
    }
    return true;
}

void TVprAudioQueue::TImpl::ThreadProc()
{
    TVfcAlertableScope scope(ThreadQueue);
    // Published before any work, since BufferUnreferenced compares against it to tell which thread
    // it is on.
    ThreadId.store(GetCurrentThreadId(), std::memory_order_release);
    try {
        Player = std::make_unique<TVprAudioPlayer>(Done, OutputFactory());
        // Reached only if neither the output factory nor the player threw.
        PlayerMade = true;
    } catch (const std::exception& e) {
        LogMessage(2, e.what());
    }
    Ready.Set();
    if (!PlayerMade) return;
    TVfcEvent* events[] = {&Stop, &Done};
    for (;;) {
        uint32_t which = VfcWaitFailed;
        try {
            // Posted requests run inside this alertable wait. One that throws is logged, and the
            // thread goes on with the next.
            which = WaitAnyAlertable(events, false);
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Audio queue: ") + e.what());
            continue;
        }
        // Index 1 is Done, the end of a sound. Anything else ends the loop: Stop at index 0, or a
        // failed wait.
        if (which != 1) break;
        Advance();
    }
    // The list goes before the player, because a buffer dropped here for the last time is still
    // released through Player.
    List.clear();
    ListChanged();
    Player.reset();
}

bool TVprAudioQueue::TImpl::Post(TVfcApcProc proc)
{
    // False when there is no queue or it does not take the request; the callers Play and
    // RequestRemoved then shut down.
    return ThreadQueue && QueueUserApcChecked(std::move(proc), ThreadQueue, false);
}

void TVprAudioQueue::TImpl::Shutdown() noexcept
{
    if (Thread) {
        Stop.Set();
        // After this wait no other thread touches the list, the player or the buffers.
        WaitForThread(Thread);
        Thread.reset();
    }
    // Requests the thread never ran go with its queue; the references they
    // hold come back here, with no thread left to hand buffers to.
    TVfcApcQueuePtr queue = std::exchange(ThreadQueue, nullptr);
    queue.reset();
    ThreadId.store(0, std::memory_order_release);
    LoopRequests.clear();
    Sounds.clear();
    Buffers.clear();
}

void TVprAudioQueue::TImpl::BufferUnreferenced(TBuffer* buffer) noexcept
{
    const TVfcThreadId thread = ThreadId.load(std::memory_order_acquire);
    // On the queue thread no request can be running the player at the same time, so the buffer is
    // released and deleted directly.
    if (thread != 0 && GetCurrentThreadId() == thread) {
        ForgetBuffer(*buffer);
        delete buffer;
        return;
    }
    // The player may be reading it: the queue thread lets go of it first. The
    // buffer is freed by whoever drops the last holder: after that step ran,
    // or, when the step never runs, once the thread (and its player) is gone.
    std::shared_ptr<TBuffer> holder(buffer);
    try {
        Post([this, holder] { ForgetBuffer(*holder); });
    } catch (...) {
    }
}

void TVprAudioQueue::TImpl::ForgetBuffer(TBuffer& buffer) noexcept
{
    try {
        // Without a player, as after the thread has ended, there is nothing to let go of.
        if (Player) Player->ReleaseBuffer(buffer.Data.data());
    } catch (const std::exception& e) {
        LogMessage(2, std::string(VprAudioErrorPrefix) + e.what());
    }
}

void TVprAudioQueue::TImpl::Enqueue(const TRef<TSound>& sound)
{
    if (!List.empty()) {
        // An idle sound is dropped for good when something is listed, not kept for later.
        if (sound->PlayType == VprPlayWhenIdle) return;
        // A looped sound makes way: its end advances the list, and it comes
        // back after the newcomer.
        if (List.front()->PlayType == VprPlayLooped) Player->Stop();
    }
    List.push_back(sound);
    ListChanged();
    // With more than one entry the front is still playing or just stopping, and Advance starts the
    // next.
    if (List.size() == 1) StartFirst();
}

void TVprAudioQueue::TImpl::StartFirst()
{
    TBuffer& buffer = *List.front()->Buffer.Get();
    // The cut is made in place and the buffer may be played many times, also by sounds of other
    // play types, so it must happen once.
    if (!buffer.Extracted) {
        TVprAudioPlayer::ExtractPcm(buffer.Data.data(), buffer.Length);
        buffer.Extracted = true;
    }
    try {
        Player->Play(buffer.Data.data(), static_cast<int64_t>(buffer.Length), List.front()->PlayType == VprPlayLooped);
    } catch (const std::exception& e) {
        // The list must not stall on a sound the device refused.
        LogMessage(2, std::string(VprAudioErrorPrefix) + e.what());
        // Treated like the end of the sound: the thread's next wait returns Done and Advance moves
        // on.
        Done.Set();
    }
}

// Puts the list in playing order: queued sounds as they came, then the last of the VprPlayLatest
// ones, then the last looped one. With releaseFirst the front has finished and is left out, unless
// it is looped. Example: [Q1, T1, Q2, T2, L] with releaseFirst gives [Q2, T2, L]; Q1 is done and
// T2 replaces T1.
void TVprAudioQueue::TImpl::Rebuild(std::vector<TRef<TSound>> sounds, bool releaseFirst)
{
    // Callers move List into `sounds`; clearing gives the moved-from vector a known state before
    // it is filled again.
    List.clear();
    TRef<TSound> latest;
    TRef<TSound> looped;
    for (size_t i = 0; i < sounds.size(); ++i) {
        TRef<TSound>& sound = sounds[i];
        switch (sound->PlayType) {
        case VprPlayQueued:
            if (!(releaseFirst && i == 0)) List.push_back(sound);
            break;
        case VprPlayLatest:
            if (!(releaseFirst && i == 0)) latest = sound;
            break;
        case VprPlayLooped:
            // Taken even at the front with releaseFirst, which is how a loop survives making way
            // for another sound.
            looped = sound;
            break;
        default:
            // Sounds played only when idle never wait behind another one.
            VFC_ASSERT(releaseFirst && i == 0);
            break;
        }
    }
    if (latest) List.push_back(latest);
    if (looped) List.push_back(looped);
    ListChanged();
}

void TVprAudioQueue::TImpl::Advance()
{
    // Done belongs to a sound at the front, so an empty list here would mean that the two have
    // come apart.
    VFC_ASSERT(!List.empty());
    Rebuild(std::move(List), true);
    if (!List.empty()) StartFirst();
}

void TVprAudioQueue::TImpl::StopSound(const TRef<TSound>& sound)
{
    auto it = std::find(List.begin(), List.end(), sound);
    // The sound may have left the list already, for instance when a later loop replaced it in
    // Rebuild.
    if (it == List.end()) return;
    const bool playing = it == List.begin();
    if (playing) {
        Player->Stop();
        // The end of this sound is awaited here, so its entry is not erased while the player is
        // still busy with it.
        Done.Wait();
    }
    List.erase(it);
    ListChanged();
    if (playing && !List.empty()) {
        // The front has just been erased, so the new first entry has not played yet and must be
        // kept: releaseFirst is false.
        Rebuild(std::move(List), false);
        StartFirst();
    }
}

// ---------------------------------------------------------------------------

TVprAudioQueue::TVprAudioQueue(TVprAudioOutputFactory outputFactory)
    : FImpl(std::make_unique<TImpl>(std::move(outputFactory)))
{
}

TVprAudioQueue::~TVprAudioQueue()
{
    // The thread works on TImpl, and buffers call back into it when dropped, so both must be
    // finished while FImpl still exists.
    FImpl->Shutdown();
}

bool TVprAudioQueue::HasThread() const noexcept
{
    return FImpl->Thread != nullptr;
}

size_t TVprAudioQueue::ListedCount() const noexcept
{
    return FImpl->Listed.load(std::memory_order_acquire);
}

// Call it on the GUI thread, which owns the maps. The bytes are copied once for a sound and shared
// by its play types; while that copy is indexed, `data` of later calls is not looked at. An idle
// sound gets a copy of its own and is not indexed, as it may be dropped unplayed.
void TVprAudioQueue::Play(const void* request, const void* sound, std::span<const uint8_t> data, uint8_t playType)
{
    using TSound = TImpl::TSound;
    using TBuffer = TImpl::TBuffer;
    // VprPlayWhenIdle is the highest play type accepted.
    if (playType > VprPlayWhenIdle || !sound) return;
    if (!FImpl->EnsureThread()) return;
    auto makeBuffer = [&] {
        return TRef<TBuffer>(new TBuffer{FImpl.get(), std::vector<uint8_t>(data.begin(), data.end()), data.size(), sound});
    };
    TRef<TSound> entry;
    if (playType == VprPlayWhenIdle) {
        entry = TRef<TSound>(new TSound{makeBuffer(), playType, sound});
    } else {
        TRef<TSound>& indexed = FImpl->Sounds[{playType, sound}];
        if (!indexed) {
            TRef<TBuffer>& buffer = FImpl->Buffers[sound];
            if (!buffer) buffer = makeBuffer();
            indexed = TRef<TSound>(new TSound{buffer, playType, sound});
        }
        entry = indexed;
    }
    TImpl* impl = FImpl.get();
    // The request carries its own reference, so the sound lives until the thread has dealt with
    // it, even if the maps drop it meanwhile.
    if (!impl->Post([impl, entry] { impl->Enqueue(entry); })) {
        entry.Reset();
        impl->Shutdown();
        return;
    }
    if (playType == VprPlayLooped && request) FImpl->LoopRequests[request] = entry;
}

void TVprAudioQueue::RequestRemoved(const void* request)
{
    auto it = FImpl->LoopRequests.find(request);
    // Just looped requests are recorded, so removing another kind changes nothing and its sound
    // plays to the end.
    if (it == FImpl->LoopRequests.end()) return;
    TRef<TImpl::TSound> sound = std::move(it->second);
    FImpl->LoopRequests.erase(it);
    TImpl* impl = FImpl.get();
    if (!impl->Post([impl, sound] { impl->StopSound(sound); })) {
        sound.Reset();
        impl->Shutdown();
    }
}

// Empties the index and stops nothing: the list, or a looped request, still holds what is playing.
// A later sound at the same address then gets a fresh copy instead of the old bytes.
void TVprAudioQueue::SoundRemoved(const void* sound)
{
    for (uint8_t type = VprPlayQueued; type <= VprPlayWhenIdle; ++type) FImpl->Sounds.erase({type, sound});
    FImpl->Buffers.erase(sound);
}

// ---------------------------------------------------------------------------
// The queue of a rendering application: the server's play requests in the
// presentation store become sounds.

namespace {

// Ties one queue to the application's presentation store for as long as the extension lives.
class TAudioExtension : public TVprApplicationExtension {
public:
    explicit TAudioExtension(TVprApplication& application) : FApplication(application)
    {
        TVfcStorageAbstractClient& client = FApplication.PresentationClient();
        TVfcSubscriptionRequest::ForClass<TVfpSoundPlay>()
            .From(&client)
            .OnState(vfcInstanceCreated)
            .WithOrigins(2)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TAudioExtension::PlayRequested>(this), FSubs[0]);
        TVfcSubscriptionRequest::ForClass<TVfpSoundPlay>()
            .From(&client)
            .OnState(vfcInstanceDestroyed)
            .WithOrigins(2)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TAudioExtension::PlayRemoved>(this), FSubs[1]);
        TVfcSubscriptionRequest::ForClass<TVfpSound>()
            .From(&client)
            .OnState(vfcInstanceDestroyed)
            .WithOrigins(2)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TAudioExtension::SoundRemoved>(this), FSubs[2]);
    }

    ~TAudioExtension() override
    {
        TVfcStorageAbstractClient& client = FApplication.PresentationClient();
        // With the store gone there is nothing to unsubscribe from. Where it is there, this has to
        // precede the end of FQueue, which the handlers use.
        if (client.Storage())
            for (auto& subscription : FSubs) VfcUnsubscribe(subscription, &client);
    }

    TVprAudioQueue& Queue() noexcept { return FQueue; }

private:
    void PlayRequested(TObject*, const TVfcNotification& notification)
    {
        auto* request = dynamic_cast<TVfpSoundPlay*>(notification.Instance);
        // A request without a sound is ignored.
        if (!request || !request->Sound) return;
        FQueue.Play(request, request->Sound, request->Sound->Data, request->PlayType);
    }
    // The instance is on its way out and serves merely as a key here, as it does in SoundRemoved.
    void PlayRemoved(TObject*, const TVfcNotification& notification) { FQueue.RequestRemoved(notification.Instance); }
    void SoundRemoved(TObject*, const TVfcNotification& notification) { FQueue.SoundRemoved(notification.Instance); }

    TVprApplication& FApplication;
    TVprAudioQueue FQueue;
    TVfcSubscription FSubs[3];
};

} // namespace

std::unique_ptr<TVprApplicationExtension> VprCreateAudioQueueExtension(TVprApplication& application)
{
    return std::make_unique<TAudioExtension>(application);
}

} // namespace Vek
