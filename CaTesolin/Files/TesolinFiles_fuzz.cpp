// Reads arbitrary bytes as a Tesolin configuration file into a pane's store
// (the shared panel-file harness over the Tesolin traits).
#include "CaTesolin/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

// What a refused file must not have changed: the radio panel's classes.
struct TTesolinFuzzTraits : TVfhTesolinTraits {
    static std::span<const ClassInfo* const> FingerprintClasses()
    {
        static const ClassInfo* const classes[] = {
            &TVfhTesolinGroup::StaticClassInfo(),          &TVfhTesolinGroupsLinkage::StaticClassInfo(),
            &TVfhTesolinZone::StaticClassInfo(),           &TVfhTesolinZoneAttributes::StaticClassInfo(),
            &TVfhTesolinOutput::StaticClassInfo(),         &TVfhTesolinOutputReactionGroup::StaticClassInfo(),
            &TVfhTesolinOutputReactionTrouble::StaticClassInfo(), &TVfhTesolinOutputReactionZone::StaticClassInfo(),
            &TVfhTesolinUser::StaticClassInfo(),           &TVfhTesolinUserGroupControl::StaticClassInfo(),
            &TVfhTesolinUserOutputControl::StaticClassInfo(), &TVfhTesolinExpansion::StaticClassInfo(),
            &TVfhTesolinExpansionKeyboardGroup::StaticClassInfo(), &TVfhTesolinExpansionPendantButton::StaticClassInfo(),
            &TVfhNativeDevicePhoneNumber::StaticClassInfo(),
        };
        return classes;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    static Testing::TPanelFilesFuzz<TTesolinFuzzTraits> harness(&RegisterTesolinMetadata, VfhTesolinFileTypeId);
    return harness.Run(data, size);
}
