// The Delvan layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaDelvan/DelvanImageFixture.h"
#include "CaDelvan/DelvanSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

TEST(DelvanLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TDelvanImageModel, &TVfhCaDelvanIOMemorymapGenerator::Generate, &DelvanSample::Fill>(
        VfhDelvanPanelLayout(), VfhDelvanImage::ImageSize);
}

} // namespace Vek::Testing
