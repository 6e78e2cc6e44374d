// The Tesolin connection and write jobs end to end against a simulated
// type-147 panel on a pseudo-terminal.
#include "CaTesolin/TesolinImageFixture.h"
#include "Testing/WirelessPanelJobsTests.h"

namespace Vek::Testing {
namespace {

struct TTesolinJobs {
    using W = TVfhTesolinTraits;
    using Model = TTesolinImageModel;
    using Connection = TVfhCaTesolinIOJobConnection;
    using SetSettings = TVfhCaTesolinIOJobSetSettings;
    static constexpr std::uint16_t TypeId = 147;
    static constexpr std::uint32_t ImageSize = VfhTesolinImage::ImageSize;
    static void CheckRead(TTesolinImageModel& m)
    {
        EXPECT_EQ(m.All<TVfhTesolinExpansionSensorWireless>().size(), 3u);
    }
    // A keypad beyond the table.
    static void BeyondTable(TTesolinImageModel& m) { m.NewExpansion<TVfhTesolinExpansionKeyboardMildrew>(17); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Tesolin, WirelessPanelJobs, TTesolinJobs);

} // namespace

// The typed suite of the wired families ends the connection on a write; this
// family keeps it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PanelJobs);

} // namespace Vek::Testing
