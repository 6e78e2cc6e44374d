// The Gravet layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaGravet/GravetImageFixture.h"
#include "CaGravet/GravetSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

TEST(GravetLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TGravetImageModel, &TVfhCaGravetIOMemorymapGenerator::Generate, &GravetSample::Fill>(
        VfhGravetPanelLayout(), VfhGravetImage::ImageSize);
}

} // namespace Vek::Testing
