// What a Ambrel configuration no longer holds leaves the panel (the shared
// deletion tests over the Ambrel data).
#include "CaAmbrel/AmbrelImageFixture.h"
#include "CaAmbrel/Memorymap.h"
#include "Testing/PanelDeletionsTests.h"

namespace Vek::Testing {
namespace {

struct TAmbrelDeletions {
    using Model = TAmbrelImageModel;
    using Traits = TVfhAmbrelTraits;
    static constexpr const VfhPanelImage::TPanelImageMap& Map = VfhAmbrelImage::Map;
    static TImage Factory()
    {
        const auto bytes = VfhAmbrelImage::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Ambrel, PanelDeletions, TAmbrelDeletions);

} // namespace Vek::Testing
