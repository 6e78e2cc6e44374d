// The Delvan connection and write jobs end to end: the device model in a
// store, the application's hardware manager, and a simulated type-84 panel
// at the far end of a pseudo-terminal speaking the enciphered bus framing.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaDelvan/DelvanImageFixture.h"
#include "CaDelvan/IO.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"

namespace Vek {
namespace {

using namespace std::chrono_literals;
using Testing::TImage;

void IgnoreDiagnostic(int, std::string_view) {}

struct TNote {
    TVfhCaDeviceIOControllerJob* Job;
    std::uint8_t Kind;
    std::int32_t Number;
    TImage Image;
};

class DelvanJobs : public ::testing::Test, public Testing::TDelvanImageModel {
public:
    Testing::TMainThreadPump Pump;
    std::unique_ptr<Testing::TSimulatedPanelLine> Line;
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    std::vector<TNote> Notes;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        Line = std::make_unique<Testing::TSimulatedPanelLine>(84, VfhDelvanImage::ImageSize);
        Line->Panel.SetImage(Factory());
        Line->Start();
        Controller = std::make_unique<TVfhCaDeviceIOController>(M.Client, Panel);
        Controller->OnNotify = [this](TVfhCaDeviceIOControllerJob* job, std::uint8_t kind,
                                      const TVfhCaDeviceIONotifyValue& value) {
            Notes.push_back({job, kind, value.Number, TImage(value.Image.begin(), value.Image.end())});
        };
    }

    void TearDown() override
    {
        Controller.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }

    bool HasNote(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
    {
        return std::any_of(Notes.begin(), Notes.end(), [&](const TNote& n) { return n.Job == job && n.Kind == kind; });
    }
    const TNote* Note(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
    {
        for (const TNote& n : Notes)
            if (n.Job == job && n.Kind == kind) return &n;
        return nullptr;
    }

    TVfhCaDelvanIOJobConnection* Connected()
    {
        auto* connection = TVfhCaDelvanIOJobConnection::Create(Controller.get(), Line->PortNumber());
        EXPECT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyConnected); }));
        EXPECT_EQ(Controller->ConnectionJob(), connection);
        return connection;
    }

    // The model a user would have edited.
    void Edit()
    {
        NewWireless(1, 9, 12);
        NewZone(10, 4, 2);
        M.InTransaction([&] {
            Panel->Account = 0x0777;
            Panel->CommunicatorMode = true;
            M.Client->UpdateInstance(Panel);
            auto* user = TVfhDelvanUser::Create(M.Client, Panel, 4, "Петров");
            user->Code = "471100";
            M.Client->UpdateInstance(user);
        });
    }

    // The 0x91 memory writes the panel received.
    std::vector<TImage> Writes() const
    {
        std::vector<TImage> writes;
        for (const TImage& r : Line->Panel.Requests())
            if (r.size() >= 8 && r[0] == 0x91 && r[3] == 0x09) writes.push_back(r);
        return writes;
    }
};

TEST_F(DelvanJobs, TheReadJobBringsTheImageThatTheParserLoads)
{
    // A panel configured elsewhere.
    TDelvanImageModel elsewhere;
    elsewhere.NewModule<TVfhDelvanExpansionLormand>(1);
    elsewhere.NewZone(7, 1, 2);
    const TImage configured = elsewhere.Generate();
    Line->Panel.SetImage(configured);

    Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 30s));
    ASSERT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const TNote* image = Note(job, vfhNotifyImage);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Image, configured);

    Parse(image->Image);
    ASSERT_NE(Zone(7), nullptr);
    EXPECT_EQ(Zone(7)->ZoneType, 1);
    EXPECT_EQ(Zone(7)->Group, Group(2));
    EXPECT_EQ(Ids<TVfhDelvanExpansionLormand>(), std::vector<std::int32_t>{1});
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
    TImage again = Generate();
    // The engineer's and the administrator's codes are write-only.
    for (std::uint32_t n : {17u, 19u})
        std::copy_n(configured.begin() + VfhDelvanImage::Map.Users.Record(n) + 5, 3,
                    again.begin() + VfhDelvanImage::Map.Users.Record(n) + 5);
    EXPECT_EQ(again, configured);
}

// The panel's descriptor asks for its image on connect while the model is at
// factory defaults; a model holding the user's changes is never replaced.
TEST_F(DelvanJobs, ConnectingReadsTheImageOnlyIntoAnUnchangedNewModel)
{
    ASSERT_TRUE(Panel->Default);
    for (const bool holds : {false, true}) {
        Notes.clear();
        Controller->SetHoldsChanges(holds);
        TVfhCaDelvanIOJobConnection* connection = Connected();
        const TNote* image = Note(connection, vfhNotifyImage);
        if (holds) {
            EXPECT_TRUE(!image || image->Image.empty());
        } else {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->Image, Factory());
        }
        connection->Free();
        ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
    }
}

TEST_F(DelvanJobs, TheWriteJobLeavesTheGeneratedImageInThePanelAndEndsTheConnection)
{
    Edit();
    const TImage expected = Generate();
    auto* connection = Connected();
    const std::size_t before = Line->Panel.Requests().size();
    auto* job = TVfhCaDelvanIOJobSetSettings::Create(Controller.get());
    ASSERT_NE(job->WriteTask(), nullptr);
    // Later edits do not reach the job.
    M.InTransaction([&] {
        Panel->Account = 0x0999;
        M.Client->UpdateInstance(Panel);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));

    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Note(connection, vfhNotifyFinished)->Number, vfhTaskCancelled);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    EXPECT_TRUE(HasNote(job, vfhNotifyStarted));
    EXPECT_EQ(Line->Panel.Image(), expected);

    // Chunks from address 0, each flagged 1 but the last (0).
    std::vector<TImage> writes = Writes();
    ASSERT_GE(writes.size(), 2u);
    ASSERT_GE(Line->Panel.Requests().size(), before + writes.size());
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const TImage& w = writes[i];
        EXPECT_EQ(w[4], i + 1 < writes.size() ? 1 : 0) << i;
        EXPECT_EQ(std::uint32_t(w[5] | w[6] << 8), next) << i;
        EXPECT_EQ(w.size(), std::size_t(w[7]) + 8);
        next += w[7];
    }
    EXPECT_EQ(next, 2728u);
}

TEST_F(DelvanJobs, AFailedWriteKeepsTheConnectionAndLeavesTheModelAsItWas)
{
    Edit();
    const TImage model = Generate();
    Line->Panel.FaultAfter = 3;
    Line->Panel.Mode = Testing::TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* connection = Connected();
    auto* job = TVfhCaDelvanIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, 30s));

    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_FALSE(HasNote(connection, vfhNotifyFinished));
    EXPECT_EQ(Generate(), model);
    EXPECT_EQ(Panel->Account, 0x0777);
    EXPECT_NE(Line->Panel.Image(), model);
    connection->Free();
}

TEST_F(DelvanJobs, AModelTheGeneratorRefusesMakesNoJob)
{
    Connected();
    M.InTransaction([&] {
        auto* fob = TVfhDelvanRemoteControl::Create(M.Client, 17, 131, Panel);
        M.Client->UpdateInstance(fob);
    });
    const std::size_t notes = Notes.size();
    EXPECT_THROW(TVfhCaDelvanIOJobSetSettings::Create(Controller.get()), EAssertionFailed);
    EXPECT_EQ(Notes.size(), notes);
    EXPECT_TRUE(Writes().empty());
    EXPECT_NE(Controller->ConnectionJob(), nullptr);
}

} // namespace
} // namespace Vek
