// Saving and opening a full Gravet configuration file: both groups and 16
// zones, every radio device place (3 repeaters, the Ethernet/Wi-Fi module, 16
// key fobs, 2 keypads, 16 sensors with their outputs and reaction lists), all
// 21 users with codes, cards, phones and control lists, every phone number
// and the changed settings.
#include "CaGravet/Files/Files.h"
#include "Testing/WirelessFilesSample.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TGravet {
    using Traits = Vek::TVfhGravetTraits;
    static void Register()
    {
        Vek::RegisterGravetModel();
        Vek::RegisterGravetFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterGravetMetadata;
    static constexpr auto Fill = &Vek::Testing::FillWirelessPanel<Vek::TVfhGravetTraits>;
};

VEK_PANEL_FILE_BENCHMARKS(TGravet);

} // namespace
