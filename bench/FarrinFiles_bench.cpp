// Saving and opening a fully populated Farrin configuration file: all six
// zones, the outputs with their lists, ten users with output lists and every
// phone number.
#include "CaFarrin/FarrinSample.h"
#include "CaFarrin/Files/Files.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TFarrin {
    using Panel = Vek::TVfhFarrin;
    static void Register()
    {
        Vek::RegisterFarrinModel();
        Vek::RegisterFarrinFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterFarrinMetadata;
    static constexpr auto Fill = &Vek::FarrinSample::Fill;
};

VEK_PANEL_FILE_BENCHMARKS_IN(TFarrin, benchmark::kMicrosecond);

} // namespace
