// The Elvost layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaElvost/ElvostImageFixture.h"
#include "CaElvost/ElvostSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

TEST(ElvostLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TElvostImageModel, &TVfhCaElvostIOMemoryMapGenerator::Generate, &ElvostSample::Fill>(
        VfhElvostPanelLayout(), VfhElvostImage::ImageSize);
}

} // namespace Vek::Testing
