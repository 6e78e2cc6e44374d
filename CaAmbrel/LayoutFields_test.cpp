// The Ambrel layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaAmbrel/AmbrelImageFixture.h"
#include "CaAmbrel/AmbrelSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

TEST(AmbrelLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TAmbrelImageModel, &TVfhCaAmbrelIOMemorymapGenerator::Generate, &AmbrelSample::Fill>(
        VfhAmbrelPanelLayout(), VfhAmbrelImage::ImageSize);
}

} // namespace Vek::Testing
