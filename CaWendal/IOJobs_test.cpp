// The Wendal connection and write jobs, and the framework's read, end to end
// against a simulated type-262 panel on a pseudo-terminal (enciphered bus
// framing 0x54).
#include <gtest/gtest.h>

#include <chrono>

#include "CaWendal/WendalImageFixture.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"

namespace Vek::Testing {
namespace {

using TImage = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

class WendalJobs : public ::testing::Test, public TWendalModel {
protected:
    static void IgnoreDiagnostic(int, std::string_view) {}

    void SetUp() override
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        Line = std::make_unique<TSimulatedPanelLine>(262, VfhWendalImage::ImageSize);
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

    struct TNote {
        TVfhCaDeviceIOControllerJob* Job;
        std::uint8_t Kind;
        std::int32_t Number;
        TImage Image;
    };
    const TNote* Note(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
    {
        for (const TNote& n : Notes)
            if (n.Job == job && n.Kind == kind) return &n;
        return nullptr;
    }
    TVfhCaWendalIOJobConnection* Connected()
    {
        auto* connection = TVfhCaWendalIOJobConnection::Create(Controller.get(), Line->PortNumber());
        EXPECT_TRUE(Pump.PumpUntil([&] { return Note(connection, vfhNotifyConnected) != nullptr; }));
        return connection;
    }

    TMainThreadPump Pump;
    std::unique_ptr<TSimulatedPanelLine> Line;
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    std::vector<TNote> Notes;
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
    ASSERT_TRUE(Pump.PumpUntil([&] { return Note(job, vfhNotifyFinished) != nullptr; }, 30s));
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
    const TImage expected = Generate();
    auto* connection = Connected();
    auto* job = TVfhCaWendalIOJobSetSettings::Create(Controller.get());
    ASSERT_NE(job->WriteTask(), nullptr);
    ASSERT_TRUE(Pump.PumpUntil([&] { return Note(connection, vfhNotifyFinished) != nullptr; }, 30s));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Note(connection, vfhNotifyFinished)->Number, vfhTaskCancelled);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    EXPECT_EQ(Line->Panel.Image(), expected);
}

} // namespace
} // namespace Vek::Testing
