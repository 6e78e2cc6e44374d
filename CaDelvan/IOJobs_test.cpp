// The Delvan connection and write jobs end to end against a simulated
// type-84 panel (the shared job tests over the Delvan data).
#include "CaDelvan/DelvanImageFixture.h"
#include "CaDelvan/IO.h"
#include "Testing/PanelJobsTests.h"

namespace Vek::Testing {
namespace {

struct TDelvanJobs {
    using Model = TDelvanImageModel;
    using Connection = TVfhCaDelvanIOJobConnection;
    using SetSettings = TVfhCaDelvanIOJobSetSettings;
    using WiredZoneModule = TVfhDelvanExpansionLormand;
    using User = TVfhDelvanUser;
    using RemoteControl = TVfhDelvanRemoteControl;
    static constexpr std::uint32_t ImageSize = 2728;
    static constexpr std::int32_t ZoneGroup = 2;
    static constexpr std::uint32_t WriteOnlyUsers[] = {17, 19};
    static constexpr const char* UserCode = "471100";
    static constexpr std::int32_t FobBeyondKeys = 17;
    static constexpr bool ChecksMessages = true;

    static std::unique_ptr<TSimulatedPanelLine> MakeLine()
    {
        auto line = std::make_unique<TSimulatedPanelLine>(84, VfhDelvanImage::ImageSize);
        line->Panel.SetImage(TDelvanImageModel::Factory());
        return line;
    }
    static std::uint32_t UserRecord(std::uint32_t n) { return VfhDelvanImage::Map.Users.Record(n); }
    static void EditFamily(TVfhDelvan* panel) { panel->CommunicatorMode = true; }
};

// The panel's descriptor asks for its image on connect while the model is at
// factory defaults; a model holding the user's changes is never replaced.
using DelvanJobs = PanelJobs<TDelvanJobs>;
TEST_F(DelvanJobs, ConnectingReadsTheImageOnlyIntoAnUnchangedNewModel)
{
    using namespace std::chrono_literals;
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

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Delvan, PanelJobs, TDelvanJobs);

} // namespace Vek::Testing
