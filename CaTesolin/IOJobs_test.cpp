// The Tesolin connection and write jobs end to end against a simulated
// type-147 panel on a pseudo-terminal.
#include "CaTesolin/TesolinImageFixture.h"
#include "Testing/PanelJobsTests.h"

namespace Vek::Testing {
namespace {

struct TTesolinJobs {
    using Model = TTesolinImageModel;
    using Connection = TVfhCaTesolinIOJobConnection;
    static std::unique_ptr<TSimulatedPanelLine> MakeLine()
    {
        return std::make_unique<TSimulatedPanelLine>(147, VfhTesolinImage::ImageSize);
    }
};

using TesolinJobs = PanelJobs<TTesolinJobs>;

TEST_F(TesolinJobs, TheReadJobBringsTheImageThatTheParserLoads)
{
    using namespace std::chrono_literals;
    TTesolinImageModel elsewhere;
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
    EXPECT_EQ(All<TVfhTesolinExpansionSensorWireless>().size(), 3u);
    EXPECT_EQ(Generate(), configured);
    connection->Free();
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
}

TEST_F(TesolinJobs, TheWriteJobLeavesTheGeneratedImageInThePanelAndKeepsTheConnection)
{
    using namespace std::chrono_literals;
    BuildRich();
    const TImage expected = Generate();
    auto* connection = Connected();
    auto* job = TVfhCaTesolinIOJobSetSettings::Create(Controller.get());
    ASSERT_NE(job->WriteTask(), nullptr);
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 60s));

    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_FALSE(HasNote(connection, vfhNotifyFinished));
    EXPECT_EQ(Line->Panel.Image(), expected);
    std::vector<TImage> writes = Writes();
    ASSERT_GE(writes.size(), 2u);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const TImage& w = writes[i];
        EXPECT_EQ(w[4], i + 1 < writes.size() ? 1 : 0) << i;
        EXPECT_EQ(std::uint32_t(w[5] | w[6] << 8), next) << i;
        next += w[7];
    }
    EXPECT_EQ(next, VfhTesolinImage::ImageSize);
    connection->Free();
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
}

TEST_F(TesolinJobs, AFailedWriteKeepsTheModelAndARefusedModelMakesNoJob)
{
    using namespace std::chrono_literals;
    BuildRich();
    const TImage model = Generate();
    Line->Panel.FaultAfter = 3;
    Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* connection = Connected();
    auto* job = TVfhCaTesolinIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 60s));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_EQ(Generate(), model);

    // A keypad beyond the table: the generator refuses before anything is sent.
    NewExpansion<TVfhTesolinExpansionKeyboardMildrew>(17);
    const std::size_t notes = Notes.size();
    const std::size_t writes = Writes().size();
    EXPECT_THROW(TVfhCaTesolinIOJobSetSettings::Create(Controller.get()), EAssertionFailed);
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
