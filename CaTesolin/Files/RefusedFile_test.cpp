// A Tesolin configuration file refused partway through leaves the pane's
// store exactly as it was, whatever its blocks wrote before (the radio
// panels' blocks).
#include "CaTesolin/Files/Files.h"

#include <gtest/gtest.h>

#include "CaTesolin/TesolinSample.h"
#include "Testing/RefusedFileTesting.h"

namespace Vek {
namespace {

TEST(TesolinRefusedFile, EveryBlockCutShortLeavesEveryObjectAsItWas)
{
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    Testing::TPanelFilePane<TVfhTesolin> source(&RegisterTesolinMetadata);
    source.Model.InTransaction([&] { TesolinSample::Fill(&source.Model.Client, source.Panel); });
    Testing::TPanelFilePane<TVfhTesolin> target(&RegisterTesolinMetadata);
    const TVfhCaFileBytes reset = target.Save();

    const Testing::TCutFilesResult result = Testing::ExpectCutFilesRefusedWhole(
        target.Model.Client, [&](const TVfhCaFileBytes& file) { target.Open(file); }, source.Save(),
        VfhTesolinFileTypeId, reset);
    EXPECT_GE(result.Refused, 30u);
}

} // namespace
} // namespace Vek
