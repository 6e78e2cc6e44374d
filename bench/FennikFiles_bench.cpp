// Saving and opening a full Fennik configuration file: every radio device
// place (3 repeaters, 16 key fobs, 2 keypads, 8 sensors with their 7 outputs
// and reaction lists), all 21 users with codes, cards, phones and control
// lists, every phone number and the changed settings.
#include "CaFennik/Files/Files.h"
#include "Testing/WirelessFilesSample.h"
#include "bench/PanelFilesBench.h"

namespace {

struct TFennik {
    using Traits = Vek::TVfhFennikTraits;
    static void Register()
    {
        Vek::RegisterFennikModel();
        Vek::RegisterFennikFileBlocks();
    }
    static constexpr auto RegisterMetadata = &Vek::RegisterFennikMetadata;
    static constexpr auto Fill = &Vek::Testing::FillWirelessPanel<Vek::TVfhFennikTraits>;
};

VEK_PANEL_FILE_BENCHMARKS(TFennik);

} // namespace
