// Reads arbitrary bytes as a Fennik configuration file into a pane's store
// (the shared panel-file harness over the Fennik traits).
#include "CaFennik/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

// What a refused file must not have changed: the radio panel's classes.
struct TFennikFuzzTraits : TVfhFennikTraits {
    static std::span<const ClassInfo* const> FingerprintClasses()
    {
        static const ClassInfo* const classes[] = {
            &TVfhFennikGroup::StaticClassInfo(),          &TVfhFennikGroupsLinkage::StaticClassInfo(),
            &TVfhFennikZone::StaticClassInfo(),           &TVfhFennikZoneAttributes::StaticClassInfo(),
            &TVfhFennikOutput::StaticClassInfo(),         &TVfhFennikOutputReactionGroup::StaticClassInfo(),
            &TVfhFennikOutputReactionTrouble::StaticClassInfo(), &TVfhFennikOutputReactionZone::StaticClassInfo(),
            &TVfhFennikUser::StaticClassInfo(),           &TVfhFennikUserGroupControl::StaticClassInfo(),
            &TVfhFennikUserOutputControl::StaticClassInfo(), &TVfhFennikExpansion::StaticClassInfo(),
            &TVfhFennikExpansionPendantButton::StaticClassInfo(), &TVfhFennikUserPhoneNumber::StaticClassInfo(),
            &TVfhNativeDevicePhoneNumber::StaticClassInfo(),
        };
        return classes;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterFennikModel();
    RegisterFennikFileBlocks();
    static Testing::TPanelFilesFuzz<TFennikFuzzTraits> harness(&RegisterFennikMetadata, VfhFennikFileTypeId);
    return harness.Run(data, size);
}
