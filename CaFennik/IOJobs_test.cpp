// The Fennik connection and write jobs end to end against a simulated
// type-144 panel on a pseudo-terminal.
#include "CaFennik/FennikImageFixture.h"
#include "Testing/PanelJobsTests.h"

namespace Vek::Testing {
namespace {

struct TFennikJobs {
    using Model = TFennikImageModel;
    using Connection = TVfhCaFennikIOJobConnection;
    static std::unique_ptr<TSimulatedPanelLine> MakeLine()
    {
        return std::make_unique<TSimulatedPanelLine>(144, VfhFennikImage::ImageSize);
    }
};

using FennikJobs = PanelJobs<TFennikJobs>;

TEST_F(FennikJobs, TheReadJobBringsTheImageThatTheParserLoads)
{
    using namespace std::chrono_literals;
    TFennikImageModel elsewhere;
    elsewhere.BuildRich();
    const TImage configured = elsewhere.Generate();
    Line->Panel.SetImage(configured);

    auto* connection = Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 30s));
    ASSERT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const auto* image = Note(job, vfhNotifyImage);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Image, configured);
    Parse(image->Image);
    EXPECT_EQ(All<TVfhFennikExpansionSensorPentwick>().size(), 1u);
    EXPECT_EQ(All<TVfhFennikExpansionPendant>().size(), 2u);
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
    EXPECT_EQ(Generate(), configured);
    connection->Free();
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
}

TEST_F(FennikJobs, TheWriteJobLeavesTheGeneratedImageInThePanelAndKeepsTheConnection)
{
    using namespace std::chrono_literals;
    BuildRich();
    const TImage expected = Generate();
    auto* connection = Connected();
    auto* job = TVfhCaFennikIOJobSetSettings::Create(Controller.get());
    ASSERT_NE(job->WriteTask(), nullptr);
    // Later edits do not reach the job.
    M.InTransaction([&] {
        Panel->Account = 999;
        M.Client->UpdateInstance(Panel);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 60s));

    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_FALSE(HasNote(connection, vfhNotifyFinished));
    EXPECT_EQ(Line->Panel.Image(), expected);
    // Chunks of the transport's payload less the request header, every one
    // flagged 1 but the last, which carries the rest flagged 0.
    std::vector<TImage> writes = Writes();
    ASSERT_GE(writes.size(), 2u);
    const std::uint32_t chunk = writes[0][7];
    EXPECT_EQ(writes.size(), (VfhFennikImage::ImageSize + chunk - 1) / chunk);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const TImage& w = writes[i];
        const bool last = i + 1 == writes.size();
        EXPECT_EQ(w[4], last ? 0 : 1) << i;
        EXPECT_EQ(std::uint32_t(w[5] | w[6] << 8), next) << i;
        EXPECT_EQ(w[7], last ? VfhFennikImage::ImageSize - next : chunk) << i;
        next += w[7];
    }
    EXPECT_EQ(next, VfhFennikImage::ImageSize);
    connection->Free();
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
}

TEST_F(FennikJobs, ARefusedWriteFailsAndKeepsTheModelAndARefusedModelMakesNoJob)
{
    using namespace std::chrono_literals;
    BuildRich();
    const TImage model = Generate();
    Line->Panel.FaultAfter = 3;
    Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* connection = Connected();
    auto* job = TVfhCaFennikIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 60s));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_EQ(Generate(), model);

    // A key fob beyond the table: the generator refuses before anything is sent.
    NewExpansion<TVfhFennikExpansionPendant>(17, 131);
    const std::size_t notes = Notes.size();
    const std::size_t writes = Writes().size();
    EXPECT_THROW(TVfhCaFennikIOJobSetSettings::Create(Controller.get()), EAssertionFailed);
    EXPECT_EQ(Notes.size(), notes);
    EXPECT_EQ(Writes().size(), writes);
    connection->Free();
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
}

} // namespace

// The typed suite of the wired families ends the connection on a write; this
// family keeps it, so only the fixture is used.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PanelJobs);

} // namespace Vek::Testing
