// Reads arbitrary bytes as an Elvost configuration file into a pane's store
// (the shared panel-file harness over the Elvost classes).
#include "CaElvost/Files/Files.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

// The classes whose counts a refused file must leave as they were.
struct TElvostFuzzClasses {
    using Panel = TVfhElvost;
    using Group = TVfhElvostGroup;
    using GroupsLinkage = TVfhElvostGroupsLinkage;
    using Zone = TVfhElvostZone;
    using ZoneAttributes = TVfhElvostZoneAttributes;
    using Output = TVfhElvostOutput;
    using OutputReactionGroup = TVfhElvostOutputReactionGroup;
    using OutputReactionTrouble = TVfhElvostOutputReactionTrouble;
    using OutputReactionZone = TVfhElvostOutputReactionZone;
    using User = TVfhElvostUser;
    using UserGroupControl = TVfhElvostUserGroupControl;
    using UserOutputControl = TVfhElvostUserOutputControl;
    using Expansion = TVfhElvostExpansion;
    using ExpansionNorvathSim = TVfhElvostObject;
    using Sensor = TVfhElvostSensor;
    using RemoteControl = TVfhElvostRemoteControl;
    using RemoteControlKey = TVfhElvostRemoteControlKey;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterElvostModel();
    RegisterElvostFileBlocks();
    static Testing::TPanelFilesFuzz<TElvostFuzzClasses> harness(&RegisterElvostMetadata, VfhElvostFileTypeId);
    return harness.Run(data, size);
}
