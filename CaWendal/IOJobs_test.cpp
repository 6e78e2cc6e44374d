// The Wendal connection and write jobs, and the framework's read, end to end
// against a simulated type-262 panel on a pseudo-terminal (enciphered bus
// framing 0x54).
#include <gtest/gtest.h>

#include <chrono>

#include "Native/Conventional/Application/DeviceImages.h"
#include "CaWendal/WendalImageFixture.h"
#include "Testing/PanelJobsBench.h"

namespace Vek::Testing {
namespace {

using namespace std::chrono_literals;

class WendalJobs : public ::testing::Test, public TWendalModel, public TPanelJobsBench {
protected:
    void SetUp() override
    {
        auto line = std::make_unique<TSimulatedPanelLine>(262, VfhWendalImage::ImageSize);
        line->Panel.SetImage(Factory());
        StartBench(std::move(line), M.Client, Panel);
    }
    void TearDown() override { StopBench(); }
    TVfhCaWendalIOJobConnection* Connected() { return ConnectedBy<TVfhCaWendalIOJobConnection>(); }
};

TEST_F(WendalJobs, AReadBringsThePanelsImageThatTheParserLoads)
{
    TWendalModel elsewhere;
    elsewhere.M.InTransaction([&] {
        TVfhWendalZone::Create(elsewhere.M.Client, 9, 4, "Подвал", elsewhere.Panel);
        elsewhere.Panel->Account = 0x0777;
        elsewhere.M.Client->UpdateInstance(elsewhere.Panel);
    });
    const TImage configured = elsewhere.Generate();
    Line->Panel.SetImage(configured);

    Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 30s));
    ASSERT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const TNote* image = Note(job, vfhNotifyImage);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Image, configured);
    Parse(image->Image);
    ASSERT_NE(M.ById<TVfhWendalZone>(4), nullptr);
    EXPECT_EQ(M.ById<TVfhWendalZone>(4)->Name, "Подвал");
    EXPECT_EQ(Panel->Account, 0x0777);
}

TEST_F(WendalJobs, AWriteLeavesTheGeneratedImageInThePanelAndEndsTheConnection)
{
    M.InTransaction([&] {
        Panel->Account = 0x0555;
        M.Client->UpdateInstance(Panel);
        M.ById<TVfhWendalUser>(19)->Code = "471100";
        M.Client->UpdateInstance(M.ById<TVfhWendalUser>(19));
    });
    auto* connection = Connected();
    // The model's configuration came from this panel, whose image it holds:
    // the write reads it again all the same, and goes over it.
    VfhRememberDeviceImage(Panel, Line->Panel.Image());
    const TImage expected = Generate();
    auto* job = TVfhCaWendalIOJobSetSettings::Create(Controller.get());
    EXPECT_TRUE(job->ReadingBeforeWrite());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Note(connection, vfhNotifyFinished)->Number, vfhTaskCancelled);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    EXPECT_EQ(Line->Panel.Image(), expected);
}

// An output reacting to every trouble reads as "Все" with no trouble
// records: switched to "Кроме тех, что в списке" it still reacts to every
// trouble, where records read along with "Все" would leave it none.
TEST_F(WendalJobs, AnOutputOfEveryTroubleReadsWithoutTroubleRecords)
{
    TImage image = Factory();
    const std::uint32_t out1 = VfhWendalImage::Map.Outputs.Record(1);
    image[out1] = std::uint8_t((image[out1] & 0xE0) | 6);  // "Неисправность"
    image[out1 + 2] = image[out1 + 3] = 0xFF;
    Line->Panel.SetImage(image);

    Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 30s));
    const TNote* read = Note(job, vfhNotifyImage);
    ASSERT_NE(read, nullptr);
    Parse(read->Image);
    auto* output = M.ById<TVfhWendalOutput>(1);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->ReactionType, vfhWendalReactionTroubles);
    EXPECT_EQ(output->ReactionTroublesType, vfhListAll);
    EXPECT_TRUE(M.All<TVfhWendalOutputReactionTrouble>().empty());

    M.SetInt(output, "ReactionTroublesType", vfhListAllButListed);
    EXPECT_EQ(At(Generate(), out1 + 2, 2), (TImage{0xFF, 0xFF}));
}

// A panel holding the factory image, read into a new configuration and
// written back at once, keeps every byte.
TEST_F(WendalJobs, AReadAndAnImmediateWriteLeaveThePanelsImageAsItWas)
{
    const TImage before = Line->Panel.Image();
    const TImage after = ReadAndWriteBack<TVfhCaWendalIOJobConnection, TVfhCaWendalIOJobSetSettings>([&](const TImage& image) { Parse(image); });
    EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
}

} // namespace
} // namespace Vek::Testing
