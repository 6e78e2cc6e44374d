#include "Frameworks/PresentationRendering/Media/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/PresentationRendering/Media/WaveTestFiles.h"

namespace Vek {
namespace {

using Testing::MakeWave;
using Testing::TWaveChunk;

std::vector<uint8_t> Extract(std::vector<uint8_t> file)
{
    size_t length = file.size();
    TVprAudioPlayer::ExtractPcm(file.data(), length);
    file.resize(length);
    return file;
}

TEST(AudioPlayerExtractPcm, FindsTheDataChunkBehindOtherChunks)
{
    const std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Extract(MakeWave(pcm)), pcm);
    // A LIST chunk between the format and the data is stepped over.
    EXPECT_EQ(Extract(MakeWave(pcm, {{"LIST", std::vector<uint8_t>(26, 'x')}})), pcm);
    EXPECT_EQ(Extract(MakeWave(pcm, {{"LIST", {}}, {"fact", {4, 0, 0, 0}}})), pcm);
    // An empty data chunk is a sound of no samples.
    EXPECT_TRUE(Extract(MakeWave({})).empty());
}

TEST(AudioPlayerExtractPcm, RefusesWhatIsNotAWholeWave)
{
    const std::vector<uint8_t> pcm = {1, 2, 3, 4};
    struct TCase {
        const char* Name;
        std::vector<uint8_t> File;
    };
    std::vector<TCase> cases;
    auto wave = MakeWave(pcm);
    cases.push_back({"empty", {}});
    cases.push_back({"shorter than a header", std::vector<uint8_t>(wave.begin(), wave.begin() + 19)});
    for (size_t at : {0u, 8u, 12u}) {
        auto bad = wave;
        bad[at] ^= 0x20;
        cases.push_back({"wrong tag", bad});
    }
    // The data chunk claims more than the file holds: nothing plays.
    auto oversized = wave;
    oversized[oversized.size() - pcm.size() - 4] = 5;
    cases.push_back({"oversized data", oversized});
    cases.push_back({"truncated data", std::vector<uint8_t>(wave.begin(), wave.end() - 1)});
    cases.push_back({"no data chunk", MakeWave(pcm, {}, "junk")});
    // Sizes that wrap a 32-bit sum: with 0xFFFFFFF8 + 8 the walk would come
    // back to the same chunk for ever.
    auto wrapping = MakeWave(pcm, {{"LIST", {}}});
    std::memcpy(wrapping.data() + 40, "\xF8\xFF\xFF\xFF", 4);
    cases.push_back({"wrapping chunk size", wrapping});
    auto hugeFormat = wave;
    std::memcpy(hugeFormat.data() + 16, "\xFF\xFF\xFF\xFF", 4);
    cases.push_back({"huge format size", hugeFormat});
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(Extract(c.File).empty());
    }
}

TEST(AudioPlayer, PlaysOneBufferAtATimeAndSignalsItsEnd)
{
    auto journal = std::make_shared<TVprNullAudioOutput::TJournal>(true);
    TVfcEvent done;
    TVprAudioPlayer player(done, std::make_unique<TVprNullAudioOutput>(journal));
    const uint8_t a[] = {1, 2, 3, 4};
    player.Play(a, sizeof a, false);
    EXPECT_TRUE(journal->Playing());
    EXPECT_FALSE(done.IsSet());
    EXPECT_TRUE(journal->FinishCurrent());
    EXPECT_TRUE(done.IsSet());
    done.Reset();

    // An empty buffer ends at once without reaching the device.
    player.Play(a, 0, false);
    EXPECT_TRUE(done.IsSet());
    done.Reset();
    EXPECT_EQ(journal->Count(), 1u);

    // A looped buffer plays until stopped.
    player.Play(a, sizeof a, true);
    ASSERT_EQ(journal->Count(), 2u);
    EXPECT_TRUE(journal->Records()[1].Loop);
    EXPECT_FALSE(done.IsSet());
    player.Stop();
    EXPECT_TRUE(done.IsSet());
    EXPECT_FALSE(journal->Playing());
}

class TFailingOutput : public TVprAudioOutput {
public:
    explicit TFailingOutput(bool failOpen) : FFailOpen(failOpen) {}
    void Open() override
    {
        if (FFailOpen) throw EVprAudioError(std::string(VprAudioErrorPrefix) + "нет устройства");
    }
    void Write(const uint8_t*, size_t, bool) override { throw EVprAudioError("write refused"); }
    void Reset() override {}
    void Close() override {}

private:
    bool FFailOpen;
};

TEST(AudioPlayer, DeviceFailuresReachTheCallerAndFreeThePlayer)
{
    TVfcEvent done;
    try {
        TVprAudioPlayer player(done, std::make_unique<TFailingOutput>(true));
        FAIL() << "opening should fail";
    } catch (const EVprAudioError& e) {
        EXPECT_EQ(e.Message(), "Ошибка подсистемы воспроизведения звуков: нет устройства");
    }
    TVprAudioPlayer player(done, std::make_unique<TFailingOutput>(false));
    const uint8_t a[] = {1, 2, 3, 4};
    EXPECT_THROW(player.Play(a, sizeof a, false), EVprAudioError);
    // The busy flag went back: the next empty play does not spin for ever.
    player.Play(a, 0, false);
    EXPECT_TRUE(done.IsSet());
}

} // namespace
} // namespace Vek
