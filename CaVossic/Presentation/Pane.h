#pragma once
// The device pane of the Vossic receiver, device type 261 (unit
// Vek.Hardware.CaVossic.Presentation.So): the Carvex receiver's pane with
// none of its own ribbon actions.
#include "CaCarvex/Presentation/Pane.h"

namespace Vek {

class TVfhSoCaVossicPane : public TVfhSoCaCarvexPane {
    VEK_CLASS_IN(TVfhSoCaVossicPane, TVfhSoCaCarvexPane, "Vek.Hardware.CaVossic.Presentation.So")
public:
    TVfhSoCaVossicPane(TVpsApplication& application, std::uint8_t channel)
        : TVfhSoCaCarvexPane(application, channel, 261)
    {
    }
    std::uint8_t GetActionSet() const override { return 0; }
};

// Start-up registration of the pane (a receiver, order 2, device type 261)
// and of its configuration-file blocks, with the Carvex model and jobs it
// shares. Later calls do nothing.
void RegisterVossic();

} // namespace Vek
