// The Farrin layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaFarrin/FarrinImageFixture.h"
#include "CaFarrin/FarrinSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

TEST(FarrinLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TFarrinModel, &TVfhCaFarrinIOMemoryMapGenerator::Generate, &FarrinSample::Fill>(
        VfhFarrinPanelLayout(), VfhFarrinImage::ImageSize);
}

} // namespace Vek::Testing
