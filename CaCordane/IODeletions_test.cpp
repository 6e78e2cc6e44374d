// What a Cordane configuration no longer holds leaves the panel (the shared
// deletion tests over the Cordane data).
#include "CaCordane/CordaneImageFixture.h"
#include "CaCordane/Memorymap.h"
#include "Testing/PanelDeletionsTests.h"

namespace Vek::Testing {
namespace {

struct TCordaneDeletions {
    using Model = TCordaneImageModel;
    using Traits = TVfhCordaneTraits;
    static constexpr const VfhPanelImage::TPanelImageMap& Map = VfhCordaneImage::Map;
    static TImage Factory()
    {
        const auto bytes = VfhCordaneImage::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Cordane, PanelDeletions, TCordaneDeletions);

} // namespace Vek::Testing
