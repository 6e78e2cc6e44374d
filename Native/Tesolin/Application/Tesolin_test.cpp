// The Tesolin model: the default configuration, the rules of its items and
// radio devices, and the routing of live announcements.
#include "Native/Tesolin/Application/TesolinFixture.h"

namespace Vek::Testing {
namespace {

TEST(TesolinModel, NewPanelHoldsTheDefaultConfiguration)
{
    TTesolinModel m;
    EXPECT_EQ(m.All<TVfhTesolinZone>().size(), 4u);
}

} // namespace
} // namespace Vek::Testing
