// Saving and opening a Quendral configuration file of a panel a user has
// filled in: settings off their defaults, zones of both attribute kinds,
// users with phones, GSM and call-back numbers, SIM texts and servers.
#include "CaQuendral/Files/Files.h"
#include "CaQuendral/QuendralSample.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TQuendral {
    using Panel = Vek::TVfhQuendral;
    static void Register()
    {
        Vek::RegisterQuendralModel();
        Vek::RegisterQuendralFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterQuendralMetadata;
    static constexpr auto Fill = &Vek::QuendralSample::Fill;
};

VEK_PANEL_FILE_BENCHMARKS_IN(TQuendral, benchmark::kMicrosecond);

} // namespace
