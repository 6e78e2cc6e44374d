// The Tesolin layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaTesolin/TesolinImageFixture.h"
#include "CaTesolin/TesolinSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

TEST(TesolinLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TTesolinImageModel, &TVfhCaTesolinIOMemorymapGenerator::Generate,
                                  &TesolinSample::Fill>(VfhTesolinPanelLayout(), VfhTesolinImage::ImageSize);
}

} // namespace Vek::Testing
