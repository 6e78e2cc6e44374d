// The Gravet connection and write jobs end to end against a simulated
// type-148 panel on a pseudo-terminal.
#include "CaGravet/GravetImageFixture.h"
#include "Testing/WirelessPanelJobsTests.h"

namespace Vek::Testing {
namespace {

struct TGravetJobs {
    using W = TVfhGravetTraits;
    using Model = TGravetImageModel;
    using Connection = TVfhCaGravetIOJobConnection;
    using SetSettings = TVfhCaGravetIOJobSetSettings;
    static constexpr std::uint16_t TypeId = 148;
    static constexpr std::uint32_t ImageSize = VfhGravetImage::ImageSize;
    static void CheckRead(TGravetImageModel& m)
    {
        EXPECT_EQ(m.All<TVfhGravetExpansionSensorPentwick>().size(), 1u);
        EXPECT_EQ(m.All<TVfhGravetExpansionVesprin>().size(), 1u);
        EXPECT_NE(m.Group(2), nullptr);
        EXPECT_EQ(m.M.Messages(), std::vector<std::string>{});
    }
    static void BeyondTable(TGravetImageModel& m) { m.NewExpansion<TVfhGravetExpansionPendant>(17, 131); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Gravet, WirelessPanelJobs, TGravetJobs);

} // namespace

// The typed suite of the wired families ends the connection on a write; this
// family keeps it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PanelJobs);

} // namespace Vek::Testing
