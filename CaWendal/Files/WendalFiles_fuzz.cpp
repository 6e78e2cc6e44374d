// Reads arbitrary bytes as a Wendal configuration file into a pane's store
// (the shared panel-file harness over the Wendal classes).
#include <vector>

#include "CaWendal/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

struct TWendalFiles {
    using Panel = TVfhWendal;
    static const std::vector<const ClassInfo*>& FingerprintClasses()
    {
        static const std::vector<const ClassInfo*> classes{
            &TVfhWendalZone::StaticClassInfo(),
            &TVfhWendalOutput::StaticClassInfo(),
            &TVfhWendalOutputReactionTrouble::StaticClassInfo(),
            &TVfhWendalOutputReactionZone::StaticClassInfo(),
            &TVfhWendalUser::StaticClassInfo(),
            &TVfhWendalExpansion::StaticClassInfo(),
            &TVfhWendalExpansionNorvathSim::StaticClassInfo(),
            &TVfhNativeDevicePhoneNumber::StaticClassInfo(),
        };
        return classes;
    }
};

void MoreFingerprint(Testing::TDeviceModelStore&, TVfhWendal& panel, std::vector<std::size_t>& counts)
{
    counts.push_back(panel.PowerCheckMode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterWendalModel();
    RegisterWendalFileBlocks();
    static Testing::TPanelFilesFuzz<TWendalFiles> harness(&RegisterWendalMetadata, VfhWendalFileTypeId,
                                                          &MoreFingerprint);
    return harness.Run(data, size);
}
