// The Cordane connection and write jobs end to end against a simulated
// type-85 panel (the shared job tests over the Cordane data).
#include "CaCordane/CordaneImageFixture.h"
#include "CaCordane/IO.h"
#include "Testing/PanelJobsTests.h"

namespace Vek::Testing {
namespace {

// The typed suite takes its panel from this struct at compile time, so a name the suite uses and
// this struct lacks is a build error, not a failed test.
struct TCordaneJobs {
    using Model = TCordaneImageModel;
    using Connection = TVfhCordaneIOJobConnection;
    using SetSettings = TVfhCordaneIOJobSetSettings;
    using WiredZoneModule = TVfhCordaneExpansionLormand;
    using User = TVfhCordaneUser;
    using RemoteControl = TVfhCordaneRemoteControl;
    static constexpr std::uint32_t ImageSize = 6882;
    static constexpr std::int32_t ZoneGroup = 3;
    static constexpr std::uint32_t WriteOnlyUsers[] = {61, 63};
    static constexpr const char* UserCode = "4711";
    // The key table has 60 records, so 61 is the lowest fob number without one.
    static constexpr std::int32_t FobBeyondKeys = 61;
    static constexpr bool ChecksMessages = false;

    static std::unique_ptr<TSimulatedPanelLine> MakeLine()
    {
        auto line = std::make_unique<TSimulatedPanelLine>();
        // Begin and end come from two calls, so FactoryImage() has to return a view of the same
        // storage both times.
        line->Panel.SetImage(TImage(VfhCordaneImage::FactoryImage().begin(), VfhCordaneImage::FactoryImage().end()));
        return line;
    }
    static std::uint32_t UserRecord(std::uint32_t n) { return VfhCordaneImage::Users.Record(n); }
    static void EditFamily(TVfhCordane*) {}
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Cordane, PanelJobs, TCordaneJobs);

} // namespace Vek::Testing
