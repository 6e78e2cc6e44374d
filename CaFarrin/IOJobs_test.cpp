// The Farrin connection and write jobs end to end: the model in a store, the
// application's hardware manager, and a simulated type-81 panel at the far end
// of a pseudo-terminal.
#include <chrono>

#include "Native/Conventional/Application/DeviceImages.h"
#include "CaFarrin/FarrinImageFixture.h"
#include "Testing/PanelJobsBench.h"

namespace Vek::Testing {
namespace {

using namespace std::chrono_literals;

class FarrinJobs : public ::testing::Test, public TFarrinModel, public TPanelJobsBench {
public:
    void SetUp() override
    {
        auto line = std::make_unique<TSimulatedPanelLine>(81, VfhFarrinImage::ImageSize);
        line->Panel.SetImage(Factory());
        StartBench(std::move(line), M.Client, Panel);
    }
    void TearDown() override { StopBench(); }

    TVfhCaFarrinIOJobConnection* Connected() { return ConnectedBy<TVfhCaFarrinIOJobConnection>(); }

    // A zone type and a user's code, as a user would have edited them.
    void Edit()
    {
        M.SetInt(Zone(3), "ZoneType", 9);
        NewUser(1, "123456");
        M.InTransaction([&] {
            Panel->Account = 0x0777;
            M.Client->UpdateInstance(Panel);
        });
    }
};

TEST_F(FarrinJobs, TheReadJobBringsThePanelsImageThatTheParserLoads)
{
    TFarrinModel elsewhere;
    elsewhere.M.SetInt(elsewhere.Zone(2), "ZoneType", 20);
    elsewhere.NewNumber<TVfhFarrinPhoneNumberGsm>(3, "+79161234567");
    const TImage configured = elsewhere.Generate();
    Line->Panel.SetImage(configured);

    Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(job));
    ASSERT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const TNote* image = Note(job, vfhNotifyImage);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Image, configured);

    Parse(image->Image);
    EXPECT_EQ(Zone(2)->ZoneType, 20);
    ASSERT_TRUE(ById<TVfhFarrinPhoneNumberGsm>(3));
    EXPECT_EQ(ById<TVfhFarrinPhoneNumberGsm>(3)->Number, "+79161234567");
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
}

TEST_F(FarrinJobs, TheWriteJobLeavesTheGeneratedImageInThePanelAndEndsTheConnection)
{
    Edit();
    auto* connection = Connected();
    // The model's configuration came from this panel, whose image it holds:
    // the write reads it again all the same, and goes over it.
    VfhRememberDeviceImage(Panel, Line->Panel.Image());
    const TImage expected = Generate();
    auto* job = TVfhCaFarrinIOJobSetSettings::Create(Controller.get());
    EXPECT_TRUE(job->ReadingBeforeWrite());
    ASSERT_TRUE(Finished(connection));

    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr) << "a successful write ends the connection";
    EXPECT_EQ(Line->Panel.Image(), expected);
    EXPECT_EQ(Line->Panel.Image()[VfhFarrinImage::Zones.Record(3)], 0x0E);

    ExpectImageWrittenInChunks(VfhFarrinImage::ImageSize);
}

TEST_F(FarrinJobs, ARefusedWriteKeepsTheConnectionAndTheModel)
{
    Edit();
    const TImage model = Generate();
    Line->Panel.FaultAfter = 3;
    Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* connection = Connected();
    auto* job = TVfhCaFarrinIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(job));

    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_EQ(Generate(), model);
    EXPECT_EQ(Panel->Account, 0x0777);
    connection->Free();
}

TEST_F(FarrinJobs, AModelTheGeneratorRefusesMakesNoJob)
{
    Connected();
    // An output the image has no place for in a user's list.
    M.InTransaction([&] {
        auto* output = TVfhFarrinOutput::Create(M.Client, Panel, 4, 0);
        auto* user = TVfhFarrinUser::Create(M.Client, Panel, 1);
        user->OutputsControlType = vfhListOnlyListed;
        M.Client->AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(user, output));
    });
    const std::size_t notes = Notes.size();
    EXPECT_THROW(TVfhCaFarrinIOJobSetSettings::Create(Controller.get()), EAssertionFailed);
    EXPECT_EQ(Notes.size(), notes);
    EXPECT_TRUE(Writes().empty());
    EXPECT_NE(Controller->ConnectionJob(), nullptr);
}

// Links the model held under whole lists (as a file may bring them) go with
// a read whose lists are whole, though the types do not change and their
// setters do nothing: switched to "Кроме тех, что в списке", an output still
// reacts to every zone and trouble, a user still controls every output.
TEST_F(FarrinJobs, AReadOfWholeListsLeavesNoLinksTheModelHeldBefore)
{
    TImage image = Factory();
    // Output 3 reacts to every trouble; as the factory has it, output 2
    // reacts to every zone, user 9 controls every output and user 1 none.
    image[VfhFarrinImage::Outputs.Record(3) + 2] = 0xFF;
    Line->Panel.SetImage(image);

    NewUser(1);
    M.SetInt(Output(2), "ReactionZonesType", vfhListAll);
    M.SetInt(Output(3), "ReactionTroublesType", vfhListAll);
    M.SetInt(User(9), "OutputsControlType", vfhListAll);
    M.SetInt(User(1), "OutputsControlType", vfhListNone);
    M.InTransaction([&] {
        M.Client->AddInstance(std::make_unique<TVfhFarrinOutputReactionZone>(Output(2), Zone(1)));
        M.Client->AddInstance(std::make_unique<TVfhFarrinOutputReactionTrouble>(Output(3), 2));
        M.Client->AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(User(9), Output(1)));
        M.Client->AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(User(1), Output(2)));
    });

    Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(job));
    ASSERT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const TNote* read = Note(job, vfhNotifyImage);
    ASSERT_TRUE(read);
    Parse(read->Image);
    EXPECT_EQ(Output(2)->ReactionZonesType, vfhListAll);
    EXPECT_EQ(Output(3)->ReactionTroublesType, vfhListAll);
    EXPECT_EQ(User(9)->OutputsControlType, vfhListAll);
    EXPECT_EQ(User(1)->OutputsControlType, vfhListNone);
    EXPECT_EQ(Count<TVfhFarrinOutputReactionZone>(), 0u);
    EXPECT_EQ(Count<TVfhFarrinOutputReactionTrouble>(), 0u);
    EXPECT_EQ(Count<TVfhFarrinUserOutputControl>(), 0u);

    M.SetInt(Output(2), "ReactionZonesType", vfhListAllButListed);
    M.SetInt(Output(3), "ReactionTroublesType", vfhListAllButListed);
    M.SetInt(User(9), "OutputsControlType", vfhListAllButListed);
    const TImage written = Generate();
    EXPECT_EQ(written[VfhFarrinImage::Outputs.Record(2) + 2], 0xFF);
    EXPECT_EQ(written[VfhFarrinImage::Outputs.Record(3) + 2], 0xFF);
    EXPECT_EQ(written[VfhFarrinImage::Users.Record(9) + 10] & 0x70, 0x70);
}

// A panel holding the factory image, read into a new configuration and
// written back at once, keeps every byte but the high bits of the type byte
// of the zones the configuration holds, which the program writes 0 so that
// the panel takes the type code as written.
TEST_F(FarrinJobs, AReadAndAnImmediateWriteLeaveThePanelsImageAsItWas)
{
    TImage before = Line->Panel.Image();
    TImage after = ReadAndWriteBack<TVfhCaFarrinIOJobConnection, TVfhCaFarrinIOJobSetSettings>(
        [&](const TImage& image) { Parse(image); });
    ASSERT_EQ(after.size(), before.size());
    for (std::uint32_t n = 1; n <= VfhFarrinImage::Zones.Count; ++n) {
        const std::uint32_t at = VfhFarrinImage::Zones.Record(n);
        before[at] &= 0x1F;
        after[at] &= 0x1F;
    }
    EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
}

} // namespace
} // namespace Vek::Testing
