// The Farrin connection and write jobs end to end: the model in a store, the
// application's hardware manager, and a simulated type-81 panel at the far end
// of a pseudo-terminal.
#include <chrono>

#include "CaFarrin/FarrinImageFixture.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"

namespace Vek::Testing {
namespace {

using namespace std::chrono_literals;

class FarrinJobs : public ::testing::Test, public TFarrinModel {
public:
    struct TNote {
        TVfhCaDeviceIOControllerJob* Job;
        std::uint8_t Kind;
        std::int32_t Number;
        TImage Image;
    };

    TMainThreadPump Pump;
    TSimulatedPanelLine Line{81, VfhFarrinImage::ImageSize};
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    std::vector<TNote> Notes;

    static void IgnoreDiagnostic(int, std::string_view) {}

    void SetUp() override
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        Line.Panel.SetImage(Factory());
        Line.Start();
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
        Line.Stop();
        SetJobDiagnosticWriter(nullptr);
    }

    const TNote* Note(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
    {
        for (const TNote& n : Notes)
            if (n.Job == job && n.Kind == kind) return &n;
        return nullptr;
    }
    bool Finished(TVfhCaDeviceIOControllerJob* job)
    {
        return Pump.PumpUntil([&] { return Note(job, vfhNotifyFinished) != nullptr; }, 30s);
    }

    TVfhCaFarrinIOJobConnection* Connected()
    {
        auto* connection = TVfhCaFarrinIOJobConnection::Create(Controller.get(), Line.PortNumber());
        EXPECT_TRUE(Pump.PumpUntil([&] { return Note(connection, vfhNotifyConnected) != nullptr; }));
        EXPECT_EQ(Controller->ConnectionJob(), connection);
        return connection;
    }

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

    // The 0x91 memory writes the panel received.
    std::vector<TImage> Writes() const
    {
        std::vector<TImage> writes;
        for (const TImage& r : Line.Panel.Requests())
            if (r.size() >= 8 && r[0] == 0x91 && r[3] == 0x09) writes.push_back(r);
        return writes;
    }
};

TEST_F(FarrinJobs, TheReadJobBringsThePanelsImageThatTheParserLoads)
{
    TFarrinModel elsewhere;
    elsewhere.M.SetInt(elsewhere.Zone(2), "ZoneType", 20);
    elsewhere.NewNumber<TVfhFarrinPhoneNumberGsm>(3, "+79161234567");
    const TImage configured = elsewhere.Generate();
    Line.Panel.SetImage(configured);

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
    const TImage expected = Generate();
    auto* connection = Connected();
    auto* job = TVfhCaFarrinIOJobSetSettings::Create(Controller.get());
    ASSERT_NE(job->WriteTask(), nullptr);
    // Later edits do not reach the job.
    M.InTransaction([&] {
        Panel->Account = 0x0999;
        M.Client->UpdateInstance(Panel);
    });
    ASSERT_TRUE(Finished(connection));

    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr) << "a successful write ends the connection";
    EXPECT_EQ(Line.Panel.Image(), expected);
    EXPECT_EQ(Line.Panel.Image()[VfhFarrinImage::Zones.Record(3)], 0x0E);

    // Chunks from address 0, each flagged 1 but the last (0).
    const std::vector<TImage> writes = Writes();
    ASSERT_GE(writes.size(), 2u);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const TImage& w = writes[i];
        EXPECT_EQ(w[4], i + 1 < writes.size() ? 1 : 0) << i;
        EXPECT_EQ(std::uint32_t(w[5] | w[6] << 8), next) << i;
        next += w[7];
    }
    EXPECT_EQ(next, VfhFarrinImage::ImageSize);
}

TEST_F(FarrinJobs, ARefusedWriteKeepsTheConnectionAndTheModel)
{
    Edit();
    const TImage model = Generate();
    Line.Panel.FaultAfter = 3;
    Line.Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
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

} // namespace
} // namespace Vek::Testing
