// Saving and opening the configuration file of a fully used Elvost panel.
#include "CaElvost/ElvostSample.h"
#include "CaElvost/Files/Files.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TElvost {
    using Panel = Vek::TVfhElvost;
    static void Register()
    {
        Vek::RegisterElvostModel();
        Vek::RegisterElvostFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterElvostMetadata;
    static constexpr auto Fill = &Vek::ElvostSample::Fill;
};

VEK_PANEL_FILE_BENCHMARKS(TElvost);

} // namespace
