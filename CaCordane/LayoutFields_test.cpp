// The Cordane layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaCordane/CordaneImageFixture.h"
#include "Testing/PanelLayoutFields.h"
#include "Testing/PanelSample.h"

namespace Vek::Testing {

TEST(CordaneLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TCordaneImageModel, &TVfhCordaneIOMemorymapGenerator::Generate,
                                  &PanelSample::Fill<TVfhCordaneTraits>>(VfhCordanePanelLayout(),
                                                                         VfhCordaneImage::ImageSize);
}

} // namespace Vek::Testing
