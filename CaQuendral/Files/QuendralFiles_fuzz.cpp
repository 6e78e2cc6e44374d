// Reads arbitrary bytes as a Quendral configuration file into a pane's store
// (the shared panel-file harness over the Quendral traits).
#include <vector>

#include "CaQuendral/Files/Files.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

struct TQuendralFiles {
    using Panel = TVfhQuendral;
    static const std::vector<const ClassInfo*>& FingerprintClasses()
    {
        static const std::vector<const ClassInfo*> classes{
            &TVfhQuendralZone::StaticClassInfo(),
            &TVfhQuendralZoneAttributes::StaticClassInfo(),
            &TVfhQuendralUser::StaticClassInfo(),
            &TVfhQuendralUserPhoneNumber::StaticClassInfo(),
            &TVfhNativeDevicePhoneNumber::StaticClassInfo(),
        };
        return classes;
    }
};

// What else a refused file must have left: the settings the first block sets.
void More(Testing::TDeviceModelStore&, TVfhQuendral& panel, std::vector<std::size_t>& counts)
{
    counts.push_back(std::size_t(panel.EventOverflowCounter));
    counts.push_back(std::hash<std::string>{}(panel.SmsUsersCode));
    counts.push_back(std::size_t(panel.TestPeriodGsm.ToInt64(TVfcDurationUnits::Seconds)));
    counts.push_back(panel.Bridge ? panel.Bridge->Protocol : 99);
    counts.push_back(std::hash<std::string>{}(panel.CommunicatorGsm->Sim2->Server1Address));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterQuendralModel();
    RegisterQuendralFileBlocks();
    static Testing::TPanelFilesFuzz<TQuendralFiles> harness(&RegisterQuendralMetadata, VfhQuendralFileTypeId, &More);
    return harness.Run(data, size);
}
