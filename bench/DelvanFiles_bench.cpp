// Saving and opening a fully populated Delvan configuration file: every module
// class, all 12 zones, 32 radio sensors, 16 key fobs with their keys, all 21
// users with control lists, every phone number and outputs of every reaction
// type with their reaction lists.
#include "CaDelvan/DelvanSample.h"
#include "CaDelvan/Files/Files.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TDelvanFiles {
    using Traits = Vek::TVfhDelvanTraits;
    static void Register()
    {
        Vek::RegisterDelvanModel();
        Vek::RegisterDelvanFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterDelvanMetadata;
    static constexpr auto Fill = &Vek::DelvanSample::Fill;
};

VEK_PANEL_FILE_BENCHMARKS(TDelvanFiles);

} // namespace
