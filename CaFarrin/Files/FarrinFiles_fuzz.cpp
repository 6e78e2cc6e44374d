// Reads arbitrary bytes as a Farrin configuration file into a pane's store
// (the shared panel-file harness over the Farrin classes).
#include <vector>

#include "CaFarrin/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

struct TFarrinFiles {
    using Panel = TVfhFarrin;
    static const std::vector<const ClassInfo*>& FingerprintClasses()
    {
        static const std::vector<const ClassInfo*> classes{
            &TVfhFarrinZone::StaticClassInfo(),
            &TVfhFarrinZoneAttributes::StaticClassInfo(),
            &TVfhFarrinOutput::StaticClassInfo(),
            &TVfhFarrinOutputReactionTrouble::StaticClassInfo(),
            &TVfhFarrinOutputReactionZone::StaticClassInfo(),
            &TVfhFarrinUser::StaticClassInfo(),
            &TVfhFarrinUserOutputControl::StaticClassInfo(),
            &TVfhNativeDevicePhoneNumber::StaticClassInfo(),
        };
        return classes;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterFarrinModel();
    RegisterFarrinFileBlocks();
    static Testing::TPanelFilesFuzz<TFarrinFiles> harness(&RegisterFarrinMetadata, VfhFarrinFileTypeId);
    return harness.Run(data, size);
}
