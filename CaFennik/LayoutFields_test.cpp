// The Fennik layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaFennik/FennikImageFixture.h"
#include "CaFennik/FennikSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

TEST(FennikLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TFennikImageModel, &TVfhCaFennikIOMemorymapGenerator::Generate, &FennikSample::Fill>(
        VfhFennikPanelLayout(), VfhFennikImage::ImageSize);
}

} // namespace Vek::Testing
