// Saving and opening a fully populated Ambrel configuration file: every module
// class, all 10 zones, 32 radio sensors, 16 key fobs with their keys, all 21
// users with control lists, every phone number and outputs of every reaction
// type with their reaction lists.
#include "CaAmbrel/AmbrelSample.h"
#include "CaAmbrel/Files/Files.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TAmbrelFiles {
    using Traits = Vek::TVfhAmbrelTraits;
    static void Register()
    {
        Vek::RegisterAmbrelModel();
        Vek::RegisterAmbrelFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterAmbrelMetadata;
    static constexpr auto Fill = &Vek::AmbrelSample::Fill;
};

VEK_PANEL_FILE_BENCHMARKS(TAmbrelFiles);

} // namespace
