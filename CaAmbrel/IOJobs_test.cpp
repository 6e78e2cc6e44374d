// The Ambrel connection and write jobs end to end against a simulated
// type-97 panel over a pseudo-terminal (the shared job tests over the Ambrel
// data).
#include "CaAmbrel/AmbrelImageFixture.h"
#include "CaAmbrel/IO.h"
#include "Testing/PanelJobsTests.h"

namespace Vek::Testing {
namespace {

struct TAmbrelJobs {
    using Model = TAmbrelImageModel;
    using Connection = TVfhCaAmbrelIOJobConnection;
    using SetSettings = TVfhCaAmbrelIOJobSetSettings;
    using WiredZoneModule = TVfhAmbrelExpansionLormand;
    using User = TVfhAmbrelUser;
    using RemoteControl = TVfhAmbrelRemoteControl;
    static constexpr std::uint32_t ImageSize = 2673;
    static constexpr std::int32_t ZoneGroup = 2;
    static constexpr std::int32_t LastZone = 10;
    static constexpr std::uint32_t WriteOnlyUsers[] = {17, 19};
    static constexpr const char* UserCode = "471100";
    static constexpr std::int32_t FobBeyondKeys = 17;
    static constexpr bool ChecksMessages = true;

    static std::unique_ptr<TSimulatedPanelLine> MakeLine()
    {
        auto line = std::make_unique<TSimulatedPanelLine>(97, VfhAmbrelImage::ImageSize);
        line->Panel.SetImage(TAmbrelImageModel::Factory());
        return line;
    }
    static std::uint32_t UserRecord(std::uint32_t n) { return VfhAmbrelImage::Map.Users.Record(n); }
    static void EditFamily(TVfhAmbrel* panel)
    {
        panel->SystemAccountOnly = true;
        panel->Bridge->Protocol = 3;
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Ambrel, PanelJobs, TAmbrelJobs);

} // namespace Vek::Testing
