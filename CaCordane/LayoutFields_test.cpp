// The Cordane layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include "CaCordane/CordaneImageFixture.h"
#include "CaCordane/Files/FilesSample.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {

namespace {

// The family's own full configuration: its zones beyond the panel's lie on
// the wired modules and the first receiver, which the Delvan layout's sample
// (two receivers over zones 5 to 12) would leave without a module.
void FillCordane(TVfcStorageAbstractClient* client, TVfhCordane* panel)
{
    CordaneFileSample::Fill(*client, panel);
}

} // namespace

TEST(CordaneLayoutFields, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TCordaneImageModel, &TVfhCordaneIOMemorymapGenerator::Generate, &FillCordane>(
        VfhCordanePanelLayout(), VfhCordaneImage::ImageSize);
}

} // namespace Vek::Testing
