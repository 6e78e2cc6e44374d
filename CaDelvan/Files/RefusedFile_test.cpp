// A Delvan configuration file refused partway through leaves the pane's store
// exactly as it was, whatever its blocks wrote before (the shared panel
// blocks of every family on the Delvan layout).
#include "CaDelvan/Files/Files.h"

#include <gtest/gtest.h>

#include "CaDelvan/DelvanSample.h"
#include "Testing/RefusedFileTesting.h"

namespace Vek {
namespace {

TEST(DelvanRefusedFile, EveryBlockCutShortLeavesEveryObjectAsItWas)
{
    RegisterDelvanModel();
    RegisterDelvanFileBlocks();
    Testing::TPanelFilePane<TVfhDelvan> source(&RegisterDelvanMetadata);
    source.Model.InTransaction([&] { DelvanSample::Fill(&source.Model.Client, source.Panel); });
    Testing::TPanelFilePane<TVfhDelvan> target(&RegisterDelvanMetadata);
    const TVfhCaFileBytes reset = target.Save();

    const Testing::TCutFilesResult result = Testing::ExpectCutFilesRefusedWhole(
        target.Model.Client, [&](const TVfhCaFileBytes& file) { target.Open(file); }, source.Save(),
        VfhDelvanFileTypeId, reset);
    EXPECT_GE(result.Refused, 30u);
}

} // namespace
} // namespace Vek
