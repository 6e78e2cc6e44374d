/*
 * Runs the queue against a null output whose journal records what the device was given, and tells
 * the sounds apart by their first sample byte. Requests are posted from the test thread and played
 * on the queue's own, so each step that depends on the other thread polls the journal or the list
 * count first. A sound ends when a test calls Finish, which lets a test arrange what is waiting
 * before the queue chooses again.
 */
#include "Frameworks/PresentationRendering/Renderers/AudioQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Frameworks/PresentationRendering/Media/WaveTestFiles.h"

namespace Vek {
namespace {

using Testing::MakeWave;

// The condition is tested before the deadline, so one that already holds returns at once;
// otherwise it is polled about every millisecond for ten seconds.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Model sounds and requests are only identities to the queue.
struct TSoundFile {
    // Must stay ahead of File, whose initializer reads it: members are initialized in declaration
    // order.
    std::vector<uint8_t> Pcm;
    std::vector<uint8_t> File;
    explicit TSoundFile(uint8_t tag) : Pcm{tag, tag, tag, tag}, File(MakeWave(Pcm, {{"LIST", {9, 9}}})) {}
};

class AudioQueueTest : public ::testing::Test {
protected:
    // Shared by the test and the output that the factory below creates on demand. It stands before
    // FQueue because the lambda copies it while FQueue is being initialized.
    std::shared_ptr<TVprNullAudioOutput::TJournal> FJournal =
        std::make_shared<TVprNullAudioOutput::TJournal>(true);
    TVprAudioQueue FQueue{[journal = FJournal] { return std::make_unique<TVprNullAudioOutput>(journal); }};
    TSoundFile A{1}, B{2}, C{3}, D{4};
    // Only the addresses matter: each element stands for one request.
    int FRequests[16] = {};

    void Play(const TSoundFile& sound, uint8_t type, int request = 0)
    {
        FQueue.Play(&FRequests[request], &sound, sound.File, type);
    }
    // What the device has been given so far, as the first sample byte of each.
    std::vector<int> Played() const
    {
        // A looped record counts as minus ten times its tag, so a looped C (3) reads -30, and a
        // record without data reads -1.
        std::vector<int> tags;
        for (const auto& r : FJournal->Records()) tags.push_back(r.Data.empty() ? -1 : r.Data[0] * (r.Loop ? -10 : 1));
        return tags;
    }
    void WaitPlayed(size_t count) { ASSERT_TRUE(WaitFor([&] { return FJournal->Count() >= count; })); }
    void WaitListed(size_t count) { ASSERT_TRUE(WaitFor([&] { return FQueue.ListedCount() == count; })); }
    // Waits for the device to be playing first; between two sounds there would be nothing to
    // finish.
    void Finish()
    {
        ASSERT_TRUE(WaitFor([&] { return FJournal->Playing(); }));
        FJournal->FinishCurrent();
    }
};

TEST_F(AudioQueueTest, PlaysTheSamplesOfAWaveWithAListChunk)
{
    Play(A, VprPlayQueued);
    WaitPlayed(1);
    EXPECT_EQ(FJournal->Records()[0].Data, A.Pcm);
    EXPECT_TRUE(FQueue.HasThread());
}

TEST_F(AudioQueueTest, AnOversizedDataChunkPlaysNothingAndTheQueueGoesOn)
{
    TSoundFile bad(7);
    // The four sample bytes end the file and the chunk's little-endian length precedes them, so
    // this is its low byte: 4 becomes 255, more than the file holds.
    bad.File[bad.File.size() - 8] = 0xFF;
    Play(bad, VprPlayQueued);
    Play(B, VprPlayQueued);
    // The bad one ends at once without reaching the device; B follows.
    WaitPlayed(1);
    EXPECT_EQ(Played(), std::vector<int>({2}));
}

TEST_F(AudioQueueTest, OnlyTheLatestOfWaitingLatestOnlyRequestsPlaysAfterTheQueuedSound)
{
    Play(A, VprPlayQueued);
    WaitPlayed(1);
    Play(B, VprPlayLatest);
    Play(C, VprPlayLatest);
    Play(D, VprPlayLatest);
    // The count includes the playing A, so B and C are still listed here; they are passed over
    // when the next sound is chosen.
    WaitListed(4);
    Finish();
    WaitPlayed(2);
    Finish();
    WaitListed(0);
    EXPECT_EQ(Played(), std::vector<int>({1, 4}));
}

TEST_F(AudioQueueTest, QueuedSoundsPlayInArrivalOrderBeforeLatestOnlyOnes)
{
    Play(A, VprPlayQueued);
    WaitPlayed(1);
    Play(B, VprPlayLatest);
    Play(C, VprPlayQueued);
    Play(A, VprPlayQueued);
    WaitListed(4);
    // Hands over C, then A again, then B, although B was posted first.
    for (size_t n = 2; n <= 4; ++n) {
        Finish();
        WaitPlayed(n);
    }
    Finish();
    WaitListed(0);
    EXPECT_EQ(Played(), std::vector<int>({1, 3, 1, 2}));
}

TEST_F(AudioQueueTest, WhenIdleRequestsAreDroppedWhileAnythingPlays)
{
    Play(A, VprPlayQueued);
    WaitPlayed(1);
    Play(B, VprPlayWhenIdle);
    Play(C, VprPlayQueued);
    // Two are listed, A and C: B was dropped on arrival instead of waiting.
    WaitListed(2);
    Finish();
    WaitPlayed(2);
    Finish();
    WaitListed(0);
    Play(D, VprPlayWhenIdle);
    WaitPlayed(3);
    Finish();
    WaitListed(0);
    EXPECT_EQ(Played(), std::vector<int>({1, 3, 4}));
}

TEST_F(AudioQueueTest, ALoopGivesWayToANewSoundAndResumesUntilItsRequestGoes)
{
    Play(A, VprPlayLooped, 1);
    WaitPlayed(1);
    Play(B, VprPlayQueued);
    WaitPlayed(2);
    Finish();
    WaitPlayed(3);
    EXPECT_EQ(Played(), std::vector<int>({-10, 2, -10}));
    // A newer loop replaces the old one.
    Play(C, VprPlayLooped, 2);
    WaitPlayed(4);
    EXPECT_EQ(Played().back(), -30);
    WaitListed(1);
    FQueue.RequestRemoved(&FRequests[2]);
    WaitListed(0);
    EXPECT_FALSE(FJournal->Playing());
    // The request of the replaced loop going away stops nothing more.
    FQueue.RequestRemoved(&FRequests[1]);
    Play(D, VprPlayQueued);
    WaitPlayed(5);
    EXPECT_EQ(Played().back(), 4);
}

TEST_F(AudioQueueTest, RemovingASoundWhileItPlaysKeepsItsBytesUntilTheDeviceLetsGo)
{
    Play(A, VprPlayQueued);
    Play(A, VprPlayLatest);
    WaitListed(2);
    // One request of A is playing and another waits; both must still be heard.
    FQueue.SoundRemoved(&A);
    Finish();
    WaitPlayed(2);
    Finish();
    WaitListed(0);
    EXPECT_EQ(Played(), std::vector<int>({1, 1}));
    // Played again after its removal, it is copied afresh.
    Play(A, VprPlayQueued);
    WaitPlayed(3);
}

TEST(AudioQueue, ADeviceThatCannotOpenLeavesTheQueueSilent)
{
    class TBroken : public TVprNullAudioOutput {
    public:
        void Open() override { throw EVprAudioError("no device"); }
    };
    TVprAudioQueue queue([] { return std::make_unique<TBroken>(); });
    TSoundFile a(1);
    queue.Play(nullptr, &a, a.File, VprPlayQueued);
    // Checked without waiting, so the failure has to be known by the time Play returns. The second
    // request must not bring the thread up either.
    EXPECT_FALSE(queue.HasThread());
    queue.Play(nullptr, &a, a.File, VprPlayQueued);
    EXPECT_FALSE(queue.HasThread());
}

TEST(AudioQueue, ShuttingDownWithSoundsWaitingFreesThem)
{
    auto journal = std::make_shared<TVprNullAudioOutput::TJournal>(true);
    TSoundFile a(1), b(2);
    {
        TVprAudioQueue queue([journal] { return std::make_unique<TVprNullAudioOutput>(journal); });
        queue.Play(nullptr, &a, a.File, VprPlayQueued);
        queue.Play(nullptr, &b, b.File, VprPlayLooped);
        ASSERT_TRUE(WaitFor([&] { return journal->Count() >= 1; }));
        // Arrives while a sound plays and a loop waits. The block then ends, destroying the queue
        // with work still pending.
        queue.Play(nullptr, &b, b.File, VprPlayWhenIdle);
        queue.Play(nullptr, &a, a.File, VprPlayLatest);
    }
    // LeakSanitizer checks that nothing was left behind, whether the thread
    // took the last requests or not.
    EXPECT_FALSE(journal->Playing());
}

} // namespace
} // namespace Vek
