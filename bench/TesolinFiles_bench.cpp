// Saving and opening a fully populated Tesolin configuration file: 32 groups,
// 99 zones, 35 outputs, all 104 users with control lists and phones, every
// phone number, and 224 radio devices with their buttons, groups, inputs and
// relays.
#include "CaTesolin/Files/Files.h"
#include "CaTesolin/TesolinSample.h"
#include "Testing/DeviceModelStore.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TTesolin {
    using Traits = Vek::TVfhTesolinTraits;
    static void Register()
    {
        Vek::RegisterTesolinModel();
        Vek::RegisterTesolinFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterTesolinMetadata;
    static constexpr auto Fill = &Vek::TesolinSample::Fill;
};

VEK_PANEL_FILE_BENCHMARKS(TTesolin);

} // namespace
