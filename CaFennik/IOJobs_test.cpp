// The Fennik connection and write jobs end to end against a simulated
// type-144 panel on a pseudo-terminal.
#include "CaFennik/FennikImageFixture.h"
#include "Testing/WirelessPanelJobsTests.h"

namespace Vek::Testing {
namespace {

struct TFennikJobs {
    using W = TVfhFennikTraits;
    using Model = TFennikImageModel;
    using Connection = TVfhCaFennikIOJobConnection;
    using SetSettings = TVfhCaFennikIOJobSetSettings;
    static constexpr std::uint16_t TypeId = 144;
    static constexpr std::uint32_t ImageSize = VfhFennikImage::ImageSize;
    static constexpr bool EveryCodeSixDigits = true;
    static void CheckRead(TFennikImageModel& m)
    {
        EXPECT_EQ(m.All<TVfhFennikExpansionSensorPentwick>().size(), 1u);
        EXPECT_EQ(m.All<TVfhFennikExpansionPendant>().size(), 2u);
        EXPECT_EQ(m.M.Messages(), std::vector<std::string>{});
    }
    static void BeyondTable(TFennikImageModel& m) { m.NewExpansion<TVfhFennikExpansionPendant>(17, 131); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fennik, WirelessPanelJobs, TFennikJobs);

} // namespace

// The typed suite of the wired families ends the connection on a write; this
// family keeps it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PanelJobs);

} // namespace Vek::Testing
