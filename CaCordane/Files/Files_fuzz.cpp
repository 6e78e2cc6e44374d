// Reads arbitrary bytes as a Cordane configuration file into a pane's store
// (the shared panel-file harness over the Cordane traits).
#include "CaCordane/Files/Files.h"

#include "Native/Cordane/Application/Cordane.h"
#include "Testing/PanelFilesFuzz.h"

using namespace Vek;

namespace {

// The schedule's holidays and the telephone line are Cordane's alone.
void MoreFingerprint(Testing::TDeviceModelStore& model, TVfhCordane& panel, std::vector<std::size_t>& counts)
{
    counts.push_back(model.Client.GetInstances(TVfhCordaneScheduleHoliday::StaticClassInfo()).size());
    counts.push_back(panel.Line ? panel.Line->Enabled : 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterCordaneModel();
    RegisterCordaneFileBlocks();
    static Testing::TPanelFilesFuzz<TVfhCordaneTraits> harness(&RegisterCordaneMetadata, VfhCordaneFileTypeId,
                                                                &MoreFingerprint);
    return harness.Run(data, size);
}
