// The Quendral connection, read and write jobs end to end: the model in a
// store, the application's hardware manager, and a simulated type-265 panel
// at the far end of a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>

#include "CaQuendral/IO.h"
#include "CaQuendral/QuendralImageFixture.h"
#include "Testing/PanelJobsBench.h"

namespace Vek::Testing {
namespace {

using namespace std::chrono_literals;

class QuendralJobs : public ::testing::Test, public TQuendralImageModel, public TPanelJobsBench {
public:
    void SetUp() override
    {
        StartBench(std::make_unique<TSimulatedPanelLine>(265, VfhQuendralImage::ImageSize), M.Client, Panel);
    }
    void TearDown() override { StopBench(); }

    TVfhCaQuendralIOJobConnection* Connected()
    {
        auto* connection = ConnectedBy<TVfhCaQuendralIOJobConnection>(30s);
        // A model at factory defaults has the panel's whole image read while connecting.
        const TNote* image = Note(connection, vfhNotifyImage);
        if (Panel->Default)
            EXPECT_TRUE(image && image->Image.size() == VfhQuendralImage::ImageSize);
        else
            EXPECT_TRUE(!image || image->Image.empty());
        return connection;
    }
    // Reads the panel into the model as the pane does.
    const TNote* Read()
    {
        auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
        EXPECT_TRUE(Finished(job));
        const TNote* image = Note(job, vfhNotifyImage);
        if (image) Parse(image->Image);
        return image;
    }
};

TEST_F(QuendralJobs, TheReadJobBringsTheWholeImageThatTheParserLoads)
{
    TQuendralImageModel elsewhere;
    elsewhere.Fill();
    const TImage configured = elsewhere.Generate();
    Line->Panel.SetImage(configured);

    Connected();
    const TNote* image = Read();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Image, configured);
    EXPECT_EQ(Zone(1)->Name, "Кухня");
    EXPECT_EQ(Ids<TVfhQuendralPhoneNumberGsm>(), (std::vector<std::int32_t>{2, 5, 7}));
    EXPECT_EQ(Generate(), configured);
}

TEST_F(QuendralJobs, TheWriteJobSendsTheGeneratedImageInFlaggedChunksThenEndsTheConnection)
{
    Fill();
    const TImage expected = Generate();
    auto* connection = Connected();
    auto* job = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    ASSERT_NE(job->WriteTask(), nullptr);
    // Later edits do not reach the job.
    M.InTransaction([&] {
        Panel->Account = 0x0999;
        M.Client->UpdateInstance(Panel);
    });
    ASSERT_TRUE(Finished(connection));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Note(connection, vfhNotifyFinished)->Number, vfhTaskCancelled);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    EXPECT_EQ(Line->Panel.Image(), expected);

    ExpectImageWrittenInChunks(VfhQuendralImage::ImageSize);
}

TEST_F(QuendralJobs, ReadThenWriteSendsTheModelsImageNotTheBytesRead)
{
    TQuendralImageModel elsewhere;
    elsewhere.Fill();
    TImage held = elsewhere.Generate();
    // Bytes the program neither reads nor writes, and users past the fourth.
    held[12] = 0x55;
    held[1400] = 0xAA;
    held[VfhQuendralImage::Users.Record(9) + 8] = 1;
    Line->Panel.SetImage(held);

    Connected();
    ASSERT_TRUE(Read());
    const TImage model = Generate();
    EXPECT_NE(model, held);
    auto* job = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(job));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Line->Panel.Image(), model);
}

TEST_F(QuendralJobs, AFailedJobLeavesTheModelAsItWas)
{
    Fill();
    const TImage model = Generate();
    Line->Panel.FaultAfter = 3;
    Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* connection = Connected();
    auto* job = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(job));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_EQ(Generate(), model);
    EXPECT_NE(Line->Panel.Image(), model);

    // A read that fails brings no image, and the model stays.
    Line->Panel.Mode = TSimulatedGildoran::Fault::Silent;
    auto* read = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(read));
    EXPECT_NE(Note(read, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Note(read, vfhNotifyImage), nullptr);
    EXPECT_EQ(Generate(), model);
    connection->Free();
}

TEST_F(QuendralJobs, AModelTheGeneratorRefusesMakesNoJob)
{
    Connected();
    M.InTransaction([&] {
        Panel->TestAlarmTimeout = MakeDuration(600, TVfcDurationUnits::Seconds);
        M.Client->UpdateInstance(Panel);
    });
    const std::size_t notes = Notes.size();
    EXPECT_THROW(TVfhCaQuendralIOJobSetSettings::Create(Controller.get()), Exception);
    EXPECT_EQ(Notes.size(), notes);
    EXPECT_TRUE(Writes().empty());
    EXPECT_NE(Controller->ConnectionJob(), nullptr);
}

} // namespace
} // namespace Vek::Testing
