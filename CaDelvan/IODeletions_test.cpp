// What a Delvan configuration no longer holds leaves the panel (the shared
// deletion tests over the Delvan data).
#include "CaDelvan/DelvanImageFixture.h"
#include "CaDelvan/Memorymap.h"
#include "Testing/PanelDeletionsTests.h"

namespace Vek::Testing {
namespace {

struct TDelvanDeletions {
    using Model = TDelvanImageModel;
    using Traits = TVfhDelvanTraits;
    static constexpr const VfhPanelImage::TPanelImageMap& Map = VfhDelvanImage::Map;
    static TImage Factory()
    {
        const auto bytes = VfhDelvanImage::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Delvan, PanelDeletions, TDelvanDeletions);

} // namespace Vek::Testing
