// Reads arbitrary bytes as a Gravet configuration file into a pane's store
// (the shared panel-file harness over the Gravet traits).
#include "CaGravet/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

// What a refused file must not have changed: the radio panel's classes.
struct TGravetFuzzTraits : TVfhGravetTraits {
    static std::span<const ClassInfo* const> FingerprintClasses()
    {
        static const ClassInfo* const classes[] = {
            &TVfhGravetGroup::StaticClassInfo(),          &TVfhGravetGroupsLinkage::StaticClassInfo(),
            &TVfhGravetZone::StaticClassInfo(),           &TVfhGravetZoneAttributes::StaticClassInfo(),
            &TVfhGravetOutput::StaticClassInfo(),         &TVfhGravetOutputReactionGroup::StaticClassInfo(),
            &TVfhGravetOutputReactionTrouble::StaticClassInfo(), &TVfhGravetOutputReactionZone::StaticClassInfo(),
            &TVfhGravetUser::StaticClassInfo(),           &TVfhGravetUserGroupControl::StaticClassInfo(),
            &TVfhGravetUserOutputControl::StaticClassInfo(), &TVfhGravetExpansion::StaticClassInfo(),
            &TVfhGravetExpansionPendantButton::StaticClassInfo(), &TVfhGravetUserPhoneNumber::StaticClassInfo(),
            &TVfhGravetExpansionKeyboardGroup::StaticClassInfo(),
            &TVfhNativeDevicePhoneNumber::StaticClassInfo(),
        };
        return classes;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterGravetModel();
    RegisterGravetFileBlocks();
    static Testing::TPanelFilesFuzz<TGravetFuzzTraits> harness(&RegisterGravetMetadata, VfhGravetFileTypeId);
    return harness.Run(data, size);
}
